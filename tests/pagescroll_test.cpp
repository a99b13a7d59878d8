// The scrolling of the labels' page without a toolkit (form/PageScroll.h):
// where the labels are and whether the page needs its scroll bar, after
// scrolling and resizing in any order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "count/CountPass.h"
#include "form/FormDesign.h"
#include "form/PageScroll.h"

namespace {

constexpr int32_t kLabelHeight = 19;  // as the Win32 window's font gives it
constexpr int32_t kWheel = 120;       // a notch of the wheel

// What the labels need: the lowest one's bottom edge and the margin below.
constexpr int32_t kContent =
    kLabelMargin + kLabelPitch * (kLabelCount - 1) + kLabelHeight + kLabelMargin;

int32_t LabelTop(const TPageScroll& s, int i) { return kLabelMargin + kLabelPitch * i - s.Pos(); }

// Whether every label can be brought into view: at the top of the range the
// first is wholly in the page, at the bottom the last.
void ExpectEveryLabelReachable(TPageScroll s) {
    s.ScrollTo(0);
    EXPECT_GE(LabelTop(s, 0), 0);
    s.ScrollTo(s.Most());
    EXPECT_LE(LabelTop(s, kLabelCount - 1) + kLabelHeight, s.Page());
}

// Scrolled down with the wheel, then made taller while another page is
// shown, then back: the labels start at the top again with no scroll bar,
// and made low again, the page has the scroll bar for every label.
TEST(PageScroll, ResizedWhileScrolledTheLabelsStayReachable) {
    TPageScroll s(kLabelPitch, kWheel);
    s.SetHeights(kContent, 150);
    ASSERT_TRUE(s.Needed());
    for (int i = 0; i < 5; ++i) s.Wheel(-kWheel);
    EXPECT_EQ(s.Pos(), 5 * kLabelPitch);
    EXPECT_LT(LabelTop(s, 4), 0);  // Label1 .. Label5 above the top edge

    s.SetHeights(kContent, 600);
    EXPECT_FALSE(s.Needed());
    EXPECT_EQ(s.Pos(), 0);
    EXPECT_EQ(LabelTop(s, 0), kLabelMargin);

    s.SetHeights(kContent, 150);
    EXPECT_TRUE(s.Needed());
    EXPECT_EQ(s.Pos(), 0);
    EXPECT_EQ(s.Most(), kContent - 150);
    ExpectEveryLabelReachable(s);
}

// Each way of scrolling, from the same place on the same page, and where it
// ends; the range is kept whatever is asked.
TEST(PageScroll, EveryWayOfScrollingStaysInRange) {
    constexpr int32_t page = 200, most = kContent - page;
    struct TCase {
        const char* name;
        void (*act)(TPageScroll&);
        int32_t pos;
    } cases[] = {
        {"a line down", [](TPageScroll& s) { s.ScrollLines(1); }, 48 + kLabelPitch},
        {"a line up", [](TPageScroll& s) { s.ScrollLines(-1); }, 48 - kLabelPitch},
        {"a notch towards the user", [](TPageScroll& s) { s.Wheel(-kWheel); }, 48 + kLabelPitch},
        {"a notch away", [](TPageScroll& s) { s.Wheel(kWheel); }, 48 - kLabelPitch},
        {"four notches at once", [](TPageScroll& s) { s.Wheel(-4 * kWheel); }, most},
        {"less than a notch", [](TPageScroll& s) { s.Wheel(-kWheel / 3); }, 48},
        {"a page down", [](TPageScroll& s) { s.ScrollPages(1); }, most},
        {"a page up", [](TPageScroll& s) { s.ScrollPages(-1); }, 0},
        {"the thumb", [](TPageScroll& s) { s.ScrollTo(100); }, 100},
        {"past the end", [](TPageScroll& s) { s.ScrollTo(int64_t{1} << 40); }, most},
        {"before the start", [](TPageScroll& s) { s.ScrollTo(-5); }, 0},
        {"many lines", [](TPageScroll& s) { s.ScrollLines(INT32_MAX); }, most},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPageScroll s(kLabelPitch, kWheel);
        s.SetHeights(kContent, page);
        s.ScrollTo(48);
        c.act(s);
        EXPECT_EQ(s.Pos(), c.pos);
    }
}

// A change of either height keeps the place as far as the new range
// allows; a page as high as what it holds needs no scroll bar.
TEST(PageScroll, NewHeightsKeepThePlaceWithinTheirRange) {
    struct TCase {
        int32_t content, page;
        bool needed;
        int32_t most, pos;
    } cases[] = {
        {kContent, 100, true, kContent - 100, 120},         // lower: the place kept
        {kContent, kContent - 50, true, 50, 50},            // taller: as far as it can
        {kContent, kContent, false, 0, 0},                  // as high as needed
        {kContent, kContent + 1, false, 0, 0},              // higher
        {kContent / 2, 150, true, kContent / 2 - 150, 11},  // less to hold
        {kContent, 0, true, kContent, 120},                 // nothing shows
        {-10, -10, false, 0, 0},                            // nonsense counts as nothing
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.content) + " in " + std::to_string(c.page));
        TPageScroll s(kLabelPitch, kWheel);
        s.SetHeights(kContent, 150);
        s.ScrollTo(120);
        s.SetHeights(c.content, c.page);
        EXPECT_EQ(s.Needed(), c.needed);
        EXPECT_EQ(s.Most(), c.most);
        EXPECT_EQ(s.Pos(), c.pos);
    }
}

}  // namespace
