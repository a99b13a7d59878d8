// Every kind of entity as the picture shows it, from its record: straight
// pieces, curves, filled areas and dots in picture coordinates, handed to an
// output that draws them (the raster) or measures them (the hit test).
//
// The plainest readings of what the host program means (docs/picture.md, "Readings"):
// - an arc runs from its first angle to its second, counterclockwise, in
//   degrees; its flatness is the ratio of the second semi-axis to the
//   radius, its tilt turns the first axis counterclockwise; the angles are
//   the ellipse's parameter (the angle on the circle it is squeezed from);
//   equal angles make the whole ellipse;
// - a point is a dot of three pixels; a mark is a symbol of 8 pixels times
//   its scale factor (3 to 64 pixels), turned by its angle: code 0 a dot,
//   1 a plus, 2 a cross, 3 a circle, 4 a square, 5 a triangle, 6 a
//   diamond, 7 a circle with a plus, repeating every 8 codes; a negative
//   code fills the closed ones;
// - a dimension is its line and its text;
// - a block reference is a square marker of 7 pixels with a cross at the
//   insertion point, and its name as a text beside it;
// - a two-corner solid is a line in the solid's colour and width; three and
//   four corners are filled polygons in that order of corners;
// - the curved solids take their first angle as the start and their second
//   as the sweep (degrees; a full turn or more, or 0, is the whole ellipse):
//   "sc" a filled sector (centre and arc), "se" a filled segment (arc and
//   chord), "so" and "sg" a filled ring sector between the inner radius and
//   the radius (without a usable inner radius, a sector); their codes
//   change nothing in the picture.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "gaibu/JwwGaibu.h"
#include "picture/Bounds.h"
#include "picture/Curves.h"
#include "picture/Raster.h"
#include "picture/Style.h"
#include "picture/TextLayout.h"
#include "picture/View.h"

namespace picture {

inline constexpr int32_t kPointPx = 3;
inline constexpr int32_t kBlockPx = 7;
inline constexpr double kMarkPx = 8;
inline constexpr double kBlockNamePx = 12;
inline constexpr double kBlockNameGapPx = kBlockPx / 2.0 + 3;  // from the point to the name
// Pixels a highlighted line is widened by, and a highlighted dot.
inline constexpr int32_t kHighlightWiden = 1;
inline constexpr int32_t kHighlightDotGrow = 2;

struct TShapeContext {
    TShapeContext(const TJGdata& j, const TView& v, const TStyle& s, bool p)
        : jg(j), view(v), style(s), plain(p) {
        // A hundredth of a millimetre on paper, in pixels, in each layer group.
        for (int32_t g = 0; g < 17; ++g)
            widthScale[static_cast<std::size_t>(g)] =
                0.01 * GroupScale(j, g < 16 ? g : -1) * v.scale;
    }
    const TJGdata& jg;
    const TView& view;
    const TStyle& style;
    bool plain = false;                   // every line thin and solid
    std::array<double, 17> widthScale{};  // layer groups 0..15, then any other

    double X(double x) const { return view.ToX(x); }
    double Y(double y) const { return view.ToY(y); }
    TPen PenOf(const TJwwEntAttr& a) const {
        TPen p;
        p.colour = style.Colour(a.Col);
        if (!plain) {
            p.dash = TStyle::Dash(a.Ltp);
            p.width = WidthOf(a);
        }
        return p;
    }
    // The pixels a line of these attributes is wide.
    int32_t WidthOf(const TJwwEntAttr& a) const {
        if (plain) return 1;
        const auto g = static_cast<uint32_t>(a.LGrp) < 16 ? static_cast<std::size_t>(a.LGrp) : 16;
        return TStyle::WidthPx(a.Wid, widthScale[g]);
    }
    TPen ThinPen(TPixel c) const {
        TPen p;
        p.colour = c;
        return p;
    }
    // The ellipse of a circle or arc record on the picture.
    TEllipse Ellipse(double cx, double cy, double r, double he, double kaDeg) const {
        const double s = view.scale;
        const double ka = kaDeg * (kPi / 180);
        const double c = std::cos(ka), sn = std::sin(ka);
        TEllipse e;
        e.cx = X(cx);
        e.cy = Y(cy);
        // The picture's y runs down: the drawing's (x, y) is (x, -y) there.
        e.ax = s * r * c;
        e.ay = -s * r * sn;
        e.bx = -s * r * he * sn;
        e.by = -s * r * he * c;
        return e;
    }
};

// An arc's sweep from its two angles, in degrees: counterclockwise from the
// first to the second, a full turn when they are equal.
inline double ArcSweep(double sa, double ea) {
    double d = std::fmod(ea - sa, 360.0);
    if (!(d > 0)) d += 360;
    return d;
}

// A curved solid's sweep: the second angle itself, a full turn at most.
inline double SolidSweep(double da) {
    if (!std::isfinite(da) || da == 0 || std::fabs(da) >= 360) return 360;
    return da;
}

template <class Out>
void LineShape(const TShapeContext& c, const TJwwEntLine& e, Out& out) {
    out.Seg(c.PenOf(e.att), c.X(e.x1), c.Y(e.y1), c.X(e.x2), c.Y(e.y2), 0);
}

template <class Out>
void CircleShape(const TShapeContext& c, const TJwwEntCircle& e, Out& out) {
    out.Arc(c.PenOf(e.att), c.Ellipse(e.cx, e.cy, e.cr, 1, 0), 0, 2 * kPi);
}

template <class Out>
void ArcShape(const TShapeContext& c, const TJwwEntArc& e, Out& out) {
    out.Arc(c.PenOf(e.att), c.Ellipse(e.cx, e.cy, e.cr, e.he, e.ka), e.sa * (kPi / 180),
            ArcSweep(e.sa, e.ea) * (kPi / 180));
}

// The text's characters where the output draws them at this size (or
// leaves them to others), else its box.
template <class Out>
void TextShape(const TShapeContext& c, const TJwwEntText& e, Out& out) {
    const TTextPlace p = PlaceText(c.jg, e);
    if (!p.valid) return;
    if (p.charWidth > 0 && out.Listed(p.height * c.view.scale)) {
        if constexpr (requires { out.Letters(TLetters{}, std::u16string_view{}, TPixel{}); })
            out.Letters(LettersOf(p, c.view), e.st, c.style.Colour(e.att.Col));
        return;
    }
    const double vx = -p.uy * p.height, vy = p.ux * p.height;  // up the characters
    const double lx = p.ux * p.length, ly = p.uy * p.length;
    const TPoint q[4] = {{c.X(p.x), c.Y(p.y)},
                         {c.X(p.x + lx), c.Y(p.y + ly)},
                         {c.X(p.x + lx + vx), c.Y(p.y + ly + vy)},
                         {c.X(p.x + vx), c.Y(p.y + vy)}};
    out.TextBox(c.ThinPen(c.style.Colour(e.att.Col)), q);
}

template <class Out>
void PointShape(const TShapeContext& c, const TJwwEntPnt& e, Out& out) {
    out.Dot(c.style.Colour(e.att.Col), c.X(e.px), c.Y(e.py), kPointPx);
}

template <class Out>
void MarkShape(const TShapeContext& c, const TJwwEntMark& e, Out& out) {
    const double x = c.X(e.px), y = c.Y(e.py);
    const TPixel col = c.style.Colour(e.att.Col);
    const TPen pen = c.ThinPen(col);
    double size = kMarkPx * std::fabs(e.bai);
    if (!std::isfinite(size) || size == 0) size = kMarkPx;
    const double h = std::clamp(size, 3.0, 64.0) * 0.5;
    const double ang = std::isfinite(e.ang) ? e.ang * (kPi / 180) : 0;
    const double ca = std::cos(ang), sa = std::sin(ang);
    // A point of the symbol at (u, v) in its own half-sizes, turned.
    auto at = [&](double u, double v) {
        return TPoint{x + h * (u * ca - v * sa), y - h * (u * sa + v * ca)};
    };
    auto seg = [&](TPoint a, TPoint b) { out.Seg(pen, a.x, a.y, b.x, b.y, 0); };
    auto poly = [&](std::initializer_list<TPoint> pts) {
        const TPoint* p = pts.begin();
        const auto n = static_cast<int32_t>(pts.size());
        if (e.cod < 0) out.Fill(col, p, &n, 1);
        for (int32_t i = 0; i < n; ++i) seg(p[i], p[(i + 1) % n]);
    };
    out.Symbol(x, y, h);  // the symbol's square: where a pointer finds it
    const auto shape = static_cast<uint32_t>(e.cod < 0 ? -static_cast<int64_t>(e.cod) : e.cod) % 8;
    switch (shape) {
        case 0: out.Dot(col, x, y, kPointPx); break;
        case 1:
            seg(at(-1, 0), at(1, 0));
            seg(at(0, -1), at(0, 1));
            break;
        case 2:
            seg(at(-1, -1), at(1, 1));
            seg(at(-1, 1), at(1, -1));
            break;
        case 3:
        case 7: {
            TEllipse el;
            el.cx = x;
            el.cy = y;
            el.ax = h;
            el.by = h;
            if constexpr (requires { out.FillEllipse(col, el); }) {
                // An output of true curves fills the circle itself.
                if (e.cod < 0) out.FillEllipse(col, el);
            } else if (e.cod < 0) {
                std::array<TPoint, 24> ring;
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    const double t = 2 * kPi * static_cast<double>(i) / ring.size();
                    ring[i] = {el.X(t), el.Y(t)};
                }
                const auto n = static_cast<int32_t>(ring.size());
                out.Fill(col, ring.data(), &n, 1);
            }
            out.Arc(pen, el, 0, 2 * kPi);
            if (shape == 7) {
                seg(at(-1, 0), at(1, 0));
                seg(at(0, -1), at(0, 1));
            }
            break;
        }
        case 4: poly({at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)}); break;
        case 5: poly({at(0, 1), at(-0.866, -0.5), at(0.866, -0.5)}); break;
        default: poly({at(0, 1), at(1, 0), at(0, -1), at(-1, 0)}); break;
    }
}

template <class Out>
void DimShape(const TShapeContext& c, const TJwwEntDim& e, Out& out) {
    // The text over the line, where their colours differ: drawn under a
    // cover (Raster.h), where what is drawn first keeps a pixel, the text
    // goes first.
    if constexpr (requires { out.FirstKeeps(); }) {
        if (out.FirstKeeps()) {
            TextShape(c, e.txt, out);
            LineShape(c, e.lin, out);
            return;
        }
    }
    LineShape(c, e.lin, out);
    TextShape(c, e.txt, out);
}

template <class Out>
void BlockShape(const TShapeContext& c, const TJwwEntBlk& e, Out& out) {
    const double x = c.X(e.px), y = c.Y(e.py);
    const TPen pen = c.ThinPen(c.style.Colour(e.att.Col));
    const double h = kBlockPx / 2.0;
    out.Symbol(x, y, h);
    const TPoint q[4] = {{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}};
    for (int i = 0; i < 4; ++i) out.Seg(pen, q[i].x, q[i].y, q[(i + 1) % 4].x, q[(i + 1) % 4].y, 0);
    out.Seg(pen, q[0].x, q[0].y, q[2].x, q[2].y, 0);
    out.Seg(pen, q[1].x, q[1].y, q[3].x, q[3].y, 0);
    // Its name beside it, as far as a symbol reaches.
    if constexpr (requires { out.Letters(TLetters{}, std::u16string_view{}, TPixel{}); }) {
        if (!e.nam.empty() && out.Listed(kBlockNamePx)) {
            TLetters l;
            l.x = x + kBlockNameGapPx;
            l.y = y + kBlockNamePx / 2;
            l.heightPx = l.charWidthPx = kBlockNamePx;
            l.maxLengthPx = kSymbolReachPx - kBlockNameGapPx - 2;
            out.Letters(l, e.nam, pen.colour);
        }
    }
}

template <class Out>
void Solid2Shape(const TShapeContext& c, const TJwwEntSld2& e, Out& out) {
    TPen pen = c.PenOf(e.att);
    pen.colour = c.style.SolidColour(e.att.Col, e.Color);
    pen.dash = kSolid;
    out.Seg(pen, c.X(e.x1), c.Y(e.y1), c.X(e.x2), c.Y(e.y2), 0);
}

// A filled polygon with its outline, which keeps a sliver visible (where the
// output is pixels; an output of exact areas leaves it out).
template <class Out>
void FilledPolygon(const TShapeContext& c, TPixel col, const TPoint* p, const int32_t* rings,
                   int32_t ringCount, Out& out) {
    out.Fill(col, p, rings, ringCount);
    if constexpr (!Out::kOutlineFills) return;
    const TPen pen = c.ThinPen(col);
    for (int32_t r = 0; r < ringCount; ++r) {
        const int32_t n = rings[r];
        for (int32_t i = 0; i < n; ++i) {
            const TPoint a = p[i], b = p[(i + 1) % n];
            out.Seg(pen, a.x, a.y, b.x, b.y, 0);
        }
        p += n;
    }
}

template <class Out>
void Solid3Shape(const TShapeContext& c, const TJwwEntSld3& e, Out& out) {
    const TPoint p[3] = {{c.X(e.x1), c.Y(e.y1)}, {c.X(e.x2), c.Y(e.y2)}, {c.X(e.x3), c.Y(e.y3)}};
    const int32_t n = 3;
    FilledPolygon(c, c.style.SolidColour(e.att.Col, e.Color), p, &n, 1, out);
}

template <class Out>
void Solid4Shape(const TShapeContext& c, const TJwwEntSld4& e, Out& out) {
    const TPoint p[4] = {{c.X(e.x1), c.Y(e.y1)},
                         {c.X(e.x2), c.Y(e.y2)},
                         {c.X(e.x3), c.Y(e.y3)},
                         {c.X(e.x4), c.Y(e.y4)}};
    const int32_t n = 4;
    FilledPolygon(c, c.style.SolidColour(e.att.Col, e.Color), p, &n, 1, out);
}

// The curved solids: the outline as polygon rings, traced near `box` only
// (a part far from it is its chord, outside as well).
struct TCurvedOutline {
    static constexpr int32_t kMax = 2 * kMaxPieces + 8;
    std::array<TPoint, kMax> pts;
    std::array<int32_t, 2> rings{};
    int32_t ringCount = 0;
    int32_t n = 0;
    void Add(double x, double y) {
        if (n < kMax) pts[static_cast<std::size_t>(n++)] = {x, y};
    }
    void Trace(const TEllipse& e, double t0, double sweep, const TBox& box) {
        Add(e.X(t0), e.Y(t0));
        TraceArc(e, t0, sweep, box,
                 [&](double, double, double x1, double y1, bool, double) { Add(x1, y1); });
    }
    void EndRing(int32_t from) { rings[static_cast<std::size_t>(ringCount++)] = n - from; }
};

// Kept a thread, as it is large: plain memory, so that the thread's end
// has no destructor to run (picture/Scratch.h tells why that matters).
static_assert(std::is_trivially_destructible_v<TCurvedOutline>);

template <class Out>
void CurvedSolidShape(const TShapeContext& c, int32_t kind, const TJwwEntAttr& att, int32_t rgb,
                      double cx, double cy, double r, double he, double ka, double sa, double da,
                      double ri, Out& out) {
    thread_local TCurvedOutline o;
    o.n = 0;
    o.ringCount = 0;
    const TEllipse outer = c.Ellipse(cx, cy, r, he, ka);
    if (!outer.Finite()) return;
    const double t0 = std::isfinite(sa) ? sa * (kPi / 180) : 0;
    const double sweep = SolidSweep(da) * (kPi / 180);
    const bool full = std::fabs(sweep) >= 2 * kPi;
    const bool ring = (kind == 14 || kind == 15) && ri > 0 && ri < r;
    const TBox box = out.FillBox();
    if (ring) {
        const TEllipse inner = c.Ellipse(cx, cy, ri, he, ka);
        if (full) {
            o.Trace(outer, 0, 2 * kPi, box);
            o.EndRing(0);
            const int32_t from = o.n;
            o.Trace(inner, 0, 2 * kPi, box);
            o.EndRing(from);
        } else {
            o.Trace(outer, t0, sweep, box);
            o.Trace(inner, t0 + sweep, -sweep, box);
            o.EndRing(0);
        }
    } else {
        if (kind != 13 && !full) o.Add(outer.cx, outer.cy);  // a sector's centre
        o.Trace(outer, full ? 0 : t0, full ? 2 * kPi : sweep, box);
        o.EndRing(0);
    }
    FilledPolygon(c, c.style.SolidColour(att.Col, rgb), o.pts.data(), o.rings.data(), o.ringCount,
                  out);
}

template <class Out>
void SolidCShape(const TShapeContext& c, int32_t kind, const TJwwEntSldC& e, Out& out) {
    CurvedSolidShape(c, kind, e.att, e.Color, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, 0, out);
}

template <class Out>
void SolidDShape(const TShapeContext& c, int32_t kind, const TJwwEntSldD& e, Out& out) {
    CurvedSolidShape(c, kind, e.att, e.Color, e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri, out);
}

// Calls the shape of any record: f is given the kind and the record.
template <class Out>
struct TShapeOf {
    const TShapeContext& c;
    Out& out;
    void operator()(int32_t, const TJwwEntLine& e) const { LineShape(c, e, out); }
    void operator()(int32_t, const TJwwEntCircle& e) const { CircleShape(c, e, out); }
    void operator()(int32_t, const TJwwEntArc& e) const { ArcShape(c, e, out); }
    void operator()(int32_t, const TJwwEntText& e) const { TextShape(c, e, out); }
    void operator()(int32_t, const TJwwEntPnt& e) const { PointShape(c, e, out); }
    void operator()(int32_t, const TJwwEntMark& e) const { MarkShape(c, e, out); }
    void operator()(int32_t, const TJwwEntDim& e) const { DimShape(c, e, out); }
    void operator()(int32_t, const TJwwEntBlk& e) const { BlockShape(c, e, out); }
    void operator()(int32_t, const TJwwEntSld2& e) const { Solid2Shape(c, e, out); }
    void operator()(int32_t, const TJwwEntSld3& e) const { Solid3Shape(c, e, out); }
    void operator()(int32_t, const TJwwEntSld4& e) const { Solid4Shape(c, e, out); }
    void operator()(int32_t kind, const TJwwEntSldC& e) const { SolidCShape(c, kind, e, out); }
    void operator()(int32_t kind, const TJwwEntSldD& e) const { SolidDShape(c, kind, e, out); }
};

}  // namespace picture
