// What an entity measures: the length of a line, circle or arc (the
// elliptic ones included) and the area of a filled solid, in drawing units,
// read the way the picture draws them (README, "Picture"):
// - an arc runs counterclockwise from its first angle to its second, in
//   degrees, equal angles the whole curve; its flatness is the second
//   semi-axis over the radius, and the angles are the ellipse's parameter;
// - a curved solid starts at its first angle and sweeps its second (0, or a
//   full turn or more, the whole ellipse): "sc" a sector, "se" a segment
//   (arc and chord), "so" and "sg" a ring sector between the inner radius
//   and the radius, a sector without a usable inner radius;
// - three- and four-corner solids are polygons in the order of their
//   corners; a two-corner solid is a line, with no area.
// Negative radii and flatness measure as their size. Whatever is not finite
// measures nothing (NaN), so that it can be left out of a sum.
#pragma once

#include <cstdint>
#include <type_traits>

#include "gaibu/JwwGaibu.h"

namespace jww::tally {

// The sweep of an arc from its two angles, degrees in (0, 360].
double ArcSweepDegrees(double sa, double ea);
// The sweep of a curved solid from its second angle, degrees: itself, or
// 360 for 0, a full turn or more, or a value that is not finite.
double SolidSweepDegrees(double da);

// The complete elliptic integral of the second kind E(m), m = k^2 in [0, 1].
double EllipticE(double m);
// The incomplete one, E(phi | m), for any phi.
double EllipticE(double phi, double m);

// The length of the ellipse (a cos t, b sin t) for t from t0 over `sweep`
// radians (either sign; its size is taken, at most a full turn counts
// more than once only if asked), a and b its semi-axes (>= 0).
double EllipseArcLength(double a, double b, double t0, double sweep);
// The whole ellipse's perimeter.
double EllipsePerimeter(double a, double b);

// The length of a segment of these sides (NaN when one is not finite).
double SegmentLength(double dx, double dy);

// Polygon area by the shoelace formula, its size.
double PolygonArea(const double* xy, int32_t corners);

// An entity's length, for the kinds that have one (line, circle, arc).
double LengthOf(const TJwwEntLine& e);
double LengthOf(const TJwwEntCircle& e);
double LengthOf(const TJwwEntArc& e);
// A filled solid's area (kinds 10 to 15).
double AreaOf(const TJwwEntSld3& e);
double AreaOf(const TJwwEntSld4& e);
double AreaOf(int32_t kind, const TJwwEntSldC& e);
double AreaOf(int32_t kind, const TJwwEntSldD& e);

// What an entry of the order list measures. `hasLength` / `hasArea` say
// whether its kind has the measure at all; the value is NaN when its
// numbers are not finite.
struct TMeasure {
    bool hasLength = false;
    bool hasArea = false;
    double length = 0;
    double area = 0;
};
TMeasure MeasureEntry(const TJGdata& jg, int32_t m);
// The same of a record of kind `kind`.
template <class R>
TMeasure MeasureRecord(int32_t kind, const R& rec) {
    TMeasure out;
    if constexpr (std::is_same_v<R, TJwwEntLine> || std::is_same_v<R, TJwwEntCircle> ||
                  std::is_same_v<R, TJwwEntArc>) {
        out.hasLength = true;
        out.length = LengthOf(rec);
    } else if constexpr (std::is_same_v<R, TJwwEntSld3> || std::is_same_v<R, TJwwEntSld4>) {
        out.hasArea = true;
        out.area = AreaOf(rec);
    } else if constexpr (std::is_same_v<R, TJwwEntSldC> || std::is_same_v<R, TJwwEntSldD>) {
        out.hasArea = true;
        out.area = AreaOf(kind, rec);
    }
    return out;
}

}  // namespace jww::tally
