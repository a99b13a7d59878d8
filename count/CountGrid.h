// The five count grids of q418 as the windows show them: their names,
// captions and rows, the row and column an entity is counted in, the
// header texts and every cell's text.
//
// Cells are numbered (row, col) as the window shows them: row 0 holds the
// column headers, column 0 the row headers, columns 1..13 the kinds. The
// counts are plain integers; a cell's text is formed only when someone asks
// for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jww::counting {
class TKindWalker;  // the walk that adds to the counts (KindWalk.cpp)
}  // namespace jww::counting

inline constexpr int32_t kCountCols = 14;  // column 0 + 13 kind columns
inline constexpr int32_t kKindCols = 13;
inline constexpr int32_t kGridCount = 5;  // SG1 .. SG5

// Rows of the layout that the walk and the totals address directly.
inline constexpr int32_t kSG1Block = 18;  // 16 layers, subtotal, separator
inline constexpr int32_t kSG1Total = 289;
inline constexpr int32_t kSG2Total = 17;
inline constexpr int32_t kSG3Other = 267;
inline constexpr int32_t kSG3Total = 268;
inline constexpr int32_t kSG4Other = 52;
inline constexpr int32_t kSG4Total = 53;
inline constexpr int32_t kSG5Other = 30002;
inline constexpr int32_t kSG5Total = 30003;
// SG5's storage: the "？" and total rows, the header row, then width rows,
// at first for widths 0 .. 60 only.
inline constexpr int32_t kSG5FirstRow = 3;  // where width row 1 (width 0) is stored
inline constexpr int32_t kSG5Stored = 64;

// The kind column (1..13) of an entity kind; 0 for a kind outside 1..15.
int32_t KindColumn(int32_t yn);
// The row an attribute value is counted in.
int32_t LayerRow(int32_t lgrp, int32_t lay);  // SG1; 0 when not counted there
int32_t ColourRow(int32_t col);               // SG3
int32_t LineTypeRow(int32_t ltp);             // SG4
int32_t WidthRow(int32_t wid);                // SG5

// One count grid. Before the pass it holds no text at all; once the headers
// are written every header cell has its text; a count cell shows its count,
// or nothing while it is 0; once the totals are formed every subtotal and
// total cell shows its number, "0" included.
class TCountGrid {
public:
    explicit TCountGrid(int32_t index);  // 0 .. 4 for SG1 .. SG5

    int32_t Index() const { return index_; }
    std::u16string_view Name() const;     // "SG1" .. "SG5"
    std::u16string_view Caption() const;  // the caption above the grid
    int32_t RowCount() const { return rows_; }
    int32_t ColCount() const { return kCountCols; }

    // The cell's text exactly as shown; empty outside the grid.
    std::u16string CellText(int32_t row, int32_t col) const;
    // Whether any cell of the row past its header column has a text (as
    // CellText gives it): answered from the counts, with no text built, for
    // a listing that leaves out the rows that show nothing.
    bool RowHasText(int32_t row) const;
    // The integer behind a count, subtotal or total cell (0 elsewhere).
    int32_t Count(int32_t row, int32_t col) const;
    // Whether the row is a subtotal or total row, always written by the pass.
    bool IsTotalRow(int32_t row) const;
    // The row header as the pass writes it, whether written yet or not.
    std::u16string RowHeader(int32_t row) const;
    std::u16string ColHeader(int32_t col) const;

    bool HeadersWritten() const { return headers_; }
    bool TotalsWritten() const { return totals_; }

private:
    friend class TCountPass;
    friend class jww::counting::TKindWalker;
    // Where a cell's count is stored, row by row. SG5 keeps its "？" and
    // total rows first and its width rows after them, and stores width rows
    // only as far up as anything has been counted: widths are small numbers,
    // and thirty thousand rows would cost memory and page faults for nothing.
    std::size_t Slot(int32_t row, int32_t col) const;
    int32_t& At(int32_t row, int32_t col) { return counts_[Slot(row, col)]; }
    // Gives SG5 storage for its width rows up to `row` at least.
    void StoreWidthRows(int32_t row);
    int32_t StoredWidthRows() const;

    int32_t index_;
    int32_t rows_;
    bool headers_ = false;
    bool totals_ = false;
    int32_t stored_;               // rows with storage
    std::vector<int32_t> counts_;  // stored_ x kCountCols
};
