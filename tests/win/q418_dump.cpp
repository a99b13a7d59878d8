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

    WriteFile(base + u".status",
              ToUtf8(TextOf(form.LabelM)) + "\npage " + std::to_string(form.ActivePage()) + "\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::u16string base = U(argv[1]);
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_TAB_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&icc);

    int result = 0;
    {
        TForm1 form(GetModuleHandleW(nullptr));
        Form1 = &form;
        form.AfterPass = [base](TForm1& f) { Report(f, base); };
        form.Show(SW_SHOWNORMAL);
        result = RunMessageLoop(form);
        Form1 = nullptr;
    }
    ProgramFolder.clear();

    std::string clip;
    if (OpenClipboard(nullptr)) {
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* text = static_cast<const wchar_t*>(GlobalLock(h))) {
                clip = ToUtf8(U(text));
                GlobalUnlock(h);
            }
        }
        CloseClipboard();
    }
    WriteFile(base + u".clip", clip);
    return result;
}
