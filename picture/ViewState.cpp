#include "picture/ViewState.h"

#include <algorithm>
#include <cmath>

namespace picture {

int32_t TViewState::Step(const TPicture& p, int32_t dir) {
    const std::vector<int32_t>& h = p.Highlighted();
    if (h.empty()) {
        current = -1;
        return -1;
    }
    // Where the current entry is, or would be, in the sorted list.
    auto it = std::lower_bound(h.begin(), h.end(), current);
    std::ptrdiff_t i;
    if (dir >= 0) {
        if (current < 0) {
            i = 0;
        } else {
            i = (it != h.end() && *it == current) ? (it - h.begin()) + 1 : it - h.begin();
        }
        if (i >= static_cast<std::ptrdiff_t>(h.size())) i = 0;
    } else {
        i = (it - h.begin()) - 1;
        if (current < 0 || i < 0) i = static_cast<std::ptrdiff_t>(h.size()) - 1;
    }
    current = h[static_cast<std::size_t>(i)];
    view = ViewOf(p, current);
    return current;
}

TView TViewState::ViewOf(const TPicture& p, int32_t m) const {
    const TRect r = p.Bounds(m);
    if (r.Empty()) return view;
    TView v = view;
    v.cx = r.x0 / 2 + r.x1 / 2;
    v.cy = r.y0 / 2 + r.y1 / 2;
    const double w = r.x1 / 2 - r.x0 / 2, hgt = r.y1 / 2 - r.y0 / 2;  // halves
    double s = std::numeric_limits<double>::infinity();
    if (w > 0) s = v.width / (6 * w);
    if (hgt > 0) s = std::min(s, v.height / (6 * hgt));
    if (!std::isfinite(s)) {
        // A point: as close as a view of the whole drawing zoomed sixteen times, or closer.
        const TView all = FitView(p.Extent(), v.width, v.height);
        s = std::max(view.scale, all.scale * 16);
    }
    // An entity as wide as the doubles go needs a scale below the least
    // (6 times its width is infinite, and the scale 0).
    v.scale = ClampScale(s);
    return v.Valid() ? v : view;
}

}  // namespace picture
