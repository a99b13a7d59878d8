#include "count/GridCopy.h"

std::u16string CellsAsText(const TCountGrid& grid, int32_t top, int32_t left, int32_t bottom,
                           int32_t right,
                           const std::function<bool(int32_t row, int32_t col)>& selected,
                           std::u16string_view lineBreak) {
    std::u16string text;
    if (top > bottom || left > right) return text;
    for (int32_t r = top; r <= bottom; ++r) {
        if (r > top) text += lineBreak;
        for (int32_t c = left; c <= right; ++c) {
            if (c > left) text += u'\t';
            if (!selected || selected(r, c)) text += grid.CellText(r, c);
        }
    }
    return text;
}
