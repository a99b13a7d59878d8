#include "picture/Raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "picture/Scratch.h"

namespace picture {

namespace {

constexpr double kFix = 4294967296.0;  // 2^32: steps are 32.32 fixed point

bool Finite(double a, double b, double c, double d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// The part of the segment within the rectangle [xmin, xmax] x [ymin, ymax]
// (Liang and Barsky): answers false when none of it is, else the
// parameters ta <= tb of the part. Computed on half the coordinates, whose
// differences cannot overflow.
bool ClipParams(double x0, double y0, double x1, double y1, double xmin, double ymin, double xmax,
                double ymax, double& ta, double& tb) {
    const double hx0 = x0 * 0.5, hy0 = y0 * 0.5;
    const double hdx = x1 * 0.5 - hx0, hdy = y1 * 0.5 - hy0;
    ta = 0;
    tb = 1;
    auto side = [&](double p, double q) {  // p * t <= q
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > tb) return false;
            if (r > ta) ta = r;
        } else {
            if (r < ta) return false;
            if (r < tb) tb = r;
        }
        return true;
    };
    return side(-hdx, hx0 - xmin * 0.5) && side(hdx, xmax * 0.5 - hx0) &&
           side(-hdy, hy0 - ymin * 0.5) && side(hdy, ymax * 0.5 - hy0) && ta <= tb;
}

// Rounding of doubles known to lie within a few picture sizes, without a
// call into the maths library (the baseline x86-64 has no rounding
// instruction).
int32_t Floor(double v) {
    const auto i = static_cast<int32_t>(v);
    return i - (v < i ? 1 : 0);
}
int32_t Ceil(double v) {
    const auto i = static_cast<int32_t>(v);
    return i + (v > i ? 1 : 0);
}
// To 32.32 fixed point; |v| below 2^30.
int64_t Fixed(double v) {
    const double f = v * kFix;
    return static_cast<int64_t>(f >= 0 ? f + 0.5 : f - 0.5);
}

// The first and last pixel whose centre lies in [lo, hi]; first > last when
// there is none.
void Centres(double lo, double hi, int32_t& first, int32_t& last) {
    first = Ceil(lo - 0.5);
    last = Floor(hi - 0.5);
}

// Along the major axis from `first` to `last`: the minor coordinate of
// each step and the dash distance, in fixed point.
struct TSteps {
    int32_t first = 0, last = -1;  // major coordinates
    int64_t minor = 0;             // at `first`
    int64_t slope = 0;             // per step
    int64_t dash = 0, dashStep = 0;
};

// Where pixel (x, y) of the picture lies in the band's buffer.
inline std::ptrdiff_t Offset(const TBand& b, int32_t x, int32_t y) {
    return static_cast<std::ptrdiff_t>(y - b.originY) * b.stride + (x - b.originX);
}

// One pixel, unless the band keeps a cover and the pixel is taken.
template <bool kCover>
inline void Put(const TBand& b, TPixel* at, int32_t x, int32_t y, TPixel c) {
    if constexpr (kCover) {
        uint64_t& w = b.cover[static_cast<std::size_t>(y - b.y0) * b.coverWords +
                              (static_cast<uint32_t>(x) >> 6)];
        const uint64_t bit = uint64_t{1} << (x & 63);
        if ((w & bit) != 0) return;
        if (!b.maskOnly) w |= bit;
    }
    *at = c;
}

// The pixels [x0, x1] of row y (both within the picture): under a cover,
// a word of bits at a time, each new pixel written once.
template <bool kCover>
inline void Span(const TBand& b, int32_t y, int32_t x0, int32_t x1, TPixel c) {
    if constexpr (!kCover) {
        TPixel* at = b.pixels + Offset(b, x0, y);
        std::fill(at, at + (x1 - x0 + 1), c);
    } else {
        TPixel* row = b.pixels + Offset(b, 0, y);  // a band under a cover has its origin at 0, 0
        uint64_t* words = b.cover + static_cast<std::size_t>(y - b.y0) * b.coverWords;
        for (int32_t x = x0; x <= x1;) {
            const auto wi = static_cast<uint32_t>(x) >> 6;
            const int32_t lo = x & 63, hi = std::min(63, x1 - static_cast<int32_t>(wi << 6));
            const uint64_t mask =
                (hi == 63 ? ~uint64_t{0} : (uint64_t{2} << hi) - 1) & ~((uint64_t{1} << lo) - 1);
            uint64_t fresh = mask & ~words[wi];
            if (!b.maskOnly) words[wi] |= mask;
            TPixel* base = row + (wi << 6);
            if (fresh == mask) {
                std::fill(base + lo, base + hi + 1, c);
            } else {
                for (; fresh != 0; fresh &= fresh - 1) base[std::countr_zero(fresh)] = c;
            }
            x = static_cast<int32_t>((wi + 1) << 6);
        }
    }
}

inline void SpanAny(const TBand& b, int32_t y, int32_t x0, int32_t x1, TPixel c) {
    if (b.cover != nullptr)
        Span<true>(b, y, x0, x1, c);
    else
        Span<false>(b, y, x0, x1, c);
}

// Whether a pixel shows under the dash pattern: it stands for the stretch
// of line [d, d + step) (pixels of the line, 32.32 fixed point), and shows
// when the pattern is on anywhere in that stretch. The stretches of
// consecutive pixels join up, so every dash of the pattern that the line
// passes shows, however steep the line (a step is up to 1.42 pixels).
inline bool DashOn(TDash dash, int64_t d, int64_t step) {
    const auto cell = static_cast<uint32_t>(d >> 32) & 31;
    const auto extra = static_cast<uint32_t>(((d & 0xFFFFFFFF) + step) >> 32);  // 0 .. 2 more cells
    const uint64_t both = uint64_t{dash} | uint64_t{dash} << 32;
    return ((both >> cell) & ((uint64_t{2} << extra) - 1)) != 0;
}

// A wide line along the columns (y-major): in each row of the band, the
// span of its width across.
template <bool kSolidDash, bool kCover>
bool RunWideColumns(const TBand& b, const TSteps& s, int32_t from, int32_t to, const TPen& pen) {
    bool wrote = false;
    const int32_t lo = (pen.width - 1) / 2, hi = pen.width / 2;
    int64_t minor = s.minor + static_cast<int64_t>(from - s.first) * s.slope;
    // Each pixel's stretch of line starts where the steps meet it: at its
    // own distance going forwards, a step earlier going backwards.
    const int64_t absStep = s.dashStep < 0 ? -s.dashStep : s.dashStep;
    int64_t dash = s.dash + static_cast<int64_t>(from - s.first) * s.dashStep +
                   (s.dashStep < 0 ? s.dashStep : 0);
    for (int32_t i = from; i <= to; ++i, minor += s.slope) {
        if constexpr (!kSolidDash) {
            const bool on = DashOn(pen.dash, dash, absStep);
            dash += s.dashStep;
            if (!on) continue;
        }
        const auto m = static_cast<int32_t>(minor >> 32);
        const int32_t c0 = std::max(m - lo, b.x0), c1 = std::min(m + hi, b.x1 - 1);
        if (c0 <= c1) {
            Span<kCover>(b, i, c0, c1, pen.colour);
            wrote = true;
        }
    }
    return wrote;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

// Narrows the steps [from, to] to those whose minor coordinate lies in
// [lo, hi], exactly (the steps are integers in fixed point).
void Narrow(const TSteps& s, int32_t lo, int32_t hi, int32_t& from, int32_t& to) {
    const int64_t a = (int64_t{lo} << 32) - s.minor, b = ((int64_t{hi} + 1) << 32) - s.minor;
    // Steps k from `first` with a <= k * slope < b.
    int64_t kmin, kmax;
    if (s.slope > 0) {
        kmin = -FloorDiv(-a, s.slope);
        kmax = -FloorDiv(-b, s.slope) - 1;
    } else if (s.slope < 0) {
        kmax = FloorDiv(a, s.slope);
        kmin = FloorDiv(b, s.slope) + 1;
    } else {
        if (a > 0 || b <= 0) to = from - 1;
        return;
    }
    const int64_t f = std::max<int64_t>(from, s.first + kmin),
                  t = std::min<int64_t>(to, s.first + kmax);
    if (f > t) {
        to = from - 1;
        return;
    }
    from = static_cast<int32_t>(f);
    to = static_cast<int32_t>(t);
}

// A line one pixel wide over steps known to lie on the band: no test but
// the pattern's and the cover's.
template <bool kXMajor, bool kSolidDash, bool kCover>
bool RunThin(const TBand& b, const TSteps& s, int32_t from, int32_t to, const TPen& pen) {
    int64_t minor = s.minor + static_cast<int64_t>(from - s.first) * s.slope;
    const int64_t absStep = s.dashStep < 0 ? -s.dashStep : s.dashStep;
    int64_t dash = s.dash + static_cast<int64_t>(from - s.first) * s.dashStep +
                   (s.dashStep < 0 ? s.dashStep : 0);
    const TPixel c = pen.colour;
    bool wrote = kSolidDash && from <= to;
    if constexpr (kXMajor) {
        for (int32_t i = from; i <= to; ++i, minor += s.slope) {
            if constexpr (!kSolidDash) {
                const bool on = DashOn(pen.dash, dash, absStep);
                dash += s.dashStep;
                if (!on) continue;
                wrote = true;
            }
            const auto m = static_cast<int32_t>(minor >> 32);
            Put<kCover>(b, b.pixels + Offset(b, i, m), i, m, c);
        }
    } else {
        std::ptrdiff_t row = Offset(b, 0, from);
        for (int32_t i = from; i <= to; ++i, minor += s.slope, row += b.stride) {
            if constexpr (!kSolidDash) {
                const bool on = DashOn(pen.dash, dash, absStep);
                dash += s.dashStep;
                if (!on) continue;
                wrote = true;
            }
            const auto m = static_cast<int32_t>(minor >> 32);
            Put<kCover>(b, b.pixels + (row + m), m, i, c);
        }
    }
    return wrote;
}

// A wide line along the rows (x-major): the pixels of each column's span
// across, taken row by row as runs of columns (the columns whose centre
// row lies within the span's reach of that row), so that a run is written
// a word of the cover at a time. The same pixels as a span per column.
template <bool kCover>
bool RunWideRows(const TBand& b, const TSteps& s, int32_t from, int32_t to, const TPen& pen) {
    const int32_t lo = (pen.width - 1) / 2, hi = pen.width / 2;
    // The rows the line's spans reach within the band.
    const auto m0 =
        static_cast<int32_t>((s.minor + static_cast<int64_t>(from - s.first) * s.slope) >> 32);
    const auto m1 =
        static_cast<int32_t>((s.minor + static_cast<int64_t>(to - s.first) * s.slope) >> 32);
    const int32_t r0 = std::max(std::min(m0, m1) - lo, b.y0),
                  r1 = std::min(std::max(m0, m1) + hi, b.y1 - 1);
    const bool solid = pen.dash == kSolid;
    const int64_t absStep = s.dashStep < 0 ? -s.dashStep : s.dashStep;
    bool wrote = false;
    for (int32_t r = r0; r <= r1; ++r) {
        // Column i's span [m(i) - lo, m(i) + hi] holds r when m(i) lies in [r - hi, r + lo].
        int32_t c0 = from, c1 = to;
        Narrow(s, r - hi, r + lo, c0, c1);
        if (c0 > c1) continue;
        if (solid) {
            Span<kCover>(b, r, c0, c1, pen.colour);
            wrote = true;
            continue;
        }
        // Runs of the columns the pattern shows.
        int64_t d = s.dash + static_cast<int64_t>(c0 - s.first) * s.dashStep +
                    (s.dashStep < 0 ? s.dashStep : 0);
        int32_t runFrom = -1;
        for (int32_t i = c0; i <= c1 + 1; ++i, d += s.dashStep) {
            const bool on = i <= c1 && DashOn(pen.dash, d, absStep);
            if (on && runFrom < 0) runFrom = i;
            if (!on && runFrom >= 0) {
                Span<kCover>(b, r, runFrom, i - 1, pen.colour);
                wrote = true;
                runFrom = -1;
            }
        }
    }
    return wrote;
}

template <bool kXMajor, bool kCover>
bool RunStyled(const TBand& b, const TSteps& s, int32_t from, int32_t to, const TPen& pen) {
    const bool thin = pen.width <= 1;
    const bool solid = pen.dash == kSolid;
    if (thin) {
        // Exactly the steps on the band, unless both ends are (the steps
        // run straight between them).
        const int32_t lo = kXMajor ? b.y0 : b.x0, hi = kXMajor ? b.y1 - 1 : b.x1 - 1;
        const auto m0 =
            static_cast<int32_t>((s.minor + static_cast<int64_t>(from - s.first) * s.slope) >> 32);
        const auto m1 =
            static_cast<int32_t>((s.minor + static_cast<int64_t>(to - s.first) * s.slope) >> 32);
        if (m0 < lo || m0 > hi || m1 < lo || m1 > hi) Narrow(s, lo, hi, from, to);
        if (from > to) return false;
        return solid ? RunThin<kXMajor, true, kCover>(b, s, from, to, pen)
                     : RunThin<kXMajor, false, kCover>(b, s, from, to, pen);
    }
    if constexpr (kXMajor) return RunWideRows<kCover>(b, s, from, to, pen);
    if (solid) return RunWideColumns<true, kCover>(b, s, from, to, pen);
    return RunWideColumns<false, kCover>(b, s, from, to, pen);
}

template <bool kXMajor>
bool RunAny(const TBand& b, const TSteps& s, int32_t from, int32_t to, const TPen& pen) {
    return b.cover != nullptr ? RunStyled<kXMajor, true>(b, s, from, to, pen)
                              : RunStyled<kXMajor, false>(b, s, from, to, pen);
}

}  // namespace

bool DrawDot(const TBand& b, double x, double y, int32_t size, TPixel colour) {
    size = std::clamp(size, 1, 256);
    const double m = size + 1.0;
    if (!(x >= -m && x <= b.width + m && y >= -m && y <= b.height + m)) return false;
    const int32_t c0 = std::max(Floor(x) - (size - 1) / 2, b.x0);
    const int32_t c1 = std::min(Floor(x) + size / 2, b.x1 - 1);
    const int32_t r0 = std::max(Floor(y) - (size - 1) / 2, b.y0);
    const int32_t r1 = std::min(Floor(y) + size / 2, b.y1 - 1);
    if (c0 > c1 || r0 > r1) return false;
    for (int32_t r = r0; r <= r1; ++r) SpanAny(b, r, c0, c1, colour);
    return true;
}

bool DrawSegment(const TBand& b, double x0, double y0, double x1, double y1, const TPen& pen,
                 double dashAt) {
    if (!Finite(x0, y0, x1, y1)) return false;
    TPen p = pen;
    p.width = std::clamp(pen.width, 1, 64);
    // The picture, widened by the width: the same cut for every band.
    const double margin = p.width + 2.0;
    double ta = 0, tb = 1;
    const double xl = -margin, yl = -margin, xh = b.width + margin, yh = b.height + margin;
    // Most segments lie within the picture and need no cut.
    const bool inside = x0 >= xl && x0 <= xh && x1 >= xl && x1 <= xh && y0 >= yl && y0 <= yh &&
                        y1 >= yl && y1 <= yh;
    if (!inside && !ClipParams(x0, y0, x1, y1, xl, yl, xh, yh, ta, tb)) return false;
    const double hdx = x1 * 0.5 - x0 * 0.5, hdy = y1 * 0.5 - y0 * 0.5;
    const double ax = 2 * (x0 * 0.5 + ta * hdx), ay = 2 * (y0 * 0.5 + ta * hdy);
    const double bx = 2 * (x0 * 0.5 + tb * hdx), by = 2 * (y0 * 0.5 + tb * hdy);
    const double dx = bx - ax, dy = by - ay;
    // The whole segment's length tells the dash pattern where it stands.
    double length = 0, dashStart = 0;
    if (p.dash != kSolid) {
        length = 2 * std::sqrt(hdx * hdx + hdy * hdy);
        if (!std::isfinite(length)) {
            length = 0;
            p.dash = kSolid;
        }
        dashStart = dashAt + ta * length;
        if (!(std::fabs(dashStart) < 1e9))
            dashStart = std::isfinite(dashStart) ? std::fmod(dashStart, 32.0) : 0;
    }

    // A point (or what is left of a segment cut at a corner of the
    // picture): one dot.
    if (dx == 0 && dy == 0) return DrawDot(b, ax, ay, p.width, p.colour);
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    TSteps s;
    const double lo = xMajor ? std::min(ax, bx) : std::min(ay, by);
    const double hi = xMajor ? std::max(ax, bx) : std::max(ay, by);
    Centres(lo, hi, s.first, s.last);
    if (s.first > s.last) {
        // No pixel centre along the major axis: a segment shorter than a
        // pixel is one dot of its width.
        return DrawDot(b, (ax + bx) * 0.5, (ay + by) * 0.5, p.width, p.colour);
    }
    const double major0 = xMajor ? ax : ay, minor0 = xMajor ? ay : ax;
    const double k = xMajor ? dy / dx : dx / dy;  // |k| <= 1
    s.minor = Fixed(minor0 + (s.first + 0.5 - major0) * k);
    s.slope = Fixed(k);
    if (p.dash != kSolid) {
        // Pixels along the line per step of the major axis; negative where
        // the steps run against the segment's direction.
        double dashStep = length / (2 * (xMajor ? hdx : hdy));
        if (!std::isfinite(dashStep)) dashStep = 0;
        s.dashStep = Fixed(dashStep);
        s.dash = Fixed(dashStart + (s.first + 0.5 - major0) * dashStep);
    }

    // A short segment whose steps all fall in the pattern's gaps would not
    // show at all: the start of an outline is then drawn solid, so that no
    // entity is lost. Decided on the whole segment, the same in every band
    // (a segment the picture cuts is long, and shows its dashes elsewhere).
    if (p.dash != kSolid && dashAt == 0 && ta == 0 && tb == 1 && s.last - s.first < 32) {
        bool any = false;
        const int64_t absStep = s.dashStep < 0 ? -s.dashStep : s.dashStep;
        int64_t d = s.dash + (s.dashStep < 0 ? s.dashStep : 0);
        for (int32_t i = s.first; i <= s.last && !any; ++i, d += s.dashStep)
            any = DashOn(p.dash, d, absStep);
        if (!any) p.dash = kSolid;
    }

    int32_t from = s.first, to = s.last;
    if (xMajor) {
        from = std::max(from, b.x0);
        to = std::min(to, b.x1 - 1);
        // Only the columns whose row lies near the band (a segment within
        // the band's rows needs no looking).
        const double span = p.width + 2.0;
        const bool within = std::min(ay, by) >= b.y0 + span && std::max(ay, by) < b.y1 - span;
        if (!within && k != 0) {
            const double c0 = major0 - 0.5 + (b.y0 - span - minor0) / k;
            const double c1 = major0 - 0.5 + (b.y1 + span - minor0) / k;
            const double cl = std::min(c0, c1), ch = std::max(c0, c1);
            if (cl > from) from = static_cast<int32_t>(std::min<double>(cl, to + 1.0));
            if (ch < to) to = static_cast<int32_t>(std::max<double>(ch, from - 1.0));
        } else if (!within) {
            const auto row = static_cast<int32_t>(s.minor >> 32);
            if (row + p.width < b.y0 || row - p.width >= b.y1) return false;
        }
        if (from > to) return false;
        return RunAny<true>(b, s, from, to, p);
    }
    from = std::max(from, b.y0);
    to = std::min(to, b.y1 - 1);
    if (from > to) return false;
    return RunAny<false>(b, s, from, to, p);
}

bool FillPolygon(const TBand& b, const TPoint* pts, const int32_t* rings, int32_t ringCount,
                 TPixel colour) {
    // Edges of every ring, closed; the rows they cross.
    using TEdge = TPolygonEdge;
    TScratch& scratch = CurrentScratch();
    std::vector<TEdge>& edges = scratch.edges;
    std::vector<double>& xs = scratch.xs;
    edges.clear();
    double ymin = 0, ymax = 0;
    const TPoint* p = pts;
    for (int32_t r = 0; r < ringCount; ++r) {
        const int32_t n = rings[r];
        for (int32_t i = 0; i < n; ++i) {
            const TPoint a = p[i], c = p[(i + 1) % n];
            if (!Finite(a.x, a.y, c.x, c.y)) return false;
            if (a.y == c.y) continue;  // crosses no row centre the rule could count
            if (edges.empty()) ymin = ymax = a.y;
            ymin = std::min({ymin, a.y, c.y});
            ymax = std::max({ymax, a.y, c.y});
            edges.push_back({a.x, a.y, c.x, c.y});
        }
        p += n;
    }
    if (edges.empty()) return false;
    const double top = std::max<double>(ymin, b.y0), bottom = std::min<double>(ymax, b.y1);
    if (!(top < bottom)) return false;
    int32_t j0 = 0, j1 = -1;
    Centres(top, bottom, j0, j1);
    j0 = std::max(j0, b.y0);
    j1 = std::min(j1, b.y1 - 1);
    if (j0 > j1) return false;

    // Where an edge crosses a row centre yc (lo <= yc < hi, its ends' y),
    // clamped to the picture and a pixel beyond.
    const double xl = -1, xr = b.width + 1;
    auto crossing = [](const TEdge& e, double yc) {
        return e.x0 + (yc - e.y0) * ((e.x1 - e.x0) / (e.y1 - e.y0));
    };
    // The work is bounded by the band's rows and the edges that cross the
    // picture in them, however many edges a polygon has beyond it (a
    // curve far larger than the picture is many pieces there): an edge
    // that misses the band's rows is left out; one that crosses every row
    // of the band left of the picture crosses each at xl, and only how
    // many such edges a row has, odd or even, changes its spans, which a
    // flip at the edge's first row and after its last keeps; one right of
    // the picture crosses each at xr, and as every row crosses an even
    // number of edges, a row that has an odd number of the others gets one
    // xr. (A crossing is monotonic in yc, so an edge whose crossings at its
    // first and last row of the band lie beyond a side lies beyond it in
    // every row between.) The spans are those of every edge looked at in
    // every row.
    const double yTop = j0 + 0.5, yBottom = j1 + 0.5;
    std::vector<uint8_t>& flips = scratch.flips;
    flips.assign(static_cast<std::size_t>(j1 - j0) + 2, 0);
    std::size_t inner = 0;
    for (const TEdge& e : edges) {
        const double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
        if (hi <= yTop || lo > yBottom) continue;
        const double xa = crossing(e, std::max(lo, yTop)), xb = crossing(e, std::min(hi, yBottom));
        if (xa < xl && xb < xl) {
            // The band's rows it crosses, [first, last].
            int32_t first = Ceil(std::max(lo, yTop) - 0.5),
                    last = Floor(std::min(hi, yBottom) - 0.5);
            while (first > j0 && first - 0.5 >= lo) --first;
            while (first <= j1 && !(first + 0.5 >= lo)) ++first;
            while (last < j1 && last + 1.5 < hi) ++last;
            while (last >= j0 && !(last + 0.5 < hi)) --last;
            if (first <= last) {
                flips[static_cast<std::size_t>(first - j0)] ^= 1;
                flips[static_cast<std::size_t>(last - j0) + 1] ^= 1;
            }
            continue;
        }
        if (xa > xr && xb > xr) continue;
        edges[inner++] = e;
    }
    edges.resize(inner);
    bool wrote = false;
    uint8_t left = 0;
    for (int32_t j = j0; j <= j1; ++j) {
        const double yc = j + 0.5;
        left ^= flips[static_cast<std::size_t>(j - j0)];
        xs.clear();
        if (left != 0) xs.push_back(xl);
        for (const TEdge& e : edges) {
            if ((e.y0 <= yc) == (e.y1 <= yc)) continue;
            double x = crossing(e, yc);
            if (!(x == x)) x = xl;
            xs.push_back(std::clamp(x, xl, xr));
        }
        if (xs.size() % 2 != 0) xs.push_back(xr);
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            int32_t c0 = 0, c1 = -1;
            Centres(xs[k], xs[k + 1], c0, c1);
            c0 = std::max(c0, b.x0);
            c1 = std::min(c1, b.x1 - 1);
            if (c0 <= c1) SpanAny(b, j, c0, c1, colour);
            wrote = wrote || c0 <= c1;
        }
    }
    return wrote;
}

}  // namespace picture
