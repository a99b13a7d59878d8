// The vertical scrolling of a page whose controls are laid out from the
// design (the labels' page): how far they are scrolled up, how far they can
// be, and whether a scroll bar is needed, without a toolkit.
//
// The state is kept from two heights alone: what the controls need (the
// lowest one's bottom edge, unscrolled, and the margin below it) and what
// the page shows. Neither depends on whether the page is on the screen at
// the time, so a page that was resized while another page was shown comes
// back scrolled as far as its new height allows, with the scroll bar that
// height needs. A window places each control at its design top less Pos().
#pragma once

#include <cstdint>

class TPageScroll {
public:
    // The pixels one line of the scroll bar, or one notch of the wheel,
    // scrolls by (WHEEL_DELTA of the wheel is a notch).
    explicit TPageScroll(int32_t lineStep, int32_t wheelDelta = 120)
        : lineStep_(lineStep), wheelDelta_(wheelDelta) {}

    // What the controls need, unscrolled, and what the page shows; Pos()
    // stays where it was as far as the new range allows. Negative heights
    // count as 0.
    void SetHeights(int32_t content, int32_t page);

    int32_t Content() const { return content_; }
    int32_t Page() const { return page_; }
    // The pixels of the controls above the page's top edge, 0 .. Most().
    int32_t Pos() const { return pos_; }
    // The farthest the controls can be scrolled: what does not fit.
    int32_t Most() const { return content_ > page_ ? content_ - page_ : 0; }
    // Whether the page needs a scroll bar: the controls do not fit.
    bool Needed() const { return content_ > page_; }

    // Scrolls to `pos`, kept within 0 .. Most().
    void ScrollTo(int64_t pos);
    // By lines (negative: up), pages, or wheel units (positive: the wheel
    // turned away from the user, which scrolls up; a line a whole notch).
    void ScrollLines(int32_t lines);
    void ScrollPages(int32_t pages);
    void Wheel(int32_t delta);

private:
    void Clamp();

    int32_t lineStep_;
    int32_t wheelDelta_;
    int32_t content_ = 0;
    int32_t page_ = 0;
    int32_t pos_ = 0;
};
