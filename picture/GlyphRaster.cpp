#include "picture/GlyphRaster.h"

#include <algorithm>
#include <cmath>

namespace picture {

namespace {

// One pixel at coverage `a` (1 .. 255).
inline void Put(const TBand& b, TPixel* at, int32_t x, int32_t y, TPixel c, uint32_t a) {
    if (b.cover != nullptr) {
        uint64_t& w = b.cover[static_cast<std::size_t>(y - b.y0) * b.coverWords +
                              (static_cast<uint32_t>(x) >> 6)];
        const uint64_t bit = uint64_t{1} << (x & 63);
        if ((w & bit) != 0) return;
        if (a >= 255) {
            if (!b.maskOnly) w |= bit;
            *at = c;
        } else if (b.back && !b.maskOnly) {
            b.deferred->push_back({at, c, a});
        } else {
            *at = Blend(*at, c, a);
        }
        return;
    }
    if (a >= 255) {
        *at = c;
    } else if (b.zeroUnwritten && *at == 0) {
        b.deferred->push_back({at, c, a});
    } else {
        *at = Blend(*at, c, a);
    }
}

// Where along a row the pixel centres x + 0.5 satisfy lo <= s0 + step (x -
// x0) < hi: narrows [first, last].
void Within(double s0, double step, double lo, double hi, int32_t x0, double& first, double& last) {
    if (step == 0) {
        if (!(s0 >= lo && s0 < hi)) last = first - 1;
        return;
    }
    double a = x0 + (lo - s0) / step, c = x0 + (hi - s0) / step;
    if (step < 0) std::swap(a, c);
    first = std::max(first, std::ceil(a));
    last = std::min(last, std::ceil(c) - 1);
}

}  // namespace

TPaddedGlyph Padded(const TGlyph& g) {
    TPaddedGlyph p;
    p.width = g.width;
    p.height = g.height;
    p.advance = g.advance;
    p.pitch = std::max<int32_t>(g.width, static_cast<int32_t>(std::ceil(g.advance))) + 2;
    p.cells.assign(static_cast<std::size_t>(p.pitch) * static_cast<std::size_t>(g.height + 2), 0);
    for (int32_t y = 0; y < g.height; ++y)
        std::copy_n(
            g.coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width),
            g.width,
            p.cells.data() + static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(p.pitch) +
                1);
    return p;
}

bool DrawGlyph(const TBand& b, const TPaddedGlyph& g, const TGlyphPlace& p, TPixel colour) {
    if (!(p.cellPx > 0) || !(p.heightPx > 0) || !(g.advance > 0) || g.width <= 0 || g.height <= 0)
        return false;
    const double nx = -p.ey, ny = p.ex;  // down the character
    const double ax = p.ex * p.cellPx, ay = p.ey * p.cellPx;
    const double dx = nx * p.heightPx, dy = ny * p.heightPx;
    const double xs[4] = {p.x, p.x + ax, p.x + ax + dx, p.x + dx};
    const double ys[4] = {p.y, p.y + ay, p.y + ay + dy, p.y + dy};
    const double xmin = std::min({xs[0], xs[1], xs[2], xs[3]});
    const double xmax = std::max({xs[0], xs[1], xs[2], xs[3]});
    const double ymin = std::min({ys[0], ys[1], ys[2], ys[3]});
    const double ymax = std::max({ys[0], ys[1], ys[2], ys[3]});
    if (!(xmin <= xmax && ymin <= ymax) || !std::isfinite(xmin + xmax + ymin + ymax)) return false;
    // The rows and columns of the band whose centres the cell may hold.
    const double r0 = std::max<double>(b.y0, std::ceil(ymin - 0.5));
    const double r1 = std::min<double>(b.y1 - 1, std::floor(ymax - 0.5));
    const double c0 = std::max<double>(b.x0, std::ceil(xmin - 0.5));
    const double c1 = std::min<double>(b.x1 - 1, std::floor(xmax - 0.5));
    if (r0 > r1 || c0 > c1) return false;
    const double su = g.advance / p.cellPx, sv = g.height / p.heightPx;  // glyph pixels a pixel
    // Where a pixel's centre falls in the glyph, in its padded frame (the
    // centre of its first pixel at 1.5): from the pixel's place alone, the
    // same whichever band draws it.
    const double du = p.ex * su, dv = nx * sv;
    const uint8_t* cells = g.cells.data();
    const std::size_t pitch = static_cast<std::size_t>(g.pitch);
    bool wrote = false;
    const auto x0 = static_cast<int32_t>(c0);
    // Most texts run along x: their columns are the same in every row.
    const bool upright = p.ex == 1 && p.ey == 0;
    double colFirst = c0, colLast = c1;
    if (upright) Within(x0 + 0.5 - p.x, 1, 0, p.cellPx, x0, colFirst, colLast);
    for (auto y = static_cast<int32_t>(r0); y <= static_cast<int32_t>(r1); ++y) {
        const double rx = x0 + 0.5 - p.x, ry = y + 0.5 - p.y;
        const double s0 = rx * p.ex + ry * p.ey;  // along, at column x0
        const double t0 = rx * nx + ry * ny;      // down
        double first = c0, last = c1;
        if (upright) {
            // Along is x, down is y: the columns are the cell's, the row is
            // in or out.
            if (!(t0 >= 0 && t0 < p.heightPx)) continue;
            first = std::max(c0, colFirst);
            last = std::min(c1, colLast);
        } else {
            Within(s0, p.ex, 0, p.cellPx, x0, first, last);
            Within(t0, nx, 0, p.heightPx, x0, first, last);
        }
        if (first > last) continue;
        const double ry0 = y + 0.5 - p.y, rx0 = 0.5 - p.x;
        const double uRow = (rx0 * p.ex + ry0 * p.ey) * su + 0.5;
        const double vRow = (rx0 * nx + ry0 * ny) * sv + 0.5;
        const std::ptrdiff_t row =
            static_cast<std::ptrdiff_t>(y - b.originY) * b.stride - b.originX;
        const uint64_t* cover = b.cover != nullptr
                                    ? b.cover + static_cast<std::size_t>(y - b.y0) * b.coverWords
                                    : nullptr;
        const auto xa = static_cast<int32_t>(first), xb = static_cast<int32_t>(last);
        for (int32_t x = xa; x <= xb; ++x) {
            // A pixel taken under a cover costs a bit test, not a sample: a
            // band crowded with texts costs no more than its pixels.
            if (cover != nullptr && (cover[static_cast<uint32_t>(x) >> 6] >> (x & 63) & 1) != 0) {
                wrote = true;  // taken already, as the other shapes count it
                continue;
            }
            // Within the cell, the centre lies in [0.5, advance + 0.5) across
            // and [0.5, height + 0.5) down: its four nearest pixels lie in
            // the padded frame, and truncation is the floor.
            const double u = std::clamp(uRow + x * du, 0.0, g.advance + 0.75);
            const double v = std::clamp(vRow + x * dv, 0.0, g.height + 0.75);
            const auto iu = static_cast<int32_t>(u), iv = static_cast<int32_t>(v);
            const auto wu = static_cast<uint32_t>((u - iu) * 256);
            const auto wv = static_cast<uint32_t>((v - iv) * 256);
            const uint8_t* q =
                cells + static_cast<std::size_t>(iv) * pitch + static_cast<std::size_t>(iu);
            const uint32_t top = q[0] * (256 - wu) + q[1] * wu;
            const uint32_t bottom = q[pitch] * (256 - wu) + q[pitch + 1] * wu;
            uint32_t a = (top * (256 - wv) + bottom * wv + 32768) >> 16;
            if (p.crisp) a = a >= 128 ? 255 : 0;
            if (a == 0) continue;
            Put(b, b.pixels + (row + x), x, y, colour, a);
            wrote = true;
        }
    }
    return wrote;
}

void ApplyDeferred(std::vector<TDeferredBlend>& deferred) {
    for (std::size_t i = deferred.size(); i-- > 0;) {
        const TDeferredBlend& d = deferred[i];
        *d.at = Blend(*d.at, d.colour, d.alpha);
    }
    deferred.clear();
}

}  // namespace picture
