// The entities of an area of the drawing, the way CAD users drag one: an
// area dragged left to right takes the entities that lie wholly inside it,
// one dragged right to left those that touch it. The area's edges belong to
// it. An entity is its shape as the picture draws it (picture/EntityShapes.h):
// lines and the outlines of circles and arcs, texts as their boxes, filled
// solids with their insides; a point, a mark or a block reference is its
// point, as a symbol of a fixed size on the picture has no size in the
// drawing. An entity with a number that is not finite lies nowhere.
#pragma once

#include <cstdint>
#include <vector>

#include "gaibu/JwwGaibu.h"

namespace jww::tally {

struct TArea {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // any two corners
    bool touching = false;                  // false: wholly inside
};

// Whether the area takes entry m of the order list (false when it names no
// record).
bool AreaTakes(const TJGdata& jg, int32_t m, const TArea& area);
// The entries it takes, ascending.
std::vector<int32_t> AreaEntries(const TJGdata& jg, const TArea& area);

}  // namespace jww::tally
