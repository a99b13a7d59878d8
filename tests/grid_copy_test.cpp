// The text of copied grid cells: tab-separated, rows on lines of their own,
// empty fields for cells left out of the selection, headers as shown.
#include <gtest/gtest.h>

#include <functional>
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

// Copied with headers: a heading line (the corner cell, then the column
// headers) and every row led by its header, whether the headers are
// selected or not, each header once.
TEST(GridCopy, CellsWithTheirHeaders) {
    TJGdata jg;
    jg.A_Line(0, 0, 100, 0);
    jg.A_Line(0, 0, 0, 100);
    TCountPass pass;
    pass.Run(jg, nullptr, nullptr);
    const auto only = [](int32_t row, int32_t col) {
        return [row, col](int32_t r, int32_t c) { return r == row && c == col; };
    };
    struct TCase {
        const char* what;
        int32_t grid;  // 0 .. 4: SG1 .. SG5
        int32_t top, left, bottom, right;
        std::function<bool(int32_t, int32_t)> selected;
        std::u16string want;
    };
    const TCase cases[] = {
        {"grand total", 0, 289, 1, 289, 2, {}, u"\t線\t円弧\n合計\t2\t0"},
        {"SG5 names its header column", 4, 1, 1, 2, 1, {}, u"線幅\t線\n0\t2\n1\t"},
        {"separator row, empty header", 0, 288, 3, 289, 3, {}, u"\t文字\n\t\n合計\t0"},
        {"unselected cells' headers", 0, 288, 1, 289, 2, only(289, 1),
         u"\t線\t円弧\n\t\t\n合計\t2\t"},
        {"from row 0: one heading line", 1, 0, 1, 1, 1, {}, u"\t線\n[0]\t2"},
        {"from column 0: one heading column", 1, 17, 0, 17, 1, {}, u"\t線\n合計\t2"},
        {"the corner alone", 4, 0, 0, 0, 0, {}, u"線幅"},
        {"reversed bounds", 0, 2, 1, 1, 1, {}, u""},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(
            CellsWithHeadersAsText(pass.Grid(t.grid), t.top, t.left, t.bottom, t.right, t.selected),
            t.want);
    }
    // CR LF where the clipboard wants it.
    EXPECT_EQ(CellsWithHeadersAsText(pass.SG1(), 289, 1, 289, 1, {}, u"\r\n"), u"\t線\r\n合計\t2");
}
