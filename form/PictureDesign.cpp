/*
 * Finds a place for a window beside the main one, on the screen that holds the largest part of it:
 * to its right first, then to its left, and otherwise whatever UsablePlacement makes of the
 * right-hand spot. Edges are summed in 64 bits, so extreme coordinates cannot overflow.
 */
#include "form/PictureDesign.h"

#include <algorithm>
#include <climits>

namespace {

bool Inside(const TScreenRect& r, const TScreenRect& area) {
    return r.left >= area.left && r.top >= area.top &&
           int64_t{r.left} + r.width <= int64_t{area.left} + area.width &&
           int64_t{r.top} + r.height <= int64_t{area.top} + area.height;
}

// The screen area that holds the most of `r`, or null when none does.
const TScreenRect* ScreenOf(const TScreenRect& r, const std::vector<TScreenRect>& screens) {
    const TScreenRect* best = nullptr;
    // Starting at 0 with a strict comparison leaves out screens that do not overlap and gives a
    // tie to the earlier one.
    int64_t bestArea = 0;
    for (const TScreenRect& s : screens) {
        const int64_t x0 = std::max<int64_t>(r.left, s.left);
        const int64_t y0 = std::max<int64_t>(r.top, s.top);
        const int64_t x1 = std::min<int64_t>(int64_t{r.left} + r.width, int64_t{s.left} + s.width);
        const int64_t y1 = std::min<int64_t>(int64_t{r.top} + r.height, int64_t{s.top} + s.height);
        const int64_t a = (x1 > x0 && y1 > y0) ? (x1 - x0) * (y1 - y0) : 0;
        if (a > bestArea) {
            bestArea = a;
            best = &s;
        }
    }
    return best;
}

}  // namespace

TScreenRect PicturePlacement(const TScreenRect& main, int32_t outerWidth, int32_t outerHeight,
                             const std::vector<TScreenRect>& screens) {
    const int32_t w = std::max(outerWidth, kMinOuterWidth);
    const int32_t h = std::max(outerHeight, kMinOuterHeight);
    if (const TScreenRect* s = ScreenOf(main, screens)) {
        // Top edges level, unless that would hang below the screen.
        int64_t top = main.top;
        // On a screen from 0 to 1080, a height of 600 at top 700 would end at 1300, so top becomes
        // 480.
        if (top + h > int64_t{s->top} + s->height) top = int64_t{s->top} + s->height - h;
        // Done last: a window taller than the screen gets the screen's top edge, and Inside then
        // refuses both sides.
        top = std::max<int64_t>(top, s->top);
        const TScreenRect right{static_cast<int32_t>(std::min<int64_t>(
                                    int64_t{main.left} + main.width, INT32_MAX - int64_t{w})),
                                static_cast<int32_t>(top), w, h};
        if (Inside(right, *s)) return right;
        const TScreenRect left{
            static_cast<int32_t>(std::max<int64_t>(int64_t{main.left} - w, INT32_MIN)),
            static_cast<int32_t>(top), w, h};
        if (Inside(left, *s)) return left;
    }
    return UsablePlacement(int64_t{main.left} + main.width, main.top, w, h, screens);
}
