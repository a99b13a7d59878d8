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
            w |= bit;
            *at = c;
        } else if (b.back) {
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

inline uint32_t At(const TGlyph& g, int32_t u, int32_t v) {
    if (static_cast<uint32_t>(u) >= static_cast<uint32_t>(g.width) ||
        static_cast<uint32_t>(v) >= static_cast<uint32_t>(g.height))
        return 0;
    return g.coverage[static_cast<std::size_t>(v) * static_cast<std::size_t>(g.width) +
                      static_cast<std::size_t>(u)];
}

}  // namespace

bool DrawGlyph(const TBand& b, const TGlyph& g, const TGlyphPlace& p, TPixel colour) {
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
    bool wrote = false;
    const auto x0 = static_cast<int32_t>(c0);
    for (auto y = static_cast<int32_t>(r0); y <= static_cast<int32_t>(r1); ++y) {
        const double rx = x0 + 0.5 - p.x, ry = y + 0.5 - p.y;
        const double s0 = rx * p.ex + ry * p.ey;  // along, at column x0
        const double t0 = rx * nx + ry * ny;      // down
        double first = c0, last = c1;
        Within(s0, p.ex, 0, p.cellPx, x0, first, last);
        Within(t0, nx, 0, p.heightPx, x0, first, last);
        if (first > last) continue;
        const std::ptrdiff_t row =
            static_cast<std::ptrdiff_t>(y - b.originY) * b.stride - b.originX;
        const uint64_t* cover = b.cover != nullptr
                                    ? b.cover + static_cast<std::size_t>(y - b.y0) * b.coverWords
                                    : nullptr;
        for (auto x = static_cast<int32_t>(first); x <= static_cast<int32_t>(last); ++x) {
            // A pixel taken under a cover costs a bit test, not a sample: a
            // band crowded with texts costs no more than its pixels.
            if (cover != nullptr && (cover[static_cast<uint32_t>(x) >> 6] >> (x & 63) & 1) != 0) {
                wrote = true;  // taken already, as the other shapes count it
                continue;
            }
            const double s = s0 + (x - x0) * p.ex, t = t0 + (x - x0) * nx;
            // The glyph's coverage at the centre, from its four nearest
            // pixels, in 256ths.
            const double u = s * su - 0.5, v = t * sv - 0.5;
            const double fu = std::floor(u), fv = std::floor(v);
            const auto iu = static_cast<int32_t>(fu), iv = static_cast<int32_t>(fv);
            const auto wu = static_cast<uint32_t>((u - fu) * 256);
            const auto wv = static_cast<uint32_t>((v - fv) * 256);
            const uint32_t top = At(g, iu, iv) * (256 - wu) + At(g, iu + 1, iv) * wu;
            const uint32_t bottom = At(g, iu, iv + 1) * (256 - wu) + At(g, iu + 1, iv + 1) * wu;
            const uint32_t a = (top * (256 - wv) + bottom * wv + 32768) >> 16;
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
