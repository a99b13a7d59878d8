#include "picture/Bounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <vector>

#include "picture/BandPlan.h"
#include "picture/Records.h"
#include "picture/TextLayout.h"
#include "util/platform/Processors.h"

namespace picture {

namespace {

// All of a point's coordinates must be finite for any of it to count.
TRect Of(std::initializer_list<double> xy) {
    TRect r;
    const double* p = xy.begin();
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
        // Checked in full before anything is added, so one bad corner drops the whole shape
        // instead of leaving a partial box.
        if (!std::isfinite(p[i]) || !std::isfinite(p[i + 1])) return TRect{};
    }
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) r.Add(p[i], p[i + 1]);
    return r;
}

// An ellipse of radius r and flatness he about (cx, cy), whatever its tilt.
TRect Round(double cx, double cy, double r, double he) {
    // The larger semi-axis reaches furthest at any tilt: radius 5 gives 5 at flatness 0.5 and 10
    // at flatness 2.
    const double reach = std::fabs(r) * std::max(1.0, std::fabs(he));
    if (!std::isfinite(reach)) return TRect{};
    TRect c = Of({cx, cy});
    if (c.Empty()) return c;
    // Added as halves: cx + reach may overflow where the halves do not.
    c.x0 = cx - reach;
    c.x1 = cx + reach;
    c.y0 = cy - reach;
    c.y1 = cy + reach;
    // A finite centre and reach can still sum to infinity, as 1e308 + 1e308 does.
    if (!std::isfinite(c.x0) || !std::isfinite(c.x1) || !std::isfinite(c.y0) ||
        !std::isfinite(c.y1))
        return TRect{};
    return c;
}

}  // namespace

TRect BoundsOf(const TJGdata&, const TJwwEntLine& e) {
    // Most entities are lines: their rectangle without the general loop.
    if (!(std::isfinite(e.x1) && std::isfinite(e.y1) && std::isfinite(e.x2) && std::isfinite(e.y2)))
        return TRect{};
    return TRect{std::min(e.x1, e.x2), std::min(e.y1, e.y2), std::max(e.x1, e.x2),
                 std::max(e.y1, e.y2)};
}
TRect BoundsOf(const TJGdata&, const TJwwEntCircle& e) { return Round(e.cx, e.cy, e.cr, 1); }
// The angles are ignored, so a short arc gets the box of its whole ellipse: perhaps too large, but
// it still contains the arc.
TRect BoundsOf(const TJGdata&, const TJwwEntArc& e) { return Round(e.cx, e.cy, e.cr, e.he); }
TRect BoundsOf(const TJGdata& jg, const TJwwEntText& e) {
    const TTextPlace p = PlaceText(jg, e);
    if (!p.valid) return TRect{};
    // The baseline direction turned a quarter counterclockwise: direction (1, 0) with height 2
    // gives (0, 2).
    const double vx = -p.uy * p.height, vy = p.ux * p.height;
    const double lx = p.ux * p.length, ly = p.uy * p.length;
    return Of({p.x, p.y, p.x + lx, p.y + ly, p.x + lx + vx, p.y + ly + vy, p.x + vx, p.y + vy});
}
// Only the point counts here; TPicture makes up for the symbol's size by querying its symbol index
// with the wider kSymbolReachPx.
TRect BoundsOf(const TJGdata&, const TJwwEntPnt& e) { return Of({e.px, e.py}); }
TRect BoundsOf(const TJGdata&, const TJwwEntMark& e) { return Of({e.px, e.py}); }
TRect BoundsOf(const TJGdata& jg, const TJwwEntDim& e) {
    TRect r = BoundsOf(jg, e.lin);
    r.Add(BoundsOf(jg, e.txt));
    return r;
}
TRect BoundsOf(const TJGdata&, const TJwwEntBlk& e) { return Of({e.px, e.py}); }
TRect BoundsOf(const TJGdata&, const TJwwEntSld2& e) { return Of({e.x1, e.y1, e.x2, e.y2}); }
TRect BoundsOf(const TJGdata&, const TJwwEntSld3& e) {
    return Of({e.x1, e.y1, e.x2, e.y2, e.x3, e.y3});
}
TRect BoundsOf(const TJGdata&, const TJwwEntSld4& e) {
    return Of({e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4});
}
TRect BoundsOf(const TJGdata&, const TJwwEntSldC& e) { return Round(e.cx, e.cy, e.cr, e.he); }
TRect BoundsOf(const TJGdata&, const TJwwEntSldD& e) { return Round(e.cx, e.cy, e.cr, e.he); }

TRect EntryBounds(const TJGdata& jg, int32_t m) {
    TRect r;
    // If no record is visited, r keeps its initial empty value.
    VisitEntry(jg, m, [&](int32_t, const auto& rec) { r = BoundsOf(jg, rec); });
    return r;
}

TRect StoreExtent(const TJGdata& jg) {
    // Parts of every kind's records on every processor: a million entities
    // take a fair part of a load's time.
    const unsigned cores = jww::platform::UsableProcessors();
    const auto parts = static_cast<int32_t>(std::clamp(cores, 1u, 64u));
    std::vector<TRect> part(static_cast<std::size_t>(parts));
    TBandPlan::RunParts(parts, [&](int32_t p) {
        // Each part's own, kept apart from the others' until the end: the
        // parts' rectangles share a cache line, which a write from one
        // processor takes from the others.
        TRect r;
        for (int32_t kind = 1; kind <= kJwwKindCount; ++kind) {
            jww::VisitKind(jg, kind, [&](auto, const auto& arr, int32_t count) {
                const std::size_t n =
                    count < 0 ? 0
                              : std::min<std::size_t>(static_cast<std::size_t>(count), arr.size());
                const std::size_t from =
                    n * static_cast<std::size_t>(p) / static_cast<std::size_t>(parts);
                const std::size_t to =
                    n * static_cast<std::size_t>(p + 1) / static_cast<std::size_t>(parts);
                for (std::size_t i = from; i < to; ++i) r.Add(BoundsOf(jg, arr[i]));
            });
        }
        part[static_cast<std::size_t>(p)] = r;
    });
    for (std::size_t p = 1; p < part.size(); ++p) part[0].Add(part[p]);
    return part[0];
}

}  // namespace picture
