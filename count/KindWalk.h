// The kind walk of the counting pass: every entity of a store's order list
// added to the cells it counts in. KindWalk.cpp says how it stays fast.
#pragma once

#include <cstdint>
#include <functional>

#include "count/CountGrid.h"
#include "gaibu/JwwGaibu.h"

namespace jww::counting {

// Counts the entities of the order list of `jg` (no more than EntN, nor
// than the list holds) into SG1, SG3, SG4 and SG5, adding to what they
// hold, `step` entries at a time: before each stretch beforeStretch(m) is
// asked with the number of its first entry (0, step, 2 * step, ...), and
// its answer false ends the walk there. Answers the entries walked: all of
// them, or the first entry of the stretch that was not walked. Every entry
// walked is in the grids when it returns.
int32_t WalkKinds(const TJGdata& jg, TCountGrid& sg1, TCountGrid& sg3, TCountGrid& sg4,
                  TCountGrid& sg5, int32_t step, const std::function<bool(int32_t)>& beforeStretch);

}  // namespace jww::counting
