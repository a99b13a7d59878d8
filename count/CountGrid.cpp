// The layout of the five count grids: their shapes, the row and column an
// entity is counted in, the header texts and every cell's text.
#include "count/CountGrid.h"

#include <algorithm>
#include <array>

#include "util/MyFunc.h"

namespace {

// The fixed layout of one grid. `rows` includes header row 0, so the last valid row is `rows - 1`,
// which is the grand total in each grid.
struct TGridShape {
    std::u16string_view name;
    std::u16string_view caption;
    int32_t rows;
};

// Indexed by grid index, so the order must stay SG1 to SG5. SG1's 290 rows are the header, 16
// groups of 18 rows and the total.
constexpr std::array<TGridShape, kGridCount> kShapes{{
    {u"SG1", u"レイヤグループ・レイヤ別 要素数", 290},
    {u"SG2", u"レイヤグループ別 要素数", 18},
    {u"SG3", u"線色別 要素数", 269},
    {u"SG4", u"線種別 要素数", 54},
    {u"SG5", u"線幅別 要素数", 30004},
}};

constexpr std::array<std::u16string_view, kCountCols> kColHeaders{
    u"",      u"線",    u"円弧",  u"文字",  u"点",    u"点マ",  u"寸法",
    u"BLOCK", u"線SLD", u"３SLD", u"４SLD", u"円SLD", u"円周S", u"円環S",
};

// Kind 1..15 to its column; circles and arcs share one, so do both ring
// solids.
constexpr std::array<int32_t, 16> kKindColumn{0, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13};

// Unsigned range test: lo <= v <= hi on signed 32-bit values.
constexpr bool InRange(int32_t v, int32_t lo, int32_t hi) {
    // Values below `lo` wrap to huge numbers, so one comparison covers both ends: for 0 in 1..15,
    // 0 - 1 becomes 4294967295, which exceeds 14. Needs lo <= hi.
    return static_cast<uint32_t>(v) - static_cast<uint32_t>(lo) <=
           static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
}

char16_t HexDigit(int32_t v) { return static_cast<char16_t>(v < 10 ? u'0' + v : u'A' + (v - 10)); }

std::u16string Concat(std::u16string_view a, std::u16string_view b) {
    std::u16string s;
    s.reserve(a.size() + b.size());
    s.append(a).append(b);
    return s;
}

}  // namespace

int32_t KindColumn(int32_t yn) {
    // The range test must come first, as the table has only 16 entries and `yn` may hold anything.
    return InRange(yn, 1, 15) ? kKindColumn[static_cast<std::size_t>(yn)] : 0;
}

// Layer groups and layers beyond 0..15 have no row of their own: counting
// them by the bare formula would land in another group's rows, a subtotal
// row or past the end of the grid, so they are left out of SG1 (and SG2).
int32_t LayerRow(int32_t lgrp, int32_t lay) {
    if (!InRange(lgrp, 0, 15) || !InRange(lay, 0, 15)) return 0;
    // The + 1 skips the header row: group 1, layer 11 gives 18 + 11 + 1 = row 30.
    return lgrp * kSG1Block + lay + 1;
}

int32_t ColourRow(int32_t col) {
    if (InRange(col, 1, 10)) return col;
    // Closes the gap between the two colour ranges: 101 lands in row 11, right after colour 10,
    // and 356 in row 266, just before the "？" row.
    if (InRange(col, 101, 356)) return col - 90;
    return kSG3Other;
}

int32_t LineTypeRow(int32_t ltp) {
    if (InRange(ltp, 1, 19)) return ltp;
    // Line type 31 follows 19 directly, in row 20, and 62 takes row 51.
    if (InRange(ltp, 31, 62)) return ltp - 11;
    return kSG4Other;
}

// Width 0 is a counted value with row 1 of its own; negative widths and those above 30000 share
// the "？" row.
int32_t WidthRow(int32_t wid) { return InRange(wid, 0, 30000) ? wid + 1 : kSG5Other; }

TCountGrid::TCountGrid(int32_t index)
    : index_(InRange(index, 0, kGridCount - 1) ? index : 0),
      rows_(kShapes[static_cast<std::size_t>(index_)].rows),
      stored_(index_ == 4 ? kSG5Stored : rows_),
      counts_(static_cast<std::size_t>(stored_) * kCountCols, 0) {}

std::size_t TCountGrid::Slot(int32_t row, int32_t col) const {
    // Rows 30002 and 30003 go to storage rows 0 and 1, the header to 2 and width row 1 to 3. With
    // the two special rows in front, growing the storage never moves them.
    if (index_ == 4) row = row >= kSG5Other ? row - kSG5Other : row - 1 + kSG5FirstRow;
    return static_cast<std::size_t>(row) * kCountCols + static_cast<std::size_t>(col);
}

int32_t TCountGrid::StoredWidthRows() const { return index_ == 4 ? stored_ - kSG5FirstRow : 0; }

void TCountGrid::StoreWidthRows(int32_t row) {
    // Expects a width row; the "？" and total rows have storage from the start.
    if (index_ != 4 || row <= StoredWidthRows()) return;
    int32_t want = stored_;
    while (want - kSG5FirstRow < row) want *= 2;
    // Doubling keeps regrowth rare: row 62 takes the storage from 64 to 128 rows. The cap at
    // `rows_` still leaves exactly 30001 width rows. The resize may move the counts, so references
    // and pointers from At do not survive it.
    stored_ = std::min(want, rows_);
    counts_.resize(static_cast<std::size_t>(stored_) * kCountCols, 0);
}

std::u16string_view TCountGrid::Name() const {
    return kShapes[static_cast<std::size_t>(index_)].name;
}

std::u16string_view TCountGrid::Caption() const {
    return kShapes[static_cast<std::size_t>(index_)].caption;
}

bool TCountGrid::IsTotalRow(int32_t row) const {
    switch (index_) {
        // Subtotals are rows 17, 35, up to 287. The grand total needs its own test because 289 %
        // 18 is 1.
        case 0: return row == kSG1Total || (InRange(row, 1, 288) && row % kSG1Block == 17);
        // Each SG2 row below the header is copied from an SG1 subtotal or grand total, so all of
        // them show their zeros.
        case 1: return InRange(row, 1, kSG2Total);
        case 2: return row == kSG3Total;
        case 3: return row == kSG4Total;
        default: return row == kSG5Total;
    }
}

std::u16string TCountGrid::ColHeader(int32_t col) const {
    if (!InRange(col, 0, kCountCols - 1)) return {};
    if (col == 0) return index_ == 4 ? u"線幅" : u"";
    return std::u16string(kColHeaders[static_cast<std::size_t>(col)]);
}

std::u16string TCountGrid::RowHeader(int32_t row) const {
    // Only SG5 has a text in the corner cell; ColHeader decides that.
    if (!InRange(row, 1, rows_ - 1)) return row == 0 ? ColHeader(0) : std::u16string();
    switch (index_) {
        case 0: {
            if (row == kSG1Total) return u"合計";
            const int32_t g = (row - 1) / kSG1Block;
            // Row 30 gives g = 1 and k = 11, hence "1－B"; row 35 gives k = 16, the subtotal, and
            // row 36 gives k = 17, the separator.
            const int32_t k = (row - 1) % kSG1Block;
            if (k < 16) return {HexDigit(g), u'－', HexDigit(k)};
            if (k == 16) return {HexDigit(g), u'－', u'計'};
            return {};  // separator row
        }
        case 1:
            if (row == kSG2Total) return u"合計";
            return {u'[', HexDigit(row - 1), u']'};
        case 2:
            if (row <= 10) return Concat(u"線色", IntToText(row));
            // SXF numbers start again at 1: row 11, colour 101, reads "SXF1".
            if (row < kSG3Other) return Concat(u"SXF", IntToText(row - 10));
            return row == kSG3Other ? u"？" : u"合計";
        case 3:
            if (row <= 19) return Concat(u"線種", IntToText(row));
            if (row < kSG4Other) return Concat(u"SXF", IntToText(row - 19));
            return row == kSG4Other ? u"？" : u"合計";
        default:
            if (row < kSG5Other) return IntToText(row - 1);
            return row == kSG5Other ? u"？" : u"合計";
    }
}

int32_t TCountGrid::Count(int32_t row, int32_t col) const {
    if (!InRange(row, 1, rows_ - 1) || !InRange(col, 1, kCountCols - 1)) return 0;
    const std::size_t slot = Slot(row, col);
    // A valid SG5 width row may lie beyond the storage; nothing was counted there, so it reads as
    // 0.
    return slot < counts_.size() ? counts_[slot] : 0;
}

bool TCountGrid::RowHasText(int32_t row) const {
    if (!headers_ || !InRange(row, 0, rows_ - 1)) return false;
    if (row == 0) return true;  // the column headers
    if (IsTotalRow(row)) return totals_;
    // A width row past the stored ones has counted nothing.
    const std::size_t first = Slot(row, 1);
    if (first >= counts_.size()) return false;
    // Storage grows by whole rows, so if the first kind column is stored, the other twelve are
    // too.
    const auto from = counts_.begin() + static_cast<std::ptrdiff_t>(first);
    return std::any_of(from, from + (kCountCols - 1), [](int32_t n) { return n != 0; });
}

std::u16string TCountGrid::CellText(int32_t row, int32_t col) const {
    if (!headers_ || !InRange(row, 0, rows_ - 1) || !InRange(col, 0, kCountCols - 1)) return {};
    if (row == 0) return ColHeader(col);
    if (col == 0) return RowHeader(row);
    // Must precede the plain count case, which would blank a total of 0.
    if (IsTotalRow(row)) return totals_ ? IntToText(Count(row, col)) : std::u16string();
    const int32_t n = Count(row, col);
    return n != 0 ? IntToText(n) : std::u16string();
}
