/*
 * Turns a drawing's store into a table of texts, either a tally by chosen keys or a count of
 * faults. A setting that changes goes through Rebuild, which computes the tally or the faults
 * anew, derives headings_ from them and ends in Sort; a click on a heading runs Sort alone. order_
 * is a permutation of group or fault indices, and shown row r stands for order_[r - 1], so sorting
 * moves no group and Cell, RowEntities and the copied text follow the same order. Columns are the
 * keys first, then the count, then length and area where the tally has them.
 */
#include "form/TallyForm.h"

#include <algorithm>
#include <numeric>

#include "count/GridCopy.h"
#include "util/MyFunc.h"

namespace jww::tally {

namespace {

// These captions also identify the measure columns: Cell and Sort compare a column's heading with
// them, because the place of the area column depends on whether there is a length column before
// it.
constexpr std::u16string_view kCount = u"個数";
constexpr std::u16string_view kLength = u"長さ計";
constexpr std::u16string_view kArea = u"面積計";
constexpr std::u16string_view kFault = u"不具合";

}  // namespace

const std::vector<TTallyChoice>& TallyChoices() {
    using B = TTallyBy;
    // A position in this list is what choice_ holds. The empty `by` of the last entry is what
    // Rebuild takes as the request for the faults.
    static const std::vector<TTallyChoice> choices{
        {u"ブロック名", {{B::Block}}},
        {u"文字", {{B::Text}}},
        {u"半径", {{B::Radius}}},
        {u"長さ", {{B::Length}}},
        {u"種類", {{B::Kind}}},
        {u"レイヤ", {{B::Layer}}},
        {u"ブロック名とレイヤ", {{B::Block, B::Layer}}},
        {u"線色", {{B::Colour}}},
        {u"線種", {{B::LineType}}},
        {u"線幅", {{B::Width}}},
        {u"不具合", {{}}},
    };
    return choices;
}

TTallyForm::TTallyForm(const TJGdata& jg) : jg_(jg) { Rebuild(); }

// An index outside the list, or the current one, changes nothing, so choosing the same table again
// keeps its sort. A real change drops the sort, as a column number means something else in another
// table: column 2 is the count under two keys, but a length or an area, or no column, under one.
void TTallyForm::Choose(int32_t choice) {
    if (choice < 0 || choice >= static_cast<int32_t>(TallyChoices().size()) || choice == choice_)
        return;
    choice_ = choice;
    sortColumn_ = -1;
    descending_ = false;
    Rebuild();
}

void TTallyForm::SetFold(bool fold) {
    if (fold == fold_) return;
    fold_ = fold;
    Rebuild();
}

void TTallyForm::SetPrecision(int32_t precision) {
    // Clamped before the comparison, so a value beyond the limit costs no rebuild when the
    // precision is already at that limit.
    precision = std::clamp(precision, 0, kMaxPrecision);
    if (precision == precision_) return;
    precision_ = precision;
    Rebuild();
}

void TTallyForm::SetArea(const std::optional<TArea>& area) {
    area_ = area;
    // The search of the drawing is done here once and its result kept, so that a change of choice,
    // fold or precision tallies the same entities without searching again.
    within_ = area ? AreaEntries(jg_, *area) : std::vector<int32_t>{};
    Rebuild();
}

void TTallyForm::Rebuild() {
    const TTallyChoice& c = TallyChoices()[static_cast<std::size_t>(choice_)];
    // The pointer depends on area_ and not on whether within_ is empty: null means the whole list,
    // while an empty vector means an area that takes nothing.
    const std::vector<int32_t>* within = area_ ? &within_ : nullptr;
    headings_.clear();
    showsFaults_ = c.options.by.empty();
    // Both results are emptied first, so the one not shown keeps nothing from the earlier choice.
    tally_ = TTally{};
    faults_ = TFaults{};
    std::size_t rows = 0;
    if (showsFaults_) {
        faults_ = TFaults::Find(jg_, within);
        headings_ = {std::u16string(kFault), std::u16string(kCount)};
        rows = kFaultCount;
    } else {
        // A copy, as the choices are shared and constant; the form's own fold and precision go
        // into it.
        TTallyOptions o = c.options;
        o.fold = fold_;
        o.precision = precision_;
        tally_ = TTally::Build(jg_, o, within);
        // Keys come first, in the order of `by`. Cell, NumericColumn and Sort rely on it when they
        // take a column below the number of keys as a key column.
        for (TTallyBy by : o.by) headings_.emplace_back(TallyByCaption(by));
        headings_.emplace_back(kCount);
        if (tally_.HasLength()) headings_.emplace_back(kLength);
        if (tally_.HasArea()) headings_.emplace_back(kArea);
        rows = tally_.Groups().size();
    }
    order_.resize(rows);
    std::iota(order_.begin(), order_.end(), 0);
    Sort();
}

std::u16string TTallyForm::NumberText(double v) const { return RoundedText(v, precision_); }

std::u16string TTallyForm::Cell(int32_t row, int32_t col) const {
    if (col < 0 || col >= ColumnCount() || row < 0 || row >= RowCount()) return {};
    if (row == 0) return headings_[static_cast<std::size_t>(col)];
    // The heading takes row 0, so row 3 reads order_[2], and the number found there is a group's
    // or a fault's index.
    const int32_t g = order_[static_cast<std::size_t>(row - 1)];
    if (showsFaults_) {
        const auto f = static_cast<TFault>(g);
        return col == 0 ? std::u16string(FaultCaption(f)) : IntToText(faults_.Count(f));
    }
    const TTallyGroup& group = tally_.Groups()[static_cast<std::size_t>(g)];
    const auto keys = static_cast<int32_t>(tally_.Options().by.size());
    if (col < keys) return tally_.KeyTexts(static_cast<std::size_t>(g))[static_cast<std::size_t>(col)];
    const std::u16string& h = headings_[static_cast<std::size_t>(col)];
    if (h == kCount) return IntToText(group.count);
    // A group without the measure shows an empty cell, which keeps it apart from one whose total
    // is 0. What is neither count nor length can only be the area column.
    if (h == kLength) return group.hasLength ? NumberText(group.length) : u"";
    return group.hasArea ? NumberText(group.area) : u"";
}

bool TTallyForm::NumericColumn(int32_t col) const {
    if (col < 0 || col >= ColumnCount()) return false;
    if (showsFaults_) return col == 1;
    const TTallyBy* by = col < static_cast<int32_t>(tally_.Options().by.size())
                             ? &tally_.Options().by[static_cast<std::size_t>(col)]
                             : nullptr;
    // A column past the keys is a count or a total, hence a number. Of the keys only radius,
    // length and width count as numbers; the others, such as layer or colour, are shown as text.
    return by == nullptr || *by == TTallyBy::Radius || *by == TTallyBy::Length ||
           *by == TTallyBy::Width;
}

void TTallyForm::SortBy(int32_t col) {
    if (col < -1 || col >= ColumnCount()) return;
    // Only a real column toggles its direction; -1 given twice stays ascending.
    if (col == sortColumn_ && col >= 0) {
        descending_ = !descending_;
    } else {
        sortColumn_ = col;
        descending_ = false;
    }
    Sort();
}

void TTallyForm::Sort() {
    // Each sort starts from the order of the keys and not from the order shown, so ties don't
    // depend on which columns were clicked before.
    std::iota(order_.begin(), order_.end(), 0);
    if (sortColumn_ < 0) return;
    const int32_t col = sortColumn_;
    // -1, 0 or 1 for two groups (faults) by the column; ties keep the order
    // of the keys.
    auto compare = [&](int32_t x, int32_t y) -> int32_t {
        auto order = [](auto a, auto b) { return a < b ? -1 : b < a ? 1 : 0; };
        if (showsFaults_) {
            if (col == 0) return order(x, y);
            return order(faults_.Count(static_cast<TFault>(x)), faults_.Count(static_cast<TFault>(y)));
        }
        const auto keys = static_cast<int32_t>(tally_.Options().by.size());
        if (col < keys)
            return KeyPartOrder(tally_.Key(static_cast<std::size_t>(x)),
                                tally_.Key(static_cast<std::size_t>(y)),
                                tally_.Options().by[static_cast<std::size_t>(col)]);
        const TTallyGroup& a = tally_.Groups()[static_cast<std::size_t>(x)];
        const TTallyGroup& b = tally_.Groups()[static_cast<std::size_t>(y)];
        const std::u16string& h = headings_[static_cast<std::size_t>(col)];
        if (h == kCount) return order(a.count, b.count);
        // A group without the measure goes after those with it.
        if (h == kLength) {
            if (a.hasLength != b.hasLength) return a.hasLength ? -1 : 1;
            return order(a.length, b.length);
        }
        if (a.hasArea != b.hasArea) return a.hasArea ? -1 : 1;
        return order(a.area, b.area);
    };
    // Descending turns the comparison round instead of reversing the result, so ties keep the
    // order of the keys both ways. Counts 5, 2, 5 of groups 0, 1, 2 give 1, 0, 2 ascending and 0,
    // 2, 1 descending.
    std::stable_sort(order_.begin(), order_.end(), [&](int32_t x, int32_t y) {
        const int32_t c = compare(x, y);
        return descending_ ? c > 0 : c < 0;
    });
}

std::vector<int32_t> TTallyForm::RowEntities(int32_t row) const {
    if (row < 1 || row >= RowCount()) return {};
    const int32_t g = order_[static_cast<std::size_t>(row - 1)];
    const auto members = showsFaults_ ? faults_.Members(static_cast<TFault>(g))
                                      : tally_.Members(static_cast<std::size_t>(g));
    return {members.begin(), members.end()};
}

std::u16string TTallyForm::RowsAsText(int32_t top, int32_t bottom, bool headings,
                                      std::u16string_view lineBreak) const {
    top = std::max(top, 1);
    bottom = std::min(bottom, RowCount() - 1);
    // With no row left, as in an empty table, the heading line can still be copied: row 0 is then
    // asked for as an ordinary row, with the separate heading line turned off.
    if (top > bottom) return headings ? TableCellsAsText([&](int32_t r, int32_t c) { return Cell(r, c); },
                                                         0, 0, 0, ColumnCount() - 1, false, lineBreak)
                                      : std::u16string();
    return TableCellsAsText([&](int32_t r, int32_t c) { return Cell(r, c); }, top, 0, bottom,
                            ColumnCount() - 1, headings, lineBreak);
}

std::u16string TTallyForm::Summary() const {
    const TTallyChoice& c = TallyChoices()[static_cast<std::size_t>(choice_)];
    std::u16string s(c.caption);
    if (showsFaults_) {
        int32_t any = 0;
        // Adds 1 for each kind of fault that occurs, not the number of entities: counts of 3, 0
        // and 2 add up to 2.
        for (int32_t i = 0; i < kFaultCount; ++i) any += faults_.Count(static_cast<TFault>(i)) > 0;
        s += u": " + IntToText(any) + u" 種類";
    } else {
        s += u": " + IntToText(static_cast<int32_t>(tally_.Groups().size())) + u" グループ、" +
             IntToText(tally_.Entities()) + u" 個";
        if (tally_.HasLength()) s += u"、長さ計 " + NumberText(tally_.Length());
        if (tally_.HasArea()) s += u"、面積計 " + NumberText(tally_.Area());
    }
    if (area_) s += area_->touching ? u"(範囲に接する要素)" : u"(範囲内の要素)";
    return s;
}

}  // namespace jww::tally
