// What a picture of a selection says in words, in the grids' own words: the
// line for a selection ("線 0－F: 3") and the description of one entity
// (its kind, layer group and layer, colour, line type and width, and the
// cells that count it).
#pragma once

#include <cstdint>
#include <string>

#include "count/CountSets.h"

// The selection's columns and rows as the grid heads them, and how many
// entities it holds: "線 0－F: 3", "線～文字 線色1～線色10: 120",
// "線幅 線 0: 5" in SG5 (whose rows are bare numbers), "線データ数: 12" for
// a label.
std::u16string SelectionText(const TCountSelection& sel, int32_t count);

// The name of an entity kind 1..15 ("線", "円", "円弧", ...); empty for
// any other number.
std::u16string KindName(int32_t yn);

// Lines (separated by "\n") that describe entry m of the order list: its
// kind and place in the whole list ("線 (全 87 要素中 1 番目)"), its layer group and layer with
// their names, its colour, line type and width, and, grid by grid, the cells that count it. Empty
// when m names no entity.
std::u16string EntityText(const TJGdata& jg, int32_t m);
