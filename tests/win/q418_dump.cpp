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
// REPORT.geometry: where the status line, the grid SG1, the close button
//   and the labels are on the screen (the left, top, width and height of
//   their insides, in screen pixels) and SG1's row height and column widths,
//   so that a test can find them in a screenshot;
// REPORT.picture: written anew whenever the picture window has painted its
//   picture: where the window, its owner and the picture are on the screen,
//   its title, the selection line as shown, the selection it shows, how many
//   entities it highlights, the one described, the plain lines' state and
//   its button's, how many texts it drew, and the info panel's text;
// REPORT.menu: written whenever a menu of the window is open and waits for
//   the user;
// REPORT.clipboard: the text on the clipboard, written anew whenever it
//   changes while the window runs; REPORT.clipboard.bmp likewise the image
//   on it (CF_DIB) as a BMP file;
// REPORT.clip, once the window is closed: the text on the clipboard.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "util/CodePage.h"
#include "util/MyFunc.h"
#include "winapp/Panel.h"
#include "winapp/PictureWindow.h"
#include "winapp/Unit1.h"

namespace {

std::u16string U(const wchar_t* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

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

// The image on the clipboard as a BMP file's bytes; empty when it has none.
std::string ClipboardBmp(HWND owner) {
    std::string bmp;
    if (!IsClipboardFormatAvailable(CF_DIB) || !OpenClipboard(owner)) return bmp;
    if (HANDLE h = GetClipboardData(CF_DIB)) {
        const auto* dib = static_cast<const unsigned char*>(GlobalLock(h));
        const SIZE_T size = GlobalSize(h);
        if (dib && size >= sizeof(BITMAPINFOHEADER)) {
            BITMAPINFOHEADER bh;
            std::memcpy(&bh, dib, sizeof bh);
            // The pixels follow the header, its colour masks and its palette.
            DWORD offBits =
                bh.biSize + (bh.biCompression == BI_BITFIELDS ? 12 : 0) +
                (bh.biBitCount <= 8 ? (bh.biClrUsed ? bh.biClrUsed : 1u << bh.biBitCount) * 4 : 0);
            BITMAPFILEHEADER fh{};
            fh.bfType = 0x4D42;  // "BM"
            fh.bfSize = static_cast<DWORD>(sizeof fh + size);
            fh.bfOffBits = static_cast<DWORD>(sizeof fh + offBits);
            bmp.assign(reinterpret_cast<const char*>(&fh), sizeof fh);
            bmp.append(reinterpret_cast<const char*>(dib), size);
        }
        if (dib) GlobalUnlock(h);
    }
    CloseClipboard();
    return bmp;
}

// A window of its own that hears of every change of the clipboard.
LRESULT CALLBACK ClipboardProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLIPBOARDUPDATE) {
        const std::string bmp = ClipboardBmp(hwnd);
        if (!bmp.empty())
            WriteWhole(Base + u".clipboard.bmp", bmp);
        else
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
    geometry += "Button1 " + ScreenRect(form.Button1) + "\n";
    const auto labelHandles = form.Labels();
    for (std::size_t i = 0; i < labelHandles.size(); ++i)
        geometry += "Label" + std::to_string(i + 1) + " " + ScreenRect(labelHandles[i]) + "\n";
    geometry +=
        "SG1 " + ScreenRect(sg1->Handle()) + "\nrow " + std::to_string(sg1->RowHeight()) + "\ncols";
    for (int32_t c = 0; c < kCountCols; ++c) geometry += " " + std::to_string(sg1->ColWidth(c));
    WriteFile(base + u".geometry", geometry + "\n");

    WriteFile(base + u".status",
              ToUtf8(TextOf(form.LabelM)) + "\npage " + std::to_string(form.ActivePage()) + "\n");
}

// The outer bounds of a window: "left top width height".
std::string OuterRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top);
}

void ReportPicture(TPictureWindow& p) {
    std::string s = "window " + OuterRect(p.Handle) + "\n";
    s += "main " + OuterRect(GetWindow(p.Handle, GW_OWNER)) + "\n";
    s += "area " + ScreenRect(p.PictureBox) + "\n";
    for (std::size_t i = 0; i < kPictureButtons.size(); ++i)
        if (kPictureButtons[i].action == TPictureAction::Close)
            s += "close " + ScreenRect(p.Buttons[i]) + "\n";
    s += "title " + ToUtf8(TextOf(p.Handle)) + "\n";
    s += "selection " + ToUtf8(TextOf(p.SelectionLabel)) + "\n";
    const TCountSelection& sel = p.Selection();
    if (!p.Selecting())
        s += "sel none\n";
    else if (sel.IsLabel())
        s += "sel label " + std::to_string(sel.LabelIndex()) + "\n";
    else
        s += "sel cells " + std::to_string(sel.Grid()) + " " + std::to_string(sel.Top()) + " " +
             std::to_string(sel.Left()) + " " + std::to_string(sel.Bottom()) + " " +
             std::to_string(sel.Right()) + "\n";
    s += "highlighted " + std::to_string(p.Picture().Highlighted().size()) + "\n";
    s += "described " + std::to_string(p.Described()) + "\n";
    HWND plainButton = nullptr;
    for (std::size_t i = 0; i < kPictureButtons.size(); ++i)
        if (kPictureButtons[i].action == TPictureAction::TogglePlain) plainButton = p.Buttons[i];
    s += "plain " + std::to_string(p.Plain() ? 1 : 0) + " button " +
         std::to_string(SendMessageW(plainButton, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0) + "\n";
    s += "glyph bytes " + std::to_string(p.GlyphMemoryBytes()) + "\n";
    std::string info = ToUtf8(TextOf(p.InfoLabel));
    std::erase(info, '\r');
    s += "info\n" + info + "\n";
    WriteWhole(Base + u".picture", s);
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
        form.PictureOpened = [](TPictureWindow& p) { p.AfterPaint = ReportPicture; };
        form.Show(SW_SHOWNORMAL);
        result = RunMessageLoop(form);
    }
    ProgramFolder.clear();
    if (clipboard) DestroyWindow(clipboard);
    if (menus) UnhookWindowsHookEx(menus);

    WriteFile(base + u".clip", ClipboardText(nullptr));
    return result;
}
