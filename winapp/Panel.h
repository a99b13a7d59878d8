// A panel of the Win32 window: a money-green child window that holds other
// controls, optionally with a raised bevel and a centred caption. Static
// controls and buttons on it are drawn on its colour; what its controls
// report (clicks, notifications) goes on to the top-level window.
#pragma once

#include <windows.h>

#include <string>

#include "form/FormDesign.h"

// Registers the window class once per process.
void RegisterPanelClass(HINSTANCE instance);

// Registers a top-level window class of q418: money green, the arrow
// cursor, the application's icon.
void RegisterFormClass(HINSTANCE instance, WNDPROC proc, const wchar_t* name);

// Creates a panel as a child of `parent`. With `bevel` it has a raised
// one-pixel edge; `caption` (may be empty) is drawn centred with `font`.
// A panel that `scrolls` shows a vertical scroll bar whenever its controls
// reach below its bottom edge, rather than hide the last of them.
HWND CreatePanel(HWND parent, const std::u16string& caption, bool bevel, HFONT font,
                 bool scrolls = false);

// Fits a scrolling panel's scroll bar to its controls, after they moved or
// changed their size.
void UpdatePanelScroll(HWND panel);

// The money green of the window and its panels, and a brush of it.
inline constexpr COLORREF kMoneyGreenRef = RGB(kMoneyGreen.r, kMoneyGreen.g, kMoneyGreen.b);
HBRUSH MoneyGreenBrush();
// The answer to WM_CTLCOLORSTATIC and WM_CTLCOLORBTN for a control on money
// green: the text in the buttons' text colour on it.
LRESULT MoneyGreenControl(HDC dc);

// The window's font: Tahoma at the design's character height; the system's
// font linking supplies the Japanese glyphs that Tahoma lacks.
HFONT CreateFormFont();

// A window's text, whole, as UTF-16.
std::u16string TextOf(HWND h);

// The wide-character form of a UTF-16 text, for the W APIs.
inline const wchar_t* W(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}
