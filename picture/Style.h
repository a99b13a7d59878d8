// How the picture shows an entity's attributes: the colour of a colour
// number (the library's display colours), the solid colour, a line type as
// a dash pattern, a width as pixels; and the colours of highlighted and
// dimmed entities.
//
// The numbers' meaning is the host program's own; these are the plainest
// readings (docs/picture.md, "Readings"):
// - a colour number is shown in its display colour (GetColorDisp), black
//   for a number without one;
// - a solid is filled in its own RGB colour when its colour number is 10
//   (the number that tells the writer to use it), otherwise in the display
//   colour of its number;
// - line type 1, and every number without a pattern, is solid; types 2..9
//   are eight dash patterns, repeated for 10..19; the SXF types (31..62)
//   take the same patterns, SXF1 solid;
// - width n is n hundredths of a millimetre on paper, made drawing units by
//   the layer group's scale as the text sizes are (TextLayout.h), and drawn
//   at least 1 and at most 8 pixels wide: the line as printed at the
//   picture's scale; widths outside 0..30000 are the thinnest.
#pragma once

#include <array>
#include <cstdint>

#include "gaibu/JwwGaibu.h"

namespace picture {

// A pixel: 0xAARRGGBB, as a 32-bit value (QImage::Format_RGB32 and a
// Windows top-down DIB section of 32 bits lay it out alike).
using TPixel = uint32_t;

inline constexpr TPixel kBackground = 0xFFFFFFFFu;  // white paper
inline constexpr TPixel kHighlight = 0xFFFF0066u;   // stands out among dimmed colours
inline constexpr TPixel kStepMark = 0xFF0050FFu;    // the entry stepped to: apart from both
inline constexpr double kStepFramePx = 24;          // its frame's least size
inline constexpr int32_t kMaxWidthPx = 8;

// A colour value r + g*256 + b*65536 as a pixel.
constexpr TPixel PixelOfRGB(int32_t rgb) {
    const auto v = static_cast<uint32_t>(rgb);
    return 0xFF000000u | (v & 0xFFu) << 16 | (v & 0xFF00u) | (v >> 16 & 0xFFu);
}

// The colour `c` faded towards the white background, for what is not
// highlighted: 30 % of the colour (77/256), 70 % of white, all three
// channels at once.
constexpr TPixel Dimmed(TPixel c) {
    const uint32_t rb = ((c & 0x00FF00FFu) * 77u >> 8) & 0x00FF00FFu;
    const uint32_t g = ((c & 0x0000FF00u) * 77u >> 8) & 0x0000FF00u;
    return 0xFF000000u | (rb + g + 0x00B3B3B3u);
}

// A dash pattern: bit i set draws the pixels at distances [i, i + 1) (mod
// 32) along the line from its start. All ones is solid.
using TDash = uint32_t;
inline constexpr TDash kSolid = 0xFFFFFFFFu;

class TStyle {
public:
    explicit TStyle(const TJGdata& jg);

    TPixel Colour(int32_t col) const {
        return static_cast<uint32_t>(col) < colours_.size()
                   ? colours_[static_cast<std::size_t>(col)]
                   : colours_[0];
    }
    TPixel SolidColour(int32_t col, int32_t rgb) const {
        return col == 10 ? PixelOfRGB(rgb) : Colour(col);
    }
    static TDash Dash(int32_t ltp);
    // Width n in pixels, where a hundredth of a millimetre on paper is
    // `pxPerHundredth` pixels.
    static int32_t WidthPx(int32_t wid, double pxPerHundredth) {
        if (wid < 1 || wid > 30000) return 1;
        const double px = wid * pxPerHundredth + 0.5;
        return px >= kMaxWidthPx ? kMaxWidthPx : px >= 1 ? static_cast<int32_t>(px) : 1;
    }

private:
    std::array<TPixel, 357> colours_{};  // colour numbers 0..356; 0 stands for every other
};

}  // namespace picture
