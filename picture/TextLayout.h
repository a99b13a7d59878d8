// Where a text lies in the drawing: its start point, direction, height and
// length, read from its record (the same for the raster picture, the text
// list handed to a toolkit and the SVG).
//
// The plainest reading of the sizes (docs/picture.md, "Readings"): the character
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
#include "picture/View.h"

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

// The characters of a text one by one, as they are laid out: each takes a
// cell along the baseline, a full-width character `charWidth` wide, a
// half-width one half of that, `spacing` between cells; a surrogate pair is
// one character. f(code point, where its cell starts, the cell's width).
template <class F>
void ForEachCell(std::u16string_view s, double charWidth, double spacing, F&& f) {
    double at = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        char32_t cp = c;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{s[i + 1]} - 0xDC00);
            ++i;
        }
        const double cell = HalfWidthUnit(c) ? charWidth * 0.5 : charWidth;
        f(cp, at, cell);
        at += cell + spacing;
    }
}

// A text as the picture draws its characters, in pixels: the start of its
// baseline (its lower left), the baseline's direction on the picture (y
// down) and its sizes.
struct TLetters {
    double x = 0, y = 0;
    double ex = 1, ey = 0;
    double heightPx = 0;
    double charWidthPx = 0;
    double spacingPx = 0;
    double maxLengthPx = 1e300;  // cells that would end further along are left out
};
TLetters LettersOf(const TTextPlace& p, const TView& v);

// Whether a text shows no character: empty, or blanks only.
bool Blank(std::u16string_view s);

}  // namespace picture
