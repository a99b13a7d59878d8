#include "winapp/Panel.h"

#include <windowsx.h>

#include <algorithm>

#include "form/PageScroll.h"

namespace {

constexpr wchar_t kPanelClass[] = L"Q418Panel";

constexpr int kScrollMargin = kLabelMargin;  // below the lowest control
constexpr int kWheelStep = kLabelPitch;      // pixels per notch of the wheel: one label

struct TPanelData {
    bool bevel = false;
    HFONT font = nullptr;
    bool scrolls = false;
    // How far the controls are scrolled up, and how far they can be.
    TPageScroll scroll{kWheelStep, WHEEL_DELTA};
};

// Carries the panel into the enumeration and the lowest bottom edge found back out.
struct TLowest {
    HWND panel;
    int bottom;
};

BOOL CALLBACK FindLowest(HWND child, LPARAM data) {
    auto* l = reinterpret_cast<TLowest*>(data);
    // A control of the panel that is meant to show: its own style says so,
    // whether or not the panel is on the screen now (a hidden page's
    // controls are not "visible", but still take their room).
    if (GetParent(child) != l->panel || !(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE))
        return TRUE;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, l->panel, reinterpret_cast<POINT*>(&r), 2);
    l->bottom = std::max<int>(l->bottom, r.bottom);
    return TRUE;
}

// Moves every control of the panel by `dy` pixels down. Each is moved
// itself, rather than scrolled with the panel's pixels: scrolling the
// pixels moves nothing while the panel is hidden (another page shown), and
// the controls would stay where the old position left them.
void MoveControls(HWND panel, int dy) {
    if (dy == 0) return;
    for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(c, nullptr, r.left, r.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Shows the panel's scroll state in its scroll bar, which shows only while
// the controls do not fit.
void ShowScroll(HWND hwnd, const TPageScroll& s) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // A page larger than the range hides the bar.
    si.nMax = s.Needed() ? s.Content() - 1 : 0;
    si.nPage = s.Needed() ? static_cast<UINT>(s.Page()) : 1;
    si.nPos = s.Pos();
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Scrolls the controls as `change` asks of the panel's scroll state.
template <class F>
void Scroll(HWND hwnd, TPanelData* data, F change) {
    const int before = data->scroll.Pos();
    change(data->scroll);
    MoveControls(hwnd, before - data->scroll.Pos());
    ShowScroll(hwnd, data->scroll);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* data = reinterpret_cast<TPanelData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
            break;
        }
        case WM_NCDESTROY:
            delete data;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            break;
        case WM_SETFONT:
            if (data) data->font = reinterpret_cast<HFONT>(wp);
            if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return data ? reinterpret_cast<LRESULT>(data->font) : 0;
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(reinterpret_cast<HDC>(wp), &r, MoneyGreenBrush());
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r;
            GetClientRect(hwnd, &r);
            if (data && data->bevel) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
            const std::u16string text = TextOf(hwnd);
            if (!text.empty()) {
                HGDIOBJ old = data && data->font ? SelectObject(dc, data->font) : nullptr;
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
                DrawTextW(dc, W(text), static_cast<int>(text.size()), &r,
                          DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                if (old) SelectObject(dc, old);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SIZE:
            // The caption stays centred and the bevel on the edge.
            InvalidateRect(hwnd, nullptr, TRUE);
            if (data && data->scrolls) UpdatePanelScroll(hwnd);
            break;
        case WM_VSCROLL:
            if (data && data->scrolls) {
                SCROLLINFO si{};
                si.cbSize = sizeof si;
                si.fMask = SIF_TRACKPOS;
                GetScrollInfo(hwnd, SB_VERT, &si);
                Scroll(hwnd, data, [&](TPageScroll& s) {
                    switch (LOWORD(wp)) {
                        case SB_LINEUP: s.ScrollLines(-1); break;
                        case SB_LINEDOWN: s.ScrollLines(1); break;
                        case SB_PAGEUP: s.ScrollPages(-1); break;
                        case SB_PAGEDOWN: s.ScrollPages(1); break;
                        case SB_THUMBTRACK:
                        case SB_THUMBPOSITION: s.ScrollTo(si.nTrackPos); break;
                        case SB_TOP: s.ScrollTo(0); break;
                        case SB_BOTTOM: s.ScrollTo(s.Most()); break;
                        default: break;
                    }
                });
                return 0;
            }
            break;
        case WM_MOUSEWHEEL:
            if (data && data->scrolls) {
                Scroll(hwnd, data, [&](TPageScroll& s) { s.Wheel(GET_WHEEL_DELTA_WPARAM(wp)); });
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: return MoneyGreenControl(reinterpret_cast<HDC>(wp));
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CONTEXTMENU:
            // Clicks, notifications and a control's wish for its context
            // menu (a label's) belong to the window, not the panel.
            return SendMessageW(GetAncestor(hwnd, GA_ROOT), msg, wp, lp);
        default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

std::u16string TextOf(HWND h) {
    const int len = GetWindowTextLengthW(h);
    if (len <= 0) return {};
    std::u16string s(static_cast<std::size_t>(len) + 1, u'\0');
    s.resize(
        static_cast<std::size_t>(GetWindowTextW(h, reinterpret_cast<wchar_t*>(s.data()), len + 1)));
    return s;
}

LRESULT MoneyGreenControl(HDC dc) {
    SetBkColor(dc, kMoneyGreenRef);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    return reinterpret_cast<LRESULT>(MoneyGreenBrush());
}

HFONT CreateFormFont() {
    return CreateFontW(-kFontPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

// Created on first use and shared by all panels, so callers must not delete it.
HBRUSH MoneyGreenBrush() {
    static const HBRUSH brush = CreateSolidBrush(kMoneyGreenRef);
    return brush;
}

void RegisterFormClass(HINSTANCE instance, WNDPROC proc, const wchar_t* name) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = MoneyGreenBrush();
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

void RegisterPanelClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PanelProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = MoneyGreenBrush();
    wc.lpszClassName = kPanelClass;
    RegisterClassExW(&wc);
}

void UpdatePanelScroll(HWND panel) {
    auto* data = reinterpret_cast<TPanelData*>(GetWindowLongPtrW(panel, GWLP_USERDATA));
    if (!data || !data->scrolls) return;
    // What the controls need, unscrolled: every control is moved with the
    // scroll, so each lies Pos() pixels above its own place.
    TLowest lowest{panel, 0};
    EnumChildWindows(panel, FindLowest, reinterpret_cast<LPARAM>(&lowest));
    RECT client;
    GetClientRect(panel, &client);
    // A taller panel may need less scrolling, or none.
    Scroll(panel, data, [&](TPageScroll& s) {
        s.SetHeights(lowest.bottom + s.Pos() + kScrollMargin, client.bottom);
    });
}

HWND CreatePanel(HWND parent, const std::u16string& caption, bool bevel, HFONT font, bool scrolls) {
    auto* data = new TPanelData{bevel, font, scrolls};
    HWND h = CreateWindowExW(
        WS_EX_CONTROLPARENT, kPanelClass, W(caption),
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (scrolls ? WS_VSCROLL : 0), 0,
        0, 0, 0, parent, nullptr,
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), data);
    // Once created, the panel frees its data when it is destroyed.
    return h;
}
