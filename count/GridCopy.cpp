/*
 * Builds the copied text in one routine, Cells, which the three public functions call with a cell
 * callback and two header flags. Cells gets the row and column numbers from Lines first, then
 * walks them row by row, so a prepended header is just one more number in the list.
 */
#include "count/GridCopy.h"

#include <vector>

namespace {

// The numbers `first` .. `last`, led by 0 when `header` is set and the
// range does not start there already.
std::vector<int32_t> Lines(int32_t first, int32_t last, bool header) {
    std::vector<int32_t> lines;
    if (first > last) return lines;
    // With a header, 3 .. 5 gives 0, 3, 4, 5, while 0 .. 2 stays as it is.
    if (header && first > 0) lines.push_back(0);
    for (int32_t i = first; i <= last; ++i) lines.push_back(i);
    return lines;
}

using TCellFn = std::function<std::u16string(int32_t, int32_t)>;

std::u16string Cells(const TCellFn& cell, int32_t top, int32_t left, int32_t bottom, int32_t right,
                     const std::function<bool(int32_t, int32_t)>& selected,
                     std::u16string_view lineBreak, bool headers, bool headingColumn) {
    std::u16string text;
    const std::vector<int32_t> rows = Lines(top, bottom, headers);
    const std::vector<int32_t> cols = Lines(left, right, headers && headingColumn);
    // An inverted range gives empty text even when headers are asked for, since Lines adds no 0 to
    // it.
    if (rows.empty() || cols.empty()) return text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) text += lineBreak;
        for (std::size_t j = 0; j < cols.size(); ++j) {
            if (j > 0) text += u'\t';
            const int32_t r = rows[i], c = cols[j];
            // Header cells bypass `selected`; without a heading column, column 0 counts as data.
            const bool header = headers && (r == 0 || (headingColumn && c == 0));
            // The tab is already written, so a skipped cell still holds its place.
            if (header || !selected || selected(r, c)) text += cell(r, c);
        }
    }
    return text;
}

}  // namespace

std::u16string CellsAsText(const TCountGrid& grid, int32_t top, int32_t left, int32_t bottom,
                           int32_t right,
                           const std::function<bool(int32_t row, int32_t col)>& selected,
                           std::u16string_view lineBreak) {
    // With headers off, row 0 or column 0 inside the bounds must pass `selected` too.
    return Cells([&](int32_t r, int32_t c) { return grid.CellText(r, c); }, top, left, bottom,
                 right, selected, lineBreak, false, true);
}

std::u16string CellsWithHeadersAsText(const TCountGrid& grid, int32_t top, int32_t left,
                                      int32_t bottom, int32_t right,
                                      const std::function<bool(int32_t row, int32_t col)>& selected,
                                      std::u16string_view lineBreak) {
    return Cells([&](int32_t r, int32_t c) { return grid.CellText(r, c); }, top, left, bottom,
                 right, selected, lineBreak, true, true);
}

std::u16string TableCellsAsText(const TCellFn& cell, int32_t top, int32_t left, int32_t bottom,
                                int32_t right, bool headings, std::u16string_view lineBreak) {
    // The empty function tests false in Cells, so no cell is skipped.
    return Cells(cell, top, left, bottom, right, {}, lineBreak, headings, false);
}
