#include "count/CountPass.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>

#include "count/KeyRun8.h"
#include "gaibu/JwwKinds.h"
#include "util/Compiler.h"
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
constexpr int32_t kSG1Block = 18;  // 16 layers, subtotal, separator
constexpr int32_t kSG1Total = 289;
constexpr int32_t kSG2Total = 17;
constexpr int32_t kSG3Other = 267;
constexpr int32_t kSG3Total = 268;
constexpr int32_t kSG4Other = 52;
constexpr int32_t kSG4Total = 53;
constexpr int32_t kSG5Other = 30002;
constexpr int32_t kSG5Total = 30003;
// SG5's storage: the "？" and total rows, the header row, then width rows,
// at first for widths 0 .. 60 only.
constexpr int32_t kSG5FirstRow = 3;  // where width row 1 (width 0) is stored
constexpr int32_t kSG5Stored = 64;

// Unsigned range test: lo <= v <= hi on signed 32-bit values.
constexpr bool InRange(int32_t v, int32_t lo, int32_t hi) {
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

// A kind's records as the walk reads them: where the attributes of its first
// record lie, how far apart records are, how many may be read (the kind's
// count, never more than the array holds) and the kind's column. The bound
// keeps an entry of a hand-filled store that names no record from reading
// past its array; entries the store makes always name one.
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

// The five attributes that place an entity in the grids lie together in
// its record, LGrp .. Wid, and are read as three words: LGrp and Lay, Col
// and Ltp, Wid.
static_assert(offsetof(TJwwEntAttr, Lay) == offsetof(TJwwEntAttr, LGrp) + 4 &&
              offsetof(TJwwEntAttr, Col) == offsetof(TJwwEntAttr, LGrp) + 8 &&
              offsetof(TJwwEntAttr, Ltp) == offsetof(TJwwEntAttr, LGrp) + 12 &&
              offsetof(TJwwEntAttr, Wid) == offsetof(TJwwEntAttr, LGrp) + 16);
constexpr std::size_t kAttOffset = offsetof(TJwwEntAttr, LGrp);

struct TAttrKey {
    uint64_t layer = 0;   // LGrp, Lay
    uint64_t colour = 0;  // Col, Ltp
    uint32_t width = 0;   // Wid

    static TAttrKey Load(const unsigned char* p) {
        TAttrKey k;
        std::memcpy(&k.layer, p, 8);
        std::memcpy(&k.colour, p + 8, 8);
        std::memcpy(&k.width, p + 16, 4);
        return k;
    }
    // Branch-free inequality, for counting changes without a jump.
    uint64_t Differs(const TAttrKey& o) const {
        return (layer ^ o.layer) | (colour ^ o.colour) | (width ^ o.width);
    }
};

// The rows of the colour and line-type grids looked up rather than tested:
// values past the tables all go to the "？" row, which is the last entry.
// Filled once from ColourRow and LineTypeRow, which hold the rules.
struct TRowTables {
    std::array<uint16_t, 358> colour{};  // Col 0 .. 356, then any other
    std::array<uint16_t, 64> ltype{};    // Ltp 0 .. 62, then any other
    TRowTables() {
        for (int32_t v = 0; v < 358; ++v) {
            colour[static_cast<std::size_t>(v)] =
                static_cast<uint16_t>(ColourRow(v < 357 ? v : -1));
        }
        for (int32_t v = 0; v < 64; ++v) {
            ltype[static_cast<std::size_t>(v)] =
                static_cast<uint16_t>(LineTypeRow(v < 63 ? v : -1));
        }
    }
};
const TRowTables kRowTables;

// The four cells an entity of a kind column counts in, as offsets into the
// count arrays of SG1, SG3, SG4 and SG5, without a branch: the values of a
// drawing vary from entity to entity and would defeat branch prediction.
// An entity that SG1 does not count lands in row 0 with nothing to add.
struct TCells {
    std::size_t layer, colour, ltype, width;
    uint32_t inLayer;   // 1 when SG1 counts it
    uint32_t widthRow;  // the width's own row; 0 for the "？" row

    TCells(const TAttrKey& k, std::size_t col) {
        const auto lgrp = static_cast<uint32_t>(k.layer);
        const auto lay = static_cast<uint32_t>(k.layer >> 32);
        const auto c = static_cast<uint32_t>(k.colour);
        const auto t = static_cast<uint32_t>(k.colour >> 32);
        inLayer = (lgrp | lay) < 16 ? 1 : 0;
        const uint32_t r1 = inLayer != 0 ? lgrp * kSG1Block + lay + 1 : 0;
        widthRow = k.width <= 30000 ? k.width + 1 : 0;
        const uint32_t w = widthRow != 0 ? widthRow - 1 + kSG5FirstRow : 0;  // SG5's own order
        layer = r1 * std::size_t{kCountCols} + col;
        colour = std::size_t{kRowTables.colour[std::min<uint32_t>(c, 357)]} * kCountCols + col;
        ltype = std::size_t{kRowTables.ltype[std::min<uint32_t>(t, 63)]} * kCountCols + col;
        width = std::size_t{w} * kCountCols + col;
    }
};

// The count arrays the walk adds to. SG5 stores width rows only as far up
// as they are needed, and is given more when a wider width comes.
struct TCounts {
    int32_t* sg1;
    int32_t* sg3;
    int32_t* sg4;
    int32_t* sg5;
    uint32_t sg5WidthRows;
    TCountGrid* grid5;
    void (*storeWidthRows)(TCounts&, uint32_t);

    void Reach(uint32_t widthRow) {
        if (widthRow > sg5WidthRows) [[unlikely]]
            storeWidthRows(*this, widthRow);
    }
    // Adds a run of n entities with these attributes.
    void Add(const TAttrKey& k, std::size_t col, int32_t n = 1) {
        const TCells c(k, col);
        Reach(c.widthRow);
        sg1[c.layer] += c.inLayer != 0 ? n : 0;
        sg3[c.colour] += n;
        sg4[c.ltype] += n;
        sg5[c.width] += n;
    }
};

// What the walk keeps for one kind.
//
// Entries that the store makes are canonical: the j-th entry of kind y in
// the order list names record j of kind y. The walk therefore does not read
// records in list order, where the kinds interleave and the reads jump
// between arrays, but keeps for each kind a pending range [lo, next) of
// records whose entries it has seen, and reads a range front to back when
// it must: when an entry does not continue its kind's range (a hand-made or
// reordered list, duplicates), at Escape and at the end. Counting is
// addition, so the order in which entries are counted does not change a
// single cell. Past the kind's records, a range counts nothing: an entry
// that names no record extends it harmlessly.
//
// Records are read with run-length counting: equal attributes follow each
// other for long stretches (an attribute command applies to all that
// follows it), so a run is counted once when it ends. Where runs are short
// the compare mispredicts at almost every record; there each record is
// counted on its own, branch-free, until runs grow long again.
struct TKindWalk {
    uint32_t lo = 0;  // where the pending range starts (the walk keeps its end)
    TAttrKey key;     // attributes of the current run
    int32_t run = 0;  // its length; its records are not yet in the grids
    bool direct = false;
};

constexpr std::size_t kModeBlock = 32;      // records between choices of the way of counting
constexpr uint32_t kShortRuns = 8;          // more changes than this in a block: count directly
constexpr std::size_t kPrefetchAhead = 32;  // records
constexpr std::size_t kFewRecords = 4;      // ranges shorter than this are counted record by record
constexpr int32_t kAskAhead = 16;           // entries, in a list out of order

// Asks for memory a little ahead of the reads. Records of a kind are read
// front to back, but large records (texts) are far enough apart for the
// processor to lose the stream. A hint only: past the end it reads nothing.
inline void Prefetch(const unsigned char* p, std::size_t ahead) {
    jww::detail::PrefetchRead(
        reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + ahead));
}

// Counts one block of records into runs; answers the number of changes.
uint32_t RunBlock(TKindWalk& s, TCounts& counts, std::size_t col, const unsigned char*& p,
                  std::size_t stride, std::size_t nrec) {
    const unsigned char* const end = p + nrec * stride;
    TAttrKey key = s.key;
    int32_t run = s.run;
    uint32_t changes = 0;
    for (; p != end; p += stride) {
        Prefetch(p, kPrefetchAhead * stride);
        const TAttrKey k = TAttrKey::Load(p);
        if (k.Differs(key) != 0) [[unlikely]] {
            counts.Add(key, col, run);
            key = k;
            run = 0;
            ++changes;
        }
        ++run;
    }
    s.key = key;
    s.run = run;
    return changes;
}

// Counts one block of records each on its own; answers the number of
// changes all the same, to know when to go back to runs.
uint32_t DirectBlock(TKindWalk& s, TCounts& counts, std::size_t col, const unsigned char*& p,
                     std::size_t stride, std::size_t nrec) {
    const unsigned char* const end = p + nrec * stride;
    TAttrKey key = s.key;
    uint32_t changes = 0;
    for (; p != end; p += stride) {
        Prefetch(p, kPrefetchAhead * stride);
        const TAttrKey k = TAttrKey::Load(p);
        changes += k.Differs(key) != 0 ? 1U : 0U;
        key = k;
        counts.Add(k, col);
    }
    s.key = key;
    return changes;
}

// Counts records [lo, hi) of a kind (hi clamped to its records).
void CountRecords(const TKindRecords& k, TKindWalk& s, TCounts& counts, uint32_t lo, uint32_t hi) {
    if (hi > k.n) hi = k.n;
    if (lo >= hi) return;
    const auto col = static_cast<std::size_t>(k.col);
    const unsigned char* p = k.att + kAttOffset + std::size_t{lo} * k.stride;
    std::size_t left = hi - lo;
    if (left < kFewRecords) {
        // A range this short (a list out of order, a kind seldom met) is
        // counted record by record; the kind's run is left as it is.
        for (; left != 0; --left, p += k.stride) counts.Add(TAttrKey::Load(p), col);
        return;
    }
    while (left != 0) {
        const std::size_t nrec = std::min(left, kModeBlock);
        left -= nrec;
        if (s.direct) {
            // No run is pending here. Back to runs, the last record is
            // counted already and the next equal one starts the run.
            s.direct = DirectBlock(s, counts, col, p, k.stride, nrec) > kShortRuns;
        } else {
            const bool shortRuns = RunBlock(s, counts, col, p, k.stride, nrec) > kShortRuns;
            if (shortRuns) {
                counts.Add(s.key, col, s.run);
                s.run = 0;
                s.direct = true;
            }
        }
    }
}

// What the walk expects of the next entry of each kind, and the check of a
// stretch of entries against it.
//
// The expectation of kind k is the entry that continues k's pending range,
// packed as the list holds an entry (the kind in the low half, the record
// number in the high half), so that one comparison tests both; an entry of
// a kind beyond 15 fails it, its low half not being k.
//
// One kind, the lead (the kind most entries are: lines, in most drawings),
// keeps its expectation in a register while a stretch is checked, as a
// table slot that consecutive entries read and write would make every entry
// wait for the one before. Its slot is stale meanwhile, and the writes meant
// for it go to a spare slot.
class TExpect {
public:
    static constexpr uint64_t kOne = uint64_t{1} << 32;

    TExpect() {
        for (uint32_t k = 0; k < kSlots; ++k) slot_[k] = k & 15;
        SetLead(1);
    }

    // The expectations alone, to go back to when a stretch fails the check.
    using TSaved = std::array<uint64_t, 16>;
    TSaved Save() const {
        TSaved s;
        std::copy_n(slot_.begin(), s.size(), s.begin());
        return s;
    }
    void Restore(const TSaved& s) { std::copy(s.begin(), s.end(), slot_.begin()); }
    static uint32_t Next(const TSaved& s, std::size_t kind) {
        return static_cast<uint32_t>(s[kind] >> 32);
    }

    uint32_t Next(std::size_t kind) const { return static_cast<uint32_t>(slot_[kind] >> 32); }
    void Set(uint32_t kind, uint32_t next) { slot_[kind] = kind | uint64_t{next} << 32; }
    uint32_t Lead() const { return lead_; }
    void SetLead(uint32_t kind) {
        lead_ = kind;
        for (uint32_t k = 0; k < 16; ++k) {
            leadMask_[k] = k == kind ? ~uint64_t{0} : 0;
            writeSlot_[k] = static_cast<uint8_t>(k == kind ? kLeadSpare : k);
        }
    }

    // Checks the entries [from, to) of the list and moves every kind's
    // expectation past them. Answers false when some entry does not continue
    // its kind's range; the expectations are then of no use.
    bool Advance(const unsigned char* list, int32_t from, int32_t to) {
        uint64_t lead = slot_[lead_];
        uint64_t bad = 0;
        int32_t i = from;
        bad |= Blocks(list, i, to, lead);
        for (; i < to; ++i) bad |= Step(Entry(list, i), lead);
        slot_[lead_] = lead;
        return bad == 0;
    }

private:
    static constexpr uint32_t kSlots = 20;
    static constexpr std::size_t kLeadSpare = 17;  // takes the writes meant for the lead
    static constexpr std::size_t kNoneSpare = 19;  // takes the writes of no entry at all

    static uint64_t Entry(const unsigned char* list, int32_t i) {
        uint64_t e;
        std::memcpy(&e, list + static_cast<std::size_t>(i) * 8, 8);
        return e;
    }

    // One entry, without a branch; answers 0 when it continues its range.
    uint64_t Step(uint64_t e, uint64_t& lead) {
        const auto k = static_cast<std::size_t>(e & 15);
        const uint64_t isLead = leadMask_[k];
        uint64_t x = slot_[k];
        x ^= (x ^ lead) & isLead;  // the lead's when isLead is all ones (masked select)
        lead += isLead & kOne;
        slot_[writeSlot_[k]] = x + kOne;
        return e ^ x;
    }

    // Eight entries at a time: those of the lead kind in vector lanes, each
    // against the lead's number plus the count of lead entries before it in
    // the eight; at most two others through the table, without a branch. A
    // block with more others goes entry by entry.
    uint64_t Blocks(const unsigned char* list, int32_t& i, int32_t to, uint64_t& lead) {
        uint64_t bad = 0;
        for (; to - i >= 8; i += 8) {
            const unsigned char* blk = list + static_cast<std::size_t>(i) * 8;
            const jww::counting::TKeyRun8 run =
                jww::counting::KeyRun8(blk, lead_, static_cast<uint32_t>(lead >> 32));
            const uint32_t others = ~run.keyed & 0xFF;
            // Others without the first; more than two when that still has
            // two bits (x & (x - 1) clears the lowest set bit).
            const uint32_t second = others & (others - 1);
            if ((second & (second - 1)) != 0) [[unlikely]] {
                for (int32_t j = 0; j < 8; ++j) bad |= Step(Entry(list, i + j), lead);
                continue;
            }
            bad |= run.broken;
            lead += uint64_t{run.count} << 32;
            // The other entries, 0, 1 or 2 of them; a missing one reads as
            // entry 0 of kind 0 and writes a spare slot.
            const auto q1 = static_cast<uint32_t>(std::countr_zero(others | 0x100));
            const auto q2 = static_cast<uint32_t>(std::countr_zero(second | 0x100));
            bad |= Other(blk, q1);
            bad |= Other(blk, q2);
        }
        return bad;
    }

    uint64_t Other(const unsigned char* blk, uint32_t q) {
        const uint64_t valid = 0 - uint64_t{q < 8};
        uint64_t e;
        std::memcpy(&e, blk + (q & 7) * 8, 8);
        e &= valid;
        const auto k = static_cast<std::size_t>(e & 15);
        const uint64_t x = slot_[k];
        slot_[k + (~valid & kNoneSpare)] = x + kOne;
        return (e ^ x) & valid;
    }

    std::array<uint64_t, kSlots> slot_{};
    std::array<uint64_t, 16> leadMask_{};
    std::array<uint8_t, 16> writeSlot_{};
    uint32_t lead_ = 1;
};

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
    return {jg.EntLineN,
            sum(jg.EntCircN, jg.EntArcN),
            jg.EntTextN,
            jg.EntPntN,
            jg.EntMarkN,
            jg.EntDimN,
            jg.EntBlkN,
            jg.EntSld2N,
            jg.EntSld3N,
            jg.EntSld4N,
            jg.EntSldCN,
            jg.EntSldEN,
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

int32_t WidthRow(int32_t wid) { return InRange(wid, 0, 30000) ? wid + 1 : kSG5Other; }

// ---- TCountGrid --------------------------------------------------------------

TCountGrid::TCountGrid(int32_t index)
    : index_(InRange(index, 0, kGridCount - 1) ? index : 0),
      rows_(kShapes[static_cast<std::size_t>(index_)].rows),
      stored_(index_ == 4 ? kSG5Stored : rows_),
      counts_(static_cast<std::size_t>(stored_) * kCountCols, 0) {}

std::size_t TCountGrid::Slot(int32_t row, int32_t col) const {
    if (index_ == 4) row = row >= kSG5Other ? row - kSG5Other : row - 1 + kSG5FirstRow;
    return static_cast<std::size_t>(row) * kCountCols + static_cast<std::size_t>(col);
}

int32_t TCountGrid::StoredWidthRows() const { return index_ == 4 ? stored_ - kSG5FirstRow : 0; }

void TCountGrid::StoreWidthRows(int32_t row) {
    if (index_ != 4 || row <= StoredWidthRows()) return;
    int32_t want = stored_;
    while (want - kSG5FirstRow < row) want *= 2;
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
    const std::size_t slot = Slot(row, col);
    return slot < counts_.size() ? counts_[slot] : 0;
}

bool TCountGrid::RowHasText(int32_t row) const {
    if (!headers_ || !InRange(row, 0, rows_ - 1)) return false;
    if (row == 0) return true;  // the column headers
    if (IsTotalRow(row)) return totals_;
    // A width row past the stored ones has counted nothing.
    const std::size_t first = Slot(row, 1);
    if (first >= counts_.size()) return false;
    const auto from = counts_.begin() + static_cast<std::ptrdiff_t>(first);
    return std::any_of(from, from + (kCountCols - 1), [](int32_t n) { return n != 0; });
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

TCountPass::TCountPass()
    : grids_{TCountGrid(0), TCountGrid(1), TCountGrid(2), TCountGrid(3), TCountGrid(4)} {}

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
    TCountGrid& sg5 = grids_[4];
    TCounts counts{grids_[0].counts_.data(),
                   grids_[2].counts_.data(),
                   grids_[3].counts_.data(),
                   sg5.counts_.data(),
                   static_cast<uint32_t>(sg5.StoredWidthRows()),
                   &sg5,
                   [](TCounts& c, uint32_t widthRow) {
                       c.grid5->StoreWidthRows(static_cast<int32_t>(widthRow));
                       c.sg5 = c.grid5->counts_.data();
                       c.sg5WidthRows = static_cast<uint32_t>(c.grid5->StoredWidthRows());
                   }};

    // Never walk past the entries the list really holds, whatever EntN says.
    const int32_t entN = jg.EntN;
    const int32_t last = entN < 0 ? 0
                         : static_cast<std::size_t>(entN) > jg.EntNo.size()
                             ? static_cast<int32_t>(jg.EntNo.size())
                             : entN;
    static_assert(sizeof(TJwwEntNo) == 8 && offsetof(TJwwEntNo, yn) == 0 &&
                  offsetof(TJwwEntNo, no) == 4);
    const auto* const list = reinterpret_cast<const unsigned char*>(jg.EntNo.data());

    // Kinds 0 and 1..15; a kind with no record to read has n = 0.
    std::array<TKindRecords, 16> kinds{};
    // A dimension is counted by its own attributes.
    jww::ForEachKind(jg, [&](auto kind, const auto& arr, int32_t count) {
        const auto yn = static_cast<int32_t>(kind.value);
        kinds[static_cast<std::size_t>(yn)] = RecordsOf(yn, arr, count);
    });
    std::array<TKindWalk, 16> walk{};

    TExpect expect;

    // Ends the walk: the pending ranges and runs go into the grids.
    auto finish = [&](int32_t walked) {
        for (std::size_t y = 1; y < 16; ++y) {
            TKindWalk& s = walk[y];
            CountRecords(kinds[y], s, counts, s.lo, expect.Next(y));
            counts.Add(s.key, static_cast<std::size_t>(kinds[y].col), s.run);
            s.run = 0;
        }
        walked_ = walked;
    };

    // The progress text, built once; at each poll only its number is
    // rewritten in place (the number's length changes a handful of times).
    std::u16string progress;
    std::size_t progressAt = 0;   // where the number starts
    std::size_t progressLen = 0;  // its length now
    std::u16string progressTail;
    if (status) {
        progressTail = std::u16string(u"／") + IntToText(entN);
        progress = ProgressText(1, entN);
        progressLen = 1;
        progressAt = progress.size() - progressTail.size() - progressLen;
    }

    walked_ = 0;
    stopped_ = false;
    bool outOfOrder = false;  // the last stretch failed the check
    for (int32_t m = 0; m < last; m += kProgressStep) {
        if (status) {
            char digits[16];
            const auto r = std::to_chars(digits, digits + sizeof digits, m + 1);
            const auto len = static_cast<std::size_t>(r.ptr - digits);
            if (len != progressLen) {
                progress.resize(progressAt);
                progress.append(len, u'0');
                progress += progressTail;
                progressLen = len;
            }
            // ASCII digits widen one to one.
            std::copy(digits, r.ptr, progress.begin() + static_cast<std::ptrdiff_t>(progressAt));
            status(progress);
        }
        if (EscPressed()) {
            stopped_ = true;
            finish(m);
            return false;
        }
        const int32_t stop = last - m < kProgressStep ? last : m + kProgressStep;

        // The stretch of entries up to the next poll, checked first as a
        // whole, without a branch per entry: does every entry continue its
        // kind's range? A list that was out of order in the last stretch
        // most likely is in this one too, and skips the check.
        const TExpect::TSaved before = expect.Save();
        if (outOfOrder || !expect.Advance(list, m, stop)) [[unlikely]] {
            // Entry by entry: an entry that does not continue its kind's
            // range has that range counted and starts a new one; entries
            // that name no record count nowhere. Here records are read
            // wherever they lie, so the record an entry names is asked for
            // some entries ahead: the reads need not wait one after another.
            expect.Restore(before);
            outOfOrder = false;
            for (int32_t i = m; i < stop; ++i) {
                if (last - i > kAskAhead) {
                    TJwwEntNo a;
                    std::memcpy(&a, list + static_cast<std::size_t>(i + kAskAhead) * 8, 8);
                    const TKindRecords& ak = kinds[static_cast<uint32_t>(a.yn) & 15];
                    Prefetch(ak.att, static_cast<uint32_t>(a.no) * ak.stride);
                }
                TJwwEntNo e;
                std::memcpy(&e, list + static_cast<std::size_t>(i) * 8, 8);
                const auto y = static_cast<uint32_t>(e.yn);
                const auto no = static_cast<uint32_t>(e.no);
                if (y > 15 || no >= kinds[y].n) {
                    outOfOrder = true;
                    continue;
                }
                const TKindRecords& k = kinds[y];
                const uint32_t next = expect.Next(y);
                if (no != next) {
                    outOfOrder = true;
                    TKindWalk& w = walk[y];
                    if (w.lo + 1 == next && next <= k.n) {  // one record, and a real one
                        counts.Add(
                            TAttrKey::Load(k.att + kAttOffset + std::size_t{w.lo} * k.stride),
                            static_cast<std::size_t>(k.col));
                    } else {
                        CountRecords(k, w, counts, w.lo, next);
                    }
                    w.lo = no;
                }
                expect.Set(y, no + 1);
            }
        }

        // The lead kind's records are read as the walk goes, which keeps
        // their stream going while the list is read; the other kinds wait
        // for the end. Should another kind make up most of the stretch, it
        // leads from now on.
        const uint32_t lead = expect.Lead();
        TKindWalk& lw = walk[lead];
        const uint32_t leadNext = expect.Next(lead);
        if (leadNext > lw.lo && lw.lo < kinds[lead].n) {
            CountRecords(kinds[lead], lw, counts, lw.lo, leadNext);
            lw.lo = std::min(leadNext, kinds[lead].n);
        }
        if (2 * (leadNext - TExpect::Next(before, lead)) < static_cast<uint32_t>(stop - m)) {
            uint32_t most = lead;
            uint32_t mostAdded = 0;
            for (uint32_t y = 1; y < 16; ++y) {
                const uint32_t added = expect.Next(y) - TExpect::Next(before, y);
                if (added > mostAdded) {
                    most = y;
                    mostAdded = added;
                }
            }
            expect.SetLead(most);
        }
    }
    finish(last);
    return true;
}

void TCountPass::FormTotals() {
    TCountGrid& sg1 = grids_[0];
    TCountGrid& sg2 = grids_[1];
    // Sums run along the rows, all columns at once: the grids are stored
    // row by row, and SG5 alone is larger than the processor's nearer
    // caches. SG1: the grand totals first, while the subtotal and separator
    // rows are still empty, then the group subtotals.
    // Two rows at a time, column 0 (which holds nothing) included: 28
    // numbers, a whole number of vector registers.
    auto sumRows = [](TCountGrid& g, int32_t from, int32_t to, int32_t into) {
        std::array<uint32_t, 2 * kCountCols> sum{};
        const int32_t* p = &g.At(from, 0);
        int32_t r = from;
        for (; r < to; r += 2, p += 2 * kCountCols) {
            for (std::size_t j = 0; j < 2 * kCountCols; ++j) sum[j] += static_cast<uint32_t>(p[j]);
        }
        if (r == to) {
            for (std::size_t j = 0; j < kCountCols; ++j) sum[j] += static_cast<uint32_t>(p[j]);
        }
        int32_t* out = &g.At(into, 0);
        for (std::size_t c = 1; c < kCountCols; ++c)
            out[c] = static_cast<int32_t>(sum[c] + sum[c + kCountCols]);
    };
    sumRows(sg1, 1, kSG1Total - 1, kSG1Total);
    for (int32_t g = 0; g < 16; ++g)
        sumRows(sg1, g * kSG1Block + 1, g * kSG1Block + 16, g * kSG1Block + 17);
    for (int32_t i = 2; i < kGridCount - 1; ++i) {
        TCountGrid& g = grids_[static_cast<std::size_t>(i)];
        sumRows(g, 1, g.rows_ - 2, g.rows_ - 1);
    }
    // SG5: the width rows stored (none further up was ever counted in),
    // then the "？" row.
    TCountGrid& sg5 = grids_[4];
    sumRows(sg5, 1, sg5.StoredWidthRows(), kSG5Total);
    for (int32_t c = 1; c <= kKindCols; ++c) {
        sg5.At(kSG5Total, c) = static_cast<int32_t>(static_cast<uint32_t>(sg5.At(kSG5Total, c)) +
                                                    static_cast<uint32_t>(sg5.At(kSG5Other, c)));
    }
    for (auto& g : grids_) g.totals_ = true;

    // SG2 is a copy of SG1's subtotals and grand total.
    for (int32_t c = 1; c <= kKindCols; ++c) {
        for (int32_t g = 0; g < 16; ++g) sg2.At(g + 1, c) = sg1.At(g * kSG1Block + 17, c);
        sg2.At(kSG2Total, c) = sg1.At(kSG1Total, c);
    }
}
