// A test build of q418's Win32 window: the very same window, started the
// same way, that after its counting pass writes what it shows, so that a
// test can check the counts without reading pixels. The shipped program
// takes no arguments; this one takes the name of its report:
//
//   q418_dump.exe REPORT
//
// REPORT.labels: "EntN n" and the texts of Label1 .. Label13, as
//   `gaibu count --format text` begins;
// REPORT.csv: row 0 and every row with a count, of every grid, read
//   through the grid views, in the form of `gaibu count --format csv`;
// REPORT.status: the status line's text on the screen, and the page shown;
// REPORT.geometry: where the status line and the grid SG1 are on the screen
//   (the left, top, width and height of their insides, in screen pixels) and
//   SG1's row height and column widths, so that a test can find them in a
//   screenshot;
// REPORT.menu: written whenever a menu of the window is open and waits for
//   the user;
// REPORT.clipboard: the text on the clipboard, written anew whenever it
//   changes while the window runs;
// REPORT.clip, once the window is closed: the text on the clipboard.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "util/CodePage.h"
#include "util/MyFunc.h"
#include "winapp/Unit1.h"

namespace {

std::u16string U(const wchar_t* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

std::u16string TextOf(HWND h) {
    wchar_t buf[512] = {};
    GetWindowTextW(h, buf, 512);
    return U(buf);
}

bool WriteFile(const std::u16string& name, const std::string& bytes) {
    FILE* f = _wfopen(reinterpret_cast<const wchar_t*>(name.c_str()), L"wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Writes a file that a test polls for: whole under another name first, so
// that the test never reads half of it.
void WriteWhole(const std::u16string& name, const std::string& bytes) {
    const std::u16string part = name + u".part";
    if (WriteFile(part, bytes))
        MoveFileExW(reinterpret_cast<const wchar_t*>(part.c_str()),
                    reinterpret_cast<const wchar_t*>(name.c_str()), MOVEFILE_REPLACE_EXISTING);
}

std::string ClipboardText(HWND owner) {
    std::string clip;
    if (OpenClipboard(owner)) {
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* text = static_cast<const wchar_t*>(GlobalLock(h))) {
                clip = ToUtf8(U(text));
                GlobalUnlock(h);
            }
        }
        CloseClipboard();
    }
    return clip;
}

std::u16string Base;

// The inside of a window in screen pixels: "left top width height".
std::string ScreenRect(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    POINT p{0, 0};
    ClientToScreen(h, &p);
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

// A menu waits for the user once its owner is told that it is idle.
LRESULT CALLBACK WatchMenus(int code, WPARAM wp, LPARAM lp) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->message == WM_ENTERIDLE && m->wParam == MSGF_MENU)
        WriteWhole(Base + u".menu", "open\n");
    return CallNextHookEx(nullptr, code, wp, lp);
}

// A window of its own that hears of every change of the clipboard.
LRESULT CALLBACK ClipboardProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLIPBOARDUPDATE) {
        WriteWhole(Base + u".clipboard", ClipboardText(hwnd));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND WatchClipboard() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ClipboardProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Q418DumpClipboard";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             wc.hInstance, nullptr);
    if (h) AddClipboardFormatListener(h);
    return h;
}

void Report(TForm1& form, const std::u16string& base) {
    std::string labels = "EntN " + std::to_string(form.JG ? form.JG->EntN : 0) + "\n";
    for (HWND l : form.Labels()) labels += ToUtf8(TextOf(l)) + "\n";
    WriteFile(base + u".labels", labels);

    std::string csv;
    for (TCountGridView* v : form.Grids()) {
        const TCountGrid& g = v->Grid();
        for (int32_t r = 0; r < g.RowCount(); ++r) {
            std::string line = ToUtf8(g.Name()) + "," + std::to_string(r);
            bool any = false;
            for (int32_t c = 0; c < kCountCols; ++c) {
                const std::u16string cell = v->CellText(r, c);
                if (c > 0 && !cell.empty()) any = true;
                line += "," + ToUtf8(cell);
            }
            if (r == 0 || any) csv += line + "\r\n";
        }
    }
    WriteFile(base + u".csv", csv);

    const TCountGridView* sg1 = form.SG1;
    std::string geometry = "LabelM " + ScreenRect(form.LabelM) + "\n";
    geometry +=
        "SG1 " + ScreenRect(sg1->Handle()) + "\nrow " + std::to_string(sg1->RowHeight()) + "\ncols";
    for (int32_t c = 0; c < kCountCols; ++c) geometry += " " + std::to_string(sg1->ColWidth(c));
    WriteFile(base + u".geometry", geometry + "\n");

    WriteFile(base + u".status",
              ToUtf8(TextOf(form.LabelM)) + "\npage " + std::to_string(form.ActivePage()) + "\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::u16string base = U(argv[1]);
    Base = base;
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_TAB_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&icc);

    HHOOK menus = SetWindowsHookExW(WH_CALLWNDPROC, WatchMenus, nullptr, GetCurrentThreadId());
    HWND clipboard = WatchClipboard();

    int result = 0;
    {
        TForm1 form(GetModuleHandleW(nullptr));
        form.AfterPass = [base](TForm1& f) { Report(f, base); };
        form.Show(SW_SHOWNORMAL);
        result = RunMessageLoop(form);
    }
    ProgramFolder.clear();
    if (clipboard) DestroyWindow(clipboard);
    if (menus) UnhookWindowsHookEx(menus);

    WriteFile(base + u".clip", ClipboardText(nullptr));
    return result;
}
