// The drawing's faults against a comparison of all pairs, on small stores
// whose entities are drawn from few numbers so that many lie on one
// another: lines either way round, numbers a little within and a little
// beyond the tolerance, on both sides of a cell's edge, lines on one line
// across the direction where 0 and pi meet; and the faults of one entity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "count/Faults.h"
#include "tests/TallyStore.h"

namespace {

using namespace jww::tally;

// ---- all pairs, written out ------------------------------------------------

struct TNumbers {
    int32_t kind = 0;
    std::vector<double> v;
    std::u16string s;
    int32_t code = 0;
    std::vector<int32_t> attrs;
    std::u16string font;
};

void Att(std::vector<int32_t>& out, const TJwwEntAttr& a) {
    out.insert(out.end(), {a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr});
}

bool NumbersOf(const TJGdata& jg, int32_t m, TNumbers& n) {
    n = TNumbers{};
    const TJwwEntNo e = jg.EntNo[static_cast<std::size_t>(m)];
    const auto i = static_cast<std::size_t>(e.no);
    n.kind = e.yn;
    switch (e.yn) {
        case 1: {
            if (e.no < 0 || e.no >= jg.EntLineN) return false;
            const auto& r = jg.EntLine[i];
            n.v = {r.x1, r.y1, r.x2, r.y2};
            Att(n.attrs, r.att);
            return true;
        }
        case 2: {
            if (e.no < 0 || e.no >= jg.EntCircN) return false;
            const auto& r = jg.EntCirc[i];
            n.v = {r.cx, r.cy, r.cr};
            Att(n.attrs, r.att);
            return true;
        }
        case 4: {
            if (e.no < 0 || e.no >= jg.EntTextN) return false;
            const auto& r = jg.EntText[i];
            n.v = {r.x1, r.y1, r.x2, r.y2, r.mw, r.mh, r.md};
            n.s = r.st;
            Att(n.attrs, r.att);
            n.attrs.insert(n.attrs.end(), {0, 0, r.no, r.cc, r.cn});
            n.font = r.fo;
            return true;
        }
        case 8: {
            if (e.no < 0 || e.no >= jg.EntBlkN) return false;
            const auto& r = jg.EntBlk[i];
            n.v = {r.px, r.py};
            n.s = r.nam;
            Att(n.attrs, r.att);
            return true;
        }
        case 10: {
            if (e.no < 0 || e.no >= jg.EntSld3N) return false;
            const auto& r = jg.EntSld3[i];
            n.v = {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3};
            Att(n.attrs, r.att);
            n.attrs.push_back(r.Color);
            return true;
        }
        default: return false;
    }
}

bool Close(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= kSameTolerance)) return false;
    return true;
}

bool SameNumbers(const TNumbers& a, const TNumbers& b) {
    if (a.kind != b.kind || a.s != b.s || a.code != b.code) return false;
    if (Close(a.v, b.v)) return true;
    return a.kind == 1 && Close(a.v, {b.v[2], b.v[3], b.v[0], b.v[1]});
}

struct TBrute {
    std::vector<int32_t> dup, dupShape, overlap;
};

TBrute AllPairs(const TJGdata& jg) {
    TBrute b;
    std::vector<TNumbers> n(static_cast<std::size_t>(jg.EntN));
    std::vector<bool> ok(n.size());
    for (int32_t m = 0; m < jg.EntN; ++m) ok[static_cast<std::size_t>(m)] = NumbersOf(jg, m, n[static_cast<std::size_t>(m)]);
    auto line = [&](int32_t m) -> const TJwwEntLine& {
        return jg.EntLine[static_cast<std::size_t>(jg.EntNo[static_cast<std::size_t>(m)].no)];
    };
    for (int32_t i = 0; i < jg.EntN; ++i) {
        bool dup = false, shape = false, over = false;
        const auto si = static_cast<std::size_t>(i);
        for (int32_t j = 0; j < jg.EntN && ok[si]; ++j) {
            const auto sj = static_cast<std::size_t>(j);
            if (i == j || !ok[sj]) continue;
            if (SameNumbers(n[si], n[sj])) {
                shape = true;
                dup = dup || (n[si].attrs == n[sj].attrs && n[si].font == n[sj].font);
            }
            if (n[si].kind == 1 && n[sj].kind == 1) over = over || LinesOverlap(line(i), line(j));
        }
        if (dup) b.dup.push_back(i);
        if (shape) b.dupShape.push_back(i);
        if (over) b.overlap.push_back(i);
    }
    return b;
}

std::vector<int32_t> Set(const TFaults& f, TFault k) {
    const auto s = f.Members(k);
    return {s.begin(), s.end()};
}

// Lines, circles, texts, blocks and triangles drawn from few numbers, some
// moved by a little less or a little more than the tolerance, some lines
// the other way round, some pieces of others on one line, some nearly
// horizontal either side of it.
void FillCrowded(TJGdata& jg, uint32_t seed, int32_t count) {
    std::mt19937 rng(seed);
    // Some near the edges of the search's cells, 8e-12 pi / 3 wide with 0
    // in the middle of one, that the nudges put on either side.
    const double edge = 8e-12 * std::numbers::pi / 3;
    const double base[] = {0, 1, 2.5, -3, 1e-12, 1000.125, edge / 2, -edge / 2, 1.5 * edge};
    const double nudge[] = {0, 0, 0, 0.4e-12, -0.4e-12, 0.9e-12, 1.1e-12, -1.6e-12, 3e-12};
    auto num = [&] { return base[rng() % std::size(base)] + nudge[rng() % std::size(nudge)]; };
    auto att = [&] {
        TJwwEntAttr a;
        a.Col = 1 + static_cast<int32_t>(rng() % 2);
        a.LGrp = rng() % 10 == 0 ? 16 : 0;
        return a;
    };
    for (int32_t n = 0; n < count; ++n) {
        switch (rng() % 8) {
            case 0:
            case 1:
            case 2: {
                auto& e = Put<1>(jg);
                e.att = att();
                e.x1 = num(), e.y1 = num(), e.x2 = num(), e.y2 = num();
                if (rng() % 3 == 0) std::swap(e.x1, e.x2), std::swap(e.y1, e.y2);
                break;
            }
            case 3: {
                // On the line y = x / 2 (or nearly horizontal), from and to
                // a few places along it.
                auto& e = Put<1>(jg);
                e.att = att();
                const double t1 = static_cast<double>(rng() % 6), t2 = static_cast<double>(rng() % 6);
                const double slope = rng() % 2 ? 0.5 : (rng() % 2 ? 1e-10 : -1e-10);
                e.x1 = t1, e.y1 = t1 * slope + 7, e.x2 = t2, e.y2 = t2 * slope + 7;
                break;
            }
            case 4: {
                auto& e = Put<2>(jg);
                e.att = att();
                e.cx = num(), e.cy = num(), e.cr = rng() % 4 == 0 ? 0 : num();
                break;
            }
            case 5: {
                auto& e = Put<4>(jg);
                e.att = att();
                e.x1 = num(), e.y1 = num(), e.x2 = 1;
                e.st = rng() % 3 == 0 ? u"" : rng() % 2 ? u"A" : u"　";
                e.fo = rng() % 2 ? u"a" : u"b";
                break;
            }
            case 6: {
                auto& e = Put<8>(jg);
                e.att = att();
                e.px = num(), e.py = num();
                e.nam = rng() % 2 ? u"P" : u"Q";
                break;
            }
            default: {
                auto& e = Put<10>(jg);
                e.att = att();
                e.x1 = num(), e.y1 = num(), e.x2 = num(), e.y2 = 1, e.x3 = 2, e.y3 = num();
                e.Color = static_cast<int32_t>(rng() % 2);
                break;
            }
        }
    }
}

}  // namespace

TEST(Faults, AgainstAllPairs) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        TJGdata jg;
        FillCrowded(jg, seed, 600);
        const TFaults f = TFaults::Find(jg);
        const TBrute b = AllPairs(jg);
        EXPECT_EQ(Set(f, TFault::Duplicate), b.dup) << "seed " << seed;
        EXPECT_EQ(Set(f, TFault::DuplicateShape), b.dupShape) << "seed " << seed;
        EXPECT_EQ(Set(f, TFault::OverlappingLines), b.overlap) << "seed " << seed;
        EXPECT_FALSE(b.dup.empty());
        EXPECT_FALSE(b.overlap.empty());
    }
}

TEST(Faults, AgainstAllPairsOnALongList) {
    // Long enough to be filed on several processors.
    TJGdata jg;
    FillCrowded(jg, 99, 40000);
    const TFaults f = TFaults::Find(jg);
    // All pairs of 40,000 would take long; the rule is checked for every
    // entity the search did not mark, against the few that could match it.
    const TBrute small = [&] {
        TJGdata part;
        FillCrowded(part, 99, 3000);  // the same first 3,000 entities
        return AllPairs(part);
    }();
    std::vector<int32_t> first;
    for (int32_t m : Set(f, TFault::DuplicateShape))
        if (m < 3000) first.push_back(m);
    // Every twin among the first 3,000 is found in the long list too.
    for (int32_t m : small.dupShape) EXPECT_TRUE(std::binary_search(first.begin(), first.end(), m)) << m;
    EXPECT_GT(f.Count(TFault::Duplicate), 0);
}

TEST(Faults, OneEntityFaults) {
    TJGdata jg;
    auto& zero = Put<1>(jg);  // 0: ends 1e-11 apart
    zero.x1 = 5, zero.x2 = 5 + 1e-11;
    auto& line = Put<1>(jg);  // 1
    line.x2 = 1e-9;
    Put<2>(jg).cr = 0;       // 2
    Put<2>(jg).cr = -1;      // 3: negative, nothing the writer would draw
    Put<2>(jg).cr = 1;       // 4
    Put<3>(jg).cr = 1e-11;   // 5
    Put<4>(jg).st = u"";     // 6
    Put<4>(jg).st = u" 　\t";  // 7
    Put<4>(jg).st = u"a";    // 8
    Put<5>(jg).att.LGrp = 16;  // 9
    Put<6>(jg).att.Lay = -1;   // 10
    Put<8>(jg).att.Lay = 15;   // 11
    const TFaults f = TFaults::Find(jg);
    EXPECT_EQ(Set(f, TFault::ZeroLength), (std::vector<int32_t>{0}));
    EXPECT_EQ(Set(f, TFault::ZeroRadius), (std::vector<int32_t>{2, 3, 5}));
    EXPECT_EQ(Set(f, TFault::BlankText), (std::vector<int32_t>{6, 7}));
    EXPECT_EQ(Set(f, TFault::LayerOutOfRange), (std::vector<int32_t>{9, 10}));
    // Of an area's entries alone.
    const std::vector<int32_t> within{0, 1, 6, 9};
    const TFaults part = TFaults::Find(jg, &within);
    EXPECT_EQ(Set(part, TFault::ZeroLength), (std::vector<int32_t>{0}));
    EXPECT_EQ(Set(part, TFault::BlankText), (std::vector<int32_t>{6}));
    EXPECT_EQ(Set(part, TFault::ZeroRadius), (std::vector<int32_t>{}));
}

TEST(Faults, LinesOverlapOnOneLine) {
    auto L = [](double x1, double y1, double x2, double y2) {
        TJwwEntLine l;
        l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
        return l;
    };
    struct TCase {
        TJwwEntLine a, b;
        bool overlap;
    };
    const TCase cases[] = {
        {L(0, 0, 10, 0), L(5, 0, 15, 0), true},
        {L(0, 0, 10, 0), L(15, 0, 5, 0), true},       // the other way round
        {L(0, 0, 10, 0), L(10, 0, 20, 0), false},     // end to end
        {L(0, 0, 10, 0), L(0, 0, 10, 0), false},      // the same: a duplicate instead
        {L(0, 0, 10, 0), L(10, 0, 0, 0), false},      // the same reversed
        {L(0, 0, 10, 0), L(2, 0, 3, 0), true},        // one inside the other
        {L(0, 0, 10, 0), L(5, 1e-6, 15, 1e-6), false},  // beside it
        {L(0, 0, 10, 10), L(5, 5, 20, 20), true},
        {L(0, 0, 10, 1e-10), L(5, -1e-10, 15, 0), true},  // across the direction 0 / pi
        {L(0, 0, 10, 0), L(5, 0, 15, 1), false},       // crossing
        {L(0, 0, 0, 0), L(0, 0, 10, 0), false},        // no length
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LinesOverlap(c.a, c.b), c.overlap) << c.a.x1 << "," << c.a.y1 << " " << c.b.x1;
        EXPECT_EQ(LinesOverlap(c.b, c.a), c.overlap);
    }
}

TEST(Faults, SameShapeAndAttributesByKind) {
    TJGdata jg;
    auto& a = Put<7>(jg);  // 0
    a.lin.x2 = 10, a.txt.st = u"10";
    auto& b = Put<7>(jg);  // 1: the same, its text's font another
    b.lin.x2 = 10, b.txt.st = u"10", b.txt.fo = u"x";
    auto& c = Put<6>(jg);  // 2
    c.cod = 1;
    auto& d = Put<6>(jg);  // 3: another code
    d.cod = 2;
    auto& e = Put<12>(jg);  // 4
    e.cr = 2, e.fl = 5;
    auto& g = Put<12>(jg);  // 5: another code of the solid
    g.cr = 2, g.fl = 0;
    auto& h = Put<13>(jg);  // 6: the same numbers, another kind
    h.cr = 2, h.fl = 5;
    EXPECT_TRUE(SameShape(jg, 0, 1));
    EXPECT_FALSE(SameAttributes(jg, 0, 1));
    EXPECT_FALSE(SameShape(jg, 2, 3));
    EXPECT_TRUE(SameShape(jg, 4, 5));
    EXPECT_FALSE(SameAttributes(jg, 4, 5));
    EXPECT_FALSE(SameShape(jg, 4, 6));
    const TFaults f = TFaults::Find(jg);
    EXPECT_EQ(Set(f, TFault::DuplicateShape), (std::vector<int32_t>{0, 1, 4, 5}));
    EXPECT_EQ(Set(f, TFault::Duplicate), (std::vector<int32_t>{}));
}

TEST(Faults, NumbersThatAreNotFiniteEqualNothing) {
    TJGdata jg;
    for (int i = 0; i < 2; ++i) {
        auto& l = Put<1>(jg);
        l.x1 = std::nan(""), l.x2 = 1;
        auto& c = Put<2>(jg);
        c.cr = INFINITY;
    }
    const TFaults f = TFaults::Find(jg);
    EXPECT_EQ(f.Count(TFault::DuplicateShape), 0);
    EXPECT_EQ(f.Count(TFault::OverlappingLines), 0);
}
