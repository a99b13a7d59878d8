#include "count/TallyMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "count/TallyRecords.h"

namespace jww::tally {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Carlson's symmetric integrals by duplication: RF(x, y, z) and RD(x, y, z),
// at most one of x, y zero (and z not, for RD). The tolerances leave an
// error of about the doubles' own (their series' error goes as its sixth
// power).
double CarlsonRF(double x, double y, double z) {
    constexpr double kErr = 0.0008;
    double ave = 0, dx = 0, dy = 0, dz = 0;
    for (int i = 0; i < 100; ++i) {
        const double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
        const double lambda = sx * (sy + sz) + sy * sz;
        x = 0.25 * (x + lambda);
        y = 0.25 * (y + lambda);
        z = 0.25 * (z + lambda);
        ave = (x + y + z) / 3;
        dx = (ave - x) / ave;
        dy = (ave - y) / ave;
        dz = (ave - z) / ave;
        if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) <= kErr) break;
    }
    const double e2 = dx * dy - dz * dz, e3 = dx * dy * dz;
    return (1 + (e2 / 24 - 0.1 - 3.0 / 44 * e3) * e2 + e3 / 14) / std::sqrt(ave);
}

double CarlsonRD(double x, double y, double z) {
    constexpr double kErr = 0.0005;
    constexpr double c1 = 3.0 / 14, c2 = 1.0 / 6, c3 = 9.0 / 22, c4 = 3.0 / 26;
    constexpr double c5 = 0.25 * c3, c6 = 1.5 * c4;
    double sum = 0, fac = 1, ave = 0, dx = 0, dy = 0, dz = 0;
    for (int i = 0; i < 100; ++i) {
        const double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
        const double lambda = sx * (sy + sz) + sy * sz;
        sum += fac / (sz * (z + lambda));
        fac *= 0.25;
        x = 0.25 * (x + lambda);
        y = 0.25 * (y + lambda);
        z = 0.25 * (z + lambda);
        ave = 0.2 * (x + y + 3 * z);
        dx = (ave - x) / ave;
        dy = (ave - y) / ave;
        dz = (ave - z) / ave;
        if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) <= kErr) break;
    }
    const double ea = dx * dy, eb = dz * dz, ec = ea - eb, ed = ea - 6 * eb, ee = ed + ec + ec;
    return 3 * sum + fac *
                         (1 + ed * (-c1 + c5 * ed - c6 * dz * ee) +
                          dz * (c2 * ee + dz * (-c3 * ec + dz * c4 * ea))) /
                         (ave * std::sqrt(ave));
}

// E(m) and E(phi | m) with y = 1 - m given as well, so that a nearly round
// ellipse keeps the digits of its y.
double CompleteE(double m, double y) {
    if (y <= 0) return 1;
    return CarlsonRF(0, y, 1) - m / 3 * CarlsonRD(0, y, 1);
}

// For |phi| <= pi / 2.
double ReducedE(double phi, double m) {
    const double s = std::sin(phi), c = std::cos(phi);
    if (m >= 1) return s;
    const double q = 1 - m * s * s;
    return s * CarlsonRF(c * c, q, 1) - m / 3 * s * s * s * CarlsonRD(c * c, q, 1);
}

double IncompleteE(double phi, double m, double y) {
    // E(phi + n pi) = E(phi) + 2 n E(m).
    const double n = std::nearbyint(phi / kPi);
    const double rest = phi - n * kPi;
    return (n != 0 ? 2 * n * CompleteE(m, y) : 0) + ReducedE(rest, m);
}

// The speed of (a cos t, b sin t) at t.
double Speed(double a, double b, double t) {
    const double s = std::sin(t), c = std::cos(t);
    return std::sqrt(a * a * s * s + b * b * c * c);
}

// Gauss-Legendre, 8 points, for a short piece, where the difference of two
// integrals from a common origin would lose the piece's digits.
double ShortArc(double a, double b, double t0, double sweep) {
    static constexpr double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                    0.9602898564975363};
    static constexpr double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                    0.1012285362903763};
    const double h = sweep / 2, mid = t0 + h;
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += w[i] * (Speed(a, b, mid - h * x[i]) + Speed(a, b, mid + h * x[i]));
    return std::fabs(h) * sum;
}

bool Finite(std::initializer_list<double> v) {
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

}  // namespace

double ArcSweepDegrees(double sa, double ea) {
    double d = std::fmod(ea - sa, 360.0);
    if (!(d > 0)) d += 360;
    return d;
}

double SolidSweepDegrees(double da) {
    if (!std::isfinite(da) || da == 0 || std::fabs(da) >= 360) return 360;
    return da;
}

double EllipticE(double m) { return CompleteE(m, 1 - m); }
double EllipticE(double phi, double m) { return IncompleteE(phi, m, 1 - m); }

double EllipsePerimeter(double a, double b) {
    if (!Finite({a, b})) return kNaN;
    a = std::fabs(a);
    b = std::fabs(b);
    if (a == b) return 2 * kPi * a;
    const double big = std::max(a, b), small = std::min(a, b);
    const double ratio = small / big;
    const double y = ratio * ratio;
    return 4 * big * CompleteE(1 - y, y);
}

double EllipseArcLength(double a, double b, double t0, double sweep) {
    if (!Finite({a, b, t0, sweep})) return kNaN;
    a = std::fabs(a);
    b = std::fabs(b);
    const double size = std::fabs(sweep);
    if (a == b) return a * size;
    // Whole turns first: each is the perimeter.
    const double turns = std::floor(size / (2 * kPi));
    double rest = size - turns * 2 * kPi;
    double length = turns != 0 ? turns * EllipsePerimeter(a, b) : 0;
    if (rest == 0) return length;
    // Counterclockwise from the lower end; the origin brought near 0.
    double from = sweep < 0 ? t0 - rest : t0;
    from = std::remainder(from, 2 * kPi);
    if (rest < 1e-4) return length + ShortArc(a, b, from, rest);
    // With u the angle from the major axis's end, the speed is
    // big * sqrt(1 - m sin^2 u).
    const double big = std::max(a, b), small = std::min(a, b);
    const double ratio = small / big;
    const double y = ratio * ratio, m = 1 - y;
    const double shift = a >= b ? kPi / 2 : 0;
    const double u0 = from - shift, u1 = from + rest - shift;
    return length + big * (IncompleteE(u1, m, y) - IncompleteE(u0, m, y));
}

double PolygonArea(const double* xy, int32_t corners) {
    double twice = 0;
    for (int32_t i = 0; i < corners; ++i) {
        const int32_t j = (i + 1) % corners;
        twice += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    return std::fabs(twice) / 2;
}

double LengthOf(const TJwwEntLine& e) { return SegmentLength(e.x2 - e.x1, e.y2 - e.y1); }

double SegmentLength(double dx, double dy) {
    // The plain square root is many times faster than hypot; hypot where
    // the squares would overflow or lose their digits below the normal
    // doubles.
    const double l = std::sqrt(dx * dx + dy * dy);
    if (l > 1e-150 && l < 1e150) return l;
    return std::isfinite(dx) && std::isfinite(dy) ? std::hypot(dx, dy) : kNaN;
}

double LengthOf(const TJwwEntCircle& e) {
    if (!std::isfinite(e.cr)) return kNaN;
    return 2 * kPi * std::fabs(e.cr);
}

double LengthOf(const TJwwEntArc& e) {
    if (!Finite({e.cr, e.he, e.sa, e.ea})) return kNaN;
    const double sweep = ArcSweepDegrees(e.sa, e.ea);
    const double r = std::fabs(e.cr);
    if (sweep >= 360) return EllipsePerimeter(r, r * e.he);
    return EllipseArcLength(r, r * e.he, e.sa * (kPi / 180), sweep * (kPi / 180));
}

double AreaOf(const TJwwEntSld3& e) {
    const double xy[6] = {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3};
    if (!std::all_of(std::begin(xy), std::end(xy), [](double d) { return std::isfinite(d); }))
        return kNaN;
    return PolygonArea(xy, 3);
}

double AreaOf(const TJwwEntSld4& e) {
    const double xy[8] = {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4};
    if (!std::all_of(std::begin(xy), std::end(xy), [](double d) { return std::isfinite(d); }))
        return kNaN;
    return PolygonArea(xy, 4);
}

namespace {

// A curved solid of kind 12 to 15: sector, segment or ring sector.
double CurvedArea(int32_t kind, double r, double he, double da, double ri) {
    if (!Finite({r, he})) return kNaN;
    const double sweepDeg = SolidSweepDegrees(da);
    const double t = std::fabs(sweepDeg) * (kPi / 180);
    const bool full = std::fabs(sweepDeg) >= 360;
    const double a = std::fabs(r), flat = std::fabs(he);
    const bool ring = (kind == 14 || kind == 15) && ri > 0 && ri < r;
    if (ring) {
        const double full2 = flat * (a * a - ri * ri);  // the ring's a b - a' b'
        return full ? kPi * full2 : 0.5 * full2 * t;
    }
    const double ab = a * a * flat;
    if (full) return kPi * ab;
    if (kind == 13) return 0.5 * ab * (t - std::sin(t));  // arc and chord
    return 0.5 * ab * t;                                  // centre and arc
}

}  // namespace

double AreaOf(int32_t kind, const TJwwEntSldC& e) {
    return CurvedArea(kind, e.cr, e.he, e.da, 0);
}

double AreaOf(int32_t kind, const TJwwEntSldD& e) {
    return CurvedArea(kind, e.cr, e.he, e.da, e.ri);
}

TMeasure MeasureEntry(const TJGdata& jg, int32_t m) {
    TMeasure out;
    VisitEntry(jg, m, [&](int32_t kind, const auto& rec) { out = MeasureRecord(kind, rec); });
    return out;
}

}  // namespace jww::tally
