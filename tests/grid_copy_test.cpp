// The text of copied grid cells: tab-separated, rows on lines of their own,
// empty fields for cells left out of the selection, headers as shown.
#include <gtest/gtest.h>

#include <string>

#include "count/CountPass.h"
#include "count/GridCopy.h"

TEST(GridCopy, CellsAsTabSeparatedText) {
    TJGdata jg;
    jg.A_Line(0, 0, 100, 0);
    jg.A_Line(0, 0, 0, 100);
    TCountPass pass;
    pass.Run(jg, nullptr, nullptr);
    const TCountGrid& sg1 = pass.SG1();
    const TCountGrid& sg5 = pass.SG5();

    // The corner and headers: SG5 names its header column.
    EXPECT_EQ(CellsAsText(sg5, 0, 0, 1, 2), u"線幅\t線\t円弧\n0\t" + sg5.CellText(1, 1) + u"\t");
    EXPECT_EQ(sg5.CellText(1, 1), u"2");
    // A separator row and the grand total, columns 1 .. 3.
    EXPECT_EQ(CellsAsText(sg1, 288, 1, 289, 3), u"\t\t\n2\t0\t0");
    // One cell; CR LF where the clipboard wants it.
    EXPECT_EQ(CellsAsText(sg1, 289, 1, 289, 1), u"2");
    EXPECT_EQ(CellsAsText(sg1, 288, 1, 289, 1, {}, u"\r\n"), u"\r\n2");
    // Cells outside the selection keep their places, empty.
    EXPECT_EQ(CellsAsText(sg1, 0, 0, 1, 1, [](int32_t r, int32_t c) { return r == c; }),
              u"\t\n\t2");
    EXPECT_EQ(CellsAsText(sg1, 0, 1, 1, 2, [](int32_t r, int32_t) { return r == 0; }),
              u"線\t円弧\n\t");
    // Reversed bounds give nothing; bounds outside the grid give empty fields.
    EXPECT_EQ(CellsAsText(sg1, 2, 1, 1, 1), u"");
    EXPECT_EQ(CellsAsText(sg1, 400, 20, 400, 21), u"\t");
}
