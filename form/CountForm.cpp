#include "form/CountForm.h"

#include <utility>

#include "count/LabelTexts.h"
#include "form/FormDesign.h"
#include "util/KeyState.h"
#include "util/platform/Files.h"

std::u16string ProgramFolder;

TCountForm::TCountForm(std::u16string exePath) : exePath_(std::move(exePath)) {}

TCountForm::~TCountForm() = default;

void TCountForm::OpenDatFile() { Placement = ReadPlacement(DatFile); }

void TCountForm::SaveDatFile() { WritePlacement(DatFile, Placement); }

void TCountForm::FormShow() {
    const std::u16string exe = exePath_.empty() ? jww::platform::ExecutablePath() : exePath_;
    ProgramFolder = FolderOf(exe);
    DatFile = DatFileOf(exe);
    OpenDatFile();
    // The values read stay as they are; the window shows the nearest
    // placement that is visible and usable.
    const TPlacement& p = Placement;
    applied_ = UsablePlacement(p.left, p.top, p.width, p.height, ScreenAreas());
    ApplyBounds(applied_);
    asPlaced_.assign(1, BoundsToKeep());
    SetLabelM(u"");
    OKflag = true;
    JG = std::make_unique<TJGdata>();
    JG->OpenTempFile(ProgramFolder + std::u16string(kExchangeFileName));
    JG->S_Init();
    StartTimer1(kTimer1Interval);
}

void TCountForm::WindowShown() {
    // Once, after the show and before the close.
    if (asPlaced_.size() == 1 && JG) asPlaced_.push_back(BoundsToKeep());
}

bool TCountForm::AsPlaced(const TScreenRect& now) const {
    for (const TScreenRect& r : asPlaced_) {
        if (r == now) return true;
    }
    return false;
}

void TCountForm::FormClose() {
    StopTimer1();
    if (OKflag) {
        // A frame the toolkit sizes by its own rounding (or a window
        // manager's) may give the window a pixel more than it was asked
        // for: kept as such, every run would add it again. A window the
        // user has not moved or resized keeps the placement it was given.
        const TScreenRect now = BoundsToKeep();
        const TScreenRect r = AsPlaced(now) ? applied_ : now;
        Placement = {r.left, r.top, r.width, r.height};
        SaveDatFile();
    }
    JG.reset();
}

void TCountForm::Button1Click() {
    OKflag = true;
    CloseWindow();
}

void TCountForm::Button2Click() {
    OKflag = false;
    CloseWindow();
}

void TCountForm::Timer1Timer() {
    StopTimer1();
    RunGaibuProc();
}

void TCountForm::SetLabelM(const std::u16string& text) {
    labelMText_ = text;
    ShowLabelM(text);
}

void TCountForm::RunGaibuProc() {
    if (!JG) return;
    ShowFirstPage();
    // Painting the status line and reading the key each cost a round trip
    // to the display, a thousand times what counting a hundred entities
    // costs: done at most once a frame (the rule above).
    TFrameGate paint;
    const TNowFn now = [this] { return Now(); };
    const TEscProbe installed = SetEscProbe({});
    SetEscProbe(FrameCachedProbe(EscKeyReading(installed), kFrame, now));
    const struct TRestore {
        const TEscProbe& probe;
        ~TRestore() { SetEscProbe(probe); }
    } restore{installed};
    pass_.Run(
        *JG,
        [this, &paint](const std::u16string& text) {
            if (text == kStatusStart || text == kStatusDone || paint.Due(Now())) {
                SetLabelM(text);
            } else {
                // Kept all the same: the text shown is the last one set.
                labelMText_ = text;
            }
        },
        [this](const std::array<int32_t, kLabelCount>& numbers) {
            ShowLabels(LabelTexts(numbers));
        });
    passRan_ = true;
    ShowCounts();
}
