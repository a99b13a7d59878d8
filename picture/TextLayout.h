// Where a text lies in the drawing: its start point, direction, height and
// length, read from its record (the same for the raster picture, the text
// list handed to a toolkit and the SVG).
//
// The plainest reading of the sizes (README, "Picture"): the character
// width, height and spacing of a text are millimetres on paper, and the
// layer group's scale ("hs", `LGrpScale`) makes them drawing units, as the
// drawing's coordinates are the real world's at that scale. The start point
// is the text's lower left corner; the text runs along its direction (the
// record's x2, y2). A half-width character (IsHalfWidth) takes half the
// character width; the spacing comes between characters.
#pragma once

#include <cstdint>
#include <string_view>

#include "gaibu/JwwGaibu.h"

namespace picture {

struct TTextPlace {
    double x = 0, y = 0;    // start point: lower left
    double ux = 1, uy = 0;  // unit direction
    double height = 0;      // drawing units
    double length = 0;      // along the direction, drawing units
    double charWidth = 0;   // of a full-width character, drawing units
    double spacing = 0;     // between characters, drawing units
    bool valid = false;     // finite start, direction and sizes
};

// The scale of a layer group: its "hs" value, or 1 when it has none usable.
double GroupScale(const TJGdata& jg, int32_t lgrp);

TTextPlace PlaceText(const TJGdata& jg, const TJwwEntText& t);

// IsHalfWidth (util/MyFunc.h) for one code unit, without building a text:
// the ASCII printable characters and the half-width katakana.
constexpr bool HalfWidthUnit(char16_t c) {
    return (c >= u' ' && c <= u'~') || (c >= u'\uFF61' && c <= u'\uFF9F');
}

// The number of characters of a text as shown (a surrogate pair is one)
// and its length in full-width characters (half-width ones count half).
struct TTextRun {
    int32_t chars = 0;
    double fullWidths = 0;
};
TTextRun MeasureText(std::u16string_view s);

}  // namespace picture
