// The count grids on screen: a table model over one grid of the counting pass
// and the view that shows it like a string grid with one fixed row and one
// fixed column.
//
// The model holds no texts: every cell text comes from the counting unit on
// demand, so the 30,004 rows of the width grid cost a few integers each.
// Grid row 0 (the column headers) is the view's horizontal header and grid
// column 0 (the row headers) its vertical header; grid cell (row, col) is
// model cell (row - 1, col - 1). Cell (0, 0) is drawn in the corner.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include "count/CountPass.h"

class TCountGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TCountGridModel(const TCountGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text of grid cell (row, col), headers included, as shown.
    QString CellText(int row, int col) const;
    const TCountGrid& Grid() const { return grid_; }

    // Tells the views that the pass has written the grid.
    void Refresh();

private:
    const TCountGrid& grid_;
};

// The view: ranges are selected with the mouse or Shift and the arrows,
// whole rows or columns by their headers, everything by Ctrl+A or the
// corner; Ctrl+C copies, and the context menu copies, copies with headers,
// selects all or asks for the picture of the selection, as a double-click
// on a cell does.
class TCountGridView : public QTableView {
    Q_OBJECT
public:
    explicit TCountGridView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The selected cells as tab-separated text, rows separated by line
    // breaks, ready to paste into a spreadsheet; led by the rows' and
    // columns' headers when asked.
    QString SelectedText(bool withHeaders = false) const;
    // Puts SelectedText on the clipboard; leaves it alone while nothing is
    // selected.
    void CopySelection(bool withHeaders = false) const;
    // Sizes the fixed column to its new header texts.
    void RefitHeaders();

    // The selection as grid cells (headers row and column 0), the rectangle
    // that holds every selected cell; false while nothing is selected.
    bool SelectedCells(int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2) const;

    // The context menu's entries: copy, copy with headers, select all, the
    // picture of the selection.
    QAction* CopyAction() const { return copy_; }
    QAction* CopyWithHeadersAction() const { return copyWithHeaders_; }
    QAction* SelectAllAction() const { return selectAll_; }
    QAction* PictureAction() const { return picture_; }

signals:
    // A double-click on a cell, or the menu's picture entry.
    void PictureRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateActions();

    QWidget* corner_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* copyWithHeaders_ = nullptr;
    QAction* selectAll_ = nullptr;
    QAction* picture_ = nullptr;
};
