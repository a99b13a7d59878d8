// q418: shows how many entities of each kind the host CAD program handed over
// in "JWC_TEMP.TXT", by layer, colour, line type and width. The Windows
// program: one small executable on the Win32 API that sits beside the
// host's files.
#include <windows.h>

#include <commctrl.h>

#include <utility>

#include "winapp/Unit1.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_TAB_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&icc);

    int result = 0;
    {
        // The window's title is the program's name; a top-level window
        // without an owner has its own taskbar button.
        TForm1 form(instance);
        // The project's icon (resource 1) on the title bar, the taskbar
        // and Alt+Tab, in the sizes the system asks for.
        for (const auto& [which, metric] :
             {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
            const int size = GetSystemMetrics(metric);
            if (HANDLE icon =
                    LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_SHARED))
                SendMessageW(form.Handle, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
        }
        form.Show(showCommand);
        result = RunMessageLoop(form);
    }
    ProgramFolder.clear();
    return result;
}
