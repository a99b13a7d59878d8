// The text that copying cells of a count grid gives: the cells of the
// selection's bounding rows and columns, separated by tabs, rows separated
// by line breaks, ready to paste into a spreadsheet. A cell inside the
// bounds but outside the selection contributes an empty field, so the
// pasted cells keep their places. Copied with their headers, the rows and
// columns keep their names too, as a table with a heading line and a
// heading column.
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

// The same cells led by their headers: a first line with the corner cell
// (0, 0) and the column headers of `left` .. `right`, then every row led by
// its row header. Headers are always given, selected or not; a range that
// already takes in row 0 or column 0 gets no second copy of it.
std::u16string CellsWithHeadersAsText(
    const TCountGrid& grid, int32_t top, int32_t left, int32_t bottom, int32_t right,
    const std::function<bool(int32_t row, int32_t col)>& selected = {},
    std::u16string_view lineBreak = u"\n");

// The same for any table whose cells `cell(row, col)` gives, row 0 its
// column headings: the cells of rows `top` .. `bottom` and columns `left`
// .. `right`, every one selected; with `headings`, led by the line of
// row 0's cells of those columns (unless the range takes in row 0). A tally's
// table is copied so.
std::u16string TableCellsAsText(const std::function<std::u16string(int32_t row, int32_t col)>& cell,
                                int32_t top, int32_t left, int32_t bottom, int32_t right,
                                bool headings, std::u16string_view lineBreak = u"\n");

// The entries of a count grid's context menu, the same in every window,
// with their access keys.
inline constexpr std::u16string_view kMenuCopy = u"コピー(&C)";
inline constexpr std::u16string_view kMenuCopyWithHeaders = u"見出し付きでコピー(&H)";
inline constexpr std::u16string_view kMenuSelectAll = u"すべて選択(&A)";
