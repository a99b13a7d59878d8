#include "count/CountSets.h"

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>

#include "gaibu/JwwKinds.h"
#include "util/platform/Processors.h"

namespace {

bool Within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// The last row of each grid, its grand total.
int32_t TotalRow(int32_t grid) {
    static const std::array<int32_t, kGridCount> rows = [] {
        std::array<int32_t, kGridCount> r{};
        for (int32_t g = 0; g < kGridCount; ++g)
            r[static_cast<std::size_t>(g)] = TCountGrid(g).RowCount() - 1;
        return r;
    }();
    return rows[static_cast<std::size_t>(grid)];
}

// The layer group of an SG1 count row (1..288, not a subtotal or separator).
int32_t GroupOfLayerRow(int32_t row) { return (row - 1) / kSG1Block; }

// A kind's records as seen through their attributes: where the first
// record's attributes lie, the distance between records and how many may be
// read (the count, never more than the array holds).
struct TAttRecords {
    const unsigned char* att = nullptr;
    std::size_t stride = 0;
    uint32_t n = 0;
};

std::array<TAttRecords, 16> AttRecordsOf(const TJGdata& jg) {
    std::array<TAttRecords, 16> kinds{};
    jww::ForEachKind(jg, [&](auto kind, const auto& arr, int32_t count) {
        std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
        n = std::min(n, arr.size());
        if (n == 0) return;
        TAttRecords& k = kinds[static_cast<std::size_t>(kind.value)];
        // A dimension is counted by its own attributes, the first member.
        k.att = reinterpret_cast<const unsigned char*>(&arr[0].att);
        k.stride = sizeof(arr[0]);
        k.n = static_cast<uint32_t>(n);
    });
    return kinds;
}

const TJwwEntAttr* AttOf(const std::array<TAttRecords, 16>& kinds, const TJwwEntNo& e) {
    if (!Within(e.yn, 1, 15)) return nullptr;
    const TAttRecords& k = kinds[static_cast<std::size_t>(e.yn)];
    if (e.no < 0 || static_cast<uint32_t>(e.no) >= k.n) return nullptr;
    return reinterpret_cast<const TJwwEntAttr*>(k.att + static_cast<std::size_t>(e.no) * k.stride);
}

// The rows of a grid that count an entity whose own row there is `own`:
// itself, then its subtotal (SG1) and the total. Answers how many.
int32_t CountingRows(int32_t grid, int32_t own, std::array<int32_t, 3>& rows) {
    int32_t n = 0;
    rows[static_cast<std::size_t>(n++)] = own;
    if (grid == 0) rows[static_cast<std::size_t>(n++)] = GroupOfLayerRow(own) * kSG1Block + 17;
    rows[static_cast<std::size_t>(n++)] = TotalRow(grid);
    return n;
}

}  // namespace

TEntityRows EntityRows(int32_t yn, const TJwwEntAttr& att) {
    TEntityRows e;
    e.col = KindColumn(yn);
    if (e.col == 0) return e;
    for (int32_t g = 0; g < kGridCount; ++g) e.row[static_cast<std::size_t>(g)] = GridRow(g, att);
    return e;
}

int32_t GridRow(int32_t grid, const TJwwEntAttr& att) {
    switch (grid) {
        case 0: return LayerRow(att.LGrp, att.Lay);
        case 1: return LayerRow(att.LGrp, att.Lay) != 0 ? att.LGrp + 1 : 0;
        case 2: return ColourRow(att.Col);
        case 3: return LineTypeRow(att.Ltp);
        case 4: return WidthRow(att.Wid);
        default: return 0;
    }
}

const TJwwEntAttr* EntryAttr(const TJGdata& jg, int32_t m, int32_t& yn) {
    yn = 0;
    if (m < 0 || m >= jg.EntN || static_cast<std::size_t>(m) >= jg.EntNo.size()) return nullptr;
    const TJwwEntNo e = jg.EntNo[static_cast<std::size_t>(m)];
    yn = e.yn;
    return AttOf(AttRecordsOf(jg), e);
}

TEntityRows EntryRows(const TJGdata& jg, int32_t m) {
    int32_t yn = 0;
    const TJwwEntAttr* att = EntryAttr(jg, m, yn);
    return att != nullptr ? EntityRows(yn, *att) : TEntityRows{};
}

bool CellCounts(int32_t grid, int32_t row, int32_t col, const TEntityRows& e) {
    if (e.col == 0 || col != e.col || !Within(grid, 0, kGridCount - 1)) return false;
    const int32_t own = e.row[static_cast<std::size_t>(grid)];
    if (own == 0) return false;
    switch (grid) {
        case 0:
            if (row == kSG1Total) return true;
            if (Within(row, 1, kSG1Total - 1) && row % kSG1Block == 17)
                return GroupOfLayerRow(own) == (row - 1) / kSG1Block;
            return row == own;
        default: return row == own || row == TotalRow(grid);
    }
}

std::vector<TCellRef> CellsCounting(const TEntityRows& e) {
    std::vector<TCellRef> cells;
    if (e.col == 0) return cells;
    for (int32_t grid = 0; grid < kGridCount; ++grid) {
        const int32_t own = e.row[static_cast<std::size_t>(grid)];
        if (own == 0) continue;
        std::array<int32_t, 3> rows{};
        const int32_t n = CountingRows(grid, own, rows);
        for (int32_t i = 0; i < n; ++i)
            cells.push_back({grid, rows[static_cast<std::size_t>(i)], e.col});
    }
    return cells;
}

TCountSelection TCountSelection::Cells(int32_t grid, int32_t row1, int32_t col1, int32_t row2,
                                       int32_t col2) {
    TCountSelection s;
    if (!Within(grid, 0, kGridCount - 1)) return s;
    s.grid_ = grid;
    s.top_ = std::min(row1, row2);
    s.bottom_ = std::max(row1, row2);
    s.left_ = std::min(col1, col2);
    s.right_ = std::max(col1, col2);
    for (int32_t c = std::max(s.left_, 1); c <= std::min(s.right_, kKindCols); ++c)
        s.colOn_[static_cast<std::size_t>(c)] = true;

    // A count row is on when a selected cell of its column counts what it
    // counts: the row itself, or a subtotal or total above it. The question
    // is the same for every column, so it is asked with a stand-in entity.
    const int32_t rows = TotalRow(grid) + 1;
    s.rowOn_.assign(static_cast<std::size_t>(rows), 0);
    const int32_t top = std::max(s.top_, 1);
    const int32_t bottom = std::min(s.bottom_, rows - 1);
    if (top > bottom) return s;
    for (int32_t own = 1; own < rows; ++own) {
        // Subtotal and separator rows are never an entity's own row; what
        // they get here is never looked up.
        std::array<int32_t, 3> counting{};
        const int32_t n = CountingRows(grid, own, counting);
        bool on = false;
        for (int32_t i = 0; i < n; ++i)
            on = on || Within(counting[static_cast<std::size_t>(i)], top, bottom);
        s.rowOn_[static_cast<std::size_t>(own)] = on ? 1 : 0;
    }
    return s;
}

TCountSelection TCountSelection::Label(int32_t label) {
    TCountSelection s;
    if (!Within(label, 0, kLabelCount - 1)) return s;
    s.label_ = label;
    s.colOn_[static_cast<std::size_t>(label + 1)] = true;
    return s;
}

namespace {

// Entries [from, to) of the order list that `sel` counts, onto `out`: the
// kind's column first, then only the row of the selection's grid.
void SelectPart(const std::array<TAttRecords, 16>& kinds, const TJwwEntNo* list, int32_t from,
                int32_t to, const TCountSelection& sel, std::vector<int32_t>& out) {
    const bool label = sel.IsLabel();
    const int32_t grid = sel.Grid();
    for (int32_t m = from; m < to; ++m) {
        const TJwwEntNo e = list[m];
        if (!sel.ColumnSelected(KindColumn(e.yn))) continue;
        const TJwwEntAttr* att = AttOf(kinds, e);
        if (att != nullptr && (label || sel.RowSelected(GridRow(grid, *att)))) out.push_back(m);
    }
}

// A long list is looked through in parts on several processors (the user
// waits for a changed highlight); a part is at least this many entries.
// The walk is bound by reading the records: on a million entries two parts
// took 0.6 to 1 of one part's time, four 0.55, eight 0.65 and fifteen 1.3,
// their threads' start costing more than they save.
constexpr int32_t kEntriesPerPart = 1 << 15;
constexpr int32_t kMaxParts = 4;

}  // namespace

std::vector<int32_t> SelectEntities(const TJGdata& jg, const TCountSelection& sel, int32_t walked) {
    int32_t last = std::max(jg.EntN, 0);
    last = static_cast<int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(last), jg.EntNo.size()));
    if (!sel.IsLabel()) last = std::clamp(walked, 0, last);
    const std::array<TAttRecords, 16> kinds = AttRecordsOf(jg);
    const TJwwEntNo* list = jg.EntNo.data();
    const auto cores = static_cast<int32_t>(jww::platform::UsableProcessors());
    const int32_t parts = std::clamp(last / kEntriesPerPart, 1, std::min(cores, kMaxParts));
    std::vector<std::vector<int32_t>> found(static_cast<std::size_t>(parts));
    const auto bound = [&](int32_t p) { return static_cast<int32_t>(int64_t{last} * p / parts); };
    std::vector<std::thread> threads;
    int32_t started = 1;  // part 0 is the calling thread's
    try {
        for (; started < parts; ++started)
            threads.emplace_back([&, p = started] {
                SelectPart(kinds, list, bound(p), bound(p + 1), sel,
                           found[static_cast<std::size_t>(p)]);
            });
    } catch (const std::system_error&) {
        // No more threads to be had: the parts left are this thread's.
    }
    SelectPart(kinds, list, bound(0), bound(1), sel, found[0]);
    for (int32_t p = started; p < parts; ++p)
        SelectPart(kinds, list, bound(p), bound(p + 1), sel, found[static_cast<std::size_t>(p)]);
    for (std::thread& t : threads) t.join();
    if (parts == 1) return std::move(found[0]);
    std::size_t n = 0;
    for (const auto& f : found) n += f.size();
    std::vector<int32_t> out;
    out.reserve(n);
    for (const auto& f : found) out.insert(out.end(), f.begin(), f.end());
    return out;
}
