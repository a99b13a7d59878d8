#include "picture/OwnGlyphs.h"

#include <algorithm>
#include <cmath>

#include "picture/TextLayout.h"

namespace picture {

namespace {

// The part of pixel [i, i + 1) that the interval [a, b) covers, 0 .. 1.
double Overlap(int32_t i, double a, double b) {
    return std::max(0.0, std::min<double>(i + 1, b) - std::max<double>(i, a));
}

}  // namespace

bool TOwnGlyphs::Render(char32_t ch, int32_t emPx, TGlyph& out) {
    if (emPx < 1 || ch == U' ' || ch == U'\u3000') return false;
    const bool half = ch < 0x10000 && HalfWidthUnit(static_cast<char16_t>(ch));
    out.advance = half ? emPx * 0.5 : emPx;
    out.width = static_cast<int32_t>(std::ceil(out.advance));
    out.height = emPx;
    out.coverage.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(emPx), 0);
    // Three of six bars (three across, three down) chosen by the code
    // point, inside a margin of a tenth, each a sixth of the em thick.
    const uint32_t bits = (static_cast<uint32_t>(ch) * 2654435761u) >> 26;  // 6 bits
    const double w = out.advance, h = emPx * kEmBaseline;
    const double m = 0.1 * emPx, t = emPx / 6.0;
    for (int32_t bar = 0; bar < 6; ++bar) {
        if ((bits >> bar & 1) == 0 && bar != static_cast<int32_t>(ch % 6)) continue;
        double x0, x1, y0, y1;
        if (bar < 3) {  // across, at the top, middle or bottom
            x0 = m;
            x1 = w - m;
            y0 = m + bar * (h - 2 * m - t) / 2;
            y1 = y0 + t;
        } else {  // down, at the left, middle or right
            y0 = m;
            y1 = h - m;
            x0 = m + (bar - 3) * (w - 2 * m - t) / 2;
            x1 = x0 + t;
        }
        for (int32_t y = 0; y < emPx; ++y) {
            const double cy = Overlap(y, y0, y1);
            if (cy <= 0) continue;
            for (int32_t x = 0; x < out.width; ++x) {
                const double c = cy * Overlap(x, x0, x1);
                uint8_t& px =
                    out.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                                 static_cast<std::size_t>(x)];
                px = static_cast<uint8_t>(std::min(255.0, px + std::floor(c * 255 + 0.5)));
            }
        }
    }
    return true;
}

}  // namespace picture
