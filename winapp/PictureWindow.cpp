/*
 * Runs a top-level window that shows a picture computed by its base form, with a row of buttons, a
 * line on the selection and a panel of text. Messages reach two static procedures, which find the
 * object in the window's user data; keys come earlier, through PreTranslate. Input ends in the
 * form's handlers, such as Do, Wheel and MouseDown, and the form acts on the window through the
 * overridden hooks. Painting, copying and PNG encoding all start from Shown, which fills one DIB
 * section that is reused while the size stays. Handle and PictureBox become null when the window
 * is destroyed, though the object lives on.
 */
#include "winapp/PictureWindow.h"

#include <commdlg.h>
#include <objbase.h>
#include <wincodec.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "form/FormDesign.h"
#include "winapp/GdiGlyphs.h"
#include "winapp/Panel.h"

namespace {

constexpr wchar_t kPictureClass[] = L"Q418Picture";
constexpr wchar_t kBoxClass[] = L"Q418PictureBox";
constexpr int kButtonId = 100;  // the first button's; the others follow

// Said when a save went wrong; the file the user had under that name is
// still there whole (the form writes whole or not at all).
constexpr wchar_t kSaveFailed[] = L"図を保存できませんでした。";

// Shown copies the form's pixels into a 32-bit DIB with one memcpy. A pixel of another size would
// shift the rows or overrun the copy, so the build stops here instead.
static_assert(sizeof(picture::TPixel) == sizeof(uint32_t));

// The key of a WM_KEYDOWN as the form names it; Other for the rest, and
// for the keys that give "+", "=" and "-" on the main keyboard, which are
// read from their character (their places differ from one layout to
// another).
TKeyPress KeyOf(WPARAM vk) {
    TKeyPress k;
    // GetKeyState sets the top bit of a SHORT while the key is down, which makes the value
    // negative. It tells the state as of the message being handled, not of the keyboard at this
    // instant.
    k.shift = GetKeyState(VK_SHIFT) < 0;
    k.ctrl = GetKeyState(VK_CONTROL) < 0;
    k.alt = GetKeyState(VK_MENU) < 0;
    // The virtual-key codes of the letters equal the capital ASCII letters, so the code itself
    // serves as the letter, with or without Shift.
    if (vk >= 'A' && vk <= 'Z') {
        k.key = TPictureKey::Letter;
        k.letter = static_cast<char16_t>(vk);
        return k;
    }
    switch (vk) {
        case VK_LEFT: k.key = TPictureKey::Left; break;
        case VK_RIGHT: k.key = TPictureKey::Right; break;
        case VK_UP: k.key = TPictureKey::Up; break;
        case VK_DOWN: k.key = TPictureKey::Down; break;
        case VK_HOME: k.key = TPictureKey::Home; break;
        case VK_PRIOR: k.key = TPictureKey::PageUp; break;
        case VK_NEXT: k.key = TPictureKey::PageDown; break;
        case VK_ADD: k.key = TPictureKey::Plus; break;
        case VK_SUBTRACT: k.key = TPictureKey::Minus; break;
        case VK_F3: k.key = TPictureKey::F3; break;
        case VK_ESCAPE: k.key = TPictureKey::Escape; break;
        default: break;
    }
    return k;
}

// The button whose caption has `ch` after its "&", or -1.
int ButtonOfAccessKey(wchar_t ch) {
    // Folds ASCII letters only: 's' (115) becomes 115 - 97 + 65 = 83, 'S'. Anything else, Japanese
    // included, passes unchanged.
    const auto upper = [](char16_t c) {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    };
    for (std::size_t i = 0; i < kPictureButtons.size(); ++i) {
        const std::u16string_view c = kPictureButtons[i].caption;
        const std::size_t amp = c.find(u'&');
        // An "&" at the end of a caption has no letter after it, and reading amp + 1 would go past
        // the text. The first "&" of a caption counts, and the first button that matches wins.
        if (amp != std::u16string_view::npos && amp + 1 < c.size() &&
            upper(c[amp + 1]) == upper(static_cast<char16_t>(ch)))
            return static_cast<int>(i);
    }
    return -1;
}

// "\n" as the static control breaks lines: "\r\n".
std::u16string WithCrLf(const std::u16string& s) {
    // Expects bare "\n": an "\r" already in the text is kept and a second one added. The 16 spare
    // characters are only a reserve; with more line breaks the string grows by itself.
    std::u16string out;
    out.reserve(s.size() + 16);
    for (char16_t c : s) {
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

}  // namespace

// ---- the window -----------------------------------------------------------------

TPictureWindow::TPictureWindow(HINSTANCE instance, HWND owner, const TJGdata& jg, int32_t walked)
    : TPictureForm(jg, walked), instance_(instance), owner_(owner) {
    SetGlyphSource(std::make_shared<TGdiGlyphs>());
    // A function-local static is initialised once per process, so a second picture window does not
    // register the two classes again. It must stand before CreateWindowExW, which looks the class
    // up by name.
    static const bool registered = [instance] {
        RegisterFormClass(instance, Proc, kPictureClass);
        WNDCLASSEXW box{};
        box.cbSize = sizeof box;
        box.lpfnWndProc = BoxProc;
        box.hInstance = instance;
        box.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        box.hbrBackground = nullptr;  // painted whole
        box.lpszClassName = kBoxClass;
        RegisterClassExW(&box);
        return true;
    }();
    (void)registered;

    font_ = CreateFormFont();  // the main window's

    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_CONTROLPARENT;
    RECT r{0, 0, kPictureClientWidth, kPictureClientHeight};
    // Grows the client rectangle by the caption and borders, so left and top turn negative and the
    // outer size is right - left by bottom - top. FALSE means that the window has no menu bar.
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    // Owned by the main window: above it, minimised and closed with it.
    CreateWindowExW(exStyle, kPictureClass, W(std::u16string(kPictureTitle)), style, CW_USEDEFAULT,
                    CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, owner, nullptr, instance,
                    this);
    // Proc sets Handle inside the CreateWindowExW call. If it is null here the creation failed,
    // and the object stays without a window; whoever made it has to test Handle.
    if (!Handle) return;
    for (const auto& [which, metric] :
         {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        // LR_SHARED leaves the icon with the system, so nothing destroys it here. An icon that
        // cannot be loaded is passed over.
        const int size = GetSystemMetrics(metric);
        if (HANDLE icon =
                LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_SHARED))
            SendMessageW(Handle, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
    // The order matters: Layout returns at once while PictureBox is null, and ShowTexts sends its
    // texts to controls that must exist.
    BuildControls();
    Layout();
    ShowTexts();
}

TPictureWindow::~TPictureWindow() {
    // The window goes first, while the object that Proc clears Handle in is still whole and before
    // the font its controls draw with is deleted.
    if (Handle) DestroyWindow(Handle);
    if (dibDc_) {
        // The context's first bitmap goes back in, so that dib_ is held by no device context when
        // it is deleted.
        if (dibOld_) SelectObject(dibDc_, dibOld_);
        DeleteDC(dibDc_);
    }
    if (dib_) DeleteObject(dib_);
    if (font_) DeleteObject(font_);
}

void TPictureWindow::BuildControls() {
    // Makes a control of size zero; Layout gives it its place. For a child window the menu
    // argument carries the control's id, which comes back in the low word of WM_COMMAND.
    auto child = [this](const wchar_t* cls, const std::u16string& text, DWORD style, int id) {
        HWND h =
            CreateWindowExW(0, cls, W(text), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, Handle,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return h;
    };
    for (std::size_t i = 0; i < kPictureButtons.size(); ++i) {
        const TPictureButton& b = kPictureButtons[i];
        // The plain lines' button stays pressed while they are plain.
        const DWORD kind =
            b.action == TPictureAction::TogglePlain ? BS_CHECKBOX | BS_PUSHLIKE : BS_PUSHBUTTON;
        // The id is the index added to kButtonId: index 0 gets 100, index 1 gets 101. OnMessage
        // subtracts kButtonId again to find the action, so the ids must stay consecutive.
        Buttons[i] = child(L"BUTTON", std::u16string(b.caption), WS_TABSTOP | kind,
                           kButtonId + static_cast<int>(i));
    }
    SelectionLabel =
        child(L"STATIC", u"", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE | SS_ENDELLIPSIS, 0);
    // Long lines break between words, and a word wider than the panel
    // between its characters, as Japanese is written without spaces.
    InfoLabel = child(L"STATIC", u"", SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0);
    PictureBox = CreateWindowExW(0, kBoxClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0,
                                 Handle, nullptr, instance_, this);
}

void TPictureWindow::Layout() {
    // PictureBox is created last, so null means that the controls are not all there yet, or that
    // the window is gone. A WM_SIZE may come at either time.
    if (!PictureBox) return;
    RECT c;
    GetClientRect(Handle, &c);
    const int w = c.right, h = c.bottom;
    int x = kPictureButtonGap;
    for (std::size_t i = 0; i < kPictureButtons.size(); ++i) {
        MoveWindow(Buttons[i], x, kPictureButtonTop, kPictureButtons[i].width, kPictureButtonHeight,
                   TRUE);
        x += kPictureButtons[i].width + kPictureButtonGap;
    }
    // A second gap sets the selection line further off from the last button than the buttons are
    // from each other.
    x += kPictureButtonGap;
    MoveWindow(SelectionLabel, x, kPictureButtonTop, std::max(0, w - x - kPictureButtonGap),
               kPictureButtonHeight, TRUE);
    // A static control repaints only what a new size uncovers.
    InvalidateRect(SelectionLabel, nullptr, TRUE);
    const int infoW = std::min(kPictureInfoWidth, w);
    // In a window no wider than the text panel, w - infoW is 0 and the picture keeps a width of 1.
    // The form is thus not told of a size of zero or less.
    const int picW = std::max(1, w - infoW), picH = std::max(1, h - kPictureBarHeight);
    MoveWindow(PictureBox, 0, kPictureBarHeight, picW, picH, TRUE);
    MoveWindow(InfoLabel, picW + kPictureInfoMargin, kPictureBarHeight + kPictureInfoMargin,
               std::max(0, infoW - 2 * kPictureInfoMargin),
               std::max(0, h - kPictureBarHeight - 2 * kPictureInfoMargin), TRUE);
    InvalidateRect(InfoLabel, nullptr, TRUE);
    // The box has no border, so the size given to MoveWindow is also its client size, the one the
    // form has to draw for.
    PictureResized(picW, picH);
}

void TPictureWindow::ShowBeside(const TScreenRect& main, const std::vector<TScreenRect>& screens) {
    if (!Handle) return;
    RECT r;
    GetWindowRect(Handle, &r);
    // PicturePlacement takes and returns outer sizes in screen pixels, frame included. The window
    // is moved while still hidden, so that it does not first appear at the system's default place.
    const TScreenRect p = PicturePlacement(main, r.right - r.left, r.bottom - r.top, screens);
    SetWindowPos(Handle, nullptr, p.left, p.top, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(Handle, SW_SHOW);
    Activate();
}

void TPictureWindow::Activate() {
    if (!Handle) return;
    // A minimised window is restored before it is activated. SetFocus must come last: activation
    // sends WM_ACTIVATE, whose handler puts the focus on lastFocus_, perhaps a button, and the
    // picture is to have it here.
    if (IsIconic(Handle)) ShowWindow(Handle, SW_RESTORE);
    SetActiveWindow(Handle);
    SetForegroundWindow(Handle);
    SetFocus(PictureBox);
}

bool TPictureWindow::PreTranslate(const MSG& msg) {
    if (!Handle || (msg.hwnd != Handle && !IsChild(Handle, msg.hwnd))) return false;
    switch (msg.message) {
        case WM_KEYDOWN: {
            const TPictureAction a = PictureActionOf(KeyOf(msg.wParam));
            if (a == TPictureAction::None) break;
            // A key used here is not passed to TranslateMessage. The number pad's "+" (VK_ADD),
            // when it has an action, therefore brings no WM_CHAR after it and acts once, not
            // twice.
            Do(a);
            return true;
        }
        case WM_CHAR: {
            TKeyPress k;
            // Only Ctrl is read. Shift is left out because many layouts need it to type "+" at
            // all, and it would then look like a key combination.
            k.ctrl = GetKeyState(VK_CONTROL) < 0;
            if (msg.wParam == L'+' || msg.wParam == L'=') k.key = TPictureKey::Plus;
            if (msg.wParam == L'-') k.key = TPictureKey::Minus;
            const TPictureAction a = PictureActionOf(k);
            if (a == TPictureAction::None) break;
            Do(a);
            return true;
        }
        case WM_SYSCHAR: {
            // Alt and a button's letter press the button.
            const int b = ButtonOfAccessKey(static_cast<wchar_t>(msg.wParam));
            if (b < 0) break;
            // BM_CLICK makes the button report a click of its own, so the access key reaches Do
            // through WM_COMMAND, just as the mouse does.
            SendMessageW(Buttons[static_cast<std::size_t>(b)], BM_CLICK, 0, 0);
            return true;
        }
        default: break;
    }
    // Tab between the controls, Space on a button.
    return IsDialogMessageW(Handle, const_cast<MSG*>(&msg)) != 0;
}

LRESULT CALLBACK TPictureWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The object comes as the creation parameter and is kept in the window for later messages.
    // Handle is set now because OnMessage needs it before CreateWindowExW returns. Messages sent
    // earlier still, such as WM_GETMINMAXINFO, find no object and get the default handling.
    if (msg == WM_NCCREATE) {
        auto* p = static_cast<TPictureWindow*>(
            reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams);
        p->Handle = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
    }
    auto* p = reinterpret_cast<TPictureWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!p) return DefWindowProcW(hwnd, msg, wp, lp);
    // The last message of the window; its children are destroyed already. The pointer is cut and
    // the handles cleared, so that the destructor does not destroy the window again.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        p->Handle = nullptr;
        p->PictureBox = nullptr;
        if (p->owner_ && IsWindow(p->owner_)) PostMessageW(p->owner_, kClosedMessage, 0, 0);
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    return p->OnMessage(msg, wp, lp);
}

LRESULT TPictureWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SIZE:
            // A minimised window has a client area of 0 by 0; laying it out would shrink the
            // picture to 1 by 1 and have the form work for that size.
            if (wp != SIZE_MINIMIZED) Layout();
            return 0;
        case WM_GETMINMAXINFO: {
            auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
            mm->ptMinTrackSize.x = std::max<LONG>(mm->ptMinTrackSize.x, kMinOuterWidth);
            mm->ptMinTrackSize.y = std::max<LONG>(mm->ptMinTrackSize.y, kMinOuterHeight);
            return 0;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wp);
            // The range keeps out ids that are no button's, such as IDOK (1) and IDCANCEL (2),
            // which the dialog keys send for Enter and Escape.
            if (HIWORD(wp) == BN_CLICKED && id >= kButtonId &&
                id < kButtonId + static_cast<int>(kPictureButtons.size())) {
                // An action that ends in ClosePicture destroys the window inside this call. Handle
                // is then null, and the focus is left alone.
                Do(kPictureButtons[static_cast<std::size_t>(id - kButtonId)].action);
                // The keys go on to the picture.
                if (Handle) SetFocus(PictureBox);
            }
            return 0;
        }
        case WM_MOUSEWHEEL: {
            // The wheel comes to the focus, the point in screen pixels.
            POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            ScreenToClient(PictureBox, &pt);
            RECT r;
            GetClientRect(PictureBox, &r);
            // One notch is WHEEL_DELTA, 120, and gives 1.0; a finer wheel that reports 30 gives
            // 0.25. Outside the picture, over the text panel for example, the wheel does nothing.
            if (PtInRect(&r, pt))
                Wheel(pt.x, pt.y, static_cast<double>(GET_WHEEL_DELTA_WPARAM(wp)) / WHEEL_DELTA);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: return MoneyGreenControl(reinterpret_cast<HDC>(wp));
        case WM_ACTIVATE:
            // The focus goes back to where it was when the window was left.
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND f = GetFocus();
                if (f && IsChild(Handle, f)) lastFocus_ = f;
            } else {
                SetFocus(lastFocus_ && IsChild(Handle, lastFocus_) ? lastFocus_ : PictureBox);
            }
            // DefWindowProcW is not called, as it would put the focus on the window itself and
            // undo the choice above.
            return 0;
        default: break;
    }
    return DefWindowProcW(Handle, msg, wp, lp);
}

// ---- the picture ----------------------------------------------------------------

LRESULT CALLBACK TPictureWindow::BoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        SetWindowLongPtrW(
            hwnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams));
    }
    auto* p = reinterpret_cast<TPictureWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!p || msg == WM_NCDESTROY) {
        if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    // The first messages come before CreateWindowExW has returned the handle, and OnBoxMessage
    // passes PictureBox on as the window to DefWindowProcW.
    if (!p->PictureBox) p->PictureBox = hwnd;  // during its creation
    return p->OnBoxMessage(msg, wp, lp);
}

LRESULT TPictureWindow::OnBoxMessage(UINT msg, WPARAM wp, LPARAM lp) {
    HWND box = PictureBox;
    switch (msg) {
        // Answering 1 tells the system that the background is done. PaintBox draws over it anyway,
        // and erasing first would flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: PaintBox(); return 0;
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetFocus(box);
            // With the capture, moves and the release come here even when the mouse has left the
            // box. Coordinates may then be negative, which GET_X_LPARAM keeps and LOWORD would
            // not.
            SetCapture(box);
            tracking_ = true;
            MouseDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            return 0;
        case WM_MOUSEMOVE:
            if (tracking_) MouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            return 0;
        case WM_LBUTTONUP:
            if (tracking_) {
                // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once. MouseUp
                // comes last, when the drag is already over.
                tracking_ = false;
                ReleaseCapture();
                MouseUp(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            }
            return 0;
        case WM_CAPTURECHANGED:
            // Taken away (another window, a menu): no click, no more drag.
            tracking_ = false;
            return 0;
        case WM_MOUSEWHEEL:
            // The window's own handling takes the point.
            return SendMessageW(Handle, msg, wp, lp);
        default: break;
    }
    return DefWindowProcW(box, msg, wp, lp);
}

// Keeps the DIB while the size is the same and replaces it otherwise. On failure dib_ is null and
// the sizes are 0, so the next call tries again. Width and height must be positive, which Shown
// checks.
bool TPictureWindow::EnsureDib(int32_t width, int32_t height) {
    if (dib_ && width == dibW_ && height == dibH_) return true;
    if (!dibDc_) dibDc_ = CreateCompatibleDC(nullptr);
    if (!dibDc_) return false;
    if (dib_) {
        // GDI does not delete a bitmap that is selected into a device context, so the one the
        // context began with is put back first.
        SelectObject(dibDc_, dibOld_);
        DeleteObject(dib_);
        dib_ = nullptr;
        dibBits_ = nullptr;
        dibW_ = dibH_ = 0;
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down, as the picture's rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dib_ = CreateDIBSection(dibDc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib_ || !bits) {
        if (dib_) DeleteObject(dib_);
        dib_ = nullptr;
        return false;
    }
    dibOld_ = SelectObject(dibDc_, dib_);
    dibBits_ = static_cast<uint32_t*>(bits);
    dibW_ = width;
    dibH_ = height;
    return true;
}

const uint32_t* TPictureWindow::Shown() {
    const picture::TPixel* pixels = Render();
    const int32_t w = Width(), h = Height();
    if (!pixels || w <= 0 || h <= 0 || !EnsureDib(w, h)) return nullptr;
    // 0xAARRGGBB is a DIB's blue, green, red, alpha in memory.
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Rows of 32-bit pixels need no padding, so the whole picture goes in one copy: 1000 by 700
    // pixels are 700,000 words, 2,800,000 bytes.
    std::memcpy(dibBits_, pixels, n * sizeof(uint32_t));
    return dibBits_;
}

void TPictureWindow::PaintBox() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(PictureBox, &ps);
    // BeginPaint and EndPaint enclose both branches. Without them the box would stay marked as
    // unpainted, and WM_PAINT would come again without end, even with nothing to show.
    if (Shown()) {
        BitBlt(dc, 0, 0, dibW_, dibH_, dibDc_, 0, 0, SRCCOPY);
    } else {
        RECT r;
        GetClientRect(PictureBox, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    }
    EndPaint(PictureBox, &ps);
    if (AfterPaint) AfterPaint(*this);
}

// ---- the form's hooks -------------------------------------------------------------

void TPictureWindow::RepaintPicture() {
    // Only marks the box; the drawing waits for the next WM_PAINT, so several changes in a row
    // cost one paint.
    if (PictureBox) InvalidateRect(PictureBox, nullptr, FALSE);
}

void TPictureWindow::ShowTexts() {
    if (!Handle) return;
    SetWindowTextW(SelectionLabel, W(SelectionLine()));
    SetWindowTextW(InfoLabel, W(WithCrLf(InfoText())));
    // A BS_CHECKBOX button does not change its own state on a click. It is set here from Plain(),
    // so that it follows the form's state however that was changed.
    for (std::size_t i = 0; i < kPictureButtons.size(); ++i) {
        if (kPictureButtons[i].action == TPictureAction::TogglePlain)
            SendMessageW(Buttons[i], BM_SETCHECK, Plain() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void TPictureWindow::CopyPicture() {
    const uint32_t* bits = Shown();
    if (!bits) return;
    const int32_t w = dibW_, h = dibH_;
    // A bottom-up DIB, as every program that pastes one reads it.
    const std::size_t row = static_cast<std::size_t>(w) * sizeof(uint32_t);
    const std::size_t image = row * static_cast<std::size_t>(h);
    // The clipboard wants a movable block: the header, then at once the pixels, as 32-bit BI_RGB
    // has no colour table. A picture of 2 by 3 has rows of 8 bytes and needs 40 + 24 = 64 bytes.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + image);
    if (!mem) return;
    auto* p = static_cast<unsigned char*>(GlobalLock(mem));
    if (!p) {
        GlobalFree(mem);
        return;
    }
    BITMAPINFOHEADER bh{};
    bh.biSize = sizeof bh;
    bh.biWidth = w;
    bh.biHeight = h;
    bh.biPlanes = 1;
    bh.biBitCount = 32;
    bh.biCompression = BI_RGB;
    bh.biSizeImage = static_cast<DWORD>(image);
    std::memcpy(p, &bh, sizeof bh);
    // Turns the rows over, as the positive biHeight demands: with h = 3, row 0 goes to place 2,
    // row 1 to 1, row 2 to 0.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(p + sizeof bh + row * static_cast<std::size_t>(h - 1 - y),
                    bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(w), row);
    GlobalUnlock(mem);
    // Fails while another window has the clipboard open. The block is still ours then and must be
    // freed.
    if (!OpenClipboard(Handle)) {
        GlobalFree(mem);
        return;
    }
    EmptyClipboard();
    // Once the clipboard has taken the block, it belongs to the system; it is freed here only when
    // refused.
    if (!SetClipboardData(CF_DIB, mem)) GlobalFree(mem);
    CloseClipboard();
}

// Needs COM initialised on the calling thread, which SavePicture sees to.
std::string TPictureWindow::EncodePng() {
    const uint32_t* bits = Shown();
    if (!bits) return {};
    const UINT w = static_cast<UINT>(dibW_), h = static_cast<UINT>(dibH_);
    // Blue, green, red a pixel: the PNG has no alpha channel, as the
    // picture is opaque.
    const UINT stride = (w * 3 + 3) & ~3u;
    // The stride rounds a row up to a multiple of four bytes: w = 5 gives 15, and (15 + 3) & ~3 =
    // 16. The padding stays zero.
    std::vector<BYTE> rgb(static_cast<std::size_t>(stride) * h);
    for (UINT y = 0; y < h; ++y) {
        BYTE* out = rgb.data() + static_cast<std::size_t>(stride) * y;
        const uint32_t* in = bits + static_cast<std::size_t>(w) * y;
        for (UINT x = 0; x < w; ++x) {
            // The low byte is blue: 0xFF123456 is written as 0x56, 0x34, 0x12, and the alpha byte
            // is dropped.
            out[3 * x] = static_cast<BYTE>(in[x]);
            out[3 * x + 1] = static_cast<BYTE>(in[x] >> 8);
            out[3 * x + 2] = static_cast<BYTE>(in[x] >> 16);
        }
    }

    std::string png;
    IWICImagingFactory* factory = nullptr;
    IStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // The chain stops at the first failure, and pointers not reached stay null for the releases
    // below. The order is the component's: stream before frame, size and format before pixels, the
    // frame's commit before the encoder's.
    bool ok =
        SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, &options)) &&
        SUCCEEDED(frame->Initialize(options)) && SUCCEEDED(frame->SetSize(w, h)) &&
        SUCCEEDED(frame->SetPixelFormat(&format)) &&
        // The encoder may answer with another format than asked; the
        // bytes are this one's.
        IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
        SUCCEEDED(frame->WritePixels(h, stride, static_cast<UINT>(rgb.size()), rgb.data())) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    STATSTG stat{};
    HGLOBAL mem = nullptr;
    // The memory block may be larger than what was written, so the length comes from Stat; the
    // comparison keeps the copy inside the block.
    ok = ok && SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) &&
         SUCCEEDED(GetHGlobalFromStream(stream, &mem)) && stat.cbSize.QuadPart > 0 &&
         stat.cbSize.QuadPart <= GlobalSize(mem);
    // The bytes must be copied before the stream is released, since it was created to free its
    // memory along with itself.
    if (ok) {
        if (const void* p = GlobalLock(mem)) {
            png.assign(static_cast<const char*>(p), static_cast<std::size_t>(stat.cbSize.QuadPart));
            GlobalUnlock(mem);
        }
    }
    if (options) options->Release();
    if (frame) frame->Release();
    if (encoder) encoder->Release();
    if (stream) stream->Release();
    if (factory) factory->Release();
    return png;
}

void TPictureWindow::SavePicture() {
    if (!Handle) return;
    // The save dialog and the imaging component are COM's, in a
    // single-threaded apartment; the thread may be in one already.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // Room for a long path; the default name to start with.
    std::u16string file{kPictureDefaultName};
    // The zeros after the default name end it as a C string, and the dialog writes the chosen path
    // into the same buffer.
    file.resize(32768, u'\0');
    std::u16string filter;
    for (std::u16string_view f : {kPicturePngFilter, kPictureSvgFilter}) {
        // The dialog reads pairs of label and pattern, each ended by a zero, and stops at an empty
        // one. The string's own terminator after the last pattern gives that second zero.
        filter.append(f).push_back(u'\0');
        filter.append(f == kPicturePngFilter ? u"*.png" : u"*.svg").push_back(u'\0');
    }
    const std::u16string title(kPictureSaveTitle);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Handle;
    ofn.lpstrFilter = W(filter);
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = reinterpret_cast<wchar_t*>(file.data());
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = W(title);
    // A name typed without an extension takes the chosen type's.
    ofn.lpstrDefExt = L"png";
    ofn.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetSaveFileNameW(&ofn)) {
        // Takes the buffer up to its first zero, the path alone, and not all 32768 characters.
        const std::u16string path(file.c_str());
        if (!SaveAs(path, [this] { return EncodePng(); }))
            MessageBoxW(Handle, kSaveFailed, W(title), MB_OK | MB_ICONERROR);
    }
    // A success, S_FALSE for a thread already initialised included, must be matched by one
    // CoUninitialize. A failure, as on a thread in another apartment model, must not be.
    if (SUCCEEDED(com)) CoUninitialize();
}

// Destroys the window but not the object: Proc clears Handle during the call and posts
// kClosedMessage, on which the owner frees the object.
void TPictureWindow::ClosePicture() {
    if (Handle) DestroyWindow(Handle);
}
