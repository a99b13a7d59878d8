// The picture as SVG: the same shapes as the pixel picture (EntityShapes),
// with true arcs for circles and arcs, so that the drawing stays sharp at
// any zoom of a viewer. The content is in the picture's pixels (to a
// thousandth) with the y axis up, as the drawing's; one transform on the
// root group flips it, and texts are flipped back.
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
// - Highlighted entities are drawn in the highlight colour, over all the
//   rest (dimmed): in a last group "highlight" that holds the same layer
//   groups and layers again ("lg1-lit", "ly1-2-lit"), each entity once.
//
// Why pixels and not drawing units under a scaling transform: a renderer in
// wide use (librsvg 2.54) draws nothing of a non-scaling stroke under a
// transform that shrinks drawing units of ten thousand to a few pixels.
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
    // Order-list entries to write (ascending), as the picture finds those a
    // view shows (TPicture::EntriesShown); null: every entity. A window's
    // zoomed view is then the size of what it shows, not of the drawing.
    const std::vector<int32_t>* entries = nullptr;
};

// Hands the document to `sink` in pieces (of about a megabyte); answers
// false as soon as the sink does.
bool WriteSvg(const TJGdata& jg, const TSvgOptions& o,
              const std::function<bool(std::string_view)>& sink);

}  // namespace picture
