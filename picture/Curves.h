// Circles, arcs and their elliptic forms as chains of straight pieces, as
// many as their size on the picture needs: a piece strays at most a quarter
// of a pixel from the curve. Only the parts near a given rectangle are
// refined: a part whose bounding disc misses it stays one chord, so a huge
// circle of which a little shows costs what that little needs, and the
// work is bounded whatever the numbers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace picture {

inline constexpr double kPi = 3.14159265358979323846;

// P(t) = (cx, cy) + a cos t + b sin t, in picture coordinates; a and b are
// perpendicular (the semi-axes).
struct TEllipse {
    double cx = 0, cy = 0;
    double ax = 0, ay = 0;
    double bx = 0, by = 0;
    double X(double t) const { return cx + ax * std::cos(t) + bx * std::sin(t); }
    double Y(double t) const { return cy + ay * std::cos(t) + by * std::sin(t); }
    // The longer semi-axis. Its square overflows for a semi-axis beyond
    // 1e154 pixels, and an infinite radius made every part of the curve
    // pass near any box: such a one is measured without squares.
    double MaxRadius() const {
        const double r = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
        return std::isfinite(r) ? r : std::max(std::hypot(ax, ay), std::hypot(bx, by));
    }
    // Pixels along the curve per radian of its parameter: the root of the
    // mean of the semi-axes' squares (a circle's radius), without squares
    // where they overflow.
    double PerRadian() const {
        const double p = std::sqrt((ax * ax + ay * ay + bx * bx + by * by) * 0.5);
        return std::isfinite(p)
                   ? p
                   : std::hypot(std::hypot(ax, ay), std::hypot(bx, by)) * std::sqrt(0.5);
    }
    bool Finite() const {
        return std::isfinite(cx) && std::isfinite(cy) && std::isfinite(ax) && std::isfinite(ay) &&
               std::isfinite(bx) && std::isfinite(by);
    }
};

struct TBox {
    double x0, y0, x1, y1;
};

inline constexpr double kCurveTolerance = 0.25;  // pixels
inline constexpr int32_t kMaxPieces = 1 << 14;   // per curve, whatever its size
// Curves up to this radius (pixels) are cut into equal pieces, stepped by a
// rotation: a few multiplications a piece. Larger ones are refined only
// near the box.
inline constexpr double kUniformRadius = 8192;

// Pieces of a curve of equal angle taken together: as many as make about a
// twentieth of a turn, at most a quarter, so that a block lies within the
// disc over its chord widened by its bulge.
inline constexpr int32_t kBlockPieces = 8;

// Calls piece(x0, y0, x1, y1, near, along) for consecutive pieces from t0
// over `sweep` radians (either sign, at most a full turn): `near` tells
// whether the piece may touch `box`; pieces that cannot are whole chords of
// the part they stand for, which lies outside the box as well. `along` is
// the distance along the curve, in pixels, from its start to the piece's
// (by the parameter, the same for a piece whatever the box), for a dash
// pattern to run on.
template <class F>
void TraceArc(const TEllipse& e, double t0, double sweep, const TBox& box, F&& piece) {
    if (!e.Finite() || !std::isfinite(t0) || !std::isfinite(sweep)) return;
    sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);
    const double r = e.MaxRadius();
    const double perRadian = e.PerRadian();
    auto near = [&](double x0, double y0, double x1, double y1, double bulge) {
        const double mx = (x0 + x1) * 0.5, my = (y0 + y1) * 0.5;
        // Half the chord, by |dx| + |dy| (no less, and no square root).
        const double reach = (std::fabs(x1 - x0) + std::fabs(y1 - y0)) * 0.5 + bulge;
        return mx + reach >= box.x0 && mx - reach <= box.x1 && my + reach >= box.y0 &&
               my - reach <= box.y1;
    };
    if (r <= kUniformRadius) {
        // Pieces of equal angle, each within the tolerance of the curve,
        // stepped by a rotation in blocks that start from the points of a
        // coarser rotation: the same points whatever the box, and a block
        // that cannot reach the box is one chord, its pieces not worked out.
        int32_t n = 1;
        if (r > kCurveTolerance) {
            const double step = std::sqrt(8 * kCurveTolerance / r);
            n = static_cast<int32_t>(std::min(std::fabs(sweep) / step + 1, double{kMaxPieces}));
        }
        const double d = sweep / n;
        const double dc = std::cos(d), ds = std::sin(d);
        const int32_t k = std::min(kBlockPieces, n);
        const double bc = std::cos(d * k), bs = std::sin(d * k);
        // A block of at most a quarter turn bulges out from its chord by
        // r (1 - cos(k d / 2)), less than r (1 - cos(k d)); a longer one
        // (a curve of a few pieces) is looked at piece by piece.
        const bool skip = k * std::fabs(d) <= kPi / 2;
        const double bulge = r * (1 - bc);
        double cu = std::cos(t0), su = std::sin(t0);
        double x0 = e.cx + e.ax * cu + e.bx * su, y0 = e.cy + e.ay * cu + e.by * su;
        const double alongStep = std::fabs(d) * perRadian;
        for (int32_t first = 0; first < n; first += k) {
            const int32_t pieces = std::min(k, n - first);
            // The next block's start, by the coarse rotation.
            double nc, ns;
            if (pieces == k) {
                nc = cu * bc - su * bs;
                ns = su * bc + cu * bs;
            } else {
                nc = std::cos(t0 + sweep);
                ns = std::sin(t0 + sweep);
            }
            const double xe = e.cx + e.ax * nc + e.bx * ns, ye = e.cy + e.ay * nc + e.by * ns;
            if (skip && !near(x0, y0, xe, ye, bulge)) {
                piece(x0, y0, xe, ye, false, first * alongStep);
            } else {
                double c = cu, sn = su;
                double px = x0, py = y0;
                for (int32_t i = 1; i <= pieces; ++i) {
                    double x1 = xe, y1 = ye;
                    if (i < pieces) {
                        const double c2 = c * dc - sn * ds;
                        sn = sn * dc + c * ds;
                        c = c2;
                        x1 = e.cx + e.ax * c + e.bx * sn;
                        y1 = e.cy + e.ay * c + e.by * sn;
                    }
                    piece(px, py, x1, y1, true, (first + i - 1) * alongStep);
                    px = x1;
                    py = y1;
                }
            }
            cu = nc;
            su = ns;
            x0 = xe;
            y0 = ye;
        }
        return;
    }
    // Parts of at most a quarter turn, so that a part lies within the
    // disc over its chord widened by its bulge.
    const int32_t quarters =
        std::max(1, static_cast<int32_t>(std::ceil(std::fabs(sweep) / (kPi / 2))));
    struct TPart {
        double t0, t1;
        double x0, y0, x1, y1;
        int32_t depth;
    };
    TPart stack[64];
    int32_t pieces = 0;
    for (int32_t q = 0; q < quarters; ++q) {
        const double ta = t0 + sweep * q / quarters, tb = t0 + sweep * (q + 1) / quarters;
        int32_t top = 0;
        stack[top++] = {ta, tb, e.X(ta), e.Y(ta), e.X(tb), e.Y(tb), 0};
        while (top > 0) {
            const TPart p = stack[--top];
            const double half = std::fabs(p.t1 - p.t0) * 0.5;
            const double bulge = r * (1 - std::cos(half));
            const bool in = near(p.x0, p.y0, p.x1, p.y1, bulge);
            if (!in || bulge <= kCurveTolerance || p.depth >= 50 || top >= 62 ||
                pieces >= kMaxPieces) {
                piece(p.x0, p.y0, p.x1, p.y1, in, std::fabs(p.t0 - t0) * perRadian);
                ++pieces;
                continue;
            }
            const double tm = (p.t0 + p.t1) * 0.5;
            const double xm = e.X(tm), ym = e.Y(tm);
            stack[top++] = {tm, p.t1, xm, ym, p.x1, p.y1, p.depth + 1};  // the later half waits
            stack[top++] = {p.t0, tm, p.x0, p.y0, xm, ym, p.depth + 1};
        }
    }
}

}  // namespace picture
