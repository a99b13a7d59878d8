// A count grid on the Win32 window: an owner-drawn grid over one grid of
// the counting pass, shown like a string grid with one fixed row (the column
// headers) and one fixed column (the row headers) that stay in place while
// the rest scrolls.
//
// The view holds no texts: it asks the counting unit for the text of each
// cell it paints, so the 30,004 rows of the width grid cost nothing here.
// The user can scroll (live while the scroll box is dragged), select a range
// of cells with the mouse or Shift and the arrow keys, whole rows or columns
// by clicking or dragging over their headers, everything with Ctrl+A or the
// corner cell, widen or narrow a column by dragging its border in the header
// row, and copy the selected cells with Ctrl+C as tab-separated text. A
// right click (or the context-menu key) opens a menu to show the picture of
// the selection, copy, copy with the rows' and columns' headers, or select
// all; a double-click shows the picture too. Nothing is editable. Nothing is
// selected until the user selects something.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "count/CountPass.h"
#include "form/FormDesign.h"

class TCountGridView {
public:
    static constexpr int kDefaultColWidth = kGridColWidth;
    static constexpr int kMinColWidth = kGridMinColWidth;

    // Registers the window class once per process.
    static void Register(HINSTANCE instance);
    // Creates the view as a child of `parent`; the view lives as long as
    // its window and is freed with it.
    static TCountGridView* Create(HWND parent, const TCountGrid& grid, HFONT font,
                                  const wchar_t* name);

    HWND Handle() const { return hwnd_; }
    const TCountGrid& Grid() const { return grid_; }

    // The text of grid cell (row, col) as shown, headers included.
    std::u16string CellText(int32_t row, int32_t col) const { return grid_.CellText(row, col); }

    // The selected range, in grid numbering (rows and columns from 1); when
    // nothing is selected, the current cell alone.
    struct TRange {
        int32_t top, left, bottom, right;
    };
    TRange Selection() const;
    bool HasSelection() const { return hasSelection_; }
    // Selects a range of non-fixed cells (clamped to the grid) and makes
    // its far corner the current cell.
    void Select(int32_t top, int32_t left, int32_t bottom, int32_t right);
    // Selects every non-fixed cell; the current cell goes to the first.
    void SelectAll();
    // The selected cells as tab-separated text, rows on lines of their own,
    // led by their headers when asked; empty while nothing is selected.
    std::u16string SelectedText(bool withHeaders = false) const;
    // Puts SelectedText on the clipboard; leaves it alone while nothing is
    // selected.
    void CopySelection(bool withHeaders = false) const;

    int ColWidth(int32_t col) const { return colW_[static_cast<std::size_t>(col)]; }
    void SetColWidth(int32_t col, int width);
    int RowHeight() const { return rowH_; }
    int32_t TopRow() const { return topRow_; }
    int32_t LeftCol() const { return leftCol_; }

    // The grid's texts have changed: repaint, and scroll back to the top.
    void Refresh();

    // Called whenever the selection changes, by the user or by Select.
    std::function<void()> SelectionChanged;
    // Shows the picture of the selection: called for a double-click on a
    // cell, a header or the corner (once it has selected), and for the
    // context menu's first entry, the default one, which is greyed while
    // this is empty or nothing is selected.
    std::function<void()> ShowPicture;

private:
    TCountGridView(const TCountGrid& grid, HFONT font);
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

    void Paint(HDC dc, const RECT& client);
    void PaintCell(HDC dc, const RECT& r, int32_t row, int32_t col);
    void UpdateScrollBars();
    // Rows and columns that fit wholly below and right of the fixed ones.
    int32_t VisibleRows() const;
    int32_t VisibleCols() const;
    int32_t MaxTopRow() const;
    int32_t MaxLeftCol() const;
    void ScrollTo(int32_t topRow, int32_t leftCol);
    void MakeVisible(int32_t row, int32_t col);
    // The cell under a client point; row or col is -1 beyond the last one.
    struct THit {
        int32_t row = -1, col = -1;
    };
    THit HitTest(int x, int y) const;
    // The column whose right border is under x in the header row, or -1.
    int32_t BorderAt(int x, int y) const;
    int ColLeft(int32_t col) const;  // client x of a shown column's left edge
    void MoveCurrent(int32_t row, int32_t col, bool extend);
    // Sets the selection's corners: where it started and the current cell.
    void SetCorners(int32_t anchorRow, int32_t anchorCol, int32_t row, int32_t col);
    // Calls SelectionChanged when the selection differs from `before`
    // (taken while `had` told whether there was one).
    void NotifyIfChanged(const TRange& before, bool had);
    // Opens the context menu at a screen point and carries out its choice.
    void ContextMenu(POINT at);

    HWND hwnd_ = nullptr;
    const TCountGrid& grid_;
    HFONT font_;
    std::array<int, kCountCols> colW_;
    int rowH_ = 18;
    int32_t topRow_ = 1;                     // the first scrolling row shown
    int32_t leftCol_ = 1;                    // the first scrolling column shown
    int32_t anchorRow_ = 1, anchorCol_ = 1;  // where the selection started
    int32_t curRow_ = 1, curCol_ = 1;        // the current cell, its far corner
    bool hasSelection_ = false;
    // What a drag with the left button selects: cells, or whole rows or
    // columns from their headers.
    enum class TDrag { None, Cells, Rows, Cols } selecting_ = TDrag::None;
    int32_t sizingCol_ = -1;
    int sizingX_ = 0, sizingW_ = 0;
};
