// Unit1: the main window TForm1 of q418 on the Win32 API. It loads
// "JWC_TEMP.TXT" from the program folder when it is first shown, counts the
// entities half a second later, shows the counts in thirteen labels and five
// grids, and keeps its place and size in a placement file beside the
// executable. What it does and when is the form's (form/CountForm.h), and
// the grids' texts are the counting unit's; this unit holds the controls
// and hands their messages to the form's handlers.
//
// Once the pass has counted, a double-click on a grid's cell or on a label,
// or their context menu's entry, opens the picture of the entities behind
// it (winapp/PictureWindow.h) beside the window; while it is open it
// follows the grids' selection. Closing the window closes it first.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "form/CountForm.h"
#include "winapp/CountGridView.h"
#include "winapp/PictureWindow.h"

class TForm1 : public TCountForm {
public:
    // Creates the window and its controls, hidden. `exePath` stands for the
    // executable's path (the program folder and the placement file are taken
    // from it); empty means the running program's.
    explicit TForm1(HINSTANCE instance, std::u16string exePath = {});
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Shows the window: FormShow first, then the window on the screen.
    void Show(int showCommand);
    // The keys that the window handles before any control: Enter presses
    // the default button, Alt with a page's digit picks the page, Alt+X
    // closes. Answers whether `msg` was one of them.
    bool PreTranslate(const MSG& msg);

    HWND Handle = nullptr;

    // Controls, with the names they have in the window's design.
    HWND Panel1 = nullptr;
    HWND Panel2 = nullptr;
    HWND Button1 = nullptr;
    HWND Button2 = nullptr;
    HWND LabelM = nullptr;
    HWND PageControl1 = nullptr;
    HWND TabSheet1 = nullptr;
    HWND TabSheet2 = nullptr;
    HWND TabSheet3 = nullptr;
    HWND TabSheet4 = nullptr;
    HWND TabSheet5 = nullptr;
    HWND TabSheet6 = nullptr;
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND Label3 = nullptr;
    HWND Label4 = nullptr;
    HWND Label5 = nullptr;
    HWND Label6 = nullptr;
    HWND Label7 = nullptr;
    HWND Label8 = nullptr;
    HWND Label9 = nullptr;
    HWND Label10 = nullptr;
    HWND Label11 = nullptr;
    HWND Label12 = nullptr;
    HWND Label13 = nullptr;
    HWND Panel3 = nullptr;
    HWND Panel4 = nullptr;
    HWND Panel5 = nullptr;
    HWND Panel6 = nullptr;
    HWND Panel7 = nullptr;
    TCountGridView* SG1 = nullptr;
    TCountGridView* SG2 = nullptr;
    TCountGridView* SG3 = nullptr;
    TCountGridView* SG4 = nullptr;
    TCountGridView* SG5 = nullptr;

    // Timer1: a one-shot timer through the message loop. It never fires
    // before its interval has passed in full.
    struct TTimer1 {
        bool Enabled = false;
        UINT Interval = 0;  // milliseconds
        std::chrono::steady_clock::time_point armed{};
    } Timer1;

    // The labels and grids in order.
    std::array<HWND, kLabelCount> Labels() const;
    std::array<TCountGridView*, kGridCount> Grids() const;
    // The page shown, 0 .. 5.
    int ActivePage() const;
    void SetActivePage(int index);

    // Called after the counting pass, for a build that reports what the
    // window shows.
    std::function<void(TForm1&)> AfterPass;

    // The selection of grid `grid` (0 .. 4 for SG1 .. SG5) as the picture
    // takes it; none while nothing is selected there.
    TCountSelection GridSelection(int grid) const;
    // Shows the picture of `sel`: opens the picture window beside this one,
    // or shows `sel` in the one open and brings it to the front. Nothing
    // before the pass has counted.
    void ShowPicture(const TCountSelection& sel);
    // The picture window while it is open, or null.
    TPictureWindow* Picture() const {
        return picture_ && picture_->Handle ? picture_.get() : nullptr;
    }
    // Called when a picture window has been made, before it shows, for a
    // build that reports what it shows.
    std::function<void(TPictureWindow&)> PictureOpened;

protected:
    // The form's hooks.
    std::vector<TScreenRect> ScreenAreas() const override;
    void ApplyBounds(const TScreenRect& outer) override;
    TScreenRect BoundsToKeep() const override;
    void ShowLabelM(const std::u16string& text) override;
    void ShowLabels(const std::array<std::u16string, kLabelCount>& texts) override;
    void ShowFirstPage() override;
    void ShowCounts() override;
    void StartTimer1(std::chrono::milliseconds interval) override;
    void StopTimer1() override;
    void CloseWindow() override;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    void BuildControls();
    void Layout();
    void SetTimer1(bool enabled);
    void OnTimer1();
    void SizeLabelToText(HWND label);
    int LabelIndex(HWND h) const;  // 0 .. 12 for Label1 .. Label13, or -1
    void LabelMenu(int label, POINT at);
    void ClosePicture();

    HINSTANCE instance_;
    HFONT font_ = nullptr;
    bool shown_ = false;
    bool closed_ = false;
    std::unique_ptr<TPictureWindow> picture_;
};

// The message loop of the thread, with the window's own keys first and the
// dialog keys (Tab between the controls) next. Answers the exit code once
// the window is gone.
int RunMessageLoop(TForm1& form);
