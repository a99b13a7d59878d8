// The form of q418 without its toolkit: everything the window does that is
// not a widget. Both windows (Qt in app/, Win32 in winapp/) derive their
// TForm1 from it: the form holds the fields of the window's design, runs
// its handlers in their order of events and the counting pass with its rule
// for the status line and the Escape key, and asks the window, through the
// hooks below, only for what a toolkit does: place the window, set and
// paint a text, show a page, run the timer, close.
//
// The handlers keep their designer names. The window calls FormShow when
// it is first shown, FormClose for every way of closing, Button1Click and
// Button2Click for its buttons and Timer1Timer for its timer's event.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "count/CountPass.h"
#include "count/Placement.h"
#include "form/FrameGate.h"
#include "gaibu/JwwGaibu.h"

// The folder of the program's executable with its trailing delimiter; set
// when the window is first shown, cleared by the main program at its end.
extern std::u16string ProgramFolder;

class TCountForm {
public:
    virtual ~TCountForm();
    TCountForm(const TCountForm&) = delete;
    TCountForm& operator=(const TCountForm&) = delete;

    // Fields, with the names they have in the window's design.
    std::u16string DatFile;  // the placement file
    bool OKflag = false;     // when true at closing, the placement is saved
    // The placement as the file gives it (the design's Fmx, Fmy, Fmw, Fmh):
    // kept as read until the window closes, then the outer bounds it has.
    // The window shows the nearest usable placement (UsablePlacement); one
    // that the user has neither moved nor resized keeps that placement's
    // numbers exactly, whatever the toolkit's frame or rounding made of it.
    TPlacement Placement;
    std::unique_ptr<TJGdata> JG;  // from the show to the close

    // Reads Placement from DatFile, or the defaults.
    void OpenDatFile();
    // Writes Placement to DatFile, whole or not at all.
    void SaveDatFile();

    // Handlers.
    void FormShow();
    // Called by the window once it is on the screen, after FormShow: its
    // bounds then are still those the placement gave it.
    void WindowShown();
    void FormClose();
    void Button1Click();
    void Button2Click();
    void Timer1Timer();
    // The counting pass: the labels page, the start text, the labels' texts,
    // the walk with its progress texts and the Escape key, the totals, the
    // end text; then the grids show their counts.
    //
    // While the pass holds the thread, the display is asked at most once a
    // frame (form/FrameGate.h), by one rule for every window:
    // - the start and end texts are painted at once, always;
    // - a progress text is kept (LabelMText) always, and painted when it is
    //   the pass's first, or a frame has passed since one was last painted;
    // - the Escape key is read as EscPressed reads it (the probe installed,
    //   or the platform's own reading, util/KeyState.h), at most once a
    //   frame, the first time at once; in between, its last reading holds;
    // - afterwards the probe installed before is back.
    void RunGaibuProc();

    const TCountPass& Pass() const { return pass_; }
    // Whether the counting pass has run.
    bool PassRan() const { return passRan_; }
    // The status line's text as the form last set it; while the pass runs,
    // the screen shows it up to a frame later.
    const std::u16string& LabelMText() const { return labelMText_; }

protected:
    // `exePath` stands for the executable's path (the program folder and
    // the placement file are taken from it); empty means the running
    // program's.
    explicit TCountForm(std::u16string exePath);

    // ---- what the window does: its widgets ----
    // The available areas of the screens, in screen pixels.
    virtual std::vector<TScreenRect> ScreenAreas() const = 0;
    // Gives the window these outer bounds, frame included.
    virtual void ApplyBounds(const TScreenRect& outer) = 0;
    // The window's outer bounds now; while it is minimised, its restored
    // bounds.
    virtual TScreenRect BoundsToKeep() const = 0;
    // Sets the status line's text and paints it at once.
    virtual void ShowLabelM(const std::u16string& text) = 0;
    // Sets the texts of Label1 .. Label13, each sized to its text.
    virtual void ShowLabels(const std::array<std::u16string, kLabelCount>& texts) = 0;
    // Makes the labels' page (TabSheet1) the one shown.
    virtual void ShowFirstPage() = 0;
    // After the pass: the grids show the counts, the labels' page takes
    // their new size.
    virtual void ShowCounts() = 0;
    // Arms Timer1 for one event after `interval`; stops it.
    virtual void StartTimer1(std::chrono::milliseconds interval) = 0;
    virtual void StopTimer1() = 0;
    // Closes the window, which raises FormClose.
    virtual void CloseWindow() = 0;
    // The time now; a test's window gives times of its own.
    virtual TFrameGate::TClock::time_point Now() const { return TFrameGate::TClock::now(); }

private:
    // Keeps `text` as the status line's and shows it.
    void SetLabelM(const std::u16string& text);

    // Whether the window's outer bounds now are what applying the
    // placement gave it, as seen when it was applied and when it showed.
    bool AsPlaced(const TScreenRect& now) const;

    std::u16string exePath_;
    // The placement applied at the show, and the window's bounds as it
    // reported them then; a close with the same bounds keeps `applied_`.
    TScreenRect applied_{};
    std::vector<TScreenRect> asPlaced_;
    TCountPass pass_;
    std::u16string labelMText_;
    bool passRan_ = false;
};
