// The view: which part of the drawing a picture shows. A centre in drawing
// units, a scale in pixels per drawing unit and a picture size in pixels;
// the drawing's y axis points up, the picture's down.
#pragma once

#include <cstdint>

namespace picture {

// A rectangle in drawing units; empty when x0 > x1 or y0 > y1 (or NaN).
struct TRect {
    double x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    bool Empty() const { return !(x0 <= x1 && y0 <= y1); }
    void Add(double x, double y);  // finite points only
    void Add(const TRect& r);
};

// A rectangle of the picture's pixels, [x0, x1) x [y0, y1).
struct TPixelArea {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

struct TView {
    double cx = 0, cy = 0;  // the drawing point at the picture's centre
    double scale = 1;       // pixels per drawing unit
    int32_t width = 1, height = 1;

    // Drawing to picture: pixel (i, j) covers [i, i + 1) x [j, j + 1).
    double ToX(double x) const { return (x - cx) * scale + width * 0.5; }
    double ToY(double y) const { return height * 0.5 - (y - cy) * scale; }
    double FromX(double px) const { return (px - width * 0.5) / scale + cx; }
    double FromY(double py) const { return (height * 0.5 - py) / scale + cy; }
    // The drawing rectangle the picture shows, widened by `marginPx` pixels.
    TRect Shown(double marginPx = 0) const;

    // Whether the view can be drawn: a finite centre, a finite scale above 0
    // and a size of at least one pixel.
    bool Valid() const;
};

// The scales a view takes: within these, a picture of a few thousand
// pixels keeps a pixel's width one the doubles can tell.
inline constexpr double kMinScale = 1e-307;
inline constexpr double kMaxScale = 1e300;
// A scale within them. A scale worked out from a span that is tiny, zero
// or as wide as the doubles go may come out as 0 or infinite: that is as
// close to its end as the doubles went, and is taken as that end. NaN
// (no scale at all) is 1.
double ClampScale(double s);

// The view that shows all of `extent` in a picture of this size, with a
// margin of a few pixels. An empty extent (nothing to show, or nothing with
// finite coordinates) shows the area around the origin; an extent of one
// point (or one line along an axis) is shown at a scale that makes it
// visible; an extent too wide for doubles is brought within them. An
// extent with an infinite side shows the area around the origin too.
TView FitView(const TRect& extent, int32_t width, int32_t height);

// The same view, zoomed by `factor` (above 1 closer) about the picture
// point (px, py), which keeps showing the same drawing point.
TView ZoomAbout(const TView& v, double px, double py, double factor);
// The same view, moved by (dx, dy) pixels: the drawing follows the pointer.
TView Pan(const TView& v, double dx, double dy);
// The same view at another picture size, around the same centre and scale.
TView Resized(const TView& v, int32_t width, int32_t height);

}  // namespace picture
