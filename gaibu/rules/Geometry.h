// The degeneracy tests that the writer's entity commands and the adders share,
// and what a four-corner solid with coinciding corners becomes.
//
// Both sides must judge an entity the same way: whatever an adder puts into
// the store, the writer has to write out again, and whatever the writer drops
// an adder must refuse. One tolerance, held and compared in extended
// precision, so that two doubles far from the origin that differ by less
// than the tolerance are not made to look further apart by the rounding of
// their difference.
#pragma once

#include <cmath>

#include "util/MyFunc.h"

namespace jww::rules {

constexpr long double kTol = 1e-10L;

// Two points coincide when both coordinate differences are below the tolerance.
inline bool Coincide(double ax, double ay, double bx, double by) {
    // Most points are plainly apart, and the difference of doubles tells
    // them so: rounded or not, it is over twice the tolerance only when the
    // exact difference is over the tolerance.
    if (std::fabs(ax - bx) > 2e-10 || std::fabs(ay - by) > 2e-10) return false;
    return std::fabs(static_cast<long double>(ax) - static_cast<long double>(bx)) < kTol &&
           std::fabs(static_cast<long double>(ay) - static_cast<long double>(by)) < kTol;
}

// A radius counts as zero when it is not above the tolerance, negative ones too.
inline bool RadiusZero(double r) { return static_cast<long double>(r) <= kTol; }

// Any other value (flatness, direction, scale) is zero by its absolute value.
inline bool NearZero(double v) { return std::fabs(static_cast<long double>(v)) <= kTol; }

// An arc, or a solid bounded by one, needs a radius and a flatness.
inline bool ArcDegenerate(double r, double h) { return RadiusZero(r) || NearZero(h); }

// A ring needs an inner radius strictly between 0 and the outer one, and a
// flatness that is not zero.
inline bool RingDegenerate(double r, double h, double ri) {
    return RadiusZero(r) || RadiusZero(ri) ||
           static_cast<long double>(ri) >= static_cast<long double>(r) - kTol || NearZero(h);
}

// A text, or the text of a dimension, needs a direction.
inline bool NoDirection(double x2, double y2) { return NearZero(x2) && NearZero(y2); }

// A triangle needs three distinct corners.
inline bool TriangleDegenerate(double x1, double y1, double x2, double y2, double x3, double y3) {
    return Coincide(x1, y1, x2, y2) || Coincide(x2, y2, x3, y3) || Coincide(x3, y3, x1, y1);
}

// A four-corner solid as it is kept: its corners in order, four of them,
// three (the doubled corner left out) or none.
struct TSolidCorners {
    int n = 0;
    double c[8] = {};  // x1, y1, x2, y2, ... of the n corners
};

// The first pair of coinciding corners decides. Corners 1 and 3, or 2 and
// 4, are opposite: a quadrilateral folded onto its diagonal has no area and
// is dropped; the others lose the doubled corner. Three corners left may
// still coincide; the triangle's own test judges them.
inline TSolidCorners ReduceSolid4(double x1, double y1, double x2, double y2, double x3, double y3,
                                  double x4, double y4) {
    if (Coincide(x1, y1, x2, y2)) return {3, {x1, y1, x3, y3, x4, y4}};
    if (Coincide(x1, y1, x3, y3)) return {};
    if (Coincide(x1, y1, x4, y4)) return {3, {x1, y1, x2, y2, x3, y3}};
    if (Coincide(x2, y2, x3, y3)) return {3, {x1, y1, x2, y2, x4, y4}};
    if (Coincide(x2, y2, x4, y4)) return {};
    if (Coincide(x3, y3, x4, y4)) return {3, {x1, y1, x2, y2, x3, y3}};
    return {4, {x1, y1, x2, y2, x3, y3, x4, y4}};
}

// The measured length a dimension without a text of its own shows: the
// length of its line rounded half up to a multiple of the tolerance, so that
// the noise of the square root (4.9999999999999 for 5) does not show.
inline double DimLength(double lx1, double ly1, double lx2, double ly2) {
    const long double len = PointDistance(lx1, ly1, lx2, ly2);
    return static_cast<double>(std::trunc(len / kTol + 0.5L) * kTol);
}

}  // namespace jww::rules
