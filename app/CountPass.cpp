#include "app/CountPass.h"

#include "util/MyFunc.h"

namespace {

struct TGridShape {
    std::u16string_view name;
    std::u16string_view caption;
    int32_t rows;
};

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

// Rows of the layout.
constexpr int32_t kSG1Block = 18;      // 16 layers, subtotal, separator
constexpr int32_t kSG1Total = 289;
constexpr int32_t kSG2Total = 17;
constexpr int32_t kSG3Other = 267;
constexpr int32_t kSG3Total = 268;
constexpr int32_t kSG4Other = 52;
constexpr int32_t kSG4Total = 53;
constexpr int32_t kSG5Other = 30002;
constexpr int32_t kSG5Total = 30003;

// Unsigned range test: lo <= v <= hi on signed 32-bit values.
constexpr bool InRange(int32_t v, int32_t lo, int32_t hi) {
    return static_cast<uint32_t>(v) - static_cast<uint32_t>(lo) <=
           static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
}

char16_t HexDigit(int32_t v) {
    return static_cast<char16_t>(v < 10 ? u'0' + v : u'A' + (v - 10));
}

std::u16string Concat(std::u16string_view a, std::u16string_view b) {
    std::u16string s;
    s.reserve(a.size() + b.size());
    s.append(a).append(b);
    return s;
}

// The attributes of the record an order-list entry names, or null when the
// entry names no record. Entries that the store itself makes always name
// one; the bounds keep a hand-filled store from reading past its arrays.
template <class A>
const TJwwEntAttr* AttOf(const A& arr, int32_t count, int32_t no) {
    if (no < 0 || no >= count || static_cast<std::size_t>(no) >= arr.size()) return nullptr;
    return &arr[static_cast<std::size_t>(no)].att;
}

const TJwwEntAttr* EntryAtt(const TJGdata& jg, int32_t yn, int32_t no) {
    switch (yn) {
        case 1: return AttOf(jg.EntLine, jg.EntLineN, no);
        case 2: return AttOf(jg.EntCirc, jg.EntCircN, no);
        case 3: return AttOf(jg.EntArc, jg.EntArcN, no);
        case 4: return AttOf(jg.EntText, jg.EntTextN, no);
        case 5: return AttOf(jg.EntPnt, jg.EntPntN, no);
        case 6: return AttOf(jg.EntMark, jg.EntMarkN, no);
        case 7: return AttOf(jg.EntDim, jg.EntDimN, no);  // the dimension's own att
        case 8: return AttOf(jg.EntBlk, jg.EntBlkN, no);
        case 9: return AttOf(jg.EntSld2, jg.EntSld2N, no);
        case 10: return AttOf(jg.EntSld3, jg.EntSld3N, no);
        case 11: return AttOf(jg.EntSld4, jg.EntSld4N, no);
        case 12: return AttOf(jg.EntSldC, jg.EntSldCN, no);
        case 13: return AttOf(jg.EntSldE, jg.EntSldEN, no);
        case 14: return AttOf(jg.EntSldO, jg.EntSldON, no);
        case 15: return AttOf(jg.EntSldG, jg.EntSldGN, no);
        default: return nullptr;
    }
}

}  // namespace

std::u16string ProgressText(int32_t number, int32_t entN) {
    std::u16string s = u"要素数カウント中(ESC:中断)：";
    s += IntToText(number);
    s += u"／";
    s += IntToText(entN);
    return s;
}

const std::array<std::u16string_view, kLabelCount>& LabelCaptions() {
    static constexpr std::array<std::u16string_view, kLabelCount> captions{
        u"線データ数：",
        u"円・円弧・楕円・楕円弧データ数：",
        u"文字データ数：",
        u"点データ数：",
        u"点マーカデータ数：",
        u"寸法図形データ数：",
        u"ブロックデータ数：",
        u"線形ソリッド図形データ数：",
        u"三角形ソリッド図形データ数：",
        u"四角形ソリッド図形データ数：",
        u"円ソリッド図形データ数：",
        u"円周ソリッド図形データ数：",
        u"円環ソリッド図形データ数：",
    };
    return captions;
}

std::array<int32_t, kLabelCount> LabelNumbers(const TJGdata& jg) {
    // The sums wrap like the 32-bit integers they are, without overflow traps.
    auto sum = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    };
    return {jg.EntLineN,  sum(jg.EntCircN, jg.EntArcN), jg.EntTextN, jg.EntPntN,
            jg.EntMarkN,  jg.EntDimN,                   jg.EntBlkN,  jg.EntSld2N,
            jg.EntSld3N,  jg.EntSld4N,                  jg.EntSldCN, jg.EntSldEN,
            sum(jg.EntSldON, jg.EntSldGN)};
}

int32_t KindColumn(int32_t yn) {
    return InRange(yn, 1, 15) ? kKindColumn[static_cast<std::size_t>(yn)] : 0;
}

// Layer groups and layers beyond 0..15 have no row of their own: counting
// them by the bare formula would land in another group's rows, a subtotal
// row or past the end of the grid, so they are left out of SG1 (and SG2).
int32_t LayerRow(int32_t lgrp, int32_t lay) {
    if (!InRange(lgrp, 0, 15) || !InRange(lay, 0, 15)) return 0;
    return lgrp * kSG1Block + lay + 1;
}

int32_t ColourRow(int32_t col) {
    if (InRange(col, 1, 10)) return col;
    if (InRange(col, 101, 356)) return col - 90;
    return kSG3Other;
}

int32_t LineTypeRow(int32_t ltp) {
    if (InRange(ltp, 1, 19)) return ltp;
    if (InRange(ltp, 31, 62)) return ltp - 11;
    return kSG4Other;
}

int32_t WidthRow(int32_t wid) {
    return InRange(wid, 0, 30000) ? wid + 1 : kSG5Other;
}

// ---- TCountGrid --------------------------------------------------------------

TCountGrid::TCountGrid(int32_t index)
    : index_(InRange(index, 0, kGridCount - 1) ? index : 0),
      rows_(kShapes[static_cast<std::size_t>(index_)].rows),
      counts_(static_cast<std::size_t>(rows_) * kCountCols, 0) {}

std::u16string_view TCountGrid::Name() const { return kShapes[static_cast<std::size_t>(index_)].name; }

std::u16string_view TCountGrid::Caption() const {
    return kShapes[static_cast<std::size_t>(index_)].caption;
}

bool TCountGrid::IsTotalRow(int32_t row) const {
    switch (index_) {
        case 0: return row == kSG1Total || (InRange(row, 1, 288) && row % kSG1Block == 17);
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
    if (!InRange(row, 1, rows_ - 1)) return row == 0 ? ColHeader(0) : std::u16string();
    switch (index_) {
        case 0: {
            if (row == kSG1Total) return u"合計";
            const int32_t g = (row - 1) / kSG1Block;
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
    return counts_[static_cast<std::size_t>(row) * kCountCols + static_cast<std::size_t>(col)];
}

std::u16string TCountGrid::CellText(int32_t row, int32_t col) const {
    if (!headers_ || !InRange(row, 0, rows_ - 1) || !InRange(col, 0, kCountCols - 1)) return {};
    if (row == 0) return ColHeader(col);
    if (col == 0) return RowHeader(row);
    if (IsTotalRow(row)) return totals_ ? IntToText(Count(row, col)) : std::u16string();
    const int32_t n = Count(row, col);
    return n != 0 ? IntToText(n) : std::u16string();
}

// ---- TCountPass --------------------------------------------------------------

TCountPass::TCountPass() : grids_{TCountGrid(0), TCountGrid(1), TCountGrid(2), TCountGrid(3), TCountGrid(4)} {}

void TCountPass::Run(const TJGdata& jg, const TStatusFn& status, const TLabelsFn& labels) {
    if (status) status(std::u16string(kStatusStart));
    if (labels) labels(LabelNumbers(jg));
    WriteHeaders();
    Walk(jg, status);
    FormTotals();
    if (status) status(std::u16string(kStatusDone));
}

void TCountPass::WriteHeaders() {
    for (auto& g : grids_) g.headers_ = true;
}

bool TCountPass::Walk(const TJGdata& jg, const TStatusFn& status) {
    TCountGrid& sg1 = grids_[0];
    TCountGrid& sg3 = grids_[2];
    TCountGrid& sg4 = grids_[3];
    TCountGrid& sg5 = grids_[4];
    int32_t* const c1 = sg1.counts_.data();
    int32_t* const c3 = sg3.counts_.data();
    int32_t* const c4 = sg4.counts_.data();
    int32_t* const c5 = sg5.counts_.data();

    // Never walk past the entries the list really holds, whatever EntN says.
    const int32_t entN = jg.EntN;
    const int32_t last = entN < 0 ? 0
                         : static_cast<std::size_t>(entN) > jg.EntNo.size()
                             ? static_cast<int32_t>(jg.EntNo.size())
                             : entN;
    const TJwwEntNo* const list = jg.EntNo.data();

    walked_ = 0;
    stopped_ = false;
    int32_t untilPoll = 0;  // entries left before the next progress point
    for (int32_t m = 0; m < last; ++m) {
        if (untilPoll == 0) {
            untilPoll = kProgressStep;
            if (status) status(ProgressText(m + 1, entN));
            if (EscPressed()) {
                stopped_ = true;
                walked_ = m;
                return false;
            }
        }
        --untilPoll;

        const TJwwEntNo e = list[m];
        const int32_t col = KindColumn(e.yn);
        if (col == 0) continue;
        const TJwwEntAttr* a = EntryAtt(jg, e.yn, e.no);
        if (a == nullptr) continue;

        const int32_t r1 = LayerRow(a->LGrp, a->Lay);
        if (r1 != 0) ++c1[r1 * kCountCols + col];
        ++c3[ColourRow(a->Col) * kCountCols + col];
        ++c4[LineTypeRow(a->Ltp) * kCountCols + col];
        ++c5[WidthRow(a->Wid) * kCountCols + col];
    }
    walked_ = last;
    return true;
}

void TCountPass::FormTotals() {
    TCountGrid& sg1 = grids_[0];
    TCountGrid& sg2 = grids_[1];
    // One column at a time: the grand total first, while the subtotal and
    // separator rows are still empty, then the group subtotals.
    for (int32_t c = 1; c <= kKindCols; ++c) {
        int32_t total = 0;
        for (int32_t r = 1; r < kSG1Total; ++r) total += sg1.At(r, c);
        sg1.At(kSG1Total, c) = total;
        for (int32_t g = 0; g < 16; ++g) {
            int32_t sub = 0;
            for (int32_t r = g * kSG1Block + 1; r <= g * kSG1Block + 16; ++r) sub += sg1.At(r, c);
            sg1.At(g * kSG1Block + 17, c) = sub;
        }
    }
    for (int32_t i = 2; i < kGridCount; ++i) {
        TCountGrid& g = grids_[static_cast<std::size_t>(i)];
        const int32_t totalRow = g.rows_ - 1;
        for (int32_t c = 1; c <= kKindCols; ++c) {
            int32_t total = 0;
            for (int32_t r = 1; r < totalRow; ++r) total += g.At(r, c);
            g.At(totalRow, c) = total;
        }
    }
    for (auto& g : grids_) g.totals_ = true;

    // SG2 is a copy of SG1's subtotals and grand total.
    for (int32_t c = 1; c <= kKindCols; ++c) {
        for (int32_t g = 0; g < 16; ++g) sg2.At(g + 1, c) = sg1.At(g * kSG1Block + 17, c);
        sg2.At(kSG2Total, c) = sg1.At(kSG1Total, c);
    }
}
