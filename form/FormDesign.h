// The design of q418's window: its texts, colour, font size, timer and the
// pixel figures of its controls, the same for every toolkit that draws it.
// A window lays its controls out from these and writes no figure of its
// own; what a toolkit cannot share (a face name, a widget's own metrics)
// stays with the toolkit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// The window's title, and the program's name on the taskbar. The character
// between "q418" and "要素数表示" is U+FF0D, the fullwidth hyphen-minus.
inline constexpr std::u16string_view kFormTitle = u"q418－要素数表示";

// The exchange file the host leaves in the program folder.
inline constexpr std::u16string_view kExchangeFileName = u"JWC_TEMP.TXT";

// The inside of the window as designed, until the placement is applied.
inline constexpr int32_t kDesignClientWidth = 385;
inline constexpr int32_t kDesignClientHeight = 407;

// The colour of the window and its panels, money green.
struct TRgb {
    uint8_t r, g, b;
};
inline constexpr TRgb kMoneyGreen{192, 220, 192};

// The height of the window's font in pixels (a character's height, without
// the space above it).
inline constexpr int32_t kFontPixels = 13;

// Timer1: the pass starts this long after the window is first shown, once.
inline constexpr std::chrono::milliseconds kTimer1Interval{500};

// A control's place in its parent, in pixels.
struct TDesignRect {
    int32_t left, top, width, height;
};

// Panel2, along the bottom: the close button, the default one, and the
// cancel button, which is never shown.
inline constexpr int32_t kPanel2Height = 41;
inline constexpr std::u16string_view kButton1Caption = u"閉じる (&X)";
inline constexpr TDesignRect kButton1Rect{4, 4, 85, 35};
inline constexpr std::u16string_view kButton2Caption = u"キャンセル (&N)";
inline constexpr TDesignRect kButton2Rect{100, 4, 130, 35};

// The bevel of a panel, inside which Panel1 holds the pages and the status
// line.
inline constexpr int32_t kBevel = 1;

// LabelM, the status line: its text as designed (the window clears it when
// first shown) and its least height.
inline constexpr std::u16string_view kLabelMCaption = u"LabelM";
inline constexpr int32_t kLabelMinHeight = 16;

// The pages, "Page(&1)" .. "Page(&6)": the labels, then a grid on each.
inline constexpr int32_t kPageCount = 6;
std::u16string PageCaption(int32_t index);  // index 0 .. 5

// TabSheet1: Label1 .. Label13, one every kLabelPitch pixels from the top
// left corner, kLabelMargin from the page's edges; a page lower than the
// labels need scrolls by a label a step.
inline constexpr int32_t kLabelMargin = 8;
inline constexpr int32_t kLabelPitch = 24;

// TabSheet2 .. TabSheet6: the caption panel (Panel3 .. Panel7) above each
// grid, and the grid's columns.
inline constexpr int32_t kCaptionPanelHeight = 25;
inline constexpr int32_t kGridColWidth = 52;
inline constexpr int32_t kGridMinColWidth = 8;
