/*
 * Works out where a text lies in the drawing and then on a picture. PlaceText reads start,
 * direction and sizes from the record, scaled by GroupScale, and gets the length from MeasureText;
 * LettersOf carries the result through a view into pixels. No state is kept between calls.
 * Non-finite results are reported through `valid`, which LettersOf does not look at.
 */
#include "picture/TextLayout.h"

#include <cmath>

namespace picture {

double GroupScale(const TJGdata& jg, int32_t lgrp) {
    if (lgrp < 0 || lgrp > 15) return 1;
    const double s = jg.LGrpScale[static_cast<std::size_t>(lgrp)];
    return std::isfinite(s) && s > 0 ? s : 1;
}

TTextRun MeasureText(std::u16string_view s) {
    TTextRun r;
    int32_t half = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        // The second half of a pair belongs to the first.
        if (c >= 0xDC00 && c <= 0xDFFF && i > 0 && s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF)
            continue;
        // An unpaired surrogate is counted too, as one full-width character, as ForEachCell gives
        // it a cell.
        ++r.chars;
        half += HalfWidthUnit(c) ? 1 : 0;
    }
    // Two full-width and three half-width characters: 5 - 3 * 0.5 = 3.5.
    r.fullWidths = r.chars - half * 0.5;
    return r;
}

TTextPlace PlaceText(const TJGdata& jg, const TJwwEntText& t) {
    TTextPlace p;
    const double scale = GroupScale(jg, t.att.LGrp);
    // The square root of the squares, and std::hypot, several times slower,
    // only where they would overflow or underflow.
    const double d2 = t.x2 * t.x2 + t.y2 * t.y2;
    const double d = d2 > 1e-290 && d2 < 1e290 ? std::sqrt(d2) : std::hypot(t.x2, t.y2);
    p.x = t.x1;
    p.y = t.y1;
    // A zero direction keeps the default (1, 0), a text along the x axis.
    if (d > 0 && std::isfinite(d)) {
        p.ux = t.x2 / d;
        p.uy = t.y2 / d;
    }
    p.height = std::fabs(t.mh) * scale;
    p.charWidth = std::fabs(t.mw) * scale;
    p.spacing = t.md * scale;
    const TTextRun run = MeasureText(t.st);
    p.length = run.fullWidths * p.charWidth + (run.chars > 1 ? (run.chars - 1) * p.spacing : 0.0);
    // Negative spacing can outweigh the characters. NaN fails this test, stays, and makes `valid`
    // false below.
    if (p.length < 0) p.length = 0;
    p.valid = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.ux) &&
              std::isfinite(p.uy) && std::isfinite(p.height) && std::isfinite(p.length);
    return p;
}

TLetters LettersOf(const TTextPlace& p, const TView& v) {
    TLetters l;
    l.x = v.ToX(p.x);
    l.y = v.ToY(p.y);
    l.ex = p.ux;
    l.ey = -p.uy;  // the picture's y runs down
    l.heightPx = p.height * v.scale;
    l.charWidthPx = p.charWidth * v.scale;
    l.spacingPx = p.spacing * v.scale;
    return l;
}

bool Blank(std::u16string_view s) {
    for (const char16_t c : s)
        if (c > u' ' && c != u'\u3000') return false;
    return true;
}

}  // namespace picture
