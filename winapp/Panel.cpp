#include "winapp/Panel.h"

namespace {

constexpr wchar_t kPanelClass[] = L"Q418Panel";

struct TPanelData {
    bool bevel = false;
    HFONT font = nullptr;
};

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
        case WM_GETFONT:
            return data ? reinterpret_cast<LRESULT>(data->font) : 0;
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
            const int len = GetWindowTextLengthW(hwnd);
            if (len > 0) {
                std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
                text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), len + 1)));
                HGDIOBJ old = data && data->font ? SelectObject(dc, data->font) : nullptr;
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
                DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                          DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                if (old) SelectObject(dc, old);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SIZE:
            // The caption stays centred and the bevel on the edge.
            InvalidateRect(hwnd, nullptr, TRUE);
            break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            HDC dc = reinterpret_cast<HDC>(wp);
            SetBkColor(dc, kMoneyGreen);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            return reinterpret_cast<LRESULT>(MoneyGreenBrush());
        }
        case WM_COMMAND:
        case WM_NOTIFY:
            // Clicks and notifications belong to the window, not the panel.
            return SendMessageW(GetAncestor(hwnd, GA_ROOT), msg, wp, lp);
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

HBRUSH MoneyGreenBrush() {
    static const HBRUSH brush = CreateSolidBrush(kMoneyGreen);
    return brush;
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

HWND CreatePanel(HWND parent, const std::u16string& caption, bool bevel, HFONT font, DWORD extraStyle) {
    auto* data = new TPanelData{bevel, font};
    HWND h = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, W(caption),
                             WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | extraStyle, 0, 0, 0,
                             0, parent, nullptr, reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)),
                             data);
    // Once created, the panel frees its data when it is destroyed.
    return h;
}
