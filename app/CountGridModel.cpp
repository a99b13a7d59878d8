/*
 * Puts one count grid on screen as a read-only table and copies parts of it as text. The model
 * asks the grid for a text at each request, so once the grid has changed, Refresh has to tell the
 * views to ask again. In the view, selection changes run UpdateActions, and copying goes from
 * CopySelection through SelectedText to SelectedCells, which turns model indexes into grid cells.
 * The corner button is painted by an event filter, because its text comes from the grid too.
 */
#include "app/CountGridModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>

#include "count/GridCopy.h"
#include "form/FormDesign.h"
#include "form/PictureDesign.h"

// ---- TCountGridModel ----------------------------------------------------------

TCountGridModel::TCountGridModel(const TCountGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

int TCountGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means the children of a cell, and a table has none. Grid row 0 is the header,
    // so an 18-row grid gives 17 model rows.
    return parent.isValid() ? 0 : grid_.RowCount() - 1;
}

int TCountGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColCount() - 1;
}

QString TCountGridModel::CellText(int row, int col) const {
    return QString::fromStdU16String(grid_.CellText(row, col));
}

QVariant TCountGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return CellText(index.row() + 1, index.column() + 1);
}

QVariant TCountGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Alignment, font and the other roles keep Qt's defaults; the model supplies only the words.
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    return orientation == Qt::Horizontal ? CellText(0, section + 1) : CellText(section + 1, 0);
}

Qt::ItemFlags TCountGridModel::flags(const QModelIndex& index) const {
    // Selectable for copying, never editable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// The grid keeps its shape, so change signals are enough. A model reset would also clear the
// user's selection.
void TCountGridModel::Refresh() {
    const int rows = rowCount();
    const int cols = columnCount();
    emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
    emit headerDataChanged(Qt::Vertical, 0, rows - 1);
    // Both corners are inclusive, hence the minus one on each count.
    emit dataChanged(index(0, 0), index(rows - 1, cols - 1), {Qt::DisplayRole});
}

// ---- TCountGridView ------------------------------------------------------------

TCountGridView::TCountGridView(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One block at a time suits a copy that is laid out as a rectangle of cells.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* h = horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setDefaultSectionSize(kGridColWidth);
    h->setMinimumSectionSize(kGridMinColWidth);
    h->setHighlightSections(false);

    QHeaderView* v = verticalHeader();
    v->setSectionResizeMode(QHeaderView::Fixed);  // rows cannot be resized
    v->setDefaultSectionSize(fontMetrics().height() + 5);
    v->setMinimumWidth(kGridColWidth);  // the fixed column is as wide as the others
    v->setHighlightSections(false);

    // The context menu, the same as the Win32 window's; the keys work
    // without it.
    const auto text = [](std::u16string_view s) {
        // The length is passed along because a string view need not end in a zero.
        return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
    };
    copy_ = new QAction(text(kMenuCopy), this);
    copy_->setShortcut(QKeySequence::Copy);
    // The key works only while this view has the focus, so several grids in one window do not
    // compete for Ctrl+C.
    copy_->setShortcutContext(Qt::WidgetShortcut);
    // The lambda drops the checked flag that triggered carries, which could otherwise be taken for
    // withHeaders.
    connect(copy_, &QAction::triggered, this, [this] { CopySelection(false); });
    copyWithHeaders_ = new QAction(text(kMenuCopyWithHeaders), this);
    connect(copyWithHeaders_, &QAction::triggered, this, [this] { CopySelection(true); });
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    selectAll_ = new QAction(text(kMenuSelectAll), this);
    selectAll_->setShortcut(QKeySequence::SelectAll);
    selectAll_->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAll_, &QAction::triggered, this, &QTableView::selectAll);
    auto* separator2 = new QAction(this);
    separator2->setSeparator(true);
    picture_ = new QAction(text(kPictureMenuCaption), this);
    connect(picture_, &QAction::triggered, this, &TCountGridView::PictureRequested);
    // The order here is the order in the menu: ActionsContextMenu builds it from the widget's own
    // actions. Adding them also brings their shortcuts to life.
    addActions({copy_, copyWithHeaders_, separator, selectAll_, separator2, picture_});
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // There is no selection model yet, so the entries that need a selection start disabled.
    UpdateActions();
    // A double-click on a cell: its first click has made it the selection.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit PictureRequested();
    });

    // The corner cell shows grid cell (0, 0), as the width grid names its
    // header column there.
    corner_ = findChild<QAbstractButton*>();
    // Qt gives no accessor for the corner button, so it is looked up as a child. The pointer may
    // stay null, and each use of it is ready for that.
    if (corner_) corner_->installEventFilter(this);
}

void TCountGridView::setModel(QAbstractItemModel* model) {
    // The base class has to go first: it creates the selection model that is connected below.
    QTableView::setModel(model);
    if (corner_) corner_->update();
    // Copying takes a selection; the model brings a new selection model.
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &TCountGridView::UpdateActions);
    UpdateActions();
}

void TCountGridView::UpdateActions() {
    const bool any = selectionModel() && selectionModel()->hasSelection();
    copy_->setEnabled(any);
    copyWithHeaders_->setEnabled(any);
    picture_->setEnabled(any);
}

// Takes the union of all selected ranges. Model rows 2 to 4 and columns 0 to 3 come out as row1 3,
// col1 1, row2 5, col2 4. The four outputs are written only when the answer is true.
bool TCountGridView::SelectedCells(int32_t& row1, int32_t& col1, int32_t& row2,
                                   int32_t& col2) const {
    if (!selectionModel()) return false;
    const QItemSelection sel = selectionModel()->selection();
    if (sel.isEmpty()) return false;
    int top = sel.first().top(), bottom = sel.first().bottom();
    int left = sel.first().left(), right = sel.first().right();
    for (const QItemSelectionRange& r : sel) {
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
        left = std::min(left, r.left());
        right = std::max(right, r.right());
    }
    // Model cell (r, c) is grid cell (r + 1, c + 1).
    row1 = top + 1;
    col1 = left + 1;
    row2 = bottom + 1;
    col2 = right + 1;
    return true;
}

QString TCountGridView::SelectedText(bool withHeaders) const {
    const auto* m = qobject_cast<const TCountGridModel*>(model());
    if (!m || !selectionModel()) return {};
    int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    if (!SelectedCells(row1, col1, row2, col2)) return {};
    const QItemSelection sel = selectionModel()->selection();
    // Model cell (r, c) is grid cell (r + 1, c + 1).
    const auto selected = [&sel, m](int32_t row, int32_t col) {
        // The rectangle may hold cells that are not selected; this test lets the copy functions
        // tell them apart.
        return sel.contains(m->index(row - 1, col - 1));
    };
    return QString::fromStdU16String(
        withHeaders ? CellsWithHeadersAsText(m->Grid(), row1, col1, row2, col2, selected)
                    : CellsAsText(m->Grid(), row1, col1, row2, col2, selected));
}

void TCountGridView::CopySelection(bool withHeaders) const {
    const QString text = SelectedText(withHeaders);
    // Selected blank cells can give an empty text. It still replaces the clipboard's content,
    // while no selection leaves that alone.
    if (!text.isEmpty() || (selectionModel() && selectionModel()->hasSelection())) {
        QApplication::clipboard()->setText(text);
    }
}

void TCountGridView::RefitHeaders() {
    // Lays the headers out again from their size hints, which follow the current header texts.
    updateGeometries();
    if (corner_) corner_->update();
}

bool TCountGridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == corner_ && event->type() == QEvent::Paint) {
        const auto* m = qobject_cast<const TCountGridModel*>(model());
        QPainter p(corner_);
        QStyleOptionHeader opt;
        opt.initFrom(corner_);
        // Replaces the state initFrom took from the button, so hovering or pressing does not
        // change the corner's look.
        opt.state = QStyle::State_Enabled | QStyle::State_Raised;
        opt.rect = corner_->rect();
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.text = m ? m->CellText(0, 0) : QString();
        opt.textAlignment = Qt::AlignCenter;
        corner_->style()->drawControl(QStyle::CE_Header, &opt, &p, corner_);
        // Stops the event here; otherwise the button would go on to paint itself over the text.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}
