// The value rules that the writer's attribute commands and the adders'
// setters share: what a width, a text style, a text base code or a solid
// colour becomes before it is written or stored. One place, so that a value
// stored by a setter is the value the writer would have written.
#pragma once

#include <cstdint>

#include "gaibu/JwwGaibu.h"

namespace jwwattr {

// -1 is the exchange file's current width; anything outside 0..30000 is 0.
inline int32_t Width(const TJGdata& d, int32_t wid) {
    const int32_t v = wid == -1 ? d.CurWid : wid;
    return (v < 0 || v > 30000) ? 0 : v;
}

// A style number outside 0..10 is the file's current style; when that is the
// free style, its sizes and colour come with it.
inline void Style(const TJGdata& d, int32_t& mjs, double& mw, double& mh, double& md,
                  int32_t& col) {
    if (mjs >= 0 && mjs <= 10) return;
    mjs = d.CurMjs;
    if (mjs == 0) {
        mw = d.CurMjsW;
        mh = d.CurMjsH;
        md = d.CurMjsD;
        col = d.CurMjsC;
    }
}

// Text base codes are 0..8; anything else is 0.
inline int32_t TextBase(int32_t mbs) { return (mbs < 0 || mbs > 8) ? 0 : mbs; }

// A solid colour is an RGB value 0..0xFFFFFF; anything else is 0.
inline int32_t SolidColour(int32_t col) { return (col < 0 || col > 0xFFFFFF) ? 0 : col; }

// An RGB value from components, each outside 0..255 counting as 0.
inline int32_t Rgb(int32_t r, int32_t g, int32_t b) {
    auto part = [](int32_t c) { return (c < 0 || c > 255) ? 0 : c; };
    return part(r) + 256 * part(g) + 65536 * part(b);
}

}  // namespace jwwattr
