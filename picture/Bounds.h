// The drawing rectangle an entity covers (its shape at any scale; symbols
// of a fixed size on the picture, such as marks, count as their point),
// and the extent of a whole store. Coordinates that are not finite leave
// an entity out: it has no place in the drawing.
#pragma once

#include <cstdint>

#include "gaibu/JwwGaibu.h"
#include "picture/View.h"

namespace picture {

// Pixels beyond a rectangle that a symbol of fixed size, a wide line or a
// block's marker may reach on the picture: the largest mark, 64 pixels
// turned by 45 degrees, reaches 46 from its point, highlighted; a block's
// name is drawn as far as this from its point.
inline constexpr double kSymbolReachPx = 200;

TRect BoundsOf(const TJGdata& jg, const TJwwEntLine& e);
TRect BoundsOf(const TJGdata& jg, const TJwwEntCircle& e);
TRect BoundsOf(const TJGdata& jg, const TJwwEntArc& e);
TRect BoundsOf(const TJGdata& jg, const TJwwEntText& e);
TRect BoundsOf(const TJGdata& jg, const TJwwEntPnt& e);
TRect BoundsOf(const TJGdata& jg, const TJwwEntMark& e);
TRect BoundsOf(const TJGdata& jg, const TJwwEntDim& e);
TRect BoundsOf(const TJGdata& jg, const TJwwEntBlk& e);
TRect BoundsOf(const TJGdata& jg, const TJwwEntSld2& e);
TRect BoundsOf(const TJGdata& jg, const TJwwEntSld3& e);
TRect BoundsOf(const TJGdata& jg, const TJwwEntSld4& e);
TRect BoundsOf(const TJGdata& jg, const TJwwEntSldC& e);
TRect BoundsOf(const TJGdata& jg, const TJwwEntSldD& e);

// Of entry m of the order list; empty when it names no record.
TRect EntryBounds(const TJGdata& jg, int32_t m);

// Of every record of the store.
TRect StoreExtent(const TJGdata& jg);

}  // namespace picture
