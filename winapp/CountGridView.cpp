/*
 * Shows a count grid in a child window of its own, with scrolling, column sizing, range selection,
 * copying as text and a context menu. Register has to run before Create; from then on Proc finds
 * the view through the window's user data and hands messages to OnMessage, and the view lives as
 * long as its window. Row 0 and column 0 are fixed headers, so scroll positions and selections
 * count from 1. The selection is the rectangle between an anchor and the current cell, and mouse
 * and keys change it through MoveCurrent or SetCorners, which repaint and report a changed range.
 * Painting and hit testing both work from topRow_, leftCol_ and the column widths, and so have to
 * agree.
 */
#include "winapp/CountGridView.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "count/GridCopy.h"
#include "form/PictureDesign.h"

namespace {

constexpr wchar_t kGridClass[] = L"Q418CountGrid";
constexpr int kBorderSlop = 3;  // pixels either side of a column border that grab it
constexpr int kTextPad = 2;

// The context menu's commands.
enum : UINT { kCmdCopy = 1, kCmdCopyWithHeaders, kCmdSelectAll, kCmdPicture };

// Both character types are 16 bits wide on Windows. The pointer lives no longer than the string,
// so callers keep the string in a variable while they use it.
const wchar_t* WText(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

}  // namespace

void TCountGridView::Register(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Without this style a window gets no WM_LBUTTONDBLCLK, and a double-click could not show the
    // picture.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;  // painted whole, off screen first
    wc.lpszClassName = kGridClass;
    RegisterClassExW(&wc);
}

TCountGridView::TCountGridView(const TCountGrid& grid, HFONT font) : grid_(grid), font_(font) {
    colW_.fill(kDefaultColWidth);
}

// The window owns the view: destroying the window deletes it, so the caller must not. The window
// starts with no size, and the parent has to place it.
TCountGridView* TCountGridView::Create(HWND parent, const TCountGrid& grid, HFONT font,
                                       const wchar_t* name) {
    auto* view = new TCountGridView(grid, font);
    HWND h = CreateWindowExW(
        WS_EX_CLIENTEDGE, kGridClass, name,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL, 0, 0, 0, 0, parent, nullptr,
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), view);
    return h ? view : nullptr;  // a view whose window failed was freed with it
}

// WM_NCCREATE brings the view's pointer, the last argument of CreateWindowExW; a message before it
// finds none and gets the default handling. WM_NCDESTROY is the last message a window gets, so the
// view is deleted there, after the user data is cleared.
LRESULT CALLBACK TCountGridView::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* v = static_cast<TCountGridView*>(
            reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams);
        v->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(v));
    }
    auto* v = reinterpret_cast<TCountGridView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!v) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete v;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    return v->OnMessage(msg, wp, lp);
}

// ---- geometry ---------------------------------------------------------------

int32_t TCountGridView::VisibleRows() const {
    RECT r;
    GetClientRect(hwnd_, &r);
    // Whole rows under the header: 200 pixels with rows of 20 give (200 - 20) / 20 = 9. At least 1
    // is returned, so that paging still moves in a tiny window. rowH_ must be set by then.
    return std::max<int32_t>(1, (r.bottom - rowH_) / rowH_);
}

// Counts the columns that fit wholly from leftCol_ on, so the result changes with the scroll
// position when widths differ. With a header of 80, columns of 100 and a client width of 350, two
// fit: 280 is within it, 380 is not.
int32_t TCountGridView::VisibleCols() const {
    RECT r;
    GetClientRect(hwnd_, &r);
    int x = colW_[0];
    int32_t n = 0;
    for (int32_t c = leftCol_; c < kCountCols && x + colW_[static_cast<std::size_t>(c)] <= r.right;
         ++c) {
        x += colW_[static_cast<std::size_t>(c)];
        ++n;
    }
    return std::max<int32_t>(1, n);
}

int32_t TCountGridView::MaxTopRow() const {
    // The top row that brings the last row to the bottom: with 101 rows, header included, and 20
    // visible, it is 81, which shows 81 to 100.
    return std::max<int32_t>(1, grid_.RowCount() - VisibleRows());
}

int32_t TCountGridView::MaxLeftCol() const {
    // The last columns that fit wholly, counted from the right.
    RECT r;
    GetClientRect(hwnd_, &r);
    int room = r.right - colW_[0];
    int32_t c = kCountCols - 1;
    // Steps left while the next column still fits beside those taken. With a header of 80, columns
    // of 100 and a width of 350, room starts at 270: one step leaves 170, and the next would need
    // 200, so the last two columns show.
    while (c > 1 &&
           room - colW_[static_cast<std::size_t>(c)] >= colW_[static_cast<std::size_t>(c - 1)]) {
        room -= colW_[static_cast<std::size_t>(c)];
        --c;
    }
    return c;
}

// For a column scrolled off to the left the loop does not run and the header's width comes back,
// so callers must check for that case themselves.
int TCountGridView::ColLeft(int32_t col) const {
    if (col == 0) return 0;
    int x = colW_[0];
    for (int32_t c = leftCol_; c < col; ++c) x += colW_[static_cast<std::size_t>(c)];
    return x;
}

// A point above or left of the window, as a drag can give, leaves the defaults of THit in place.
// Past the last row the row is -1, and past the last column the column keeps its default.
TCountGridView::THit TCountGridView::HitTest(int x, int y) const {
    THit h;
    if (y >= 0) {
        if (y < rowH_) {
            h.row = 0;
        } else {
            // With topRow_ 11 and rows of 20, y = 45 gives 11 + 25 / 20 = 12.
            const int32_t r = topRow_ + (y - rowH_) / rowH_;
            h.row = r < grid_.RowCount() ? r : -1;
        }
    }
    if (x >= 0) {
        if (x < colW_[0]) {
            h.col = 0;
        } else {
            int left = colW_[0];
            for (int32_t c = leftCol_; c < kCountCols; ++c) {
                if (x < left + colW_[static_cast<std::size_t>(c)]) {
                    h.col = c;
                    break;
                }
                left += colW_[static_cast<std::size_t>(c)];
            }
        }
    }
    return h;
}

// Gives the column whose right edge is near, which is the one a drag sizes, or -1. Borders can be
// grabbed in the header row alone. With a first column of 80, x from 77 to 83 gives 0; where two
// borders are close, the left one wins.
int32_t TCountGridView::BorderAt(int x, int y) const {
    if (y < 0 || y >= rowH_) return -1;
    int right = colW_[0];
    if (std::abs(x - right) <= kBorderSlop) return 0;
    for (int32_t c = leftCol_; c < kCountCols; ++c) {
        right += colW_[static_cast<std::size_t>(c)];
        if (std::abs(x - right) <= kBorderSlop) return c;
    }
    return -1;
}

void TCountGridView::SetColWidth(int32_t col, int width) {
    if (col < 0 || col >= kCountCols) return;
    colW_[static_cast<std::size_t>(col)] = std::max(kMinColWidth, width);
    // A new width changes how many columns fit, and with it the bar's page.
    UpdateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

// ---- scrolling --------------------------------------------------------------

void TCountGridView::UpdateScrollBars() {
    // A bar shows only while there is something to scroll to: once every
    // column (or row) fits, the page covers the whole range and the bar
    // goes, as a string grid's does, rather than stay without a thumb.
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 1;
    // Windows lets the thumb go as far as nMax - nPage + 1, which for rows equals MaxTopRow():
    // with 101 rows and 20 visible, 100 - 20 + 1 = 81.
    si.nMax = grid_.RowCount() - 1;
    si.nPage = static_cast<UINT>(VisibleRows());
    si.nPos = topRow_;
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
    si.nMax = kCountCols - 1;
    si.nPage = static_cast<UINT>(VisibleCols());
    si.nPos = leftCol_;
    SetScrollInfo(hwnd_, SB_HORZ, &si, TRUE);
}

// Positions out of range are clamped here, so callers may pass topRow_ - 1 or a whole page too
// far. Nothing is repainted when the clamped position is the present one.
void TCountGridView::ScrollTo(int32_t topRow, int32_t leftCol) {
    topRow = std::clamp<int32_t>(topRow, 1, MaxTopRow());
    leftCol = std::clamp<int32_t>(leftCol, 1, MaxLeftCol());
    if (topRow == topRow_ && leftCol == leftCol_) return;
    topRow_ = topRow;
    leftCol_ = leftCol;
    UpdateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

// Scrolls no further than needed. With top row 11 and 20 visible, row 35 gives 35 - 20 + 1 = 16,
// which puts it at the bottom; a row or column before the first shown becomes the first.
void TCountGridView::MakeVisible(int32_t row, int32_t col) {
    int32_t top = topRow_;
    if (row < top)
        top = row;
    else if (row >= top + VisibleRows())
        top = row - VisibleRows() + 1;
    int32_t left = leftCol_;
    if (col < left) {
        left = col;
    } else {
        RECT r;
        GetClientRect(hwnd_, &r);
        // Scroll right until the column fits wholly, or is the first shown.
        while (left < col) {
            // With a header of 80, columns of 100 and a width of 350, reaching column 4 from left
            // column 1 takes 480, then 380, then 280 pixels, so column 3 becomes the first shown.
            int right = colW_[0];
            for (int32_t c = left; c <= col; ++c) right += colW_[static_cast<std::size_t>(c)];
            if (right <= r.right) break;
            ++left;
        }
    }
    ScrollTo(top, left);
}

// ---- selection --------------------------------------------------------------

TCountGridView::TRange TCountGridView::Selection() const {
    return {std::min(anchorRow_, curRow_), std::min(anchorCol_, curCol_),
            std::max(anchorRow_, curRow_), std::max(anchorCol_, curCol_)};
}

// Compares the ordered ranges, so corners that change places within the same rectangle are not
// reported. The flag is needed because Selection() gives a range even when nothing is selected: a
// first selection equal to it must still be told.
void TCountGridView::NotifyIfChanged(const TRange& before, bool had) {
    const TRange now = Selection();
    if (SelectionChanged && (!had || now.top != before.top || now.left != before.left ||
                             now.bottom != before.bottom || now.right != before.right))
        SelectionChanged();
}

// Sets both corners without scrolling, unlike MoveCurrent, so that a whole column can be selected
// while the view stays put. The lower bound of 1 for lastRow keeps the clamp's limits in order
// when the grid has no rows. It may be called before the window exists.
void TCountGridView::SetCorners(int32_t anchorRow, int32_t anchorCol, int32_t row, int32_t col) {
    const TRange before = Selection();
    const bool had = hasSelection_;
    const int32_t lastRow = std::max(1, grid_.RowCount() - 1);
    anchorRow_ = std::clamp<int32_t>(anchorRow, 1, lastRow);
    anchorCol_ = std::clamp<int32_t>(anchorCol, 1, kCountCols - 1);
    curRow_ = std::clamp<int32_t>(row, 1, lastRow);
    curCol_ = std::clamp<int32_t>(col, 1, kCountCols - 1);
    hasSelection_ = true;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
    NotifyIfChanged(before, had);
}

// The first corner becomes the anchor and the second the current cell, from which the arrow keys
// and Shift go on.
void TCountGridView::Select(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    SetCorners(top, left, bottom, right);
}

void TCountGridView::SelectAll() {
    // The current cell stays in view: the first one, where the whole grid
    // starts.
    SetCorners(grid_.RowCount() - 1, kCountCols - 1, 1, 1);
}

// Row and column may be out of range, so the keys can simply add or subtract. With extend the
// anchor stays: from a single cell in row 3, Shift and Down select rows 3 to 4, and Shift and Up
// then shrink that to row 3 again.
void TCountGridView::MoveCurrent(int32_t row, int32_t col, bool extend) {
    const TRange before = Selection();
    const bool had = hasSelection_;
    row = std::clamp<int32_t>(row, 1, std::max(1, grid_.RowCount() - 1));
    col = std::clamp<int32_t>(col, 1, kCountCols - 1);
    curRow_ = row;
    curCol_ = col;
    if (!extend) {
        anchorRow_ = row;
        anchorCol_ = col;
    }
    hasSelection_ = true;
    MakeVisible(row, col);
    InvalidateRect(hwnd_, nullptr, FALSE);
    NotifyIfChanged(before, had);
}

std::u16string TCountGridView::SelectedText(bool withHeaders) const {
    if (!hasSelection_) return {};
    const TRange s = Selection();
    // Windows' clipboard text ends its lines with CR LF.
    return withHeaders
               ? CellsWithHeadersAsText(grid_, s.top, s.left, s.bottom, s.right, {}, u"\r\n")
               : CellsAsText(grid_, s.top, s.left, s.bottom, s.right, {}, u"\r\n");
}

void TCountGridView::CopySelection(bool withHeaders) const {
    if (!hasSelection_) return;
    // The text is made before the clipboard is opened, so other programs are kept from it as
    // briefly as possible, and an exception here cannot leave it open.
    const std::u16string text = SelectedText(withHeaders);
    if (!OpenClipboard(hwnd_)) return;
    EmptyClipboard();
    // The closing NUL is part of the data: three characters take (3 + 1) * 2 = 8 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* p = GlobalLock(mem)) {
            std::memcpy(p, text.c_str(), bytes);
            GlobalUnlock(mem);
            // Once SetClipboardData succeeds the memory belongs to the system and must not be
            // freed; after a failure it is still ours.
            if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
        } else {
            GlobalFree(mem);
        }
    }
    CloseClipboard();
}

// The point is in screen coordinates.
void TCountGridView::ContextMenu(POINT at) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    // The same entries as the Qt window's, with the keys that do the same,
    // and last, after a separator, the picture of the selection (what a
    // double-click does).
    const bool canShow = hasSelection_ && ShowPicture;
    const std::u16string picture(kPictureMenuCaption);
    const UINT copyFlags = MF_STRING | (hasSelection_ ? 0u : MF_GRAYED);
    const std::u16string copy = std::u16string(kMenuCopy) + u"\tCtrl+C";
    const std::u16string withHeaders(kMenuCopyWithHeaders);
    const std::u16string all = std::u16string(kMenuSelectAll) + u"\tCtrl+A";
    AppendMenuW(menu, copyFlags, kCmdCopy, WText(copy));
    AppendMenuW(menu, copyFlags, kCmdCopyWithHeaders, WText(withHeaders));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kCmdSelectAll, WText(all));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | (canShow ? 0u : MF_GRAYED), kCmdPicture, WText(picture));
    // With TPM_RETURNCMD the choice comes back as the result and no WM_COMMAND is sent. 0 means
    // that nothing was chosen, which is why the commands start at 1. The menu is destroyed before
    // the command runs.
    const UINT cmd = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x,
                       at.y, 0, hwnd_, nullptr));
    DestroyMenu(menu);
    switch (cmd) {
        case kCmdCopy: CopySelection(false); break;
        case kCmdCopyWithHeaders: CopySelection(true); break;
        case kCmdSelectAll: SelectAll(); break;
        case kCmdPicture:
            if (ShowPicture) ShowPicture();
            break;
        default: break;
    }
}

// To be called when the grid's contents have changed: the bars are worked out anew from its row
// count and the view goes back to the start. The corners of the selection stay as they are.
void TCountGridView::Refresh() {
    topRow_ = 1;
    leftCol_ = 1;
    UpdateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

// ---- painting ---------------------------------------------------------------

void TCountGridView::PaintCell(HDC dc, const RECT& r, int32_t row, int32_t col) {
    const bool fixed = row == 0 || col == 0;
    const TRange s = Selection();
    const bool selected = hasSelection_ && !fixed && row >= s.top && row <= s.bottom &&
                          col >= s.left && col <= s.right;
    // The grid lines, fixed and normal: the right and bottom edges of every
    // cell, in the shadow colour of buttons, dark enough to tell the cells
    // apart at a glance (the light face colour could hardly be seen on the
    // white of the cells).
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    // One pixel is left at the right and bottom, where the shadow colour just filled in shows
    // through as the grid line.
    RECT inner = r;
    inner.right -= 1;
    inner.bottom -= 1;
    if (fixed) {
        FillRect(dc, &inner, GetSysColorBrush(COLOR_BTNFACE));
        // A raised cell: a light line along its top and left edges.
        DrawEdge(dc, &inner, BDR_RAISEDINNER, BF_TOPLEFT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    } else {
        FillRect(dc, &inner, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    }
    const std::u16string text = grid_.CellText(row, col);
    if (!text.empty()) {
        RECT t = inner;
        t.left += kTextPad;
        t.right -= kTextPad;
        DrawTextW(dc, WText(text), static_cast<int>(text.size()), &t,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                      (row == 0 ? DT_CENTER : DT_LEFT));
    }
    // The frame depends on the focus, so the focus messages repaint the grid.
    if (!fixed && row == curRow_ && col == curCol_ && GetFocus() == hwnd_)
        DrawFocusRect(dc, &inner);
}

void TCountGridView::Paint(HDC dc, const RECT& client) {
    // Right of the last column and below the last row: the cells' own
    // background, as the grid has no more cells there.
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    const int32_t rows = grid_.RowCount();
    // After header row 0 the loop jumps to the first row shown: with topRow_ 11 it paints 0, 11,
    // 12 and so on. The columns go the same way from 0 to leftCol_. A last row or column that fits
    // in part is painted too, though VisibleRows and VisibleCols leave it out.
    for (int y = 0, row = 0; y < client.bottom && row < rows;
         y += rowH_, row = row == 0 ? topRow_ : row + 1) {
        int x = 0;
        for (int32_t col = 0; x < client.right && col < kCountCols;
             col = col == 0 ? leftCol_ : col + 1) {
            const RECT cell{x, y, x + colW_[static_cast<std::size_t>(col)], y + rowH_};
            PaintCell(dc, cell, row, col);
            x = cell.right;
        }
    }
    SelectObject(dc, oldFont);
}

// ---- messages ---------------------------------------------------------------

LRESULT TCountGridView::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE: {
            HDC dc = GetDC(hwnd_);
            HGDIOBJ old = SelectObject(dc, font_);
            TEXTMETRICW tm{};
            GetTextMetricsW(dc, &tm);
            SelectObject(dc, old);
            ReleaseDC(hwnd_, dc);
            // A font 16 pixels high gives rows of 21. This has to be set before the first WM_SIZE,
            // as the geometry divides by it; Windows sends WM_CREATE earlier.
            rowH_ = std::max<int>(16, tm.tmHeight + 5);
            return 0;
        }
        case WM_SIZE:
            // A larger window may show more rows than are left below topRow_, so the position is
            // clamped again. ScrollTo returns early when the position holds, yet the page size has
            // changed, hence the separate update of the bars.
            ScrollTo(topRow_, leftCol_);
            UpdateScrollBars();
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        // Claims the erasing as done: Paint fills the whole client area, and a separate erase
        // would flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            RECT client;
            GetClientRect(hwnd_, &client);
            // Off screen first, so that scrolling does not flicker.
            HDC mem = CreateCompatibleDC(dc);
            HBITMAP bmp = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right),
                                                 std::max<LONG>(1, client.bottom));
            HGDIOBJ oldBmp = SelectObject(mem, bmp);
            Paint(mem, client);
            BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
            // A bitmap cannot be deleted properly while it is selected into a device context, so
            // the old one goes back first.
            SelectObject(mem, oldBmp);
            DeleteObject(bmp);
            DeleteDC(mem);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: InvalidateRect(hwnd_, nullptr, FALSE); return 0;
        case WM_GETDLGCODE:
            // Arrows and characters are the grid's; Enter and Escape stay
            // with the window (Enter presses its default button).
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_VSCROLL:
        case WM_HSCROLL: {
            const bool vert = msg == WM_VSCROLL;
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_ALL;
            GetScrollInfo(hwnd_, vert ? SB_VERT : SB_HORZ, &si);
            int32_t pos = vert ? topRow_ : leftCol_;
            const int32_t page = vert ? VisibleRows() : VisibleCols();
            switch (LOWORD(wp)) {
                case SB_LINEUP: pos -= 1; break;
                case SB_LINEDOWN: pos += 1; break;
                case SB_PAGEUP: pos -= page; break;
                case SB_PAGEDOWN: pos += page; break;
                case SB_THUMBTRACK:
                // The position is taken from SCROLLINFO because the message itself carries 16
                // bits, too few for a grid of more than 65535 rows.
                case SB_THUMBPOSITION: pos = si.nTrackPos; break;  // live while dragged
                case SB_TOP: pos = 1; break;
                case SB_BOTTOM: pos = vert ? MaxTopRow() : MaxLeftCol(); break;
                default: break;
            }
            if (vert)
                ScrollTo(pos, leftCol_);
            else
                ScrollTo(topRow_, pos);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            const int delta = GET_WHEEL_DELTA_WPARAM(wp);
            ScrollTo(topRow_ - delta / WHEEL_DELTA * 3, leftCol_);
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT) {
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(hwnd_, &p);
                if (sizingCol_ >= 0 || BorderAt(p.x, p.y) >= 0) {
                    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                    // TRUE stops the default handling, which would put the class's arrow back.
                    return TRUE;
                }
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus(hwnd_);
            const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
            const int32_t border = BorderAt(x, y);
            // Borders are tested before cells, as their grab zone lies over the header cells on
            // both sides: a press there sizes a column and leaves the selection alone.
            if (border >= 0) {
                sizingCol_ = border;
                sizingX_ = x;
                // The width at the press is kept, and moves are measured from it, not from the
                // last move: a press at x = 300 on a column of 100 gives 140 at x = 340. A drag
                // past the least width and back thus stays in step with the pointer.
                sizingW_ = colW_[static_cast<std::size_t>(border)];
                SetCapture(hwnd_);
                return 0;
            }
            const THit h = HitTest(x, y);
            const bool extend = (wp & MK_SHIFT) != 0 && hasSelection_;
            const int32_t lastRow = grid_.RowCount() - 1;
            if (h.row >= 1 && h.col >= 1) {
                MoveCurrent(h.row, h.col, extend);
                selecting_ = TDrag::Cells;
            } else if (h.row == 0 && h.col >= 1) {
                // A column header: the whole column, or every column from
                // the one the selection started at with Shift.
                SetCorners(lastRow, extend ? anchorCol_ : h.col, 1, h.col);
                selecting_ = TDrag::Cols;
            } else if (h.col == 0 && h.row >= 1) {
                // A row header: the whole row or, with Shift, the rows from the anchor's on, so
                // anchor row 5 and a press on row 8 select 5 to 8. The current cell is put in
                // column 1, the anchor in the last column.
                SetCorners(extend ? anchorRow_ : h.row, kCountCols - 1, h.row, 1);
                selecting_ = TDrag::Rows;
            } else if (h.row == 0 && h.col == 0) {
                SelectAll();
            }
            // With the capture, moves and the button's release arrive even when the pointer has
            // left the window. The corner starts no drag and so takes none.
            if (selecting_ != TDrag::None) SetCapture(hwnd_);
            // A double-click on a cell, a header or the corner shows the
            // picture of what it selected; no drag goes on from it.
            if (msg == WM_LBUTTONDBLCLK && h.row >= 0 && h.col >= 0 && hasSelection_ &&
                ShowPicture) {
                // The capture is given up before the callback, as a window opened by it would
                // otherwise not get the mouse.
                if (GetCapture() == hwnd_) ReleaseCapture();
                selecting_ = TDrag::None;
                ShowPicture();
            }
            return 0;
        }
        case WM_RBUTTONDOWN: {
            // A cell outside the selection becomes the selection; inside it,
            // the menu works on the selection as it is.
            SetFocus(hwnd_);
            const THit h = HitTest(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            const TRange s = Selection();
            const bool inside = hasSelection_ && h.row >= s.top && h.row <= s.bottom &&
                                h.col >= s.left && h.col <= s.right;
            // The menu comes later: DefWindowProcW turns the button's release into WM_CONTEXTMENU,
            // and by then this selection is in place.
            if (h.row >= 1 && h.col >= 1 && !inside) MoveCurrent(h.row, h.col, false);
            return 0;
        }
        case WM_CONTEXTMENU: {
            POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            if (at.x == -1 && at.y == -1) {
                // From the keyboard: at the current cell, or at the grid's
                // corner when that is scrolled out of view.
                RECT r;
                GetClientRect(hwnd_, &r);
                // The middle of the current row: with rows of 20, topRow_ 11 and curRow_ 12 it is
                // 20 * 2 + 10 = 50. A cell beyond the right or bottom edge is clamped to that
                // edge.
                const int y = rowH_ * (curRow_ - topRow_ + 1) + rowH_ / 2;
                const int x = ColLeft(curCol_) + kTextPad;
                at = {std::clamp<int>(x, 0, std::max<int>(0, r.right - 1)),
                      std::clamp<int>(y, 0, std::max<int>(0, r.bottom - 1))};
                if (curCol_ < leftCol_ || curRow_ < topRow_) at = {0, 0};
                ClientToScreen(hwnd_, &at);
            }
            ContextMenu(at);
            return 0;
        }
        case WM_MOUSEMOVE: {
            const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
            if (sizingCol_ >= 0) {
                SetColWidth(sizingCol_, sizingW_ + (x - sizingX_));
            } else if (selecting_ != TDrag::None) {
                RECT r;
                GetClientRect(hwnd_, &r);
                // Beyond an edge the grid scrolls on by one.
                int32_t row, col;
                // topRow_ + VisibleRows() is the first row not wholly shown, so making it visible
                // moves the grid on by one: with 11 and 20 it is row 31, and the top becomes 12.
                // No timer runs, so scrolling goes on while the mouse moves. Inside the window, a
                // point on no row keeps the current one.
                if (y < rowH_)
                    row = topRow_ - 1;
                else if (y >= r.bottom)
                    row = topRow_ + VisibleRows();
                else
                    row = HitTest(x, y).row >= 1 ? HitTest(x, y).row : curRow_;
                if (x < colW_[0])
                    col = leftCol_ - 1;
                else if (x >= r.right)
                    col = leftCol_ + VisibleCols();
                else
                    col = HitTest(x, y).col >= 1 ? HitTest(x, y).col : curCol_;
                if (selecting_ == TDrag::Cols) {
                    // Whole columns: the rows stay all of them. The corners
                    // are kept inside the grid before it scrolls to them.
                    if (col != curCol_) {
                        SetCorners(anchorRow_, anchorCol_, 1, col);
                        // curCol_ is read after SetCorners has clamped it. topRow_ is passed as
                        // the row, since the current row is 1 and making that visible would throw
                        // the view back to the top.
                        MakeVisible(topRow_, curCol_);
                    }
                } else if (selecting_ == TDrag::Rows) {
                    if (row != curRow_) {
                        SetCorners(anchorRow_, anchorCol_, row, 1);
                        // The same the other way round: leftCol_ keeps the view from jumping back
                        // to column 1.
                        MakeVisible(curRow_, leftCol_);
                    }
                } else if (row != curRow_ || col != curCol_) {
                    MoveCurrent(row, col, true);
                }
            }
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (sizingCol_ >= 0 || selecting_ != TDrag::None) {
                // The drag is ended before ReleaseCapture, which sends WM_CAPTURECHANGED at once
                // and so comes back here; it then finds nothing to do. The same message ends the
                // drag when another window takes the capture.
                sizingCol_ = -1;
                selecting_ = TDrag::None;
                if (msg == WM_LBUTTONUP) ReleaseCapture();
            }
            return 0;
        case WM_KEYDOWN: {
            // A negative result means that the key is down.
            const bool shift = GetKeyState(VK_SHIFT) < 0;
            const bool ctrl = GetKeyState(VK_CONTROL) < 0;
            switch (wp) {
                case 'C':
                    if (ctrl) CopySelection();
                    return 0;
                case 'A':
                    if (ctrl) SelectAll();
                    return 0;
                case VK_INSERT:
                    if (ctrl) CopySelection();
                    return 0;
                case VK_UP: MoveCurrent(curRow_ - 1, curCol_, shift); return 0;
                case VK_DOWN: MoveCurrent(curRow_ + 1, curCol_, shift); return 0;
                case VK_LEFT: MoveCurrent(curRow_, curCol_ - 1, shift); return 0;
                case VK_RIGHT: MoveCurrent(curRow_, curCol_ + 1, shift); return 0;
                // MoveCurrent clamps the step: from row 5 with 20 visible, Page Up asks for -15
                // and gets row 1.
                case VK_PRIOR: MoveCurrent(curRow_ - VisibleRows(), curCol_, shift); return 0;
                case VK_NEXT: MoveCurrent(curRow_ + VisibleRows(), curCol_, shift); return 0;
                // Home and End stay in the row; with Ctrl they go to the first or last cell of the
                // grid.
                case VK_HOME: MoveCurrent(ctrl ? 1 : curRow_, 1, shift); return 0;
                case VK_END:
                    MoveCurrent(ctrl ? grid_.RowCount() - 1 : curRow_, kCountCols - 1, shift);
                    return 0;
                default: break;
            }
            break;
        }
        default: break;
    }
    // Messages that left the switch with break end here too, such as WM_SETCURSOR away from a
    // border, which then gets the arrow.
    return DefWindowProcW(hwnd_, msg, wp, lp);
}
