// The entities behind each count: for every cell of every grid and every
// label, the set a selection yields has the cell's count and is exactly what
// a classification written out here, one entity at a time, puts there; on
// generated drawings of both mixes and on a store of every kind with odd
// attributes and a shuffled order list. Rectangles are the union of their
// cells; a stopped walk's cells hold what it walked. And the words: the
// selection's line and an entity's description.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bench/gen/GenExchange.h"
#include "count/CountSets.h"
#include "count/SelectionText.h"
#include "tests/TempDir.h"
#include "tests/TestAccess.h"
#include "util/CodePage.h"
#include "util/KeyState.h"

namespace {

// ---- the classification, written out from the grids' rules -----------------

struct TClass {
    int32_t col = 0;                    // 0: counted nowhere
    std::array<int32_t, 5> row{};       // own count row per grid, 0: not there
    std::array<int32_t, 5> subtotal{};  // SG1's group subtotal row; 0 elsewhere
};
constexpr std::array<int32_t, 5> kTotal{289, 17, 268, 53, 30003};
constexpr std::array<int32_t, 5> kRows{290, 18, 269, 54, 30004};

TClass Classify(int32_t yn, const TJwwEntAttr& a) {
    static constexpr int32_t kCol[16] = {0, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13};
    TClass c;
    if (yn < 1 || yn > 15) return c;
    c.col = kCol[yn];
    if (a.LGrp >= 0 && a.LGrp <= 15 && a.Lay >= 0 && a.Lay <= 15) {
        c.row[0] = a.LGrp * 18 + a.Lay + 1;
        c.subtotal[0] = a.LGrp * 18 + 17;
        c.row[1] = a.LGrp + 1;
    }
    if (a.Col >= 1 && a.Col <= 10)
        c.row[2] = a.Col;
    else if (a.Col >= 101 && a.Col <= 356)
        c.row[2] = a.Col - 90;
    else
        c.row[2] = 267;
    if (a.Ltp >= 1 && a.Ltp <= 19)
        c.row[3] = a.Ltp;
    else if (a.Ltp >= 31 && a.Ltp <= 62)
        c.row[3] = a.Ltp - 11;
    else
        c.row[3] = 52;
    c.row[4] = (a.Wid >= 0 && a.Wid <= 30000) ? a.Wid + 1 : 30002;
    return c;
}

// Whether a cell counts an entity of this class.
bool InCell(const TClass& c, int32_t grid, int32_t row, int32_t col) {
    const auto g = static_cast<std::size_t>(grid);
    if (c.col == 0 || col != c.col || c.row[g] == 0) return false;
    return row == c.row[g] || row == kTotal[g] || (c.subtotal[g] != 0 && row == c.subtotal[g]);
}

// The attributes of entry m read straight from the store, or false.
bool EntryAttr(const TJGdata& jg, int32_t m, int32_t& yn, TJwwEntAttr& att) {
    const TJwwEntNo e = jg.EntNo[static_cast<std::size_t>(m)];
    yn = e.yn;
    auto get = [&](const auto& arr, int32_t n) {
        if (e.no < 0 || e.no >= n) return false;
        att = arr[static_cast<std::size_t>(e.no)].att;
        return true;
    };
    switch (e.yn) {
        case 1: return get(jg.EntLine, jg.EntLineN);
        case 2: return get(jg.EntCirc, jg.EntCircN);
        case 3: return get(jg.EntArc, jg.EntArcN);
        case 4: return get(jg.EntText, jg.EntTextN);
        case 5: return get(jg.EntPnt, jg.EntPntN);
        case 6: return get(jg.EntMark, jg.EntMarkN);
        case 7: return get(jg.EntDim, jg.EntDimN);
        case 8: return get(jg.EntBlk, jg.EntBlkN);
        case 9: return get(jg.EntSld2, jg.EntSld2N);
        case 10: return get(jg.EntSld3, jg.EntSld3N);
        case 11: return get(jg.EntSld4, jg.EntSld4N);
        case 12: return get(jg.EntSldC, jg.EntSldCN);
        case 13: return get(jg.EntSldE, jg.EntSldEN);
        case 14: return get(jg.EntSldO, jg.EntSldON);
        case 15: return get(jg.EntSldG, jg.EntSldGN);
        default: return false;
    }
}

std::vector<TClass> ClassifyAll(const TJGdata& jg, int32_t walked) {
    std::vector<TClass> out(static_cast<std::size_t>(jg.EntN));
    for (int32_t m = 0; m < std::min(jg.EntN, walked); ++m) {
        int32_t yn = 0;
        TJwwEntAttr a;
        if (EntryAttr(jg, m, yn, a)) out[static_cast<std::size_t>(m)] = Classify(yn, a);
    }
    return out;
}

using TCellKey = std::tuple<int32_t, int32_t, int32_t>;  // grid, row, col

// Every cell of every grid against the classification: the count, and the
// set where the classification puts anything; the cells it leaves empty are
// asked for in runs of whole rows and, in rows with some count, one by one.
void ExpectEveryCell(const TJGdata& jg, const TCountPass& pass, int32_t walked) {
    const std::vector<TClass> cls = ClassifyAll(jg, walked);
    std::map<TCellKey, std::vector<int32_t>> want;
    for (int32_t m = 0; m < static_cast<int32_t>(cls.size()); ++m) {
        const TClass& c = cls[static_cast<std::size_t>(m)];
        if (c.col == 0) continue;
        for (int32_t g = 0; g < 5; ++g) {
            const auto gi = static_cast<std::size_t>(g);
            if (c.row[gi] == 0) continue;
            want[{g, c.row[gi], c.col}].push_back(m);
            want[{g, kTotal[gi], c.col}].push_back(m);
            if (c.subtotal[gi] != 0) want[{g, c.subtotal[gi], c.col}].push_back(m);
        }
    }
    for (int32_t g = 0; g < 5; ++g) {
        const TCountGrid& grid = pass.Grid(g);
        int32_t emptyFrom = -1;  // a run of rows with no count at all
        auto closeRun = [&](int32_t to) {
            if (emptyFrom < 0) return;
            EXPECT_TRUE(
                SelectEntities(jg, TCountSelection::Cells(g, emptyFrom, 0, to, 13), walked).empty())
                << "grid " << g << " rows " << emptyFrom << ".." << to;
            emptyFrom = -1;
        };
        for (int32_t r = 1; r < kRows[static_cast<std::size_t>(g)]; ++r) {
            bool any = false;
            for (int32_t c = 1; c <= 13; ++c) {
                auto it = want.find({g, r, c});
                const std::size_t n = it == want.end() ? 0 : it->second.size();
                ASSERT_EQ(static_cast<std::size_t>(grid.Count(r, c)), n)
                    << "grid " << g << " cell " << r << "," << c;
                any = any || n != 0;
            }
            if (!any) {
                if (emptyFrom < 0) emptyFrom = r;
                continue;
            }
            closeRun(r - 1);
            for (int32_t c = 1; c <= 13; ++c) {
                auto it = want.find({g, r, c});
                const std::vector<int32_t> got =
                    SelectEntities(jg, TCountSelection::Cell(g, r, c), walked);
                if (it == want.end()) {
                    EXPECT_TRUE(got.empty()) << "grid " << g << " cell " << r << "," << c;
                } else {
                    ASSERT_EQ(got, it->second) << "grid " << g << " cell " << r << "," << c;
                }
            }
        }
        closeRun(kRows[static_cast<std::size_t>(g)] - 1);
    }
}

// Every label: its set is every entry of its kinds, as many as it shows.
void ExpectEveryLabel(const TJGdata& jg) {
    const std::array<int32_t, kLabelCount> numbers = LabelNumbers(jg);
    const std::vector<TClass> cls = ClassifyAll(jg, INT32_MAX);
    for (int32_t k = 0; k < kLabelCount; ++k) {
        std::vector<int32_t> want;
        for (int32_t m = 0; m < static_cast<int32_t>(cls.size()); ++m)
            if (cls[static_cast<std::size_t>(m)].col == k + 1) want.push_back(m);
        const std::vector<int32_t> got = SelectEntities(jg, TCountSelection::Label(k));
        EXPECT_EQ(got, want) << "label " << k + 1;
        EXPECT_EQ(static_cast<int32_t>(got.size()), numbers[static_cast<std::size_t>(k)])
            << "label " << k + 1;
    }
}

// Rectangles anywhere, headers and totals included: the union of their cells.
void ExpectRectangles(const TJGdata& jg, uint32_t seed, int32_t rounds) {
    const std::vector<TClass> cls = ClassifyAll(jg, INT32_MAX);
    std::mt19937 rng(seed);
    for (int32_t i = 0; i < rounds; ++i) {
        const int32_t g = static_cast<int32_t>(rng() % 5);
        const int32_t rows = kRows[static_cast<std::size_t>(g)];
        // Mostly small rectangles near the counted rows, some reaching the totals.
        const int32_t span = g == 4 ? 12 : rows;
        const int32_t r1 = static_cast<int32_t>(rng() % static_cast<uint32_t>(span));
        const int32_t r2 = rng() % 4 == 0
                               ? rows - 1 - static_cast<int32_t>(rng() % 3)
                               : static_cast<int32_t>(rng() % static_cast<uint32_t>(span));
        const int32_t c1 = static_cast<int32_t>(rng() % 14);
        const int32_t c2 = static_cast<int32_t>(rng() % 14);
        // In the rectangle when its column is, and its own row, its
        // subtotal or the total.
        const auto gi = static_cast<std::size_t>(g);
        auto rowIn = [&](int32_t r) { return r >= std::min(r1, r2) && r <= std::max(r1, r2); };
        std::vector<int32_t> want;
        for (int32_t m = 0; m < static_cast<int32_t>(cls.size()); ++m) {
            const TClass& c = cls[static_cast<std::size_t>(m)];
            if (c.col == 0 || c.col < std::min(c1, c2) || c.col > std::max(c1, c2)) continue;
            if (c.row[gi] == 0) continue;
            if (rowIn(c.row[gi]) || rowIn(kTotal[gi]) ||
                (c.subtotal[gi] != 0 && rowIn(c.subtotal[gi])))
                want.push_back(m);
        }
        EXPECT_EQ(SelectEntities(jg, TCountSelection::Cells(g, r1, c1, r2, c2)), want)
            << "grid " << g << " rows " << r1 << ".." << r2 << " cols " << c1 << ".." << c2;
    }
}

TCountPass Count(const TJGdata& jg) {
    TCountPass pass;
    pass.Run(jg, {}, {});
    return pass;
}

void LoadGenerated(TJGdata& jg, int64_t entities, TGenMix mix) {
    const std::filesystem::path dir = testdir::Make("count_sets_");
    const std::filesystem::path file = dir / "JWC_TEMP.TXT";
    ASSERT_TRUE(WriteExchangeFile(testdir::Utf8Name(file), entities, 7, nullptr, mix));
    ASSERT_TRUE(jg.OpenTempFile(FromUtf8(testdir::Utf8Name(file))));
    std::filesystem::remove_all(dir);
    ASSERT_EQ(jg.EntN, entities);
}

// One entity of a kind with these attributes.
void Add(TJGdata& jg, int32_t kind, const TJwwEntAttr& a) {
    const int32_t i = TJGdataAccess::AppendEnt(jg, kind);
    ASSERT_GE(i, 0);
    const auto idx = static_cast<std::size_t>(i);
    switch (kind) {
        case 1: jg.EntLine[idx].att = a; break;
        case 2: jg.EntCirc[idx].att = a; break;
        case 3: jg.EntArc[idx].att = a; break;
        case 4: jg.EntText[idx].att = a; break;
        case 5: jg.EntPnt[idx].att = a; break;
        case 6: jg.EntMark[idx].att = a; break;
        case 7: jg.EntDim[idx].att = a; break;
        case 8: jg.EntBlk[idx].att = a; break;
        case 9: jg.EntSld2[idx].att = a; break;
        case 10: jg.EntSld3[idx].att = a; break;
        case 11: jg.EntSld4[idx].att = a; break;
        case 12: jg.EntSldC[idx].att = a; break;
        case 13: jg.EntSldE[idx].att = a; break;
        case 14: jg.EntSldO[idx].att = a; break;
        case 15: jg.EntSldG[idx].att = a; break;
    }
}

// A store of every kind with attributes in and out of every range (negative
// and too large layers, colours, types and widths at and past the bounds),
// its order list shuffled, with entries that name no record among them.
void FillOddStore(TJGdata& jg, uint32_t seed) {
    std::mt19937 rng(seed);
    const int32_t layers[] = {0, 15, 7, -1, 16, INT_MIN, 3};
    const int32_t colours[] = {1, 10, 11, 100, 101, 356, 357, 0, -5, 9, 200};
    const int32_t types[] = {1, 19, 20, 30, 31, 62, 63, 0, -1, 5};
    const int32_t widths[] = {0, 30000, 30001, -1, 3, 12345, INT_MAX};
    auto pick = [&rng](const auto& a) { return a[rng() % std::size(a)]; };
    for (int32_t i = 0; i < 3000; ++i) {
        TJwwEntAttr a;
        a.LGrp = rng() % 4 == 0 ? pick(layers) : static_cast<int32_t>(rng() % 16);
        a.Lay = rng() % 4 == 0 ? pick(layers) : static_cast<int32_t>(rng() % 16);
        a.Col = pick(colours);
        a.Ltp = pick(types);
        a.Wid = pick(widths);
        Add(jg, 1 + static_cast<int32_t>(rng() % 15), a);
    }
    // Entries of no kind and of no record count nowhere.
    jg.SetEntNo(0, 0);
    jg.SetEntNo(16, 0);
    jg.SetEntNo(2, 1 << 30);
    std::shuffle(jg.EntNo.begin(), jg.EntNo.begin() + jg.EntN, rng);
}

class EscGuard {
public:
    explicit EscGuard(TEscProbe p) { SetEscProbe(std::move(p)); }
    ~EscGuard() { SetEscProbe({}); }
};

}  // namespace

TEST(CountSets, ALongListLookedThroughInParts) {
    // Long enough to be looked through in parts on several threads: the
    // parts joined in order are what one entity at a time gives.
    TJGdata jg;
    LoadGenerated(jg, 300000, TGenMix::kVaried);
    const TCountPass pass = Count(jg);
    const int32_t walked = pass.Walked();
    std::vector<TCountSelection> sels;
    for (int32_t g = 0; g < kGridCount; ++g) {
        const int32_t total = TCountGrid(g).RowCount() - 1;
        sels.push_back(TCountSelection::Cell(g, total, 1));          // a kind's total
        sels.push_back(TCountSelection::Cells(g, 1, 1, 5, 13));      // a range of rows
        sels.push_back(TCountSelection::Cells(g, 0, 0, total, 14));  // everything
    }
    sels.push_back(TCountSelection::Label(0));
    sels.push_back(TCountSelection::Label(3));
    for (const TCountSelection& sel : sels) {
        std::vector<int32_t> want;
        for (int32_t m = 0; m < jg.EntN; ++m)
            if (sel.Counts(EntryRows(jg, m))) want.push_back(m);
        EXPECT_EQ(SelectEntities(jg, sel, walked), want)
            << "grid " << sel.Grid() << " label " << sel.LabelIndex();
    }
    // A walk stopped part way: only what it looked at.
    const TCountSelection all = TCountSelection::Cells(0, 0, 0, 300, 14);
    const std::vector<int32_t> stopped = SelectEntities(jg, all, 123457);
    ASSERT_FALSE(stopped.empty());
    EXPECT_LT(stopped.back(), 123457);
    const std::vector<int32_t> whole = SelectEntities(jg, all);
    ASSERT_GE(whole.size(), stopped.size());
    EXPECT_TRUE(std::equal(stopped.begin(), stopped.end(), whole.begin()));
}

TEST(CountSets, GeneratedDrawingsEveryCellAndLabel) {
    for (TGenMix mix : {TGenMix::kPlain, TGenMix::kVaried}) {
        SCOPED_TRACE(mix == TGenMix::kPlain ? "usual mix" : "varied mix");
        TJGdata jg;
        LoadGenerated(jg, 20000, mix);
        const TCountPass pass = Count(jg);
        ExpectEveryCell(jg, pass, INT32_MAX);
        ExpectEveryLabel(jg);
        ExpectRectangles(jg, 11, 60);
    }
}

TEST(CountSets, EveryKindOddAttributesShuffledList) {
    TJGdata jg;
    FillOddStore(jg, 3);
    const TCountPass pass = Count(jg);
    ExpectEveryCell(jg, pass, INT32_MAX);
    ExpectEveryLabel(jg);
    ExpectRectangles(jg, 5, 200);
}

TEST(CountSets, StoppedWalkHoldsWhatItCounted) {
    TJGdata jg;
    FillOddStore(jg, 9);
    int32_t polls = 0;
    EscGuard esc([&polls] { return ++polls > 7; });  // held when entry 700 comes up
    const TCountPass pass = Count(jg);
    ASSERT_TRUE(pass.Stopped());
    ASSERT_EQ(pass.Walked(), 700);
    ExpectEveryCell(jg, pass, pass.Walked());
    // The labels show the store's counters, walked or not.
    ExpectEveryLabel(jg);
}

TEST(CountSets, CellsCountingAnEntityAreTheCellsThatCountIt) {
    // Each entity's list of cells against CellCounts over every cell of
    // rows it could touch, for attributes at and past every bound.
    TJGdata jg;
    FillOddStore(jg, 21);
    for (int32_t m = 0; m < jg.EntN; m += 7) {
        const TEntityRows e = EntryRows(jg, m);
        int32_t yn = 0;
        TJwwEntAttr a;
        const bool has = EntryAttr(jg, m, yn, a);
        const TClass c = has ? Classify(yn, a) : TClass{};
        ASSERT_EQ(e.col, c.col) << m;
        std::vector<TCellRef> want;
        for (int32_t g = 0; g < 5; ++g) {
            for (int32_t r = 0; r <= kRows[static_cast<std::size_t>(g)]; ++r) {
                for (int32_t col = 0; col <= 14; ++col) {
                    const bool in = InCell(c, g, r, col);
                    ASSERT_EQ(CellCounts(g, r, col, e), in) << m << " " << g << " " << r;
                    if (in) want.push_back({g, r, col});
                }
            }
        }
        std::vector<TCellRef> got = CellsCounting(e);
        auto less = [](const TCellRef& x, const TCellRef& y) {
            return std::tie(x.grid, x.row, x.col) < std::tie(y.grid, y.row, y.col);
        };
        std::sort(got.begin(), got.end(), less);
        EXPECT_EQ(got, want) << m;
    }
}

struct TTextCase {
    const char* what;
    int32_t grid, r1, c1, r2, c2;  // grid -1: label r1
    int32_t count;
    std::u16string_view text;
};

TEST(CountSets, SelectionTextInTheGridsWords) {
    const TTextCase cases[] = {
        {"one layer", 0, 16, 1, 16, 1, 3, u"線 0－F: 3"},
        {"subtotal", 0, 17, 3, 17, 3, 2, u"文字 0－計: 2"},
        {"range", 2, 1, 1, 10, 3, 120, u"線～文字 線色1～線色10: 120"},
        {"corners any way", 2, 10, 3, 1, 1, 120, u"線～文字 線色1～線色10: 120"},
        {"header row and column", 3, 0, 0, 20, 2, 4, u"線～円弧 線種1～SXF1: 4"},
        {"separators skipped", 0, 18, 1, 18, 1, 0, u"線: 0"},
        {"width grid", 4, 1, 1, 1, 1, 5, u"線 線幅0: 5"},
        {"width other and total", 4, 30002, 13, 30003, 13, 1, u"円環S 線幅？～合計: 1"},
        {"group grid", 1, 3, 7, 3, 7, 0, u"BLOCK [2]: 0"},
        {"label", -1, 0, 0, 0, 0, 12, u"線: 12"},
        {"label of two kinds", -1, 1, 0, 0, 0, 4, u"円・円弧・楕円・楕円弧: 4"},
    };
    for (const TTextCase& t : cases) {
        const TCountSelection sel = t.grid < 0
                                        ? TCountSelection::Label(t.r1)
                                        : TCountSelection::Cells(t.grid, t.r1, t.c1, t.r2, t.c2);
        EXPECT_EQ(SelectionText(sel, t.count), t.text) << t.what;
    }
}

TEST(CountSets, EntityTextNamesItsCells) {
    TJGdata jg;
    jg.LGrpName[2] = u"2F";
    jg.LayName[2 * 16 + 10] = u"壁";
    TJwwEntAttr a;
    a.LGrp = 2;
    a.Lay = 10;
    a.Col = 103;
    a.Ltp = 2;
    a.Wid = 1;
    Add(jg, 5, {});
    Add(jg, 3, a);
    EXPECT_EQ(EntityText(jg, 1),
              u"円弧 (全 2 要素中 2 番目)\n"
              u"レイヤ: 2－A [2F] 壁\n"
              u"線色: 103  線種: 2  線幅: 1\n"
              u"レイヤグループ・レイヤ別 要素数: 円弧 2－A、2－計、合計\n"
              u"レイヤグループ別 要素数: 円弧 [2]、合計\n"
              u"線色別 要素数: 円弧 SXF3、合計\n"
              u"線種別 要素数: 円弧 線種2、合計\n"
              u"線幅別 要素数: 円弧 線幅1、合計");
    a.LGrp = -1;
    Add(jg, 1, a);
    const std::u16string t = EntityText(jg, 2);
    EXPECT_NE(t.find(u"レイヤ: -1－10\n"), std::u16string::npos) << ToUtf8(t);
    EXPECT_EQ(t.find(u"レイヤグループ別"), std::u16string::npos);
    EXPECT_TRUE(EntityText(jg, 3).empty());
    EXPECT_TRUE(EntityText(jg, -1).empty());
}
