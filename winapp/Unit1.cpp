/*
 * Runs the main window: tabbed pages, one of labels and five of grids, above a status line and a
 * panel with buttons. The constructor creates the controls and lays them out; after that Proc
 * finds the form in the window's user data and OnMessage turns messages into calls of the base
 * form's handlers. The form shows its results through hooks such as ShowLabelM, ShowLabels and
 * ShowCounts. RunMessageLoop offers a message to PreTranslate first, then to the dialog keys, and
 * dispatches it last. Labels and grid cells open one picture window, held in picture_, which must
 * be closed before FormClose because it draws from the form's store.
 */
#include "winapp/Unit1.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "form/FormDesign.h"
#include "form/PictureDesign.h"
#include "winapp/Panel.h"

namespace {

constexpr wchar_t kFormClass[] = L"Q418Form";
constexpr UINT_PTR kTimer1Id = 1;

// Adds one monitor's work area, which leaves out the taskbar, as left, top, width and height: a
// work area from x 1920 to 3840 becomes left 1920, width 1920. A monitor that gives no information
// is skipped, and TRUE goes on to the next.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(monitor, &mi)) {
        const RECT& w = mi.rcWork;
        reinterpret_cast<std::vector<TScreenRect>*>(data)->push_back(
            {w.left, w.top, w.right - w.left, w.bottom - w.top});
    }
    return TRUE;
}

BOOL CALLBACK SetFontOn(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}

// IsWindowVisible is also false while a parent is hidden. Button2 is created without WS_VISIBLE,
// so this test keeps its keys and commands from acting.
bool IsUsable(HWND h) { return h && IsWindowVisible(h) && IsWindowEnabled(h); }

}  // namespace

// ---- TForm1 -------------------------------------------------------------------

TForm1::TForm1(HINSTANCE instance, std::u16string exePath)
    : TCountForm(std::move(exePath)), instance_(instance) {
    // Runs once per process, however many forms are made, and before the first window, since the
    // form, its panels and its grids are created by class name.
    static const bool registered = [instance] {
        RegisterFormClass(instance, Proc, kFormClass);
        RegisterPanelClass(instance);
        TCountGridView::Register(instance);
        return true;
    }();
    (void)registered;

    font_ = CreateFormFont();

    // The design's client size, until the placement is applied.
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_CONTROLPARENT;
    RECT r{0, 0, kDesignClientWidth, kDesignClientHeight};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    CreateWindowExW(exStyle, kFormClass, W(std::u16string(kFormTitle)), style, CW_USEDEFAULT,
                    CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance,
                    this);
    // Proc sets Handle during the creation; null means that it failed, and there is nothing to put
    // controls on.
    if (Handle) {
        BuildControls();
        Layout();
    }
}

TForm1::~TForm1() {
    // The picture window goes first, as it draws from the store and is owned by this window. The
    // font goes last, after the controls that use it.
    ClosePicture();
    if (Handle) DestroyWindow(Handle);
    if (font_) DeleteObject(font_);
}

void TForm1::BuildControls() {
    // Takes WS_CHILD for granted but not WS_VISIBLE, which the caller must give. Place and size
    // may be left at zero where Layout or SizeLabelToText sets them later.
    auto child = [this](const wchar_t* cls, const std::u16string& text, DWORD style, HWND parent,
                        int id, int x = 0, int y = 0, int w = 0, int h = 0) {
        return CreateWindowExW(0, cls, W(text), WS_CHILD | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                               nullptr);
    };

    // Panel2 along the bottom: the close button, the default one, and the
    // cancel button that is never shown.
    Panel2 = CreatePanel(Handle, u"", true, font_);
    const TDesignRect b1 = kButton1Rect, b2 = kButton2Rect;
    Button1 = child(L"BUTTON", std::u16string(kButton1Caption),
                    WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, Panel2, IDOK, b1.left, b1.top,
                    b1.width, b1.height);
    Button2 = child(L"BUTTON", std::u16string(kButton2Caption), WS_TABSTOP | BS_PUSHBUTTON, Panel2,
                    IDCANCEL, b2.left, b2.top, b2.width, b2.height);

    // Panel1: the pages above the status line.
    Panel1 = CreatePanel(Handle, u"", true, font_);
    PageControl1 = child(WC_TABCONTROLW, u"",
                         WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, Panel1, 0);
    LabelM = child(L"STATIC", std::u16string(kLabelMCaption), WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
                   Panel1, 0);

    // Pointers to the named fields let one loop fill them; their order is the order of the tabs.
    std::array<HWND*, kPageCount> sheets{&TabSheet1, &TabSheet2, &TabSheet3,
                                         &TabSheet4, &TabSheet5, &TabSheet6};
    for (int i = 0; i < kPageCount; ++i) {
        const std::u16string caption = PageCaption(i);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The structure wants a writable pointer, but inserting only reads the text. The caption
        // is a local variable so that it lives until the message has been answered.
        item.pszText = const_cast<wchar_t*>(W(caption));
        SendMessageW(PageControl1, TCM_INSERTITEMW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
        // The labels' page scrolls where it is lower than the labels need.
        *sheets[static_cast<std::size_t>(i)] = CreatePanel(PageControl1, u"", false, font_, i == 0);
    }

    // TabSheet1: the labels, one under the other. They tell of clicks
    // (SS_NOTIFY), so that a double-click shows the picture.
    std::array<HWND*, kLabelCount> labels{&Label1,  &Label2,  &Label3, &Label4, &Label5,
                                          &Label6,  &Label7,  &Label8, &Label9, &Label10,
                                          &Label11, &Label12, &Label13};
    // Label i stands kLabelPitch * i below the first one. Its width is 0 until SizeLabelToText
    // measures the text, which needs the control to exist.
    for (int i = 0; i < kLabelCount; ++i) {
        const std::u16string caption(LabelCaptions()[static_cast<std::size_t>(i)]);
        HWND l =
            child(L"STATIC", caption, WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_NOTIFY, TabSheet1, 0,
                  kLabelMargin, kLabelMargin + kLabelPitch * i, 0, kLabelMinHeight);
        *labels[static_cast<std::size_t>(i)] = l;
    }

    // TabSheet2 .. TabSheet6: a caption panel above each grid.
    const std::array<HWND, kGridCount> gridSheets{TabSheet2, TabSheet3, TabSheet4, TabSheet5,
                                                  TabSheet6};
    std::array<HWND*, kGridCount> captions{&Panel3, &Panel4, &Panel5, &Panel6, &Panel7};
    std::array<TCountGridView**, kGridCount> grids{&SG1, &SG2, &SG3, &SG4, &SG5};
    // Grid i lies on page i + 1, counted from 0, as page 0 holds the labels: SG1 goes on
    // TabSheet2, SG5 on TabSheet6. PreTranslate relies on the same shift.
    for (int i = 0; i < kGridCount; ++i) {
        const TCountGrid& g = Pass().Grid(i);
        HWND sheet = gridSheets[static_cast<std::size_t>(i)];
        *captions[static_cast<std::size_t>(i)] =
            CreatePanel(sheet, std::u16string(g.Caption()), true, font_);
        *grids[static_cast<std::size_t>(i)] =
            TCountGridView::Create(sheet, g, font_, W(std::u16string(g.Name())));
    }

    SetFontOn(Handle, reinterpret_cast<LPARAM>(font_));
    // Goes down to children of children, so the buttons and grids inside the panels get the font
    // too, but not to the window itself, hence the call before it.
    EnumChildWindows(Handle, SetFontOn, reinterpret_cast<LPARAM>(font_));
    // Only after the font is set: a label is as wide as its text in font_. The scroll bar then
    // follows from the labels' final sizes.
    for (HWND l : Labels()) SizeLabelToText(l);
    UpdatePanelScroll(TabSheet1);
    // Shows the first sheet and hides the others, which all take up the same place.
    SetActivePage(0);
}

std::array<HWND, kLabelCount> TForm1::Labels() const {
    return {Label1, Label2, Label3,  Label4,  Label5,  Label6, Label7,
            Label8, Label9, Label10, Label11, Label12, Label13};
}

std::array<TCountGridView*, kGridCount> TForm1::Grids() const { return {SG1, SG2, SG3, SG4, SG5}; }

int TForm1::LabelIndex(HWND h) const {
    // Labels not yet created are null as well, so without this test a null handle would count as
    // the first label.
    if (!h) return -1;
    const auto labels = Labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] == h) return static_cast<int>(i);
    }
    return -1;
}

void TForm1::SizeLabelToText(HWND label) {
    const std::u16string text = TextOf(label);
    HDC dc = GetDC(label);
    // A context fresh from GetDC carries the system's font, in which the text would measure
    // wrongly. The old font goes back before the context is released.
    HGDIOBJ old = SelectObject(dc, font_);
    SIZE size{};
    GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    // Only the size changes. An empty text gives width 0, but the height does not fall below
    // kLabelMinHeight.
    SetWindowPos(label, nullptr, 0, 0, size.cx, std::max<int>(kLabelMinHeight, size.cy),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::Layout() {
    RECT c;
    GetClientRect(Handle, &c);
    const int w = c.right, h = c.bottom;
    MoveWindow(Panel2, 0, std::max(0, h - kPanel2Height), w, kPanel2Height, TRUE);
    // The height left for Panel1. In a window lower than the button panel it is 0 and not
    // negative, and the sizes below are held at 0 in the same way.
    const int h1 = std::max(0, h - kPanel2Height);
    MoveWindow(Panel1, 0, 0, w, h1, TRUE);

    // Inside Panel1's bevel: the status line at the bottom, the pages above.
    TEXTMETRICW tm{};
    HDC dc = GetDC(LabelM);
    HGDIOBJ old = SelectObject(dc, font_);
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(LabelM, dc);
    // The status line is as high as the font needs, so that a larger font is not cut off, and no
    // lower than the design's minimum.
    const int lmH = std::max<int>(kLabelMinHeight, tm.tmHeight);
    MoveWindow(LabelM, kBevel, std::max(kBevel, h1 - kBevel - lmH), std::max(0, w - 2 * kBevel),
               lmH, TRUE);
    // The static control repaints only what a new size uncovers, which would
    // leave the centred text where the old width put it: a wider status line
    // showed it twice, a narrower one off-centre. It is painted whole.
    InvalidateRect(LabelM, nullptr, TRUE);
    // The pages end where the status line begins. With h1 = 400, kBevel = 1 and lmH = 16 they take
    // 400 - 2 - 16 = 382 pixels from y = 1, down to 383, and the line starts at 400 - 1 - 16 =
    // 383.
    MoveWindow(PageControl1, kBevel, kBevel, std::max(0, w - 2 * kBevel),
               std::max(0, h1 - 2 * kBevel - lmH), TRUE);

    RECT page;
    GetClientRect(PageControl1, &page);
    // With FALSE the tab control turns its own rectangle into the area inside the tabs. The sheets
    // are its children, so these coordinates fit them as they are.
    SendMessageW(PageControl1, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    const int pw = std::max<int>(0, page.right - page.left),
              ph = std::max<int>(0, page.bottom - page.top);
    for (HWND s : {TabSheet1, TabSheet2, TabSheet3, TabSheet4, TabSheet5, TabSheet6}) {
        MoveWindow(s, page.left, page.top, pw, ph, TRUE);
    }
    const std::array<HWND, kGridCount> captions{Panel3, Panel4, Panel5, Panel6, Panel7};
    const auto grids = Grids();
    for (std::size_t i = 0; i < grids.size(); ++i) {
        MoveWindow(captions[i], 0, 0, pw, kCaptionPanelHeight, TRUE);
        // A grid that could not be created is null and is passed over; its caption panel is still
        // placed.
        if (grids[i])
            MoveWindow(grids[i]->Handle(), 0, kCaptionPanelHeight, pw,
                       std::max(0, ph - kCaptionPanelHeight), TRUE);
    }
}

int TForm1::ActivePage() const {
    // Counts from 0; the tab control answers -1 when no tab is selected, which callers must allow
    // for.
    return static_cast<int>(SendMessageW(PageControl1, TCM_GETCURSEL, 0, 0));
}

void TForm1::SetActivePage(int index) {
    if (index < 0 || index >= kPageCount) return;
    // TCM_SETCURSEL sends no TCN_SELCHANGE. The sheets must therefore be switched here, and the
    // WM_NOTIFY handler can call this method without being called again by it.
    SendMessageW(PageControl1, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    const std::array<HWND, kPageCount> sheets{TabSheet1, TabSheet2, TabSheet3,
                                              TabSheet4, TabSheet5, TabSheet6};
    // The new page first, so that no moment shows none.
    ShowWindow(sheets[static_cast<std::size_t>(index)], SW_SHOW);
    for (int i = 0; i < kPageCount; ++i) {
        if (i != index) ShowWindow(sheets[static_cast<std::size_t>(i)], SW_HIDE);
    }
}

void TForm1::Show(int showCommand) {
    if (!Handle) return;
    // FormShow runs at the first call only, and before the window becomes visible.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    ShowWindow(Handle, showCommand);
    // Paints the window now, without waiting for the message loop, so that it is drawn before
    // WindowShown runs.
    UpdateWindow(Handle);
    WindowShown();
    SetFocus(Button1);
}

bool TForm1::PreTranslate(const MSG& msg) {
    // The picture window's keys are its own.
    if (picture_ && picture_->PreTranslate(msg)) return true;
    if (!Handle || (msg.hwnd != Handle && !IsChild(Handle, msg.hwnd))) return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        // Enter presses the default button, wherever the focus is.
        if (IsUsable(Button1)) SendMessageW(Button1, BM_CLICK, 0, 0);
        // Enter is used up even when the button cannot be pressed, so it does not go on to the
        // dialog keys or the focused control.
        return true;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
        // Tab goes round the close button, the page tabs and the grid of
        // the page shown; Shift+Tab the other way.
        std::vector<HWND> order{Button1, PageControl1};
        const int page = ActivePage();
        // Pages 1 to 5 have grid page - 1. On page 0, or with -1 for no page, the round has just
        // two stops.
        if (page >= 1 && page <= kGridCount && Grids()[static_cast<std::size_t>(page - 1)]) {
            order.push_back(Grids()[static_cast<std::size_t>(page - 1)]->Handle());
        }
        const HWND focus = GetFocus();
        std::size_t at = 0;
        while (at < order.size() && order[at] != focus) ++at;
        const std::size_t n = order.size();
        const bool back = GetKeyState(VK_SHIFT) < 0;
        // With three stops, Tab on the last gives (2 + 1) % 3 = 0, and Shift+Tab on the first
        // gives (0 + 3 - 1) % 3 = 2. Adding n first keeps the unsigned value from going below
        // zero. When the focus is on none of them, at equals n, and the round starts at the first
        // stop, or backwards at the last.
        const std::size_t next =
            at == n ? (back ? n - 1 : 0) : (back ? (at + n - 1) % n : (at + 1) % n);
        SetFocus(order[next]);
        return true;
    }
    if (msg.message == WM_SYSCHAR) {
        const wchar_t ch = static_cast<wchar_t>(msg.wParam);
        if (ch >= L'1' && ch <= L'6') {
            // Alt+1 gives page 0 and Alt+6 page 5, the digit less L'1'.
            SetActivePage(ch - L'1');
            return true;
        }
        if (ch == L'x' || ch == L'X') {
            if (IsUsable(Button1)) SendMessageW(Button1, BM_CLICK, 0, 0);
            return true;
        }
        if (ch == L'n' || ch == L'N') {
            // The cancel button is hidden: its access key does nothing.
            if (IsUsable(Button2)) SendMessageW(Button2, BM_CLICK, 0, 0);
            return true;
        }
    }
    return false;
}

LRESULT CALLBACK TForm1::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The form's pointer comes as the creation parameter. Handle is stored here since OnMessage
    // uses it before CreateWindowExW has returned.
    if (msg == WM_NCCREATE) {
        auto* f = static_cast<TForm1*>(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams);
        f->Handle = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(f));
    }
    auto* f = reinterpret_cast<TForm1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!f) return DefWindowProcW(hwnd, msg, wp, lp);
    // Nothing may reach the form through this window after its last message. With Handle null, the
    // destructor does not destroy it again and the message loop leaves out the dialog keys.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        f->Handle = nullptr;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    return f->OnMessage(msg, wp, lp);
}

LRESULT TForm1::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SIZE:
            // The system may send WM_SIZE while the window is being created, before there are
            // controls to lay out.
            if (PageControl1) Layout();
            return 0;
        case WM_GETMINMAXINFO: {
            // No smaller than the placement applied at the start allows: the
            // close button shows and a part of the tables stays usable.
            auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
            mm->ptMinTrackSize.x = std::max<LONG>(mm->ptMinTrackSize.x, kMinOuterWidth);
            mm->ptMinTrackSize.y = std::max<LONG>(mm->ptMinTrackSize.y, kMinOuterHeight);
            return 0;
        }
        case WM_COMMAND:
            if (HIWORD(wp) == STN_DBLCLK) {
                // Notification codes are numbered for each kind of control separately, so the code
                // alone does not prove a double-click on a label; the sender's handle must be one
                // of the labels.
                const int k = LabelIndex(reinterpret_cast<HWND>(lp));
                if (k >= 0) {
                    ShowPicture(TCountSelection::Label(k));
                    return 0;
                }
            }
            if (HIWORD(wp) == BN_CLICKED) {
                // The Escape key asks for IDCANCEL too; only a cancel button
                // that shows may answer it.
                if (LOWORD(wp) == IDOK && IsUsable(Button1)) Button1Click();
                if (LOWORD(wp) == IDCANCEL && IsUsable(Button2)) Button2Click();
            }
            return 0;
        // IsDialogMessageW asks the window for its default button this way. A real dialog gets the
        // answer from its own default procedure; DefWindowProcW has none to give.
        case DM_GETDEFID: return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_NEXTDLGCTL: {
            // Tab and Shift+Tab, as the dialog keys ask for them: the next
            // or previous control that takes the focus, or the one given.
            HWND target = LOWORD(lp) ? reinterpret_cast<HWND>(wp)
                                     : GetNextDlgTabItem(Handle, GetFocus(), wp != 0);
            if (target) SetFocus(target);
            return 0;
        }
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const NMHDR*>(lp);
            // The notice comes after the tab control has changed its selection, so ActivePage() is
            // already the new page, and what remains is to switch the sheets.
            if (n->hwndFrom == PageControl1 && n->code == TCN_SELCHANGE)
                SetActivePage(ActivePage());
            return 0;
        }
        case WM_TIMER:
            if (wp == kTimer1Id) OnTimer1();
            return 0;
        case WM_CONTEXTMENU: {
            // A label's menu (its panel hands the message on with the label).
            const int k = LabelIndex(reinterpret_cast<HWND>(wp));
            if (k < 0) break;
            POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // Both coordinates are -1 when the menu was asked for by keyboard; it then opens at
            // the mouse pointer.
            if (at.x == -1 && at.y == -1) GetCursorPos(&at);
            LabelMenu(k, at);
            return 0;
        }
        // The message is posted and may come late, when ShowPicture has already put a new window
        // into picture_. That one has a Handle and is kept.
        case TPictureWindow::kClosedMessage:
            // The picture window is gone: its picture and view are freed.
            if (picture_ && !picture_->Handle) picture_.reset();
            return 0;
        case WM_ACTIVATE: {
            // Focus goes back to where it was when the window was left.
            static HWND lastFocus = nullptr;
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND fc = GetFocus();
                if (fc && IsChild(Handle, fc)) lastFocus = fc;
            } else {
                // At the first activation no control has been remembered yet, and the close button
                // takes the focus.
                SetFocus(lastFocus && IsChild(Handle, lastFocus) ? lastFocus : Button1);
            }
            return 0;
        }
        case WM_CLOSE:
            // The picture draws the store, which the form frees at its close.
            ClosePicture();
            // Set before the call, so that a second WM_CLOSE, even one that comes while FormClose
            // is running, does not run it again.
            if (!closed_) {
                closed_ = true;
                FormClose();
            }
            DestroyWindow(Handle);
            return 0;
        // Puts WM_QUIT in the queue, which ends RunMessageLoop with 0 as its result.
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: break;
    }
    return DefWindowProcW(Handle, msg, wp, lp);
}

// ---- Timer1 ---------------------------------------------------------------------

void TForm1::SetTimer1(bool enabled) {
    Timer1.Enabled = enabled;
    if (enabled) {
        // OnTimer1 measures from this moment. SetTimer with an id in use replaces that timer, so
        // starting twice does not make two.
        Timer1.armed = std::chrono::steady_clock::now();
        SetTimer(Handle, kTimer1Id, Timer1.Interval, nullptr);
    } else {
        KillTimer(Handle, kTimer1Id);
    }
}

void TForm1::OnTimer1() {
    // KillTimer does not take back a WM_TIMER that is already in the queue; Enabled stops such a
    // late one from running the event.
    if (!Timer1.Enabled) {
        KillTimer(Handle, kTimer1Id);
        return;
    }
    // The system's timer may come a little before its time; the event
    // waits for the rest.
    const auto due = Timer1.armed + std::chrono::milliseconds(Timer1.Interval);
    const auto now = std::chrono::steady_clock::now();
    if (now < due) {
        // Rounded up, since a rest rounded down would come too early again: with an interval of
        // 1000 ms and 990.4 ms gone, 9.6 ms are left and the timer is set to 10.
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
        SetTimer(Handle, kTimer1Id, static_cast<UINT>(std::max<long long>(1, rest)), nullptr);
        return;
    }
    Timer1Timer();
}

// ---- the form's hooks -----------------------------------------------------------

std::vector<TScreenRect> TForm1::ScreenAreas() const {
    std::vector<TScreenRect> areas;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

void TForm1::ApplyBounds(const TScreenRect& r) {
    SetWindowPos(Handle, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

TScreenRect TForm1::BoundsToKeep() const {
    RECT r{};
    // While a window is minimised, GetWindowRect gives the place of the minimised window, which is
    // no use as bounds to come back to.
    if (IsIconic(Handle)) {
        // The restored bounds, which Windows keeps relative to the work
        // area of the window's monitor.
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        GetWindowPlacement(Handle, &wp);
        r = wp.rcNormalPosition;
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) {
            // Turns work-area coordinates into screen ones. With a taskbar 40 pixels high at the
            // top of the monitor, the offset is 40 - 0, and a kept top of 100 becomes 140. With
            // the taskbar at the bottom it is 0.
            OffsetRect(&r, mi.rcWork.left - mi.rcMonitor.left, mi.rcWork.top - mi.rcMonitor.top);
        }
    } else {
        GetWindowRect(Handle, &r);
    }
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void TForm1::ShowLabelM(const std::u16string& text) {
    SetWindowTextW(LabelM, W(text));
    // Painted at once: the pass holds the thread, and nothing else is.
    UpdateWindow(LabelM);
}

void TForm1::ShowLabels(const std::array<std::u16string, kLabelCount>& texts) {
    const auto labels = Labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SetWindowTextW(labels[i], W(texts[i]));
        // Comes after the new text, because SizeLabelToText reads the text back from the control.
        SizeLabelToText(labels[i]);
    }
}

void TForm1::ShowFirstPage() { SetActivePage(0); }

void TForm1::ShowCounts() {
    // ShowLabels changes the labels' sizes but leaves the scroll bar as it was; it is fitted here.
    UpdatePanelScroll(TabSheet1);
    const auto grids = Grids();
    for (std::size_t i = 0; i < grids.size(); ++i) {
        TCountGridView* g = grids[i];
        if (!g) continue;
        g->Refresh();
        // From now on the cells stand for the entities they counted.
        const int index = static_cast<int>(i);
        // The index is captured by value, since the loop's variable is gone when the grid calls. A
        // later pass assigns the callbacks anew, so they do not pile up.
        g->ShowPicture = [this, index] { ShowPicture(GridSelection(index)); };
        // A new selection only changes a picture that is already open; ShowPicture is what opens
        // one.
        g->SelectionChanged = [this, index] {
            if (Picture()) picture_->Select(GridSelection(index));
        };
    }
    if (AfterPass) AfterPass(*this);
}

void TForm1::StartTimer1(std::chrono::milliseconds interval) {
    Timer1.Interval = static_cast<UINT>(interval.count());
    SetTimer1(true);
}

void TForm1::StopTimer1() { SetTimer1(false); }

void TForm1::CloseWindow() {
    // Sent, not posted: the WM_CLOSE handler has run, and the window is gone, when this returns.
    if (Handle) SendMessageW(Handle, WM_CLOSE, 0, 0);
}

// ---- the picture window ---------------------------------------------------------

TCountSelection TForm1::GridSelection(int grid) const {
    // No such grid, no view or nothing selected gives an empty selection, not an error.
    if (grid < 0 || grid >= kGridCount) return {};
    const TCountGridView* g = Grids()[static_cast<std::size_t>(grid)];
    if (!g || !g->HasSelection()) return {};
    const TCountGridView::TRange r = g->Selection();
    // Cells takes the row before the column: top, left, bottom, right.
    return TCountSelection::Cells(grid, r.top, r.left, r.bottom, r.right);
}

void TForm1::ShowPicture(const TCountSelection& sel) {
    // The picture needs the store and a pass that has run; before that, a double-click on a label
    // does nothing.
    if (!Handle || !JG || !PassRan()) return;
    if (Picture()) {
        picture_->Select(sel);
        picture_->Activate();
        return;
    }
    // An object may still be here whose window is gone but whose kClosedMessage has not been
    // handled yet. It is freed before a new one is made.
    picture_.reset();
    picture_ = std::make_unique<TPictureWindow>(instance_, Handle, *JG, Pass().Walked());
    if (!picture_->Handle) {
        picture_.reset();
        return;
    }
    if (PictureOpened) PictureOpened(*picture_);
    // Selected while the window is still hidden, so that it appears with its picture and texts in
    // place.
    picture_->Select(sel);
    RECT r;
    GetWindowRect(Handle, &r);
    picture_->ShowBeside({r.left, r.top, r.right - r.left, r.bottom - r.top}, ScreenAreas());
}

void TForm1::LabelMenu(int label, POINT at) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    const bool canShow = JG && PassRan();
    const std::u16string caption(kPictureMenuCaption);
    AppendMenuW(menu, MF_STRING | (canShow ? 0u : MF_GRAYED), 1, W(caption));
    if (canShow) SetMenuDefaultItem(menu, 1, FALSE);
    // TPM_RETURNCMD makes the call wait and return the id of the chosen item, 0 when the menu is
    // dismissed, in place of a WM_COMMAND. A greyed item cannot be chosen.
    const UINT cmd = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x,
                       at.y, 0, Handle, nullptr));
    DestroyMenu(menu);
    if (cmd == 1) ShowPicture(TCountSelection::Label(label));
}

void TForm1::ClosePicture() {
    // Clears the picture's Handle, so that its destructor does not destroy the window again. The
    // kClosedMessage posted on the way later finds picture_ empty and does nothing.
    if (picture_ && picture_->Handle) DestroyWindow(picture_->Handle);
    picture_.reset();
}

// ---- the message loop -----------------------------------------------------------

int RunMessageLoop(TForm1& form) {
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error, so the test is for more than 0; a
    // plain test for non-zero would go on after an error with an unfilled message.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (form.PreTranslate(msg)) continue;
        // Handle is null once the window is destroyed, while messages may still come until
        // WM_QUIT. What IsDialogMessageW takes it has dispatched itself and must not be dispatched
        // twice.
        if (form.Handle && IsDialogMessageW(form.Handle, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // For WM_QUIT this is the value given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}
