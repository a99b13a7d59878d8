// The entities behind a count: which cells count an entity, and which
// entities a selection of cells (or a label) counts.
//
// Every cell of the five grids and every one of the thirteen labels counts a
// set of entities. The rows an entity lands in come from the counting pass's
// own rules (KindColumn, LayerRow, ColourRow, LineTypeRow, WidthRow), taken
// here through one function, EntityRows, so that what a cell counts and what
// a picture highlights for it are the same entities by construction. The
// subtotal and total rows count the union of the rows they sum, and SG2 the
// same as SG1's subtotals and grand total.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "count/CountPass.h"

// The cells that count one entity: its kind column, and in each grid the
// count row it lands in (never a subtotal or total row). Row 0 means that
// the grid does not count it: SG1 and SG2 for a layer group or layer outside
// 0..15. `col` 0 means that the entity is counted nowhere.
struct TEntityRows {
    int32_t col = 0;
    std::array<int32_t, kGridCount> row{};  // SG1 .. SG5
};

// For an entity of kind `yn` with these attributes.
TEntityRows EntityRows(int32_t yn, const TJwwEntAttr& att);
// Its row in grid `grid` alone (EntityRows(yn, att).row[grid] for a kind
// that is counted).
int32_t GridRow(int32_t grid, const TJwwEntAttr& att);
// The attributes of the record that entry m of the order list names, and
// the entry's kind in `yn`; null when m is outside the list or the entry
// names no record.
const TJwwEntAttr* EntryAttr(const TJGdata& jg, int32_t m, int32_t& yn);
// For entry m of the store's order list; col 0 when m is outside the list or
// the entry names no record (the pass counts such an entry nowhere).
TEntityRows EntryRows(const TJGdata& jg, int32_t m);

// Whether the cell (row, col) of grid `grid` (0 .. 4 for SG1 .. SG5) counts
// an entity with these rows: a count row, a subtotal or a total row. Header
// cells, separator rows and cells outside the grid count nothing.
bool CellCounts(int32_t grid, int32_t row, int32_t col, const TEntityRows& e);

// A cell of a grid.
struct TCellRef {
    int32_t grid = 0;
    int32_t row = 0;
    int32_t col = 0;
    bool operator==(const TCellRef&) const = default;
};
// Every cell that counts an entity with these rows, grid by grid, each grid's
// count row first, then its subtotal and total rows; none when col is 0.
std::vector<TCellRef> CellsCounting(const TEntityRows& e);

// What a user chose: a rectangle of cells of one grid (any corners, header
// cells and rows allowed; they count nothing), or one of the labels.
class TCountSelection {
public:
    TCountSelection() = default;  // selects nothing
    static TCountSelection Cells(int32_t grid, int32_t row1, int32_t col1, int32_t row2,
                                 int32_t col2);
    static TCountSelection Cell(int32_t grid, int32_t row, int32_t col) {
        return Cells(grid, row, col, row, col);
    }
    static TCountSelection Label(int32_t label);  // 0 .. 12 for Label1 .. Label13

    bool IsLabel() const { return label_ >= 0; }
    int32_t LabelIndex() const { return label_; }
    int32_t Grid() const { return grid_; }
    // The rectangle, normalised to top <= bottom and left <= right.
    int32_t Top() const { return top_; }
    int32_t Left() const { return left_; }
    int32_t Bottom() const { return bottom_; }
    int32_t Right() const { return right_; }

    // Whether some selected cell (or the label) lies in kind column `col`.
    bool ColumnSelected(int32_t col) const {
        return col > 0 && col < kCountCols && colOn_[static_cast<std::size_t>(col)];
    }
    // Whether some selected cell (or the label) counts the entity.
    bool Counts(const TEntityRows& e) const {
        if (!ColumnSelected(e.col)) return false;
        return label_ >= 0 || RowSelected(e.row[static_cast<std::size_t>(grid_)]);
    }
    // Whether count row `row` of the grid is selected, itself or through
    // its subtotal or the total.
    bool RowSelected(int32_t row) const {
        const auto r = static_cast<std::size_t>(row);
        return r < rowOn_.size() && rowOn_[r] != 0;
    }

private:
    int32_t label_ = -1;
    int32_t grid_ = 0;
    int32_t top_ = 0, left_ = 0, bottom_ = -1, right_ = -1;
    std::array<bool, kCountCols> colOn_{};
    // By count row of the grid: whether the row itself, its subtotal or the
    // total is selected.
    std::vector<uint8_t> rowOn_;
};

// The order-list indices (ascending) of the entities the selection counts.
// `walked` is the number of entries the pass looked at (TCountPass::Walked):
// a walk stopped by Escape counted only those, and the cells' sets are
// theirs. The labels count every record, however far the walk went.
std::vector<int32_t> SelectEntities(const TJGdata& jg, const TCountSelection& sel,
                                    int32_t walked = INT32_MAX);
