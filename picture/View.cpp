/*
 * Builds views and derives new ones from them, as plain values with no shared state. Points and
 * rectangles gathered by TRect::Add give the extent that FitView turns into a first view;
 * ZoomAbout, Pan and Resized each answer a changed copy. ZoomAbout and Pan answer the old view
 * when the new centre would not be finite.
 */
#include "picture/View.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace picture {

namespace {

constexpr int32_t kMaxSide = 1 << 15;

}  // namespace

double ClampScale(double s) {
    // Only NaN differs from itself; std::clamp would let it through, as its comparisons are all
    // false.
    if (s != s) return 1;
    return std::clamp(s, kMinScale, kMaxScale);
}

void TRect::Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // The first point replaces the default corners: taking min and max with them would turn a lone
    // x of 5 into 1 to 5.
    if (Empty()) {
        x0 = x1 = x;
        y0 = y1 = y;
        return;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
}

void TRect::Add(const TRect& r) {
    if (r.Empty() || !std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) ||
        !std::isfinite(r.y1))
        return;
    if (Empty()) {
        *this = r;
        return;
    }
    x0 = std::min(x0, r.x0);
    y0 = std::min(y0, r.y0);
    x1 = std::max(x1, r.x1);
    y1 = std::max(y1, r.y1);
}

TRect TView::Shown(double marginPx) const {
    TRect r;
    r.x0 = FromX(-marginPx);
    r.x1 = FromX(width + marginPx);
    // The y axes run opposite ways, so the picture's bottom edge gives the lower y.
    r.y0 = FromY(height + marginPx);
    r.y1 = FromY(-marginPx);
    return r;
}

bool TView::Valid() const {
    return std::isfinite(cx) && std::isfinite(cy) && std::isfinite(scale) && scale > 0 &&
           width > 0 && height > 0;
}

TView FitView(const TRect& extent, int32_t width, int32_t height) {
    TView v;
    v.width = std::clamp(width, 1, kMaxSide);
    v.height = std::clamp(height, 1, kMaxSide);
    if (extent.Empty() || !std::isfinite(extent.x0) || !std::isfinite(extent.y0) ||
        !std::isfinite(extent.x1) || !std::isfinite(extent.y1)) {
        v.scale = 1;
        return v;
    }
    // Halves first: the width of an extent from -1e308 to 1e308 is not a double.
    v.cx = extent.x0 / 2 + extent.x1 / 2;
    v.cy = extent.y0 / 2 + extent.y1 / 2;
    const double halfW = extent.x1 / 2 - extent.x0 / 2;
    const double halfH = extent.y1 / 2 - extent.y0 / 2;
    // Four pixels of margin on every side.
    const double roomW = std::max(1.0, v.width / 2.0 - 4);
    const double roomH = std::max(1.0, v.height / 2.0 - 4);
    // Infinity means that no side has set a limit yet; a side of zero length sets none. For an
    // extent of 100 by 50 in 800 by 600 pixels, 396 / 50 = 7.92 and 296 / 25 = 11.84, and the
    // smaller one fits both.
    double s = std::numeric_limits<double>::infinity();
    if (halfW > 0) s = roomW / halfW;
    if (halfH > 0) s = std::min(s, roomH / halfH);
    if (!std::isfinite(s)) {
        // One point: a picture a hundred units (or, far from the origin, a
        // hundredth of the coordinate's size) across.
        const double size = std::max({100.0, std::fabs(v.cx) / 100, std::fabs(v.cy) / 100});
        s = v.width / size;
    }
    v.scale = ClampScale(s);
    return v;
}

TView ZoomAbout(const TView& v, double px, double py, double factor) {
    if (!(factor > 0) || !std::isfinite(factor) || !std::isfinite(px) || !std::isfinite(py))
        return v;
    TView z = v;
    const double x = v.FromX(px), y = v.FromY(py);
    // The centre below is worked out from the clamped scale, so the point holds its place even
    // where the zoom hits a limit.
    z.scale = ClampScale(v.scale * factor);
    // The drawing point under (px, py) stays there.
    z.cx = x - (px - v.width * 0.5) / z.scale;
    z.cy = y - (v.height * 0.5 - py) / z.scale;
    if (!std::isfinite(z.cx) || !std::isfinite(z.cy)) return v;
    return z;
}

TView Pan(const TView& v, double dx, double dy) {
    TView p = v;
    // The centre moves against the drag: 10 pixels right at scale 2 takes cx down by 5. For y the
    // sign turns, as dy counts downwards.
    p.cx = v.cx - dx / v.scale;
    p.cy = v.cy + dy / v.scale;
    if (!std::isfinite(p.cx) || !std::isfinite(p.cy)) return v;
    return p;
}

TView Resized(const TView& v, int32_t width, int32_t height) {
    TView r = v;
    r.width = std::clamp(width, 1, kMaxSide);
    r.height = std::clamp(height, 1, kMaxSide);
    return r;
}

}  // namespace picture
