// The counting pass: counts the entities of a store by kind and, for each
// kind, by layer group and layer, line colour, line type and line width, in
// five count grids with subtotals and totals.
//
// The unit knows no toolkit: both windows of q418 (Qt and Win32) and the
// command-line tool run the very same pass and read the very same cell texts. The counts are plain
// integers; a cell's text is formed only when someone asks for it, so the
// walk over a million entities touches no strings.
//
// Cells are numbered (row, col) as the window shows them: row 0 holds the
// column headers, column 0 the row headers, columns 1..13 the kinds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gaibu/JwwGaibu.h"

inline constexpr int32_t kCountCols = 14;  // column 0 + 13 kind columns
inline constexpr int32_t kKindCols = 13;
inline constexpr int32_t kGridCount = 5;    // SG1 .. SG5
inline constexpr int32_t kLabelCount = 13;  // Label1 .. Label13
inline constexpr int32_t kProgressStep = 100;

// Status texts of the pass.
inline constexpr std::u16string_view kStatusStart = u"要素数をカウントします";
inline constexpr std::u16string_view kStatusDone = u"要素数をカウントしました";
// "要素数カウント中(ESC:中断)：" + number + "／" + EntN.
std::u16string ProgressText(int32_t number, int32_t entN);

// The bare captions of Label1 .. Label13 (index 0 .. 12), as designed.
const std::array<std::u16string_view, kLabelCount>& LabelCaptions();
// The numbers that the pass appends to them, from the store's counters.
std::array<int32_t, kLabelCount> LabelNumbers(const TJGdata& jg);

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

// The pass itself, over the five grids it owns.
class TCountPass {
public:
    TCountPass();

    // Shows a status text (and repaints it at once, in the window).
    using TStatusFn = std::function<void(const std::u16string&)>;
    // Receives the numbers for Label1 .. Label13.
    using TLabelsFn = std::function<void(const std::array<int32_t, kLabelCount>&)>;

    // The whole pass, in its fixed order: start text, label numbers, headers,
    // the walk (a progress text before entries 0, 100, 200, ..., then the
    // Escape key; held down, it ends the walk), totals, the copy into SG2,
    // the final text. Either function may be empty.
    void Run(const TJGdata& jg, const TStatusFn& status, const TLabelsFn& labels);

    // The steps of Run, for callers and tests that need them apart.
    void WriteHeaders();
    // Answers true when every entry was walked, false when Escape stopped it.
    bool Walk(const TJGdata& jg, const TStatusFn& status);
    void FormTotals();

    const TCountGrid& Grid(int32_t index) const { return grids_[static_cast<std::size_t>(index)]; }
    const TCountGrid& SG1() const { return grids_[0]; }
    const TCountGrid& SG2() const { return grids_[1]; }
    const TCountGrid& SG3() const { return grids_[2]; }
    const TCountGrid& SG4() const { return grids_[3]; }
    const TCountGrid& SG5() const { return grids_[4]; }

    // Entries of the order list that were looked at (stopped walks stop short).
    int32_t Walked() const { return walked_; }
    bool Stopped() const { return stopped_; }

private:
    std::array<TCountGrid, kGridCount> grids_;
    int32_t walked_ = 0;
    bool stopped_ = false;
};
