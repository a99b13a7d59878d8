// The picture window of q418 on the Win32 API: the picture of the entities
// behind the count the user chose, beside the main window, not modal. What
// it shows and does is the form's (form/PictureForm.h); this unit holds the
// controls and hands their messages to the form, as Unit1 does for the
// main window:
//
// - the bar along the top: the buttons of the design, then the line that
//   says what is shown; the panel along the right that describes the
//   entity clicked or stepped to; the picture in the rest, a child window
//   of its own that takes the keyboard focus;
// - the picture is the form's pixels in a DIB section (32-bit, top-down),
//   the texts drawn over them with ExtTextOutW in a font turned by each
//   text's angle, and the whole put on the screen with BitBlt; copying puts
//   the very same pixels on the clipboard (CF_DIB), saving encodes them as
//   PNG with the Windows imaging component (or writes the form's SVG);
// - keys, wheel and the left button go to the form's handlers.
//
// The window is owned by the main window, which makes it, follows its
// grids' selection into it and closes it before the store it draws is
// freed. It writes no file unless the user saves.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "count/Placement.h"
#include "form/PictureForm.h"

class TPictureWindow : public TPictureForm {
public:
    // Posted to the owner once the window is gone, so that it frees the
    // object outside the object's own messages.
    static constexpr UINT kClosedMessage = WM_APP + 0x418;

    // Creates the window and its controls, hidden, owned by `owner`. The
    // store must outlive the window; `walked` as TPictureForm takes it.
    TPictureWindow(HINSTANCE instance, HWND owner, const TJGdata& jg, int32_t walked);
    ~TPictureWindow() override;
    TPictureWindow(const TPictureWindow&) = delete;
    TPictureWindow& operator=(const TPictureWindow&) = delete;

    // Shows the window at the place the design gives beside the owner's
    // outer bounds `main`, on the screens' areas `screens`, and makes it
    // the active window.
    void ShowBeside(const TScreenRect& main, const std::vector<TScreenRect>& screens);
    // Brings the window shown to the front, its picture taking the keys.
    void Activate();
    // The keys of the picture window, wherever its focus is: the form's
    // keys, the buttons' access keys with Alt, and the dialog keys (Tab,
    // Space on a button). Answers whether `msg` was one of the window's.
    bool PreTranslate(const MSG& msg);

    HWND Handle = nullptr;
    // Controls.
    std::array<HWND, kPictureButtons.size()> Buttons{};
    HWND SelectionLabel = nullptr;  // what is shown and how many
    HWND InfoLabel = nullptr;       // the panel on the right
    HWND PictureBox = nullptr;      // the picture

    // The picture as shown, texts included: width x height pixels,
    // 0xFFRRGGBB (BGRA in memory), top-down rows; valid until the next call.
    const uint32_t* Shown();

    // Called after every paint of the picture, for a build that reports
    // what the window shows.
    std::function<void(TPictureWindow&)> AfterPaint;

protected:
    // The form's hooks.
    void RepaintPicture() override;
    void ShowTexts() override;
    void CopyPicture() override;
    void SavePicture() override;
    void ClosePicture() override;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnBoxMessage(UINT msg, WPARAM wp, LPARAM lp);
    void BuildControls();
    void Layout();
    void PaintBox();
    // The DIB section of the picture's size, selected into dibDc_.
    bool EnsureDib(int32_t width, int32_t height);
    // The picture encoded as PNG; empty when the imaging component failed.
    std::string EncodePng();

    HINSTANCE instance_;
    HWND owner_;
    HFONT font_ = nullptr;
    HDC dibDc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ dibOld_ = nullptr;
    uint32_t* dibBits_ = nullptr;
    int32_t dibW_ = 0, dibH_ = 0;
    bool tracking_ = false;  // the left button went down on the picture
    HWND lastFocus_ = nullptr;
};
