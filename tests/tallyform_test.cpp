// The tally view without its toolkit: its tables against the tally and the
// faults, sorting by every column both ways (numbers as numbers), the rows
// a person chooses and the entities they highlight, copying with and
// without headings, an area's tally, the line above the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "form/TallyForm.h"
#include "tests/TallyStore.h"
#include "util/CodePage.h"

namespace {

using namespace jww::tally;

int32_t ChoiceOf(std::u16string_view caption) {
    const auto& c = TallyChoices();
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i].caption == caption) return static_cast<int32_t>(i);
    return -1;
}

// Circles of radii 9, 10 and 10 (so that text order and number order
// differ), blocks, lines drawn twice, a triangle far off.
void Fill(TJGdata& jg) {
    for (double r : {10.0, 9.0, 10.0, 100.0}) Put<2>(jg).cr = r;  // 0 .. 3
    Put<8>(jg).nam = u"door";                                      // 4
    Put<8>(jg).nam = u"window";                                    // 5
    Put<8>(jg).nam = u"door";                                      // 6
    for (int i = 0; i < 2; ++i) {                                  // 7, 8
        auto& l = Put<1>(jg);
        l.x2 = 3, l.y2 = 4;
    }
    auto& t = Put<10>(jg);  // 9
    t.x1 = 1000, t.y1 = 1000, t.x2 = 1004, t.y2 = 1000, t.x3 = 1000, t.y3 = 1003;
}

}  // namespace

TEST(TallyForm, TablesAgainstTheTallyAndRowsHighlightTheirGroups) {
    TJGdata jg;
    Fill(jg);
    TTallyForm form(jg);
    form.Choose(ChoiceOf(u"ブロック名"));
    ASSERT_EQ(form.RowCount(), 3);
    EXPECT_EQ(form.Cell(0, 0), u"ブロック名");
    EXPECT_EQ(form.Cell(0, 1), u"個数");
    EXPECT_EQ(form.ColumnCount(), 2);  // no lengths or areas among blocks
    EXPECT_EQ(form.Cell(1, 0), u"door");
    EXPECT_EQ(form.Cell(1, 1), u"2");
    EXPECT_EQ(form.RowEntities(1), (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(form.RowEntities(2), (std::vector<int32_t>{5}));
    EXPECT_TRUE(form.RowEntities(0).empty());
    EXPECT_TRUE(form.RowEntities(3).empty());
    // Every row's entities are its group's, whatever the order shown.
    for (int32_t choice = 0; choice < static_cast<int32_t>(TallyChoices().size()); ++choice) {
        form.Choose(choice);
        for (int32_t col = -1; col < form.ColumnCount(); ++col) {
            form.SortBy(col);
            int32_t entities = 0;
            for (int32_t r = 1; r < form.RowCount(); ++r) {
                const auto e = form.RowEntities(r);
                entities += static_cast<int32_t>(e.size());
                EXPECT_TRUE(std::is_sorted(e.begin(), e.end()));
                if (!form.ShowsFaults()) {
                    const std::u16string count = form.Cell(r, static_cast<int32_t>(form.Tally().Options().by.size()));
                    EXPECT_EQ(count, FromUtf8(std::to_string(e.size())));
                }
            }
            if (!form.ShowsFaults()) {
                EXPECT_EQ(entities, form.Tally().Entities());
            }
        }
    }
}

TEST(TallyForm, SortsByEveryColumnBothWaysNumbersAsNumbers) {
    TJGdata jg;
    Fill(jg);
    TTallyForm form(jg);
    form.Choose(ChoiceOf(u"半径"));
    auto column = [&](int32_t col) {
        std::vector<std::u16string> v;
        for (int32_t r = 1; r < form.RowCount(); ++r) v.push_back(form.Cell(r, col));
        return v;
    };
    using V = std::vector<std::u16string>;
    EXPECT_EQ(column(0), (V{u"9.000", u"10.000", u"100.000"}));  // the keys' order: by value
    form.SortBy(0);
    EXPECT_EQ(column(0), (V{u"9.000", u"10.000", u"100.000"}));
    form.SortBy(0);
    EXPECT_TRUE(form.Descending());
    EXPECT_EQ(column(0), (V{u"100.000", u"10.000", u"9.000"}));
    form.SortBy(1);  // by count, ties in the keys' order
    EXPECT_FALSE(form.Descending());
    EXPECT_EQ(column(0), (V{u"9.000", u"100.000", u"10.000"}));
    EXPECT_EQ(column(1), (V{u"1", u"1", u"2"}));
    form.SortBy(2);  // by length
    EXPECT_EQ(form.Cell(0, 2), u"長さ計");
    EXPECT_EQ(column(0), (V{u"9.000", u"10.000", u"100.000"}));
    form.SortBy(2);
    EXPECT_EQ(column(0), (V{u"100.000", u"10.000", u"9.000"}));
    EXPECT_TRUE(form.NumericColumn(0));
    EXPECT_TRUE(form.NumericColumn(1));
    // A new table starts in the keys' order.
    form.Choose(ChoiceOf(u"種類"));
    EXPECT_EQ(form.SortColumn(), -1);
    EXPECT_FALSE(form.NumericColumn(0));
}

TEST(TallyForm, CopiesRowsWithAndWithoutHeadings) {
    TJGdata jg;
    Fill(jg);
    TTallyForm form(jg);
    form.Choose(ChoiceOf(u"種類"));
    EXPECT_EQ(form.RowsAsText(1, 2, false), u"線\t2\t10.000\t\n円弧\t4\t810.531\t");
    EXPECT_EQ(form.RowsAsText(1, 1, true), u"種類\t個数\t長さ計\t面積計\n線\t2\t10.000\t");
    EXPECT_EQ(form.RowsAsText(4, 4, false, u"\r\n"), u"３SLD\t1\t\t6.000");
    EXPECT_EQ(form.RowsAsText(1, 2, false, u"\r\n"), u"線\t2\t10.000\t\r\n円弧\t4\t810.531\t");
    EXPECT_EQ(form.RowsAsText(9, 12, false), u"");
}

TEST(TallyForm, FaultsAreATableToo) {
    TJGdata jg;
    Fill(jg);
    TTallyForm form(jg);
    form.Choose(ChoiceOf(u"不具合"));
    ASSERT_TRUE(form.ShowsFaults());
    ASSERT_EQ(form.RowCount(), 1 + kFaultCount);
    EXPECT_EQ(form.Cell(1, 0), FaultCaption(TFault::Duplicate));
    // The two circles of radius 10, the two doors at one point, the two lines.
    EXPECT_EQ(form.Cell(1, 1), u"6");
    EXPECT_EQ(form.RowEntities(1), (std::vector<int32_t>{0, 2, 4, 6, 7, 8}));
    form.SortBy(1);  // by count, most first
    form.SortBy(1);
    EXPECT_EQ(form.Cell(1, 1), u"6");
    EXPECT_EQ(form.Cell(kFaultCount, 1), u"0");
    EXPECT_EQ(form.Summary(), u"不具合: 2 種類");
}

TEST(TallyForm, AnAreaNarrowsTheTable) {
    TJGdata jg;
    Fill(jg);
    TTallyForm form(jg);
    form.Choose(ChoiceOf(u"種類"));
    EXPECT_EQ(form.Summary(), u"種類: 4 グループ、10 個、長さ計 820.531、面積計 6.000");
    form.SetArea(TArea{999, 999, 1010, 1010, false});
    ASSERT_EQ(form.RowCount(), 2);
    EXPECT_EQ(form.Cell(1, 0), u"３SLD");
    EXPECT_EQ(form.RowEntities(1), (std::vector<int32_t>{9}));
    EXPECT_EQ(form.Summary(), u"種類: 1 グループ、1 個、面積計 6.000(範囲内の要素)");
    form.SetArea(std::nullopt);
    EXPECT_EQ(form.RowCount(), 5);
}
