/*
 * Every scroll request ends in ScrollTo, whose clamp to 0 .. Most() keeps the position valid;
 * SetHeights runs it again because new heights move that limit.
 */
#include "form/PageScroll.h"

#include <algorithm>

void TPageScroll::SetHeights(int32_t content, int32_t page) {
    content_ = std::max<int32_t>(0, content);
    page_ = std::max<int32_t>(0, page);
    Clamp();
}

void TPageScroll::ScrollTo(int64_t pos) {
    pos_ = static_cast<int32_t>(std::clamp<int64_t>(pos, 0, Most()));
}

void TPageScroll::ScrollLines(int32_t lines) {
    // Widened before multiplying, so a large line count cannot overflow ahead of the clamp.
    ScrollTo(int64_t{pos_} + int64_t{lines} * lineStep_);
}

void TPageScroll::ScrollPages(int32_t pages) {
    // A page less nothing: the page's own height, at least a line.
    ScrollTo(int64_t{pos_} + int64_t{pages} * std::max(page_, lineStep_));
}

void TPageScroll::Wheel(int32_t delta) {
    if (wheelDelta_ <= 0) return;
    ScrollLines(-(delta / wheelDelta_));
}

void TPageScroll::Clamp() { ScrollTo(pos_); }
