// What a picture window keeps between frames: the view, and the highlighted
// entry it stepped to. Fit, zoom about a point, pan, resize, and stepping
// to the next or previous highlighted entry (zoomed to and marked); both
// windows call these from their keys, buttons, wheel and drag.
#pragma once

#include <cstdint>

#include "picture/Picture.h"
#include "picture/View.h"

namespace picture {

class TViewState {
public:
    TView view;
    int32_t current = -1;  // the highlighted entry stepped to; -1 none

    void Fit(const TPicture& p) { view = FitView(p.Extent(), view.width, view.height); }
    void Resize(int32_t width, int32_t height) { view = Resized(view, width, height); }
    // factor above 1 zooms in; (px, py) stays over the same drawing point.
    void ZoomAbout(double px, double py, double factor) {
        view = picture::ZoomAbout(view, px, py, factor);
    }
    void Pan(double dx, double dy) { view = picture::Pan(view, dx, dy); }

    // Steps `dir` (+1 next, -1 previous) through the highlighted entries in
    // the order of the order list, from the current one, round at the ends;
    // centres the view on the entry, zoomed so that it fills about a third
    // of the picture (a point keeps a close scale), and makes it current.
    // Answers the entry, -1 when nothing is highlighted.
    int32_t Step(const TPicture& p, int32_t dir);

    // The view that shows entry m as Step does, from this one.
    TView ViewOf(const TPicture& p, int32_t m) const;
};

}  // namespace picture
