// The kind walk: the counting pass's walk over the entity order list of a
// store, adding every entity to the four cells it counts in (SG1, SG3, SG4,
// SG5). It runs over a million entities in a few percent of the time the
// load of the file takes; this is how.
//
// - Entries that the store makes are canonical: the j-th entry of kind y in
//   the order list names record j of kind y. The walk therefore does not
//   read records in list order, where the kinds interleave and the reads
//   jump between arrays, but keeps for each kind a pending range of records
//   whose entries it has seen (TKindWalk), and reads a range front to back
//   when it must. Counting is addition, so the order in which entries are
//   counted does not change a single cell.
// - The list is checked a stretch at a time (the entries between two polls
//   of the pass), without a branch per entry (TExpect): does every entry
//   continue its kind's range? The kind most entries are (the lead: lines,
//   in most drawings) keeps its expectation in a register, and eight
//   entries are checked against it in one vector step (KeyRun8.h). Only a
//   stretch that fails the check is walked entry by entry (OutOfOrder), a
//   hand-made or reordered list, duplicates.
// - The lead kind's records are read as the walk goes, which keeps their
//   stream going while the list is read; the other kinds wait for the end.
//   Should another kind make up most of a stretch, it leads from then on
//   (ChooseLead).
// - Records are read with run-length counting: equal attributes follow each
//   other for long stretches (an attribute command applies to all that
//   follows it), so a run is counted once when it ends. Where runs are
//   short the compare mispredicts at almost every record; there each record
//   is counted on its own, branch-free, until runs grow long again
//   (CountRecords).
// - The cells of an entity are found without a branch (TCells): the values
//   of a drawing vary from entity to entity and would defeat branch
//   prediction. The rows of the colour and line-type grids are looked up in
//   tables filled once from the layout's rules.
// - Memory is asked for ahead of the reads (Prefetch): records of a kind
//   are read front to back, but large records (texts) are far enough apart
//   for the processor to lose the stream; in a list out of order, the
//   record an entry names is asked for some entries ahead.
#include "count/KindWalk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "count/KeyRun8.h"
#include "gaibu/JwwKinds.h"
#include "util/Assert.h"
#include "util/Compiler.h"

namespace jww::counting {

namespace {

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
    r.col = KindColumn(kind);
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

// What the walk keeps for one kind: where its pending range of records
// starts (the range ends at the kind's expectation in TExpect), and its
// current run of equal attributes, or that it counts record by record while
// runs are short. A range is read front to back when an entry does not
// continue it, at Escape and at the end. Past the kind's records, a range
// counts nothing: an entry that names no record extends it harmlessly.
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
        JWW_ASSERT(p == k.att + kAttOffset + std::size_t{hi} * k.stride);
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
    // The blocks read exactly the records [lo, hi), none past the array.
    JWW_ASSERT(p == k.att + kAttOffset + std::size_t{hi} * k.stride);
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

// The walk of one store, a stretch at a time.
class TKindWalker {
public:
    TKindWalker(const TJGdata& jg, TCountGrid& sg1, TCountGrid& sg3, TCountGrid& sg4,
                TCountGrid& sg5)
        : counts_{sg1.counts_.data(),
                  sg3.counts_.data(),
                  sg4.counts_.data(),
                  sg5.counts_.data(),
                  static_cast<uint32_t>(sg5.StoredWidthRows()),
                  &sg5,
                  [](TCounts& c, uint32_t widthRow) {
                      c.grid5->StoreWidthRows(static_cast<int32_t>(widthRow));
                      c.sg5 = c.grid5->counts_.data();
                      c.sg5WidthRows = static_cast<uint32_t>(c.grid5->StoredWidthRows());
                  }} {
        // Never walk past the entries the list really holds, whatever EntN says.
        const int32_t entN = jg.EntN;
        last_ = entN < 0 ? 0
                : static_cast<std::size_t>(entN) > jg.EntNo.size()
                    ? static_cast<int32_t>(jg.EntNo.size())
                    : entN;
        static_assert(sizeof(TJwwEntNo) == 8 && offsetof(TJwwEntNo, yn) == 0 &&
                      offsetof(TJwwEntNo, no) == 4);
        list_ = reinterpret_cast<const unsigned char*>(jg.EntNo.data());
        // A dimension is counted by its own attributes.
        jww::ForEachKind(jg, [&](auto kind, const auto& arr, int32_t count) {
            const auto yn = static_cast<int32_t>(kind.value);
            kinds_[static_cast<std::size_t>(yn)] = RecordsOf(yn, arr, count);
        });
    }

    int32_t Entries() const { return last_; }

    // The entries [from, to) of the list: checked as a whole first, without
    // a branch per entry; walked entry by entry when some entry does not
    // continue its kind's range. A list that was out of order in the last
    // stretch most likely is in this one too, and skips the check.
    void Stretch(int32_t from, int32_t to) {
        JWW_ASSERT(0 <= from && from < to && to <= last_);
        const TExpect::TSaved before = expect_.Save();
        if (outOfOrder_ || !expect_.Advance(list_, from, to)) [[unlikely]] {
            expect_.Restore(before);
            outOfOrder_ = OutOfOrder(from, to);
        }
        ReadLead();
        ChooseLead(before, static_cast<uint32_t>(to - from));
        JWW_ASSERT(RangesArePending());
    }

    // Ends the walk: the pending ranges and runs go into the grids.
    void Finish() {
        for (std::size_t y = 1; y < 16; ++y) {
            TKindWalk& s = walk_[y];
            CountRecords(kinds_[y], s, counts_, s.lo, expect_.Next(y));
            counts_.Add(s.key, static_cast<std::size_t>(kinds_[y].col), s.run);
            s.run = 0;
        }
    }

private:
    // Every kind's pending range runs from its start up to its expectation,
    // which is where Finish and the next stretch count it from and to.
    bool RangesArePending() const {
        for (std::size_t y = 1; y < 16; ++y)
            if (walk_[y].lo > expect_.Next(y)) return false;
        return true;
    }

    // The stretch entry by entry: an entry that does not continue its kind's
    // range has that range counted and starts a new one; entries that name
    // no record count nowhere. Here records are read wherever they lie, so
    // the record an entry names is asked for some entries ahead: the reads
    // need not wait one after another. Answers whether any entry was out of
    // order.
    bool OutOfOrder(int32_t from, int32_t to) {
        bool outOfOrder = false;
        for (int32_t i = from; i < to; ++i) {
            if (last_ - i > kAskAhead) {
                TJwwEntNo a;
                std::memcpy(&a, list_ + static_cast<std::size_t>(i + kAskAhead) * 8, 8);
                const TKindRecords& ak = kinds_[static_cast<uint32_t>(a.yn) & 15];
                Prefetch(ak.att, static_cast<uint32_t>(a.no) * ak.stride);
            }
            TJwwEntNo e;
            std::memcpy(&e, list_ + static_cast<std::size_t>(i) * 8, 8);
            const auto y = static_cast<uint32_t>(e.yn);
            const auto no = static_cast<uint32_t>(e.no);
            if (y > 15 || no >= kinds_[y].n) {
                outOfOrder = true;
                continue;
            }
            const TKindRecords& k = kinds_[y];
            const uint32_t next = expect_.Next(y);
            if (no != next) {
                outOfOrder = true;
                TKindWalk& w = walk_[y];
                if (w.lo + 1 == next && next <= k.n) {  // one record, and a real one
                    counts_.Add(TAttrKey::Load(k.att + kAttOffset + std::size_t{w.lo} * k.stride),
                                static_cast<std::size_t>(k.col));
                } else {
                    CountRecords(k, w, counts_, w.lo, next);
                }
                w.lo = no;
            }
            expect_.Set(y, no + 1);
        }
        return outOfOrder;
    }

    // The lead kind's records seen so far, read at once.
    void ReadLead() {
        const uint32_t lead = expect_.Lead();
        TKindWalk& lw = walk_[lead];
        const uint32_t leadNext = expect_.Next(lead);
        if (leadNext > lw.lo && lw.lo < kinds_[lead].n) {
            CountRecords(kinds_[lead], lw, counts_, lw.lo, leadNext);
            lw.lo = std::min(leadNext, kinds_[lead].n);
        }
    }

    // Should the lead kind have made up less than half of the stretch of n
    // entries, the kind that made up most of it leads from now on.
    void ChooseLead(const TExpect::TSaved& before, uint32_t n) {
        const uint32_t lead = expect_.Lead();
        if (2 * (expect_.Next(lead) - TExpect::Next(before, lead)) >= n) return;
        uint32_t most = lead;
        uint32_t mostAdded = 0;
        for (uint32_t y = 1; y < 16; ++y) {
            const uint32_t added = expect_.Next(y) - TExpect::Next(before, y);
            if (added > mostAdded) {
                most = y;
                mostAdded = added;
            }
        }
        expect_.SetLead(most);
    }

    TCounts counts_;
    int32_t last_ = 0;
    const unsigned char* list_ = nullptr;
    // Kinds 0 and 1..15; a kind with no record to read has n = 0.
    std::array<TKindRecords, 16> kinds_{};
    std::array<TKindWalk, 16> walk_{};
    TExpect expect_;
    bool outOfOrder_ = false;  // the last stretch failed the check
};

int32_t WalkKinds(const TJGdata& jg, TCountGrid& sg1, TCountGrid& sg3, TCountGrid& sg4,
                  TCountGrid& sg5, int32_t step,
                  const std::function<bool(int32_t)>& beforeStretch) {
    TKindWalker walker(jg, sg1, sg3, sg4, sg5);
    const int32_t last = walker.Entries();
    if (step < 1) step = 1;
    for (int32_t m = 0; m < last; m += step) {
        if (beforeStretch && !beforeStretch(m)) {
            walker.Finish();
            return m;
        }
        walker.Stretch(m, last - m < step ? last : m + step);
    }
    walker.Finish();
    return last;
}

}  // namespace jww::counting
