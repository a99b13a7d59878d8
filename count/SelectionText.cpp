/*
 * Turns a selection in the counting tables, or one entity of a drawing, into words to show. A
 * selection becomes its label's or cells' names followed by a count the caller supplies. An entity
 * becomes several lines: its kind and place in the order list, its layer and pen attributes, then
 * the cells that count it. Both paths name rows through the same helper, so a cell reads alike in
 * either text.
 */
#include "count/SelectionText.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "util/MyFunc.h"

namespace {

// A row's words: its header, and in SG5, whose headers are bare numbers,
// the grid's own word for them in front ("線幅0", "線幅？").
std::u16string RowWords(const TCountGrid& g, int32_t row) {
    std::u16string h = g.RowHeader(row);
    // The total row keeps its bare header, since the grid's word in front would make it read as
    // one more value.
    if (g.Index() == 4 && h != u"合計") h.insert(0, g.ColHeader(0));
    return h;
}

// "a" or "a～b".
std::u16string Span(std::u16string a, const std::u16string& b) {
    // Compares the words, not the positions, so a single row or column, or two ends that read the
    // same, give "a" and not "a～a".
    if (b != a) a.append(u"～").append(b);
    return a;
}

std::u16string CellWords(const TCountSelection& sel) {
    const TCountGrid g(sel.Grid());
    // Column 0 and row 0 hold headers, so a selection that reaches into them is cut back to the
    // counting cells. Either range may end up empty, and its part is then left out of the text.
    const int32_t left = std::max(sel.Left(), 1);
    const int32_t right = std::min(sel.Right(), kKindCols);
    int32_t top = std::max(sel.Top(), 1);
    int32_t bottom = std::min(sel.Bottom(), g.RowCount() - 1);
    // Separator rows have no header: name the rows that do.
    while (top <= bottom && g.RowHeader(top).empty()) ++top;
    while (bottom >= top && g.RowHeader(bottom).empty()) --bottom;
    std::u16string s;
    if (left <= right) s = Span(g.ColHeader(left), g.ColHeader(right));
    if (top <= bottom) {
        if (!s.empty()) s += u' ';
        s += Span(RowWords(g, top), RowWords(g, bottom));
    }
    return s;
}

// Cuts the common tail off the caption: "線データ数：" gives "線". A caption without that tail is kept
// whole.
std::u16string LabelWords(int32_t label) {
    std::u16string_view c = LabelCaptions()[static_cast<std::size_t>(label)];
    constexpr std::u16string_view kTail = u"データ数：";
    if (c.ends_with(kTail)) c.remove_suffix(kTail.size());
    return std::u16string(c);
}

// One upper-case hex digit, for 0 to 15 only: 10 gives "A".
char16_t Hex(int32_t v) { return static_cast<char16_t>(v < 10 ? u'0' + v : u'A' + (v - 10)); }

}  // namespace

std::u16string SelectionText(const TCountSelection& sel, int32_t count) {
    std::u16string s = sel.IsLabel() ? LabelWords(sel.LabelIndex()) : CellWords(sel);
    s += u": ";
    s += IntToText(count);
    return s;
}

std::u16string KindName(int32_t yn) {
    static constexpr std::array<std::u16string_view, 16> kNames{u"",
                                                                u"線",
                                                                u"円",
                                                                u"円弧",
                                                                u"文字",
                                                                u"点",
                                                                u"点マーカ",
                                                                u"寸法",
                                                                u"ブロック",
                                                                u"線形ソリッド",
                                                                u"三角形ソリッド",
                                                                u"四角形ソリッド",
                                                                u"円ソリッド",
                                                                u"円周ソリッド",
                                                                u"円環ソリッド",
                                                                u"円環ソリッド"};
    // The empty answer for a number outside 1 to 15 also tells EntityText that there is no kind to
    // describe.
    if (yn < 1 || yn > 15) return {};
    return std::u16string(kNames[static_cast<std::size_t>(yn)]);
}

std::u16string EntityText(const TJGdata& jg, int32_t m) {
    int32_t yn = 0;
    const TJwwEntAttr* att = EntryAttr(jg, m, yn);
    if (att == nullptr || KindName(yn).empty()) return {};
    // Its place among all the entities of the drawing, said as such: "1／87"
    // after the kind's name reads as "the first of 87 lines".
    std::u16string s = KindName(yn);
    s.append(u" (全 ")
        .append(IntToText(jg.EntN))
        .append(u" 要素中 ")
        .append(IntToText(m + 1))
        .append(u" 番目)\n");

    // Layer group and layer, by number and, where the file named them, name.
    s += u"レイヤ: ";
    // Both numbers must be 0 to 15 before they serve as hex digits and as indexes into the name
    // lists; others are written in decimal, without names.
    const bool named = att->LGrp >= 0 && att->LGrp <= 15 && att->Lay >= 0 && att->Lay <= 15;
    if (named) {
        s += Hex(att->LGrp);
        s += u'－';
        s += Hex(att->Lay);
        const auto g = static_cast<std::size_t>(att->LGrp);
        // Layer names lie 16 to a group: group 10, layer 3 shows as "A－3" and takes name 10 * 16 +
        // 3 = 163.
        const std::size_t l = g * 16 + static_cast<std::size_t>(att->Lay);
        if (g < jg.LGrpName.size() && !jg.LGrpName[g].empty())
            s.append(u" [").append(jg.LGrpName[g]).append(u"]");
        if (l < jg.LayName.size() && !jg.LayName[l].empty()) s.append(u" ").append(jg.LayName[l]);
    } else {
        s.append(IntToText(att->LGrp)).append(u"－").append(IntToText(att->Lay));
    }
    s.append(u"\n線色: ").append(IntToText(att->Col));
    s.append(u"  線種: ").append(IntToText(att->Ltp));
    s.append(u"  線幅: ").append(IntToText(att->Wid));

    // The cells that count it, grid by grid, in the grids' own words.
    const TEntityRows rows = EntityRows(yn, *att);
    const std::vector<TCellRef> cells = CellsCounting(rows);
    // No grid yet, so the first cell opens a line. Cells of the same grid must follow one another:
    // a change of grid starts a new line with caption and column, and further cells add only their
    // row after "、".
    int32_t grid = -1;
    for (const TCellRef& c : cells) {
        const TCountGrid g(c.grid);
        if (c.grid != grid) {
            grid = c.grid;
            s.append(u"\n").append(g.Caption()).append(u": ").append(g.ColHeader(c.col));
            s += u' ';
        } else {
            s += u"、";
        }
        s += RowWords(g, c.row);
    }
    return s;
}
