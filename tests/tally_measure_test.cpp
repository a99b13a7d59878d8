// What an entity measures: lengths of circles against 2 pi r, of ellipses
// and elliptic arcs of every sweep against a numerical integral of the
// curve's speed, to a relative 1e-9; areas of polygons against the shoelace
// formula, of sectors, segments and rings against their closed forms; and
// that the sweeps read as the picture reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "count/TallyMeasure.h"
#include "picture/EntityShapes.h"
#include "tests/TallyStore.h"

namespace {

using namespace jww::tally;
constexpr double kPi = std::numbers::pi;

// The arc length of (a cos t, b sin t) from t0 to t1, by Gauss-Legendre of
// 16 points on pieces of at most a thousandth of a turn: the speed is
// smooth, and so many pieces leave an error far below the 1e-9 asked.
double Integral(double a, double b, double t0, double t1) {
    static const double x[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274,
                                0.6178762444026438, 0.7554044083550030, 0.8656312023878318,
                                0.9445750230732326, 0.9894009349916499};
    static const double w[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025,
                                0.1495959888165767, 0.1246289712555339, 0.0951585116824928,
                                0.0622535239386479, 0.0271524594117541};
    auto speed = [&](double t) { return std::hypot(a * std::sin(t), b * std::cos(t)); };
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(t1 - t0) / (2 * kPi) * 4000)));
    double sum = 0;
    for (int p = 0; p < pieces; ++p) {
        const double lo = t0 + (t1 - t0) * p / pieces, hi = t0 + (t1 - t0) * (p + 1) / pieces;
        const double h = (hi - lo) / 2, mid = lo + h;
        double s = 0;
        for (int i = 0; i < 8; ++i) s += w[i] * (speed(mid - h * x[i]) + speed(mid + h * x[i]));
        sum += h * s;
    }
    return std::fabs(sum);
}

void ExpectRelative(double got, double want, const char* what) {
    EXPECT_LE(std::fabs(got - want), 1e-9 * std::fabs(want)) << what << ": " << got << " vs " << want;
}

TJwwEntArc Arc(double r, double sa, double ea, double he = 1, double ka = 0) {
    TJwwEntArc e;
    e.cr = r;
    e.sa = sa;
    e.ea = ea;
    e.he = he;
    e.ka = ka;
    return e;
}

}  // namespace

TEST(TallyMeasure, CircleIsTwoPiR) {
    for (double r : {0.0, 1e-9, 0.5, 1.0, 37.25, 1e6, -3.0}) {
        TJwwEntCircle c;
        c.cr = r;
        EXPECT_DOUBLE_EQ(LengthOf(c), 2 * kPi * std::fabs(r)) << r;
    }
    TJwwEntCircle nan;
    nan.cr = std::nan("");
    EXPECT_TRUE(std::isnan(LengthOf(nan)));
}

TEST(TallyMeasure, EllipsePerimeterAgainstTheIntegral) {
    for (double he : {1.0, 0.999999, 0.9, 0.5, 0.1, 0.01, 1e-4, 2.0, 10.0, 1000.0}) {
        for (double r : {1.0, 123.456}) {
            SCOPED_TRACE(testing::Message() << "he " << he << " r " << r);
            ExpectRelative(EllipsePerimeter(r, r * he), Integral(r, r * he, 0, 2 * kPi), "perimeter");
            TJwwEntArc e = Arc(r, 30, 30, he, 17);  // equal angles: the whole ellipse
            ExpectRelative(LengthOf(e), Integral(r, r * he, 0, 2 * kPi), "whole arc");
        }
    }
    // A flat ellipse is its axis there and back.
    EXPECT_DOUBLE_EQ(EllipsePerimeter(5, 0), 20);
}

TEST(TallyMeasure, ArcsOfEverySweep) {
    struct TCase {
        double sa, ea;
        double sweepDeg;  // counterclockwise from sa to ea, a full turn when equal
    };
    const TCase cases[] = {
        {0, 90, 90},       {90, 0, 270},     {-45, 45, 90},   {350, 10, 20},   {10, 350, 340},
        {0, 360, 360},     {0, 720, 360},    {30, 30, 360},   {-30, -90, 300}, {0, 1e-6, 1e-6},
        {45, 45.001, 0.001}, {720, 810, 90}, {-720, -630, 90}, {0, 359.9999, 359.9999},
        {123.4, 56.7, 293.3},
    };
    for (const TCase& c : cases) {
        EXPECT_NEAR(ArcSweepDegrees(c.sa, c.ea), c.sweepDeg, 1e-9) << c.sa << " " << c.ea;
        // As the picture reads it.
        EXPECT_DOUBLE_EQ(ArcSweepDegrees(c.sa, c.ea), picture::ArcSweep(c.sa, c.ea));
        for (double he : {1.0, 0.5, 2.0, 0.05, 0.999}) {
            const double r = 7.5;
            const double t0 = c.sa * kPi / 180;
            const double t1 = t0 + ArcSweepDegrees(c.sa, c.ea) * kPi / 180;
            const double want = he == 1 ? r * (t1 - t0) : Integral(r, r * he, t0, t1);
            SCOPED_TRACE(testing::Message() << "arc " << c.sa << " " << c.ea << " he " << he);
            ExpectRelative(LengthOf(Arc(r, c.sa, c.ea, he, 33)), want, "arc");
            // A negative radius or flatness draws the same curve.
            ExpectRelative(LengthOf(Arc(-r, c.sa, c.ea, -he)), want, "negative");
        }
    }
}

TEST(TallyMeasure, EllipseArcLengthEitherWayAndManyTurns) {
    const double a = 3, b = 1.25;
    ExpectRelative(EllipseArcLength(a, b, 1.0, -0.7), Integral(a, b, 0.3, 1.0), "negative sweep");
    ExpectRelative(EllipseArcLength(a, b, 0.2, 2 * kPi * 2.5), Integral(a, b, 0.2, 0.2 + 5 * kPi),
                   "two and a half turns");
    ExpectRelative(EllipseArcLength(b, a, 100.0, 1.5), Integral(b, a, 100.0, 101.5), "far angle");
}

TEST(TallyMeasure, EllipticIntegralsAtTheirKnownValues) {
    EXPECT_NEAR(EllipticE(0.0), kPi / 2, 1e-15);
    EXPECT_NEAR(EllipticE(1.0), 1.0, 1e-15);
    EXPECT_NEAR(EllipticE(0.5), 1.3506438810476755, 1e-14);
    EXPECT_NEAR(EllipticE(kPi / 2, 0.5), 1.3506438810476755, 1e-14);
    EXPECT_NEAR(EllipticE(kPi, 0.5), 2 * 1.3506438810476755, 1e-14);
    EXPECT_NEAR(EllipticE(0.3, 0.0), 0.3, 1e-15);
}

TEST(TallyMeasure, PolygonsByTheShoelace) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1000, 1000);
    for (int i = 0; i < 200; ++i) {
        TJwwEntSld3 t;
        t.x1 = u(rng), t.y1 = u(rng), t.x2 = u(rng), t.y2 = u(rng), t.x3 = u(rng), t.y3 = u(rng);
        const double tri = std::fabs((t.x2 - t.x1) * (t.y3 - t.y1) - (t.x3 - t.x1) * (t.y2 - t.y1)) / 2;
        EXPECT_NEAR(AreaOf(t), tri, 1e-9 * (1 + tri));
        TJwwEntSld4 q;
        q.x1 = u(rng), q.y1 = u(rng), q.x2 = u(rng), q.y2 = u(rng);
        q.x3 = u(rng), q.y3 = u(rng), q.x4 = u(rng), q.y4 = u(rng);
        const double xs[4] = {q.x1, q.x2, q.x3, q.x4}, ys[4] = {q.y1, q.y2, q.y3, q.y4};
        double twice = 0;
        for (int k = 0; k < 4; ++k) twice += xs[k] * ys[(k + 1) % 4] - xs[(k + 1) % 4] * ys[k];
        EXPECT_NEAR(AreaOf(q), std::fabs(twice) / 2, 1e-9 * (1 + std::fabs(twice)));
    }
    TJwwEntSld4 square;
    square.x2 = 2, square.x3 = 2, square.y3 = 2, square.y4 = 2;
    EXPECT_DOUBLE_EQ(AreaOf(square), 4);
}

TEST(TallyMeasure, CurvedSolidsInClosedForm) {
    struct TCase {
        int32_t kind;
        double r, he, da, ri;
        double area;
    };
    const double r = 10, he = 0.5;
    const TCase cases[] = {
        // Sectors: half a b times the sweep; the whole ellipse for 0 and full turns.
        {12, r, 1, 90, 0, 0.5 * r * r * kPi / 2},
        {12, r, he, 90, 0, 0.5 * r * r * he * kPi / 2},
        {12, r, he, -90, 0, 0.5 * r * r * he * kPi / 2},
        {12, r, he, 0, 0, kPi * r * r * he},
        {12, r, he, 360, 0, kPi * r * r * he},
        {12, r, he, 400, 0, kPi * r * r * he},
        // Segments: half a b times (sweep - sin sweep), the larger part too.
        {13, r, 1, 180, 0, kPi * r * r / 2},
        {13, r, he, 60, 0, 0.5 * r * r * he * (kPi / 3 - std::sin(kPi / 3))},
        {13, r, he, 300, 0, 0.5 * r * r * he * (5 * kPi / 3 - std::sin(5 * kPi / 3))},
        {13, r, he, -60, 0, 0.5 * r * r * he * (kPi / 3 - std::sin(kPi / 3))},
        {13, r, he, 0, 0, kPi * r * r * he},
        // Rings: between the inner and the outer ellipse.
        {14, r, 1, 0, 4, kPi * (r * r - 16)},
        {15, r, he, 90, 4, 0.5 * he * (r * r - 16) * kPi / 2},
        {14, r, he, -180, 4, 0.5 * he * (r * r - 16) * kPi},
        // Without a usable inner radius, a sector.
        {14, r, he, 90, 0, 0.5 * r * r * he * kPi / 2},
        {15, r, he, 90, 12, 0.5 * r * r * he * kPi / 2},
    };
    for (const TCase& c : cases) {
        double got = 0;
        if (c.kind <= 13) {
            TJwwEntSldC e;
            e.cr = c.r, e.he = c.he, e.da = c.da, e.sa = 33;
            got = AreaOf(c.kind, e);
        } else {
            TJwwEntSldD e;
            e.cr = c.r, e.he = c.he, e.da = c.da, e.sa = 33, e.ri = c.ri;
            got = AreaOf(c.kind, e);
        }
        EXPECT_NEAR(got, c.area, 1e-12 * c.area) << c.kind << " da " << c.da << " ri " << c.ri;
    }
    // As the picture reads the sweep.
    for (double da : {0.0, 90.0, -90.0, 360.0, -360.0, 720.0, 1e-3, std::nan("")})
        EXPECT_DOUBLE_EQ(SolidSweepDegrees(da), picture::SolidSweep(da)) << da;
}

TEST(TallyMeasure, EntriesMeasureByKind) {
    TJGdata jg;
    auto& line0 = Put<1>(jg);
    line0.x2 = 3, line0.y2 = 4;
    Put<2>(jg).cr = 1;
    Put<4>(jg).st = std::u16string(1, u'x');
    auto& tri = Put<10>(jg);
    tri.x2 = 4, tri.y3 = 3;
    const TMeasure line = MeasureEntry(jg, 0);
    EXPECT_TRUE(line.hasLength);
    EXPECT_FALSE(line.hasArea);
    EXPECT_DOUBLE_EQ(line.length, 5);
    EXPECT_DOUBLE_EQ(MeasureEntry(jg, 1).length, 2 * kPi);
    EXPECT_FALSE(MeasureEntry(jg, 2).hasLength);
    EXPECT_FALSE(MeasureEntry(jg, 2).hasArea);
    EXPECT_TRUE(MeasureEntry(jg, 3).hasArea);
    EXPECT_DOUBLE_EQ(MeasureEntry(jg, 3).area, 6);
    EXPECT_FALSE(MeasureEntry(jg, 99).hasLength);  // no such entry
}
