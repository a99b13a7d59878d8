// Drawing into one band of a 32-bit pixel buffer: line segments (with a
// width and a dash pattern), filled polygons and square dots, at picture
// coordinates (doubles; pixel (i, j) covers [i, i + 1) x [j, j + 1)).
//
// A band is a range of rows (and columns) that one thread draws alone.
// Every routine gives the same pixels for a shape whichever band draws
// which of them: the steps of
// a segment are fixed by its whole length within the picture, not by the
// band, so the pixels on either side of a band's edge join up. Coordinates
// may be anything: NaN draws nothing, infinities and huge values are cut
// to the picture first, so the work is bounded by the picture's size.
//
// Each routine answers whether the shape took a pixel of the band (written,
// or already taken under a cover). A shape smaller than a pixel still takes
// one (the level of detail loses nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/Scratch.h"
#include "picture/Style.h"

namespace picture {

struct TBand {
    // Pixel (x, y) of the picture is pixels[(y - originY) * stride + x - originX]:
    // the whole buffer has its origin at 0, 0; a small area drawn into a
    // buffer of its own has the area's corner there (and no cover).
    TPixel* pixels = nullptr;
    int32_t originX = 0, originY = 0;
    int32_t stride = 0;  // pixels from one row to the next
    int32_t width = 0, height = 0;
    int32_t y0 = 0, y1 = 0;  // the band's rows [y0, y1)
    int32_t x0 = 0, x1 = 0;  // and columns [x0, x1): the picture's width, or less
    // When given: one bit a pixel of the band, rows of `coverWords` words,
    // set for every pixel written; a pixel already set is left as it is.
    // Shapes drawn in reverse order then give the picture the same shapes
    // in order would, with each pixel of the buffer written once (the bits
    // of a band stay in a processor's nearest cache; the pixels would not).
    uint64_t* cover = nullptr;
    std::size_t coverWords = 0;
    // Coverage below full (a glyph's edge) is blended over what lies below
    // it. Where that is not drawn yet it waits in `deferred`, to be blended
    // once the band is done: under a cover drawn last first (`back`), and
    // in a buffer of an area's own that starts unwritten (`zeroUnwritten`,
    // each pixel 0 until written).
    bool back = false;
    bool zeroUnwritten = false;
    // The cover only keeps out: pixels drawn do not take their bits (the
    // texts of a crowded band, drawn in order under what lies over them).
    bool maskOnly = false;
    std::vector<TDeferredBlend>* deferred = nullptr;
};

struct TPen {
    TPixel colour = 0xFF000000u;
    TDash dash = kSolid;
    int32_t width = 1;  // pixels, 1 .. kMaxWidthPx + a few
};

// The segment from (x0, y0) to (x1, y1); `dashAt` is the distance in pixels
// from the start of the entity's outline to this segment's start, so that
// the pattern runs on along a curve's segments.
bool DrawSegment(const TBand& b, double x0, double y0, double x1, double y1, const TPen& pen,
                 double dashAt = 0);

// A square dot of `size` pixels centred on (x, y).
bool DrawDot(const TBand& b, double x, double y, int32_t size, TPixel colour);

struct TPoint {
    double x, y;
};
// The polygon of `n` points (closed), or several rings one after another
// (`rings` holds the number of points of each), filled by the even-odd rule:
// the pixels whose centres lie inside. A polygon that covers no pixel centre
// gives a dot at its first point.
bool FillPolygon(const TBand& b, const TPoint* pts, const int32_t* rings, int32_t ringCount,
                 TPixel colour);

}  // namespace picture
