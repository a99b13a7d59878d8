// The picture as SVG: the same shapes as the pixel picture (EntityShapes),
// written in drawing coordinates under one transform on the root group that
// flips the y axis (texts are flipped back), with true arcs for circles and
// arcs, so that the drawing stays sharp at any zoom of a viewer.
//
// - Layer groups and layers are <g> groups, labelled with their names
//   (data-name, and a <title> a viewer shows); entities of a layer group or
//   layer outside 0..15 (only the adders make them) go to a last group.
// - Within a layer, the entities of one style (colour, width, dash pattern)
//   are one <path>; fills are one path per colour (even-odd), texts one
//   <g> per colour.
// - Strokes keep their width in pixels at any zoom (vector-effect
//   non-scaling-stroke); widths and dash patterns are those of the pixel
//   picture at the picture's size.
// - xml:lang="ja" and a font list with Japanese faces.
// - Highlighted entities are drawn in the highlight colour in their own
//   groups, and once more on top of everything (<use>), the rest dimmed.
//
// Coordinates are written to a thousandth of a pixel at the picture's size.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "picture/View.h"

namespace picture {

struct TSvgOptions {
    TView view;          // the picture's size and the part of the drawing it shows
    bool plain = false;  // every line thin and solid
    // Order-list entries to highlight; when given (even empty), every other
    // entity is dimmed.
    const std::vector<int32_t>* highlight = nullptr;
};

// Hands the document to `sink` in pieces (of about a megabyte); answers
// false as soon as the sink does.
bool WriteSvg(const TJGdata& jg, const TSvgOptions& o,
              const std::function<bool(std::string_view)>& sink);

}  // namespace picture
