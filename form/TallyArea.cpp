/*
 * Picks the entries of a store that an area takes: those wholly inside its box or, when the area
 * is touching, those that meet it. AreaEntries cuts the listed entries into parts that may run on
 * threads and asks AreaTakes about each entry. AreaTakes breaks the record into points, segments,
 * arcs and polygons and hands them to one TTest, which gathers the answer. Circles, arcs and
 * curved solids go through TArc, whose angles are in radians while the records hold degrees.
 * Filled shapes get one more check in touching mode, for a box that lies in the fill without
 * meeting the outline.
 */
#include "form/TallyArea.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "count/TallyMeasure.h"
#include "count/TallyParts.h"
#include "count/TallyRecords.h"
#include "picture/TextLayout.h"

namespace jww::tally {

namespace {

constexpr double kPi = std::numbers::pi;

// Holds needs x0 <= x1 and y0 <= y1, which AreaTakes and ArcExtent see to. The edges count as
// inside.
struct TBox {
    double x0, y0, x1, y1;
    bool Holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

bool Finite(std::initializer_list<double> v) {
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

// Whether the segment from a to b meets the box (Liang and Barsky's clip).
bool SegmentMeets(const TBox& b, double ax, double ay, double bx, double by) {
    if (b.Holds(ax, ay) || b.Holds(bx, by)) return true;
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - b.x0, b.x1 - ax, ay - b.y0, b.y1 - ay};
    // Each side of the box narrows the part [t0, t1] of the segment that may be inside; the
    // segment misses once t0 passes t1. With a box from 0 to 10 both ways and a segment from (-5,
    // 5) to (15, 5), the left side gives t0 = 5/20 = 0.25 and the right side t1 = 15/20 = 0.75, so
    // it meets.
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: the segment is beyond it for its whole length or the side sets no
        // limit. This also keeps the division below from dividing by zero, as for a segment of no
        // length.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    return true;
}

// Whether a point lies inside a polygon (its edge included), by the
// crossings of a ray; the polygon may be any simple or crossed one, filled
// by the even-odd rule, as corners in order.
bool PolygonHolds(const double* xy, int32_t n, double x, double y) {
    bool in = false;
    for (int32_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        // An end exactly at height y counts as below, so a corner on the ray is not counted twice.
        // A level edge never gets through, so yj - yi is not zero below.
        if ((yi > y) != (yj > y)) {
            const double cx = xi + (y - yi) * (xj - xi) / (yj - yi);
            if (cx == x) return true;
            if (cx > x) in = !in;
        }
    }
    return in;
}

// The shape of an elliptic arc: c + A cos t + B sin t for t in [t0, t0 + s],
// s > 0.
struct TArc {
    double cx, cy, ax, ay, bx, by, t0, s;
    double X(double t) const { return cx + ax * std::cos(t) + bx * std::sin(t); }
    double Y(double t) const { return cy + ay * std::cos(t) + by * std::sin(t); }
    // Brings t into one turn counted from t0, so an arc across 0 degrees works: with t0 at 350 and
    // s of 20 degrees, t = 5 gives 15 and is covered. The small margins keep an end of the arc
    // that rounding has put just outside, also just before t0, where d comes out near a full turn.
    bool Covers(double t) const {
        if (s >= 2 * kPi) return true;
        double d = std::fmod(t - t0, 2 * kPi);
        if (d < 0) d += 2 * kPi;
        return d <= s + 1e-12 || d >= 2 * kPi - 1e-12;
    }
};

// Takes the tilt kaDeg in degrees but t0 and s in radians. A negative sweep becomes a positive one
// over the same curve, which Covers relies on: from 90 by -30 degrees turns into from 60 by 30.
TArc ArcOf(double cx, double cy, double r, double he, double kaDeg, double t0, double s) {
    const double ka = kaDeg * (kPi / 180);
    const double c = std::cos(ka), sn = std::sin(ka);
    if (s < 0) {
        t0 += s;
        s = -s;
    }
    return {cx, cy, r * c, r * sn, -r * he * sn, r * he * c, t0, std::min(s, 2 * kPi)};
}

// The parameters where x(t) (or y(t)) equals v: c + p cos t + q sin t = v.
int32_t Solve(double c, double p, double q, double v, std::array<double, 2>& t) {
    // The sum is rr cos(t - phi), so t lies acos(k) to either side of phi. With c = 0, p = 5, q =
    // 0 and v = 3, k is 0.6 and t is about 53 degrees either way. A coordinate that does not vary
    // gives no answer, even when it equals v.
    const double rr = std::hypot(p, q);
    if (rr == 0) return 0;
    const double k = (v - c) / rr;
    if (k < -1 || k > 1) return 0;
    const double phi = std::atan2(q, p), a = std::acos(k);
    t = {phi + a, phi - a};
    return 2;
}

// The arc's extent: its ends and its extremes that it reaches.
TBox ArcExtent(const TArc& a) {
    TBox b{a.X(a.t0), a.Y(a.t0), a.X(a.t0), a.Y(a.t0)};
    auto add = [&](double t) {
        const double x = a.X(t), y = a.Y(t);
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
    };
    add(a.t0 + a.s);
    // x(t) and y(t) turn back at these angles and half a turn on. A quarter circle from 0 to 90
    // degrees reaches neither 180 nor 270, so its extent stays on the positive side of the centre.
    const double px = std::atan2(a.bx, a.ax), py = std::atan2(a.by, a.ay);
    for (double t : {px, px + kPi, py, py + kPi})
        if (a.Covers(t)) add(t);
    return b;
}

bool ArcMeets(const TBox& b, const TArc& a) {
    // An arc wholly inside the box crosses none of its sides, so an end is tried first. After
    // that, an arc that meets the box must cross a side, within that side's length and within the
    // sweep.
    if (b.Holds(a.X(a.t0), a.Y(a.t0)) || b.Holds(a.X(a.t0 + a.s), a.Y(a.t0 + a.s))) return true;
    std::array<double, 2> t{};
    for (double x : {b.x0, b.x1}) {
        const int32_t n = Solve(a.cx, a.ax, a.bx, x, t);
        for (int32_t i = 0; i < n; ++i) {
            const double y = a.Y(t[static_cast<std::size_t>(i)]);
            if (y >= b.y0 && y <= b.y1 && a.Covers(t[static_cast<std::size_t>(i)])) return true;
        }
    }
    for (double y : {b.y0, b.y1}) {
        const int32_t n = Solve(a.cy, a.ay, a.by, y, t);
        for (int32_t i = 0; i < n; ++i) {
            const double x = a.X(t[static_cast<std::size_t>(i)]);
            if (x >= b.x0 && x <= b.x1 && a.Covers(t[static_cast<std::size_t>(i)])) return true;
        }
    }
    return false;
}

// What the area asks of each piece of an entity's shape: wholly inside, or
// meeting it.
struct TTest {
    // The result has to start true for inside and false for touching, or Add could never change it
    // the right way.
    TBox box;
    bool touching;
    bool result;  // inside: all so far; touching: any so far
    bool Point(double x, double y) {
        const bool in = box.Holds(x, y);
        return Add(in, in);
    }
    bool Add(bool inside, bool meets) {
        if (touching)
            result = result || meets;
        else
            result = result && inside;
        return result;
    }
    bool Segment(double ax, double ay, double bx, double by) {
        // The box is convex, so both ends inside means the whole segment is. The second argument
        // is not read in this mode.
        if (!touching) return Add(box.Holds(ax, ay) && box.Holds(bx, by), false);
        return Add(false, SegmentMeets(box, ax, ay, bx, by));
    }
    bool Arc(const TArc& a) {
        if (!touching) {
            const TBox e = ArcExtent(a);
            return Add(box.Holds(e.x0, e.y0) && box.Holds(e.x1, e.y1), false);
        }
        return Add(false, ArcMeets(box, a));
    }
    // A filled polygon: its outline, and inside it a corner of the box.
    bool Polygon(const double* xy, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            Segment(xy[2 * i], xy[2 * i + 1], xy[2 * ((i + 1) % n)], xy[2 * ((i + 1) % n) + 1]);
        // If no edge met the box, the box is either wholly in the fill or wholly out of it, so one
        // corner decides for all four.
        if (touching && !result) Add(false, PolygonHolds(xy, n, box.x0, box.y0));
        return result;
    }
};

// Whether (x, y) lies in a curved solid: a sector, a segment or a ring
// sector of the ellipse, in the ellipse's own coordinates the unit circle.
bool CurvedHolds(int32_t kind, double cx, double cy, double r, double he, double kaDeg, double t0,
                 double s, bool full, double ri, double x, double y) {
    if (r == 0 || he == 0) return false;
    const double ka = kaDeg * (kPi / 180);
    const double dx = x - cx, dy = y - cy;
    // Undoes the shift, the tilt and the two radii, so that the ellipse becomes the unit circle
    // and the polar angle of (u, v) is the arc's own parameter.
    const double u = (dx * std::cos(ka) + dy * std::sin(ka)) / r;
    const double v = (-dx * std::sin(ka) + dy * std::cos(ka)) / (r * he);
    const double rho2 = u * u + v * v;
    if (rho2 > 1) return false;
    const bool ring = (kind == 14 || kind == 15) && ri > 0 && ri < r;
    // The inner ellipse has the same flattening, so in these coordinates it is a circle of radius
    // ri / r: with r = 10 and ri = 6 the hole is where rho2 < 0.36.
    if (ring && rho2 < (ri / r) * (ri / r)) return false;
    if (full) return true;
    TArc unit{0, 0, 1, 0, 0, 1, t0, s};
    if (s < 0) unit.t0 += s, unit.s = -s;
    if (kind == 13) {
        // Beyond the chord, on the side of the arc's middle.
        const double ax = std::cos(unit.t0), ay = std::sin(unit.t0);
        const double bx = std::cos(unit.t0 + unit.s), by = std::sin(unit.t0 + unit.s);
        const double mx = std::cos(unit.t0 + unit.s / 2), my = std::sin(unit.t0 + unit.s / 2);
        // The sign tells the side of the chord. For an arc from 0 to 90 degrees the arc's middle
        // gives about -0.41 and the centre gives 1, so the centre is outside the solid.
        auto side = [&](double px, double py) { return (bx - ax) * (py - ay) - (by - ay) * (px - ax); };
        const double m = side(mx, my), p = side(u, v);
        return p == 0 || (p > 0) == (m > 0);
    }
    // The centre has no angle of its own, yet it belongs to every sector.
    return rho2 == 0 || unit.Covers(std::atan2(v, u));
}

// Tests the outline first: the outer arc, the inner one of a ring, and the straight edges that a
// full turn lacks. An `ri` of 0, or one not below the radius, means no ring.
template <class R>
void CurvedShape(TTest& test, int32_t kind, const R& e, double ri) {
    const double t0 = std::isfinite(e.sa) ? e.sa * (kPi / 180) : 0;
    const double sweep = SolidSweepDegrees(e.da) * (kPi / 180);
    const bool full = std::fabs(sweep) >= 2 * kPi;
    const bool ring = (kind == 14 || kind == 15) && ri > 0 && ri < e.cr;
    const TArc outer = ArcOf(e.cx, e.cy, e.cr, e.he, e.ka, full ? 0 : t0, full ? 2 * kPi : sweep);
    test.Arc(outer);
    if (ring) {
        // Takes the angles from `outer`, already turned to a positive sweep, so that the straight
        // edges join matching ends.
        const TArc inner = ArcOf(e.cx, e.cy, ri, e.he, e.ka, outer.t0, outer.s);
        test.Arc(inner);
        if (!full) {
            test.Segment(inner.X(inner.t0), inner.Y(inner.t0), outer.X(outer.t0), outer.Y(outer.t0));
            const double t1 = outer.t0 + outer.s;
            test.Segment(inner.X(t1), inner.Y(t1), outer.X(t1), outer.Y(t1));
        }
    } else if (!full) {
        const double t1 = outer.t0 + outer.s;
        if (kind == 13) {
            test.Segment(outer.X(outer.t0), outer.Y(outer.t0), outer.X(t1), outer.Y(t1));
        } else {
            test.Segment(e.cx, e.cy, outer.X(outer.t0), outer.Y(outer.t0));
            test.Segment(e.cx, e.cy, outer.X(t1), outer.Y(t1));
        }
    }
    if (test.touching && !test.result)
        test.Add(false, CurvedHolds(kind, e.cx, e.cy, e.cr, e.he, e.ka, t0, sweep, full, ri,
                                    test.box.x0, test.box.y0));
}

// A text's box, as the picture places it; false when it has no place.
bool TextBox(const TJGdata& jg, const TJwwEntText& e, std::array<double, 8>& q) {
    const picture::TTextPlace p = picture::PlaceText(jg, e);
    if (!p.valid) return false;
    // The height runs a quarter turn to the left of the text's direction. With direction (1, 0),
    // length 10 and height 3, the corners are (x, y), (x+10, y), (x+10, y+3) and (x, y+3), in the
    // order Polygon needs.
    const double vx = -p.uy * p.height, vy = p.ux * p.height;
    const double lx = p.ux * p.length, ly = p.uy * p.length;
    q = {p.x, p.y, p.x + lx, p.y + ly, p.x + lx + vx, p.y + ly + vy, p.x + vx, p.y + vy};
    return Finite({q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]});
}

}  // namespace

bool AreaTakes(const TJGdata& jg, int32_t m, const TArea& area) {
    // The area's corners may come in any order; the box needs them sorted.
    TTest test{{std::min(area.x0, area.x1), std::min(area.y0, area.y1), std::max(area.x0, area.x1),
                std::max(area.y0, area.y1)},
               area.touching,
               !area.touching};
    bool placed = true;
    const bool found = VisitEntry(jg, m, [&](int32_t kind, const auto& e) {
        using R = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<R, TJwwEntLine> || std::is_same_v<R, TJwwEntSld2>) {
            placed = Finite({e.x1, e.y1, e.x2, e.y2});
            if (placed) test.Segment(e.x1, e.y1, e.x2, e.y2);
        } else if constexpr (std::is_same_v<R, TJwwEntCircle>) {
            placed = Finite({e.cx, e.cy, e.cr});
            if (placed) test.Arc(ArcOf(e.cx, e.cy, e.cr, 1, 0, 0, 2 * kPi));
        } else if constexpr (std::is_same_v<R, TJwwEntArc>) {
            placed = Finite({e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka});
            if (placed)
                test.Arc(ArcOf(e.cx, e.cy, e.cr, e.he, e.ka, e.sa * (kPi / 180),
                               ArcSweepDegrees(e.sa, e.ea) * (kPi / 180)));
        } else if constexpr (std::is_same_v<R, TJwwEntText>) {
            std::array<double, 8> q{};
            placed = TextBox(jg, e, q);
            if (placed) test.Polygon(q.data(), 4);
        } else if constexpr (std::is_same_v<R, TJwwEntDim>) {
            std::array<double, 8> q{};
            // The line and the text are judged together: inside needs both, touching either.
            // Without a place for its text the dimension is not taken at all.
            placed = Finite({e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2}) && TextBox(jg, e.txt, q);
            if (placed) {
                test.Segment(e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2);
                test.Polygon(q.data(), 4);
            }
        } else if constexpr (std::is_same_v<R, TJwwEntPnt> || std::is_same_v<R, TJwwEntMark> ||
                             std::is_same_v<R, TJwwEntBlk>) {
            // These are judged by their one point, so both modes give the same answer.
            placed = Finite({e.px, e.py});
            if (placed) test.Point(e.px, e.py);
        } else if constexpr (std::is_same_v<R, TJwwEntSld3>) {
            const double xy[6] = {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3};
            placed = Finite({e.x1, e.y1, e.x2, e.y2, e.x3, e.y3});
            if (placed) test.Polygon(xy, 3);
        } else if constexpr (std::is_same_v<R, TJwwEntSld4>) {
            const double xy[8] = {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4};
            placed = Finite({e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4});
            if (placed) test.Polygon(xy, 4);
        } else if constexpr (std::is_same_v<R, TJwwEntSldC>) {
            placed = Finite({e.cx, e.cy, e.cr, e.he, e.ka});
            if (placed) CurvedShape(test, kind, e, 0);
        } else {
            // Every other record type lands here, so it must have `ri` and the members CurvedShape
            // reads.
            placed = Finite({e.cx, e.cy, e.cr, e.he, e.ka});
            if (placed) CurvedShape(test, kind, e, e.ri);
        }
    });
    // The result alone is not enough: in inside mode it starts true, so an entry not found or
    // without finite coordinates would be taken.
    return found && placed && test.result;
}

std::vector<int32_t> AreaEntries(const TJGdata& jg, const TArea& area) {
    const int32_t n = ListedEntries(jg);
    constexpr int32_t kPart = 1 << 16;
    // At least one part, even for an empty store. With 70000 entries there are two: 0 to 65535 and
    // 65536 to 69999.
    const int32_t parts = std::max(1, (n + kPart - 1) / kPart);
    std::vector<std::vector<int32_t>> found(static_cast<std::size_t>(parts));
    RunParts(parts, n < kPart ? 1 : UsefulThreads(16), [&](int32_t p) {
        // Each part fills its own list, so the threads need no lock, and joining the lists by part
        // keeps the entries in ascending order.
        auto& out = found[static_cast<std::size_t>(p)];
        for (int32_t m = p * kPart; m < std::min(n, (p + 1) * kPart); ++m)
            if (AreaTakes(jg, m, area)) out.push_back(m);
    });
    std::vector<int32_t> all;
    for (auto& f : found) all.insert(all.end(), f.begin(), f.end());
    return all;
}

}  // namespace jww::tally
