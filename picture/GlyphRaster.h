// A glyph's coverage scaled and turned into a character's cell of a band,
// blended over what lies below (Raster.h says how under a cover). Every
// pixel is found from its centre alone, so that bands, strips and a moved
// view give the same pixels; the glyph never leaves its cell.
#pragma once

#include "picture/Glyphs.h"
#include "picture/Raster.h"

namespace picture {

// A glyph as the picture keeps it: its coverage within a border of one
// empty pixel, so that a sample needs no test of its edges.
struct TPaddedGlyph {
    int32_t width = 0, height = 0;  // without the border
    int32_t pitch = 0;              // bytes from a row to the next: width + 2 at least
    double advance = 0;
    std::vector<uint8_t> cells;  // height + 2 rows of pitch
};
TPaddedGlyph Padded(const TGlyph& g);

struct TGlyphPlace {
    double x = 0, y = 0;    // the cell's top left on the picture
    double ex = 1, ey = 0;  // unit along the baseline, on the picture (y down)
    double cellPx = 0;      // the cell's width
    double heightPx = 0;    // and height
    // Each pixel all or nothing (half the coverage or more): a small text's
    // edges are most of its pixels, which would each blend over what lies
    // below; opaque, they take the cover and hide what they lie over.
    bool crisp = false;
};

// Texts less high than this are drawn crisp.
inline constexpr double kCrispTextPx = 12;

bool DrawGlyph(const TBand& b, const TPaddedGlyph& g, const TGlyphPlace& p, TPixel colour);

// `c` over `below` at coverage `alpha` (0 .. 255).
constexpr TPixel Blend(TPixel below, TPixel c, uint32_t alpha) {
    const uint32_t a = alpha + (alpha >> 7), ia = 256 - a;  // 255 is 256
    const uint32_t rb = ((c & 0xFF00FFu) * a + (below & 0xFF00FFu) * ia) >> 8 & 0xFF00FFu;
    const uint32_t g = ((c & 0xFF00u) * a + (below & 0xFF00u) * ia) >> 8 & 0xFF00u;
    return 0xFF000000u | rb | g;
}

// The blends a band left waiting, over what was drawn under them, the last
// first (the lowest), and the list emptied.
void ApplyDeferred(std::vector<TDeferredBlend>& deferred);

}  // namespace picture
