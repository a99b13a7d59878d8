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

// A kind's records as the walk reads them: where the attributes of its first
// record lie, how far apart records are, how many may be read (the kind's
// count, never more than the array holds) and the kind's column. One small
// table indexed by kind costs less per entity than a branch per kind. The
// bound keeps an entry of a hand-filled store that names no record from
// reading past its array; entries the store makes always name one.
struct TKindRecords {
    const unsigned char* att = nullptr;  // the attributes of record 0
    std::size_t stride = 0;              // sizeof the record
    uint32_t n = 0;
    int32_t col = 0;
};

template <class A>
TKindRecords RecordsOf(int32_t kind, const A& arr, int32_t count) {
    TKindRecords r;
    std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
    if (n > arr.size()) n = arr.size();
    if (n == 0) return r;
    r.att = reinterpret_cast<const unsigned char*>(&arr[0].att);
    r.stride = sizeof(arr[0]);
    r.n = static_cast<uint32_t>(n);
    r.col = kKindColumn[static_cast<std::size_t>(kind)];
    return r;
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

    // Kinds 0 and 1..15; a kind with no record to read has n = 0. A local
    // table: the counts written below cannot alias it.
    std::array<TKindRecords, 16> kinds{};
    kinds[1] = RecordsOf(1, jg.EntLine, jg.EntLineN);
    kinds[2] = RecordsOf(2, jg.EntCirc, jg.EntCircN);
    kinds[3] = RecordsOf(3, jg.EntArc, jg.EntArcN);
    kinds[4] = RecordsOf(4, jg.EntText, jg.EntTextN);
    kinds[5] = RecordsOf(5, jg.EntPnt, jg.EntPntN);
    kinds[6] = RecordsOf(6, jg.EntMark, jg.EntMarkN);
    kinds[7] = RecordsOf(7, jg.EntDim, jg.EntDimN);  // the dimension's own attributes
    kinds[8] = RecordsOf(8, jg.EntBlk, jg.EntBlkN);
    kinds[9] = RecordsOf(9, jg.EntSld2, jg.EntSld2N);
    kinds[10] = RecordsOf(10, jg.EntSld3, jg.EntSld3N);
    kinds[11] = RecordsOf(11, jg.EntSld4, jg.EntSld4N);
    kinds[12] = RecordsOf(12, jg.EntSldC, jg.EntSldCN);
    kinds[13] = RecordsOf(13, jg.EntSldE, jg.EntSldEN);
    kinds[14] = RecordsOf(14, jg.EntSldO, jg.EntSldON);
    kinds[15] = RecordsOf(15, jg.EntSldG, jg.EntSldGN);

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
        // A kind outside 1..15 counts nowhere; neither does an index outside
        // the kind's records (a negative one turns huge).
        if (static_cast<uint32_t>(e.yn) > 15U) continue;
        const TKindRecords& k = kinds[static_cast<std::size_t>(e.yn)];
        const uint32_t no = static_cast<uint32_t>(e.no);
        if (no >= k.n) continue;
        const int32_t col = k.col;
        const auto* a = reinterpret_cast<const TJwwEntAttr*>(k.att + no * k.stride);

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
