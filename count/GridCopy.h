// The text that copying cells of a count grid gives: the cells of the
// selection's bounding rows and columns, separated by tabs, rows separated
// by line breaks, ready to paste into a spreadsheet. A cell inside the
// bounds but outside the selection contributes an empty field, so the
// pasted cells keep their places.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "count/CountPass.h"

// Cells are given in grid numbering (row 0 and column 0 are the headers);
// the bounds are inclusive. `selected`, when given, tells which cells inside
// the bounds are selected; without it every cell is.
std::u16string CellsAsText(const TCountGrid& grid, int32_t top, int32_t left, int32_t bottom,
                           int32_t right,
                           const std::function<bool(int32_t row, int32_t col)>& selected = {},
                           std::u16string_view lineBreak = u"\n");
