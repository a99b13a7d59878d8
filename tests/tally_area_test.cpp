// The entities of an area, wholly inside or touching, against a brute-force
// test of points taken densely along every kind's shape (and across the
// filled ones): where the points decide plainly, the area must agree; and
// at the area's edges, shapes that reach them exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "count/TallyMeasure.h"
#include "form/TallyArea.h"
#include "picture/TextLayout.h"
#include "tests/TallyStore.h"

namespace {

using namespace jww::tally;
constexpr double kPi = std::numbers::pi;

struct TPt {
    double x, y;
};

// Points of an elliptic arc from t0 over s (either sign).
void ArcPoints(std::vector<TPt>& out, double cx, double cy, double r, double he, double kaDeg,
               double t0, double s, int32_t n) {
    const double ka = kaDeg * kPi / 180;
    for (int32_t i = 0; i <= n; ++i) {
        const double t = t0 + s * i / n;
        const double u = r * std::cos(t), v = r * he * std::sin(t);
        out.push_back({cx + u * std::cos(ka) - v * std::sin(ka), cy + u * std::sin(ka) + v * std::cos(ka)});
    }
}

void SegmentPoints(std::vector<TPt>& out, TPt a, TPt b, int32_t n) {
    for (int32_t i = 0; i <= n; ++i)
        out.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
}

// A filled convex or star-shaped region from its centre: segments from the
// centre (or from a given point) to every point of its outline.
void FillFrom(std::vector<TPt>& out, TPt from, const std::vector<TPt>& outline, int32_t n) {
    for (const TPt& p : outline) SegmentPoints(out, from, p, n);
}

// The points of entry m's shape, densely.
std::vector<TPt> ShapePoints(const TJGdata& jg, int32_t m) {
    std::vector<TPt> pts;
    const TJwwEntNo e = jg.EntNo[static_cast<std::size_t>(m)];
    const auto i = static_cast<std::size_t>(e.no);
    constexpr int32_t kN = 4000;
    switch (e.yn) {
        case 1: {
            const auto& l = jg.EntLine[i];
            SegmentPoints(pts, {l.x1, l.y1}, {l.x2, l.y2}, kN);
            break;
        }
        case 2: ArcPoints(pts, jg.EntCirc[i].cx, jg.EntCirc[i].cy, jg.EntCirc[i].cr, 1, 0, 0, 2 * kPi, kN); break;
        case 3: {
            const auto& a = jg.EntArc[i];
            ArcPoints(pts, a.cx, a.cy, a.cr, a.he, a.ka, a.sa * kPi / 180,
                      ArcSweepDegrees(a.sa, a.ea) * kPi / 180, kN);
            break;
        }
        case 4: {
            const picture::TTextPlace p = picture::PlaceText(jg, jg.EntText[i]);
            const double vx = -p.uy * p.height, vy = p.ux * p.height;
            const double lx = p.ux * p.length, ly = p.uy * p.length;
            for (int32_t a = 0; a <= 200; ++a)
                SegmentPoints(pts, {p.x + lx * a / 200, p.y + ly * a / 200},
                              {p.x + lx * a / 200 + vx, p.y + ly * a / 200 + vy}, 200);
            break;
        }
        case 5: pts.push_back({jg.EntPnt[i].px, jg.EntPnt[i].py}); break;
        case 8: pts.push_back({jg.EntBlk[i].px, jg.EntBlk[i].py}); break;
        case 10: {
            const auto& s = jg.EntSld3[i];
            std::vector<TPt> edge;
            SegmentPoints(edge, {s.x2, s.y2}, {s.x3, s.y3}, 600);
            FillFrom(pts, {s.x1, s.y1}, edge, 600);
            SegmentPoints(pts, {s.x1, s.y1}, {s.x2, s.y2}, kN);
            SegmentPoints(pts, {s.x3, s.y3}, {s.x1, s.y1}, kN);
            break;
        }
        case 12:
        case 13: {
            const auto& s = e.yn == 12 ? jg.EntSldC[i] : jg.EntSldE[i];
            const double sweep = SolidSweepDegrees(s.da) * kPi / 180;
            std::vector<TPt> arc;
            ArcPoints(arc, s.cx, s.cy, s.cr, s.he, s.ka, s.sa * kPi / 180, sweep, 600);
            // A sector from its centre; a segment from its chord's points.
            if (e.yn == 12 || std::fabs(sweep) >= 2 * kPi) {
                FillFrom(pts, {s.cx, s.cy}, arc, 150);
            } else {
                for (std::size_t k = 0; k < arc.size(); ++k)
                    SegmentPoints(pts, arc[k], arc[arc.size() - 1 - k], 150);
            }
            pts.insert(pts.end(), arc.begin(), arc.end());
            break;
        }
        case 14: {
            const auto& s = jg.EntSldO[i];
            const double sweep = SolidSweepDegrees(s.da) * kPi / 180;
            std::vector<TPt> outer, inner;
            ArcPoints(outer, s.cx, s.cy, s.cr, s.he, s.ka, s.sa * kPi / 180, sweep, 600);
            ArcPoints(inner, s.cx, s.cy, s.ri, s.he, s.ka, s.sa * kPi / 180, sweep, 600);
            for (std::size_t k = 0; k < outer.size(); ++k) SegmentPoints(pts, inner[k], outer[k], 150);
            break;
        }
        default: break;
    }
    return pts;
}

struct TBox {
    double x0, y0, x1, y1;
    // How far a point lies outside the box (0 inside or on it), and how far
    // inside it from its nearest edge (0 outside).
    double Out(TPt p) const {
        const double dx = std::max({x0 - p.x, 0.0, p.x - x1});
        const double dy = std::max({y0 - p.y, 0.0, p.y - y1});
        return std::max(dx, dy);
    }
    double In(TPt p) const {
        return std::max(0.0, std::min({p.x - x0, x1 - p.x, p.y - y0, y1 - p.y}));
    }
};

// Each random entity against random boxes, where the points decide: wholly
// inside when every point lies a margin inside, not when one lies a margin
// out; touching when one lies a margin inside, not when all lie a margin out.
void ExpectAgreesWithPoints(const TJGdata& jg, std::mt19937& rng, int32_t& decided) {
    std::uniform_real_distribution<double> u(-30, 30);
    constexpr double kMargin = 0.1;  // more than half the points' spacing
    for (int32_t m = 0; m < jg.EntN; ++m) {
        const std::vector<TPt> pts = ShapePoints(jg, m);
        for (int32_t b = 0; b < 40; ++b) {
            const double ax = u(rng), ay = u(rng), bx = u(rng), by = u(rng);
            const TBox box{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
            double maxOut = 0, minOut = INFINITY, minIn = INFINITY, maxIn = 0;
            for (const TPt& p : pts) {
                maxOut = std::max(maxOut, box.Out(p));
                minOut = std::min(minOut, box.Out(p));
                minIn = std::min(minIn, box.In(p));
                maxIn = std::max(maxIn, box.In(p));
            }
            const bool inside = AreaTakes(jg, m, {ax, ay, bx, by, false});
            const bool touching = AreaTakes(jg, m, {bx, by, ax, ay, true});
            if (minIn > kMargin) {
                EXPECT_TRUE(inside) << "entry " << m << " box " << b;
                ++decided;
            }
            if (maxOut > kMargin) {
                EXPECT_FALSE(inside) << "entry " << m << " box " << b;
                ++decided;
            }
            if (maxIn > kMargin) {
                EXPECT_TRUE(touching) << "entry " << m << " box " << b;
                ++decided;
            }
            if (minOut > kMargin) {
                EXPECT_FALSE(touching) << "entry " << m << " box " << b;
                ++decided;
            }
            // What lies wholly inside touches too.
            if (inside) {
                EXPECT_TRUE(touching) << "entry " << m;
            }
        }
    }
}

}  // namespace

TEST(TallyArea, EveryKindAgainstItsPoints) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> c(-20, 20), r(0.5, 12), ang(-400, 400);
    TJGdata jg;
    for (int32_t n = 0; n < 12; ++n) {
        auto& l = Put<1>(jg);
        l.x1 = c(rng), l.y1 = c(rng), l.x2 = c(rng), l.y2 = c(rng);
        auto& ci = Put<2>(jg);
        ci.cx = c(rng), ci.cy = c(rng), ci.cr = r(rng);
        auto& a = Put<3>(jg);
        a.cx = c(rng), a.cy = c(rng), a.cr = r(rng), a.sa = ang(rng), a.ea = ang(rng);
        a.he = n % 3 == 0 ? 1 : r(rng) / 6, a.ka = ang(rng);
        auto& t = Put<4>(jg);
        t.x1 = c(rng), t.y1 = c(rng), t.x2 = std::cos(n), t.y2 = std::sin(n), t.st = u"文字ab";
        t.cn = 0, t.mw = 2, t.mh = 3;
        auto& p = Put<5>(jg);
        p.px = c(rng), p.py = c(rng);
        auto& bl = Put<8>(jg);
        bl.px = c(rng), bl.py = c(rng);
        auto& s3 = Put<10>(jg);
        s3.x1 = c(rng), s3.y1 = c(rng), s3.x2 = c(rng), s3.y2 = c(rng), s3.x3 = c(rng), s3.y3 = c(rng);
        auto& sc = Put<12>(jg);
        sc.cx = c(rng), sc.cy = c(rng), sc.cr = r(rng), sc.he = r(rng) / 6, sc.ka = ang(rng);
        sc.sa = ang(rng), sc.da = n % 4 == 0 ? 0 : ang(rng);
        auto& se = Put<13>(jg);
        se.cx = c(rng), se.cy = c(rng), se.cr = r(rng), se.he = 1, se.sa = ang(rng), se.da = ang(rng);
        auto& so = Put<14>(jg);
        so.cx = c(rng), so.cy = c(rng), so.cr = 10, so.ri = 4, so.he = r(rng) / 6, so.ka = ang(rng);
        so.sa = ang(rng), so.da = ang(rng);
    }
    int32_t decided = 0;
    ExpectAgreesWithPoints(jg, rng, decided);
    EXPECT_GT(decided, 3000);
}

TEST(TallyArea, ShapesThatReachTheEdgesExactly) {
    TJGdata jg;
    auto& l = Put<1>(jg);  // 0: along the bottom edge
    l.x1 = 0, l.y1 = 0, l.x2 = 10, l.y2 = 0;
    Put<2>(jg).cr = 5;  // 1: centred, fills the box -5..5 exactly
    auto& a = Put<3>(jg);  // 2: the upper half of a circle
    a.cr = 5, a.sa = 0, a.ea = 180, a.he = 1;
    auto& p = Put<5>(jg);  // 3: on a corner
    p.px = 10, p.py = 10;
    auto& tri = Put<10>(jg);  // 4: a corner on the box's edge
    tri.x1 = 10, tri.y1 = 5, tri.x2 = 20, tri.y2 = 0, tri.x3 = 20, tri.y3 = 10;
    auto& sc = Put<12>(jg);  // 5: a quarter of radius 5 from the origin, into +x +y
    sc.cr = 5, sc.he = 1, sc.sa = 0, sc.da = 90;
    struct TCase {
        TArea area;
        std::vector<int32_t> inside, touching;
    };
    const TCase cases[] = {
        {{0, 0, 10, 10}, {0, 3, 5}, {0, 1, 2, 3, 4, 5}},
        {{-5, -5, 5, 5}, {1, 2, 5}, {0, 1, 2, 5}},
        {{-5, 0, 5, 5}, {2, 5}, {0, 1, 2, 5}},
        {{5, -5, 6, 5}, {}, {0, 1, 2, 5}},    // tangent to the circle at (5, 0)
        {{20, 0, 30, 10}, {}, {4}},            // the triangle's edge at x = 20
        {{12, 4, 13, 6}, {}, {4}},             // inside the triangle, no edge of it near
        {{5.1, -5, 6, 5}, {}, {0}},
    };
    for (const TCase& c : cases) {
        std::vector<int32_t> in, touch;
        for (int32_t m = 0; m < jg.EntN; ++m) {
            TArea inside = c.area, touching = c.area;
            touching.touching = true;
            if (AreaTakes(jg, m, inside)) in.push_back(m);
            if (AreaTakes(jg, m, touching)) touch.push_back(m);
        }
        EXPECT_EQ(in, c.inside) << c.area.x0 << "," << c.area.y0 << " " << c.area.x1 << "," << c.area.y1;
        EXPECT_EQ(touch, c.touching) << c.area.x0 << "," << c.area.y0 << " " << c.area.x1 << "," << c.area.y1;
        TArea t = c.area;
        t.touching = true;
        EXPECT_EQ(AreaEntries(jg, t), c.touching);
    }
}

TEST(TallyArea, NumbersThatAreNotFiniteLieNowhere) {
    TJGdata jg;
    Put<1>(jg).x1 = std::nan("");
    Put<2>(jg).cr = INFINITY;
    auto& p = Put<5>(jg);
    p.py = std::nan("");
    const TArea everything{-1e300, -1e300, 1e300, 1e300, true};
    EXPECT_TRUE(AreaEntries(jg, everything).empty());
    jg.SetEntNo(3, 99);  // names no record
    EXPECT_FALSE(AreaTakes(jg, 3, everything));
}
