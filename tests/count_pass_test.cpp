// The counting pass: kind columns, the rows of layer, colour, line type and
// width, subtotals and totals, the copy into SG2, the status texts, the
// Escape key, and entries that name no record.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "count/CountPass.h"
#include "tests/TestAccess.h"
#include "util/KeyState.h"
#include "util/MyFunc.h"

namespace {

// Appends one entity of `kind` with the given attributes.
void Add(TJGdata& jg, int32_t kind, int32_t lgrp = 0, int32_t lay = 0, int32_t col = 1,
         int32_t ltp = 1, int32_t wid = 0) {
    const int32_t i = TJGdataAccess::AppendEnt(jg, kind);
    ASSERT_GE(i, 0);
    const auto idx = static_cast<std::size_t>(i);
    TJwwEntAttr* a = nullptr;
    switch (kind) {
        case 1: a = &jg.EntLine[idx].att; break;
        case 2: a = &jg.EntCirc[idx].att; break;
        case 3: a = &jg.EntArc[idx].att; break;
        case 4: a = &jg.EntText[idx].att; break;
        case 5: a = &jg.EntPnt[idx].att; break;
        case 6: a = &jg.EntMark[idx].att; break;
        case 7: a = &jg.EntDim[idx].att; break;
        case 8: a = &jg.EntBlk[idx].att; break;
        case 9: a = &jg.EntSld2[idx].att; break;
        case 10: a = &jg.EntSld3[idx].att; break;
        case 11: a = &jg.EntSld4[idx].att; break;
        case 12: a = &jg.EntSldC[idx].att; break;
        case 13: a = &jg.EntSldE[idx].att; break;
        case 14: a = &jg.EntSldO[idx].att; break;
        case 15: a = &jg.EntSldG[idx].att; break;
    }
    ASSERT_NE(a, nullptr);
    a->LGrp = lgrp;
    a->Lay = lay;
    a->Col = col;
    a->Ltp = ltp;
    a->Wid = wid;
}

struct TRun {
    TCountPass pass;
    std::vector<std::u16string> status;
    std::array<int32_t, kLabelCount> labels{};
    bool labelsSeen = false;
};

void RunPass(const TJGdata& jg, TRun& run) {
    run.pass.Run(
        jg, [&run](const std::u16string& s) { run.status.push_back(s); },
        [&run](const std::array<int32_t, kLabelCount>& n) {
            run.labels = n;
            run.labelsSeen = true;
        });
}

// Installs an Escape probe for one test and removes it afterwards.
class EscGuard {
public:
    explicit EscGuard(TEscProbe p) { SetEscProbe(std::move(p)); }
    ~EscGuard() { SetEscProbe({}); }
};

// RowHasText answers for every row whether CellText gives a text in any
// column past the header.
void ExpectRowHasTextAgrees(const TCountGrid& g) {
    for (int32_t r = -1; r <= g.RowCount(); ++r) {
        bool any = false;
        for (int32_t c = 1; c < kCountCols; ++c) any = any || !g.CellText(r, c).empty();
        ASSERT_EQ(g.RowHasText(r), any) << "grid " << g.Index() + 1 << " row " << r;
    }
}

// Every count cell of a grid is empty and every subtotal and total cell in
// the kind columns holds `totals` (the same value everywhere).
void ExpectOnlyTotals(const TCountGrid& g, const std::u16string& totals) {
    for (int32_t r = 1; r < g.RowCount(); ++r) {
        for (int32_t c = 1; c < kCountCols; ++c) {
            const std::u16string want = g.IsTotalRow(r) ? totals : u"";
            ASSERT_EQ(g.CellText(r, c), want)
                << "grid " << g.Index() + 1 << " cell " << r << "," << c;
        }
    }
}

}  // namespace

TEST(CountPass, KindColumns) {
    // Kinds 1..15, circles and arcs together, both ring solids together.
    const int32_t want[16] = {0, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13};
    for (int32_t kind = 1; kind <= 15; ++kind) {
        SCOPED_TRACE(kind);
        TJGdata jg;
        Add(jg, kind);
        TRun run;
        RunPass(jg, run);
        const int32_t col = want[kind];
        EXPECT_EQ(KindColumn(kind), col);
        for (int32_t c = 1; c < kCountCols; ++c) {
            const std::u16string one = c == col ? u"1" : u"";
            const std::u16string sum = c == col ? u"1" : u"0";
            EXPECT_EQ(run.pass.SG1().CellText(1, c), one);   // '0－0'
            EXPECT_EQ(run.pass.SG1().CellText(17, c), sum);  // '0－計'
            EXPECT_EQ(run.pass.SG1().CellText(289, c), sum);
            EXPECT_EQ(run.pass.SG2().CellText(1, c), sum);
            EXPECT_EQ(run.pass.SG2().CellText(17, c), sum);
            EXPECT_EQ(run.pass.SG3().CellText(1, c), one);  // colour 1
            EXPECT_EQ(run.pass.SG3().CellText(268, c), sum);
            EXPECT_EQ(run.pass.SG4().CellText(1, c), one);  // line type 1
            EXPECT_EQ(run.pass.SG4().CellText(53, c), sum);
            EXPECT_EQ(run.pass.SG5().CellText(1, c), one);  // width 0
            EXPECT_EQ(run.pass.SG5().CellText(30003, c), sum);
        }
    }
    for (int32_t kind : {0, 16, -1, INT_MIN, INT_MAX}) EXPECT_EQ(KindColumn(kind), 0) << kind;
}

struct TMapCase {
    const char* what;
    int32_t value;
    int32_t row;
};

TEST(CountPass, ColourLineTypeWidthRows) {
    const TMapCase colours[] = {
        {"first", 1, 1},  {"last plain", 10, 10}, {"SXF1", 101, 11},     {"SXF256", 356, 266},
        {"zero", 0, 267}, {"11", 11, 267},        {"100", 100, 267},     {"357", 357, 267},
        {"neg", -1, 267}, {"min", INT_MIN, 267},  {"max", INT_MAX, 267},
    };
    const TMapCase types[] = {
        {"first", 1, 1},      {"last plain", 19, 19}, {"SXF1", 31, 20}, {"SXF32", 62, 51},
        {"zero", 0, 52},      {"20", 20, 52},         {"30", 30, 52},   {"63", 63, 52},
        {"min", INT_MIN, 52}, {"max", INT_MAX, 52},
    };
    const TMapCase widths[] = {
        {"zero", 0, 1},          {"last", 30000, 30001},  {"neg", -1, 30002},
        {"30001", 30001, 30002}, {"min", INT_MIN, 30002}, {"max", INT_MAX, 30002},
    };
    for (const auto& t : colours) EXPECT_EQ(ColourRow(t.value), t.row) << t.what;
    for (const auto& t : types) EXPECT_EQ(LineTypeRow(t.value), t.row) << t.what;
    for (const auto& t : widths) EXPECT_EQ(WidthRow(t.value), t.row) << t.what;

    // Through a whole pass: one line per case lands in its row, the other
    // grids see the defaults.
    TJGdata jg;
    for (const auto& t : colours) Add(jg, 1, 0, 0, t.value, 1, 0);
    for (const auto& t : types) Add(jg, 1, 0, 0, 1, t.value, 0);
    for (const auto& t : widths) Add(jg, 1, 0, 0, 1, 1, t.value);
    TRun run;
    RunPass(jg, run);
    const int32_t n =
        static_cast<int32_t>(std::size(colours) + std::size(types) + std::size(widths));
    EXPECT_EQ(run.pass.SG3().Count(267, 1), 7);
    EXPECT_EQ(run.pass.SG3().CellText(11, 1), u"1");
    EXPECT_EQ(run.pass.SG3().CellText(266, 1), u"1");
    EXPECT_EQ(run.pass.SG3().Count(1, 1), n - 11 + 1);
    EXPECT_EQ(run.pass.SG4().Count(52, 1), 6);
    EXPECT_EQ(run.pass.SG4().CellText(20, 1), u"1");
    EXPECT_EQ(run.pass.SG4().CellText(51, 1), u"1");
    EXPECT_EQ(run.pass.SG5().Count(30002, 1), 4);
    EXPECT_EQ(run.pass.SG5().CellText(30001, 1), u"1");
    for (int32_t g = 0; g < kGridCount; ++g) {
        const TCountGrid& grid = run.pass.Grid(g);
        EXPECT_EQ(grid.CellText(grid.RowCount() - 1, 1), IntToText(n)) << g;
    }
}

TEST(CountPass, RowHasTextAgreesWithTheCells) {
    // Rows of every kind: counted and not, subtotals and totals, width rows
    // stored and past the stored ones; before the headers, before the
    // totals and after the whole pass.
    TJGdata jg;
    Add(jg, 1, 0, 0, 1, 1, 0);
    Add(jg, 4, 3, 5, 101, 31, 2);
    Add(jg, 7, 15, 15, 0, 0, 30000);
    Add(jg, 9, 2, 1, 5, 2, -1);
    TCountPass pass;
    for (int32_t g = 0; g < kGridCount; ++g) ExpectRowHasTextAgrees(pass.Grid(g));
    pass.WriteHeaders();
    pass.Walk(jg, {});
    for (int32_t g = 0; g < kGridCount; ++g) ExpectRowHasTextAgrees(pass.Grid(g));
    pass.FormTotals();
    for (int32_t g = 0; g < kGridCount; ++g) ExpectRowHasTextAgrees(pass.Grid(g));
}

struct TLayerCase {
    int32_t lgrp, lay;
    int32_t row;       // SG1 row, 0 when not counted there
    int32_t subtotal;  // SG1 subtotal row
    int32_t sg2;       // SG2 row
};

TEST(CountPass, LayerRowsSubtotalsAndSG2) {
    const TLayerCase cases[] = {
        {0, 0, 1, 17, 1},
        {0, 15, 16, 17, 1},
        {2, 10, 47, 53, 3},
        {10, 3, 184, 197, 11},
        {15, 15, 286, 287, 16},
        // Beyond the layout: in no row of SG1 nor SG2, but in the other grids.
        {-1, 0, 0, 0, 0},
        {0, -1, 0, 0, 0},
        {16, 0, 0, 0, 0},
        {0, 16, 0, 0, 0},
        {0, 17, 0, 0, 0},
        {INT_MAX, INT_MAX, 0, 0, 0},
        {INT_MIN, 0, 0, 0, 0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.lgrp << "," << t.lay);
        EXPECT_EQ(LayerRow(t.lgrp, t.lay), t.row);
        TJGdata jg;
        Add(jg, 4, t.lgrp, t.lay);
        TRun run;
        RunPass(jg, run);
        const TCountGrid& sg1 = run.pass.SG1();
        const TCountGrid& sg2 = run.pass.SG2();
        const std::u16string total = t.row ? u"1" : u"0";
        EXPECT_EQ(sg1.CellText(289, 3), total);
        EXPECT_EQ(sg2.CellText(17, 3), total);
        for (int32_t r = 1; r < 289; ++r) {
            const char16_t* want = sg1.IsTotalRow(r) ? u"0" : u"";
            if (r == t.row || r == t.subtotal) want = u"1";
            ASSERT_EQ(sg1.CellText(r, 3), std::u16string_view(want)) << r;
        }
        for (int32_t r = 1; r <= 16; ++r)
            EXPECT_EQ(sg2.CellText(r, 3), r == t.sg2 ? u"1" : u"0") << r;
        EXPECT_EQ(run.pass.SG3().CellText(268, 3), u"1");
        EXPECT_EQ(run.pass.SG4().CellText(53, 3), u"1");
        EXPECT_EQ(run.pass.SG5().CellText(30003, 3), u"1");
    }
}

struct THeaderCase {
    int32_t grid, row, col;
    const char16_t* text;
};

TEST(CountPass, Headers) {
    const THeaderCase cases[] = {
        {0, 0, 0, u""},
        {0, 0, 1, u"線"},
        {0, 0, 2, u"円弧"},
        {0, 0, 7, u"BLOCK"},
        {0, 0, 9, u"３SLD"},
        {0, 0, 10, u"４SLD"},
        {0, 0, 13, u"円環S"},
        {0, 1, 0, u"0－0"},
        {0, 16, 0, u"0－F"},
        {0, 17, 0, u"0－計"},
        {0, 18, 0, u""},
        {0, 19, 0, u"1－0"},
        {0, 47, 0, u"2－A"},
        {0, 287, 0, u"F－計"},
        {0, 288, 0, u""},
        {0, 289, 0, u"合計"},
        {1, 0, 0, u""},
        {1, 1, 0, u"[0]"},
        {1, 16, 0, u"[F]"},
        {1, 17, 0, u"合計"},
        {2, 1, 0, u"線色1"},
        {2, 10, 0, u"線色10"},
        {2, 11, 0, u"SXF1"},
        {2, 266, 0, u"SXF256"},
        {2, 267, 0, u"？"},
        {2, 268, 0, u"合計"},
        {3, 1, 0, u"線種1"},
        {3, 19, 0, u"線種19"},
        {3, 20, 0, u"SXF1"},
        {3, 51, 0, u"SXF32"},
        {3, 52, 0, u"？"},
        {3, 53, 0, u"合計"},
        {4, 0, 0, u"線幅"},
        {4, 0, 5, u"点マ"},
        {4, 1, 0, u"0"},
        {4, 30001, 0, u"30000"},
        {4, 30002, 0, u"？"},
        {4, 30003, 0, u"合計"},
        // Outside the grids: nothing.
        {0, 290, 0, u""},
        {0, -1, 0, u""},
        {0, 1, 14, u""},
        {4, 30004, 0, u""},
    };
    TJGdata jg;
    TCountPass before;
    TRun run;
    RunPass(jg, run);
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << "SG" << t.grid + 1 << " " << t.row << "," << t.col);
        EXPECT_EQ(run.pass.Grid(t.grid).CellText(t.row, t.col), t.text);
        EXPECT_EQ(before.Grid(t.grid).CellText(t.row, t.col), u"");  // nothing before the pass
    }
    const int32_t rows[] = {290, 18, 269, 54, 30004};
    for (int32_t g = 0; g < kGridCount; ++g) EXPECT_EQ(run.pass.Grid(g).RowCount(), rows[g]);
    // Separator rows of SG1 stay empty throughout.
    for (int32_t r = 18; r <= 288; r += 18) {
        for (int32_t c = 0; c < kCountCols; ++c) EXPECT_EQ(run.pass.SG1().CellText(r, c), u"") << r;
    }
}

TEST(CountPass, EmptyStore) {
    TJGdata jg;
    TRun run;
    RunPass(jg, run);
    ASSERT_TRUE(run.labelsSeen);
    for (int32_t n : run.labels) EXPECT_EQ(n, 0);
    for (int32_t g = 0; g < kGridCount; ++g) ExpectOnlyTotals(run.pass.Grid(g), u"0");
    // No progress text: the start text, then the end text.
    EXPECT_EQ(run.status, (std::vector<std::u16string>{u"要素数をカウントします",
                                                       u"要素数をカウントしました"}));
}

TEST(CountPass, LabelNumbersComeFromTheCounters) {
    TJGdata jg;
    const int32_t kinds[] = {1, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 15};
    for (int32_t k : kinds) Add(jg, k);
    TRun run;
    RunPass(jg, run);
    EXPECT_EQ(run.labels,
              (std::array<int32_t, kLabelCount>{2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4}));
    EXPECT_EQ(run.pass.SG1().CellText(289, 2), u"3");
    EXPECT_EQ(run.pass.SG1().CellText(289, 13), u"4");
    EXPECT_EQ(LabelCaptions()[0], u"線データ数：");
    EXPECT_EQ(LabelCaptions()[1], u"円・円弧・楕円・楕円弧データ数：");
    EXPECT_EQ(LabelCaptions()[12], u"円環ソリッド図形データ数：");
}

TEST(CountPass, DimensionCountsByItsOwnAttributes) {
    TJGdata jg;
    Add(jg, 7, 3, 4, 5, 6, 7);
    jg.EntDim[0].lin.att = TJwwEntAttr{0, 9, 9, 9, 9, 9, 0};
    jg.EntDim[0].txt.att = TJwwEntAttr{0, 8, 8, 8, 8, 8, 0};
    TRun run;
    RunPass(jg, run);
    EXPECT_EQ(run.pass.SG1().CellText(3 * 18 + 4 + 1, 6), u"1");
    EXPECT_EQ(run.pass.SG3().CellText(5, 6), u"1");
    EXPECT_EQ(run.pass.SG4().CellText(6, 6), u"1");
    EXPECT_EQ(run.pass.SG5().CellText(8, 6), u"1");
}

TEST(CountPass, TotalsAgreeAcrossGrids) {
    // A seeded mix of kinds and attributes, each drawn where the edges are.
    std::mt19937 rng(418);
    auto pick = [&rng](std::initializer_list<int32_t> v) {
        return *(v.begin() + std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng));
    };
    TJGdata jg;
    for (int i = 0; i < 5000; ++i) {
        Add(jg, pick({1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
            pick({0, 1, 7, 15}), pick({0, 5, 10, 15}), pick({0, 1, 5, 10, 11, 101, 356, 357}),
            pick({0, 1, 19, 20, 31, 62, 63}), pick({-1, 0, 1, 255, 30000, 30001}));
    }
    TRun run;
    RunPass(jg, run);
    const TCountPass& p = run.pass;
    int32_t all = 0;
    for (int32_t c = 1; c < kCountCols; ++c) {
        SCOPED_TRACE(c);
        const int32_t total = p.SG1().Count(289, c);
        EXPECT_EQ(p.SG3().Count(268, c), total);
        EXPECT_EQ(p.SG4().Count(53, c), total);
        EXPECT_EQ(p.SG5().Count(30003, c), total);
        EXPECT_EQ(p.SG2().Count(17, c), total);
        int32_t subs = 0;
        for (int32_t g = 0; g < 16; ++g) {
            int32_t layers = 0;
            for (int32_t l = 0; l < 16; ++l) layers += p.SG1().Count(g * 18 + l + 1, c);
            EXPECT_EQ(p.SG1().Count(g * 18 + 17, c), layers) << g;
            EXPECT_EQ(p.SG2().CellText(g + 1, c), p.SG1().CellText(g * 18 + 17, c)) << g;
            subs += layers;
        }
        EXPECT_EQ(subs, total);
        all += total;
    }
    EXPECT_EQ(all, 5000);
}

TEST(CountPass, TotalsTakeEveryWidthCounted) {
    // Widths changing at every line, so that the lines are counted one by
    // one, among them a single width of 30000; and a second walk over a
    // store with smaller widths, which must not hide the first one's.
    TJGdata a;
    for (int32_t i = 0; i < 200; ++i) Add(a, 1, 0, 0, 1, 1, i == 150 ? 30000 : i % 2 * 7);
    TJGdata b;
    Add(b, 4, 0, 0, 1, 1, 29999);
    Add(b, 4, 0, 0, 1, 1, -1);
    TCountPass pass;
    pass.WriteHeaders();
    pass.Walk(a, nullptr);
    pass.Walk(b, nullptr);
    pass.FormTotals();
    const TCountGrid& sg5 = pass.SG5();
    EXPECT_EQ(sg5.CellText(30001, 1), u"1");
    EXPECT_EQ(sg5.CellText(30000, 3), u"1");
    EXPECT_EQ(sg5.CellText(30002, 3), u"1");
    EXPECT_EQ(sg5.CellText(30003, 1), u"200");
    EXPECT_EQ(sg5.CellText(30003, 3), u"2");
    EXPECT_EQ(pass.SG3().CellText(268, 1), u"200");

    // Every width up to 1000 once, rising and then falling: each in its row.
    TJGdata c;
    for (int32_t w = 0; w <= 1000; ++w) Add(c, 5, 0, 0, 1, 1, w);
    for (int32_t w = 1000; w >= 0; --w) Add(c, 6, 0, 0, 1, 1, w);
    TRun run;
    RunPass(c, run);
    for (int32_t w = 0; w <= 1000; ++w) {
        ASSERT_EQ(run.pass.SG5().CellText(w + 1, 4), u"1") << w;
        ASSERT_EQ(run.pass.SG5().CellText(w + 1, 5), u"1") << w;
    }
    EXPECT_EQ(run.pass.SG5().CellText(1002, 4), u"");
    EXPECT_EQ(run.pass.SG5().CellText(30003, 4), u"1001");
    EXPECT_EQ(run.pass.SG5().CellText(30003, 5), u"1001");
}

TEST(CountPass, ProgressTexts) {
    EXPECT_EQ(ProgressText(101, 250), u"要素数カウント中(ESC:中断)：101／250");
    struct {
        int32_t n;
        std::vector<std::u16string> progress;
    } cases[] = {
        {1, {u"要素数カウント中(ESC:中断)：1／1"}},
        {100, {u"要素数カウント中(ESC:中断)：1／100"}},
        {101, {u"要素数カウント中(ESC:中断)：1／101", u"要素数カウント中(ESC:中断)：101／101"}},
        {250,
         {u"要素数カウント中(ESC:中断)：1／250", u"要素数カウント中(ESC:中断)：101／250",
          u"要素数カウント中(ESC:中断)：201／250"}},
    };
    for (const auto& t : cases) {
        TJGdata jg;
        for (int32_t i = 0; i < t.n; ++i) Add(jg, 1);
        TRun run;
        RunPass(jg, run);
        std::vector<std::u16string> want{u"要素数をカウントします"};
        want.insert(want.end(), t.progress.begin(), t.progress.end());
        want.push_back(u"要素数をカウントしました");
        EXPECT_EQ(run.status, want) << t.n;
    }
}

TEST(CountPass, EscapeStopsTheWalk) {
    struct {
        const char* what;
        int32_t pressedAtPoll;  // 1-based poll at which the key is down
        int32_t counted;
        std::size_t progressTexts;
    } cases[] = {
        {"held from the start", 1, 0, 1},
        {"held when entry 100 comes up", 2, 100, 2},
        {"held when entry 200 comes up", 3, 200, 3},
        {"never", 0, 250, 3},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        int32_t polls = 0;
        EscGuard esc([&polls, &t] {
            return ++polls == t.pressedAtPoll || (t.pressedAtPoll && polls > t.pressedAtPoll);
        });
        TJGdata jg;
        for (int32_t i = 0; i < 250; ++i)
            Add(jg, 1 + i % 2, 0, 0, 1, 1, i);  // width = entry number
        TRun run;
        RunPass(jg, run);
        // The labels show the store's counters, whatever was walked.
        EXPECT_EQ(run.labels[0], 125);
        EXPECT_EQ(run.labels[1], 125);
        EXPECT_EQ(run.pass.Walked(), t.counted);
        EXPECT_EQ(run.pass.Stopped(), t.pressedAtPoll != 0);
        // Exactly entries 0 .. counted-1, and the totals are their sums.
        for (int32_t i = 0; i < 250; ++i) {
            const std::u16string want = i < t.counted ? u"1" : u"";
            ASSERT_EQ(run.pass.SG5().CellText(i + 1, 1 + i % 2), want) << i;
        }
        const std::u16string half = IntToText(t.counted / 2);
        for (int32_t g = 0; g < kGridCount; ++g) {
            const TCountGrid& grid = run.pass.Grid(g);
            EXPECT_EQ(grid.CellText(grid.RowCount() - 1, 1), half) << g;
            EXPECT_EQ(grid.CellText(grid.RowCount() - 1, 2), half) << g;
        }
        ASSERT_EQ(run.status.size(), t.progressTexts + 2);
        EXPECT_EQ(run.status.back(), u"要素数をカウントしました");
    }
}

TEST(CountPass, EntriesThatNameNoRecord) {
    TJGdata jg;
    Add(jg, 1);
    Add(jg, 1);
    jg.SetEntNo(0, 0);  // kinds outside 1..15
    jg.SetEntNo(16, 0);
    jg.SetEntNo(-5, 0);
    jg.SetEntNo(1, 2);     // past the count of lines
    jg.SetEntNo(1, 999);   // past the count, inside the array's length
    jg.SetEntNo(1, 5000);  // past the array
    jg.SetEntNo(2, 0);     // no circle at all
    jg.SetEntNo(1, -1);
    TRun run;
    RunPass(jg, run);
    EXPECT_EQ(run.status[1], u"要素数カウント中(ESC:中断)：1／10");
    EXPECT_EQ(run.pass.SG1().CellText(289, 1), u"2");
    EXPECT_EQ(run.pass.SG1().CellText(289, 2), u"0");
    EXPECT_EQ(run.pass.Walked(), 10);

    // An entry past the count that follows the kind's entries in order,
    // and, a stretch later, an entry out of order: the first still counts
    // nowhere.
    TJGdata past;
    Add(past, 1, 0, 0, 1, 1, 0);
    Add(past, 1, 0, 0, 1, 1, 0);
    past.SetEntNo(1, 2);
    for (int32_t i = 0; i < 150; ++i) Add(past, 4);
    past.SetEntNo(1, 0);
    TRun run4;
    RunPass(past, run4);
    EXPECT_EQ(run4.pass.SG1().CellText(289, 1), u"3");
    EXPECT_EQ(run4.pass.SG5().CellText(1, 1), u"3");
    EXPECT_EQ(run4.pass.SG1().CellText(289, 3), u"150");

    // An order list shorter than EntN claims is walked as far as it goes.
    TJGdata short_;
    Add(short_, 3);
    short_.EntN = 5000;
    TRun run2;
    RunPass(short_, run2);
    EXPECT_EQ(run2.pass.SG1().CellText(289, 2), u"1");
    EXPECT_EQ(run2.status[1], u"要素数カウント中(ESC:中断)：1／5000");
    short_.EntN = -3;
    TRun run3;
    RunPass(short_, run3);
    EXPECT_EQ(run3.status.size(), 2U);
}

// ---- The walk against a plain count, on any order list ----------------------
//
// The walk does not count entries in list order (it reads each kind's
// records front to back), so it is checked against the plainest possible
// count, entry by entry, on stores filled by hand: canonical lists, lists
// with a few entries broken, shuffled, reversed and wholly random ones,
// counters that disagree with the arrays, Escape at any poll.

namespace {

int32_t PlainColumn(int32_t kind) {
    static const int32_t cols[16] = {0, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13};
    return kind >= 1 && kind <= 15 ? cols[kind] : 0;
}

// The record an entry names, or null when it names none: a kind outside
// 1..15, or a number outside both the kind's counter and its array.
const TJwwEntAttr* NamedRecord(const TJGdata& jg, int32_t kind, int32_t no) {
    auto at = [no](const auto& arr, int32_t count) -> const TJwwEntAttr* {
        const int64_t n =
            std::min<int64_t>(std::max<int64_t>(count, 0), static_cast<int64_t>(arr.size()));
        return no >= 0 && no < n ? &arr[static_cast<std::size_t>(no)].att : nullptr;
    };
    switch (kind) {
        case 1: return at(jg.EntLine, jg.EntLineN);
        case 2: return at(jg.EntCirc, jg.EntCircN);
        case 3: return at(jg.EntArc, jg.EntArcN);
        case 4: return at(jg.EntText, jg.EntTextN);
        case 5: return at(jg.EntPnt, jg.EntPntN);
        case 6: return at(jg.EntMark, jg.EntMarkN);
        case 7: return at(jg.EntDim, jg.EntDimN);
        case 8: return at(jg.EntBlk, jg.EntBlkN);
        case 9: return at(jg.EntSld2, jg.EntSld2N);
        case 10: return at(jg.EntSld3, jg.EntSld3N);
        case 11: return at(jg.EntSld4, jg.EntSld4N);
        case 12: return at(jg.EntSldC, jg.EntSldCN);
        case 13: return at(jg.EntSldE, jg.EntSldEN);
        case 14: return at(jg.EntSldO, jg.EntSldON);
        case 15: return at(jg.EntSldG, jg.EntSldGN);
        default: return nullptr;
    }
}

TJwwEntAttr* RecordAttr(TJGdata& jg, int32_t kind, int32_t no) {
    return const_cast<TJwwEntAttr*>(NamedRecord(jg, kind, no));
}

// The five grids counted entry by entry, with Escape held from poll
// `escAtPoll` on (1-based; 0: never), and their subtotals and totals.
struct TPlainCount {
    std::vector<int32_t> grid[kGridCount];
    int32_t walked = 0;
    bool stopped = false;

    int32_t& At(int32_t g, int32_t row, int32_t col) {
        return grid[g][static_cast<std::size_t>(row) * kCountCols + static_cast<std::size_t>(col)];
    }

    TPlainCount(const TJGdata& jg, int32_t escAtPoll) {
        const int32_t rows[kGridCount] = {290, 18, 269, 54, 30004};
        for (int32_t g = 0; g < kGridCount; ++g)
            grid[g].assign(static_cast<std::size_t>(rows[g]) * kCountCols, 0);
        const auto n = static_cast<int32_t>(
            std::clamp<int64_t>(jg.EntN, 0, static_cast<int64_t>(jg.EntNo.size())));
        walked = n;
        for (int32_t m = 0; m < n; ++m) {
            if (m % 100 == 0 && escAtPoll != 0 && m / 100 + 1 >= escAtPoll) {
                walked = m;
                stopped = true;
                break;
            }
            const TJwwEntNo e = jg.EntNo[static_cast<std::size_t>(m)];
            const TJwwEntAttr* a = NamedRecord(jg, e.yn, e.no);
            if (!a) continue;
            const int32_t c = PlainColumn(e.yn);
            if (a->LGrp >= 0 && a->LGrp <= 15 && a->Lay >= 0 && a->Lay <= 15)
                ++At(0, a->LGrp * 18 + a->Lay + 1, c);
            if (a->Col >= 1 && a->Col <= 10)
                ++At(2, a->Col, c);
            else if (a->Col >= 101 && a->Col <= 356)
                ++At(2, a->Col - 90, c);
            else
                ++At(2, 267, c);
            if (a->Ltp >= 1 && a->Ltp <= 19)
                ++At(3, a->Ltp, c);
            else if (a->Ltp >= 31 && a->Ltp <= 62)
                ++At(3, a->Ltp - 11, c);
            else
                ++At(3, 52, c);
            if (a->Wid >= 0 && a->Wid <= 30000)
                ++At(4, a->Wid + 1, c);
            else
                ++At(4, 30002, c);
        }
        for (int32_t c = 1; c < kCountCols; ++c) {
            for (int32_t g = 0; g < 16; ++g) {
                for (int32_t l = 0; l < 16; ++l) {
                    At(0, g * 18 + 17, c) += At(0, g * 18 + l + 1, c);
                    At(0, 289, c) += At(0, g * 18 + l + 1, c);
                }
                At(1, g + 1, c) = At(0, g * 18 + 17, c);
            }
            At(1, 17, c) = At(0, 289, c);
            for (int32_t g = 2; g < kGridCount; ++g) {
                for (int32_t r = 1; r < rows[g] - 1; ++r) At(g, rows[g] - 1, c) += At(g, r, c);
            }
        }
    }
};

// Attribute values a drawing may hold, the edges of every row mapping and
// values no mapping knows.
int32_t Pick(std::mt19937& rng, std::initializer_list<int32_t> v) {
    return *(v.begin() + std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng));
}
int32_t Between(std::mt19937& rng, int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}
void ChangeOneAttribute(std::mt19937& rng, TJwwEntAttr& a) {
    switch (Between(rng, 0, 4)) {
        case 0:
            a.LGrp = Between(rng, 0, 9) < 8 ? Between(rng, 0, 15)
                                            : Pick(rng, {-1, 16, INT_MIN, INT_MAX});
            break;
        case 1:
            a.Lay = Between(rng, 0, 9) < 8 ? Between(rng, 0, 15) : Pick(rng, {-1, 16, 17, INT_MAX});
            break;
        case 2:
            a.Col = Between(rng, 0, 9) < 7 ? Pick(rng, {1, 2, 5, 10, 101, 200, 356})
                                           : Pick(rng, {0, 11, 100, 357, -1, INT_MIN, INT_MAX});
            break;
        case 3:
            a.Ltp = Between(rng, 0, 9) < 7 ? Pick(rng, {1, 2, 19, 31, 40, 62})
                                           : Pick(rng, {0, 20, 30, 63, -1, INT_MAX});
            break;
        default:
            a.Wid = Between(rng, 0, 9) < 7
                        ? Pick(rng, {0, 1, 2, 5, 255, 30000})
                        : Pick(rng, {-1, 30001, INT_MIN, INT_MAX, Between(rng, 0, 30000)});
            break;
    }
}

// A store of `n` entities filled in order, so that its list is canonical;
// attributes change every `runLength` entities on average.
void FillCanonical(std::mt19937& rng, TJGdata& jg, int32_t n, int32_t runLength, bool mostlyLines) {
    TJwwEntAttr cur{};
    for (int32_t i = 0; i < n; ++i) {
        const int32_t kind = mostlyLines && Between(rng, 0, 9) < 8 ? 1 : Between(rng, 1, 15);
        if (Between(rng, 1, runLength) == 1) ChangeOneAttribute(rng, cur);
        const int32_t no = TJGdataAccess::AppendEnt(jg, kind);
        *RecordAttr(jg, kind, no) = cur;
    }
}

// Entries that are not what the store makes.
TJwwEntNo OddEntry(std::mt19937& rng, const TJGdata& jg) {
    const int32_t top = jg.EntLineN + 3;
    switch (Between(rng, 0, 3)) {
        case 0:  // a kind beyond 1..15; 17 and 33 share their low bits with lines
            return {Pick(rng, {0, 16, 17, 33, -1, -15, INT_MIN, INT_MAX}), Between(rng, 0, 3)};
        case 1:  // a number past the records, or negative
            return {Between(rng, 1, 15),
                    Pick(rng, {-1, INT_MIN, INT_MAX, top, top + 1000, 999, 1000})};
        default:  // any record of any kind
            return {Between(rng, 1, 15), Between(rng, 0, top)};
    }
}

}  // namespace

TEST(CountPass, WalkMatchesAPlainCountOnAnyOrderList) {
    std::mt19937 rng(4180);
    for (int32_t round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        TJGdata jg;
        const int32_t n = round % 50 == 0 ? Between(rng, 5000, 20000) : Between(rng, 0, 1500);
        FillCanonical(rng, jg, n, Pick(rng, {1, 2, 3, 8, 40, 1000}), Between(rng, 0, 1) == 1);

        const int32_t shape = round % 7;
        std::vector<TJwwEntNo> list(jg.EntNo.begin(), jg.EntNo.begin() + jg.EntN);
        if (shape == 1 || shape == 2) {  // a few broken entries in a canonical list
            for (int32_t k = Between(rng, 1, 8); k > 0 && !list.empty(); --k) {
                auto& e = list[static_cast<std::size_t>(
                    Between(rng, 0, static_cast<int32_t>(list.size()) - 1))];
                switch (Between(rng, 0, 3)) {
                    case 0: e = OddEntry(rng, jg); break;
                    case 1:
                        e = list[static_cast<std::size_t>(
                            Between(rng, 0, static_cast<int32_t>(list.size()) - 1))];
                        break;
                    case 2:  // the number the walk expects next, under a kind that is none
                        e.yn = Pick(rng, {0, 16, 17, 33, -15, INT_MIN});
                        break;
                    default:
                        std::swap(e, list[static_cast<std::size_t>(
                                         Between(rng, 0, static_cast<int32_t>(list.size()) - 1))]);
                }
            }
        } else if (shape == 3) {
            std::shuffle(list.begin(), list.end(), rng);
        } else if (shape == 4) {
            std::reverse(list.begin(), list.end());
        } else if (shape == 5) {
            for (auto& e : list) e = OddEntry(rng, jg);
        }
        for (std::size_t i = 0; i < list.size(); ++i) jg.EntNo[i] = list[i];

        // Counters that disagree with the arrays, and an EntN that
        // disagrees with the list.
        if (Between(rng, 0, 5) == 0)
            jg.EntLineN = Pick(rng, {-1, 0, jg.EntLineN / 2, jg.EntLineN - 1, jg.EntLineN + 500});
        if (Between(rng, 0, 5) == 0) jg.EntTextN = Pick(rng, {-7, jg.EntTextN - 1, INT_MAX});
        if (Between(rng, 0, 9) == 0) jg.EntN = Pick(rng, {-1, 0, jg.EntN / 3, jg.EntN + 250});

        const int32_t polls = jg.EntN > 0 ? (jg.EntN + 99) / 100 : 0;
        const int32_t escAt = Between(rng, 0, 1) == 0 ? 0 : Between(rng, 1, polls + 1);
        int32_t calls = 0;
        EscGuard esc([&calls, escAt] { return escAt != 0 && ++calls >= escAt; });

        TCountPass pass;
        if (Between(rng, 0, 1) == 0) {
            pass.Run(jg, nullptr, nullptr);
        } else {
            pass.WriteHeaders();
            pass.Walk(jg, [](const std::u16string&) {});
            pass.FormTotals();
        }
        TPlainCount plain(jg, escAt);
        ASSERT_EQ(pass.Walked(), plain.walked);
        ASSERT_EQ(pass.Stopped(), plain.stopped);
        for (int32_t g = 0; g < kGridCount; ++g) {
            const TCountGrid& grid = pass.Grid(g);
            for (int32_t r = 1; r < grid.RowCount(); ++r) {
                for (int32_t c = 1; c < kCountCols; ++c) {
                    if (grid.Count(r, c) != plain.At(g, r, c)) {
                        FAIL() << "SG" << g + 1 << " cell " << r << "," << c << ": "
                               << grid.Count(r, c) << " instead of " << plain.At(g, r, c);
                    }
                }
            }
        }
    }
}
