// The form of q418 without a toolkit (form/CountForm.h), driven through a
// window of the test's own that writes down what it is asked to do and
// keeps a clock the test moves: the handlers' order of events, the
// placement read, applied and kept, and the one rule of both windows for
// painting the status line and reading the Escape key during the pass.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "form/CountForm.h"
#include "form/FormDesign.h"
#include "tests/TempDir.h"
#include "util/CodePage.h"
#include "util/KeyState.h"
#include "util/MyFunc.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TClock = TFrameGate::TClock;

std::string Num(int64_t n) { return std::to_string(n); }

// A window of no toolkit: each hook writes a line of what it was asked.
// Painting the status line takes `paintCost` of the window's clock, and
// every reading of the clock moves it on by `step`.
class TFakeWindow : public TCountForm {
public:
    explicit TFakeWindow(std::u16string exe) : TCountForm(std::move(exe)) {}

    std::vector<std::string> events;
    std::vector<TScreenRect> screens{{0, 0, 800, 600}};
    TScreenRect bounds{};
    // What the window's frame adds to the bounds it is given, as a
    // toolkit's rounding or a window manager may.
    int32_t frameSlack = 0;
    std::array<std::u16string, kLabelCount> labels{};
    mutable TClock::time_point now{1h};
    TClock::duration step{};
    TClock::duration paintCost{};

    // The status texts painted, in order.
    std::vector<std::string> Painted() const {
        std::vector<std::string> texts;
        for (const auto& e : events) {
            if (e.rfind("LabelM ", 0) == 0) texts.push_back(e.substr(7));
        }
        return texts;
    }

protected:
    std::vector<TScreenRect> ScreenAreas() const override { return screens; }
    void ApplyBounds(const TScreenRect& r) override {
        bounds = {r.left, r.top, r.width + frameSlack, r.height + frameSlack};
        events.push_back("bounds " + Num(r.left) + " " + Num(r.top) + " " + Num(r.width) + " " +
                         Num(r.height));
    }
    TScreenRect BoundsToKeep() const override { return bounds; }
    void ShowLabelM(const std::u16string& text) override {
        events.push_back("LabelM " + ToUtf8(text));
        now += paintCost;
    }
    void ShowLabels(const std::array<std::u16string, kLabelCount>& texts) override {
        labels = texts;
        events.push_back("labels");
    }
    void ShowFirstPage() override { events.push_back("page 1"); }
    void ShowCounts() override { events.push_back("counts"); }
    void StartTimer1(std::chrono::milliseconds interval) override {
        events.push_back("timer " + Num(interval.count()));
    }
    void StopTimer1() override { events.push_back("timer off"); }
    // A window's close raises its close event.
    void CloseWindow() override {
        events.push_back("close");
        FormClose();
    }
    TClock::time_point Now() const override { return now += step; }
};

// A program folder with "q418" as the executable's name, an exchange file
// of `entities` line segments and, where given, a placement file.
class CountForm : public testing::Test {
protected:
    void SetUp() override { dir = testdir::Make("q418form"); }
    void TearDown() override {
        SetEscProbe({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    void Exchange(int entities) const {
        std::string lines;
        for (int i = 0; i < entities; ++i) lines += "0 0 " + Num(i % 7 + 1) + " 1\r\n";
        Write("JWC_TEMP.TXT", lines);
    }
    std::u16string Exe() const { return FromUtf8(testdir::Utf8Name(dir / "q418")); }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
};

TEST_F(CountForm, HandlersInTheirOrderOfEvents) {
    Exchange(3);
    // Read as they are, shown where they can be seen.
    Write("q418.dat", "5000\r\n-4000\r\n550\r\n320\r\n");
    TFakeWindow w(Exe());
    w.FormShow();
    EXPECT_EQ(ProgramFolder, FromUtf8(testdir::Utf8Name(dir / "")));
    EXPECT_EQ(w.DatFile, Exe() + u".dat");
    EXPECT_EQ(w.Placement.left, 5000);
    EXPECT_EQ(w.Placement.top, -4000);
    EXPECT_TRUE(w.OKflag);
    ASSERT_NE(w.JG, nullptr);
    EXPECT_EQ(w.JG->EntN, 3);
    EXPECT_EQ(w.events, (std::vector<std::string>{"bounds 250 0 550 320", "LabelM ", "timer 500"}));
    EXPECT_FALSE(w.PassRan());

    w.events.clear();
    w.Timer1Timer();
    EXPECT_EQ(w.events,
              (std::vector<std::string>{"timer off", "page 1", "LabelM 要素数をカウントします",
                                        "labels", "LabelM 要素数カウント中(ESC:中断)：1／3",
                                        "LabelM 要素数をカウントしました", "counts"}));
    EXPECT_TRUE(w.PassRan());
    EXPECT_EQ(w.Pass().Walked(), 3);
    // Every label's caption with its number, as `gaibu count` has them.
    EXPECT_EQ(w.labels[0], u"線データ数：3");
    EXPECT_EQ(w.labels[1], u"円・円弧・楕円・楕円弧データ数：0");
    EXPECT_EQ(w.labels[12], u"円環ソリッド図形データ数：0");

    // The bounds the window has at closing are kept, and the store goes.
    w.events.clear();
    w.bounds = {30, 40, 600, 400};
    w.Button1Click();
    EXPECT_EQ(w.events, (std::vector<std::string>{"close", "timer off"}));
    EXPECT_EQ(Read("q418.dat"),
              "\xEF\xBB\xBF"
              "30\r\n40\r\n600\r\n400\r\n");
    EXPECT_EQ(w.JG, nullptr);
}

// A window opened and closed untouched keeps its placement's numbers
// exactly, run after run, even where its frame comes out a pixel larger than
// asked (or larger still once on the screen); one that the user moved or
// resized keeps its new bounds.
TEST_F(CountForm, AnUntouchedWindowKeepsItsPlacement) {
    struct TCase {
        const char* name;
        const char* file;  // the placement file before the first run; null: none
        int32_t slack;     // what the frame adds when the bounds are applied
        int32_t later;     // what it adds once the window is on the screen
        const char* kept;  // the placement file after every run
    } cases[] = {
        {"defaults", nullptr, 0, 0, "50\r\n50\r\n550\r\n320\r\n"},
        {"defaults, a pixel more", nullptr, 1, 0, "50\r\n50\r\n550\r\n320\r\n"},
        {"defaults, a pixel more once shown", nullptr, 0, 1, "50\r\n50\r\n550\r\n320\r\n"},
        {"kept before", "100\r\n200\r\n700\r\n500\r\n", 1, 1, "100\r\n200\r\n700\r\n500\r\n"},
        // A placement that would not show is kept as the window showed it.
        {"out of sight", "5000\r\n-4000\r\n550\r\n320\r\n", 1, 0, "250\r\n0\r\n550\r\n320\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(dir / "q418.dat", ec);
        if (c.file) Write("q418.dat", c.file);
        for (int run = 0; run < 5; ++run) {
            SCOPED_TRACE("run " + Num(run));
            TFakeWindow w(Exe());
            w.frameSlack = c.slack;
            w.FormShow();
            w.bounds.width += c.later;
            w.bounds.height += c.later;
            w.WindowShown();
            w.Button1Click();
            EXPECT_EQ(Read("q418.dat"), std::string("\xEF\xBB\xBF") + c.kept);
        }
    }

    // Moved or resized after the show: the new bounds, with what the frame
    // adds.
    for (const TScreenRect moved : {TScreenRect{60, 50, 551, 321}, TScreenRect{50, 50, 552, 321},
                                    TScreenRect{50, 50, 550, 320}}) {
        std::error_code ec;
        fs::remove(dir / "q418.dat", ec);
        TFakeWindow w(Exe());
        w.frameSlack = 1;
        w.FormShow();
        w.WindowShown();
        w.bounds = moved;
        w.Button1Click();
        EXPECT_EQ(Read("q418.dat"), "\xEF\xBB\xBF" + Num(moved.left) + "\r\n" + Num(moved.top) +
                                        "\r\n" + Num(moved.width) + "\r\n" + Num(moved.height) +
                                        "\r\n");
    }
}

TEST_F(CountForm, CancelClosesWithoutKeepingThePlacement) {
    TFakeWindow w(Exe());
    w.FormShow();
    EXPECT_EQ(w.Placement.width, 550);  // no file: the defaults
    w.events.clear();
    w.Button2Click();
    EXPECT_FALSE(w.OKflag);
    EXPECT_EQ(w.events, (std::vector<std::string>{"close", "timer off"}));
    EXPECT_FALSE(fs::exists(dir / "q418.dat"));
    // A pass after the close finds no store and does nothing.
    w.events.clear();
    w.RunGaibuProc();
    EXPECT_TRUE(w.events.empty());
    EXPECT_FALSE(w.PassRan());
}

// The rule for the status line and the Escape key, on 250 entries: progress
// texts before entries 1, 101 and 201.
TEST_F(CountForm, PaintsAndReadsTheKeyAtMostOnceAFrame) {
    const std::string start = "要素数をカウントします", done = "要素数をカウントしました";
    const auto progress = [](int n) { return "要素数カウント中(ESC:中断)：" + Num(n) + "／250"; };
    const struct {
        const char* what;
        TClock::duration step;       // each reading of the clock
        TClock::duration paintCost;  // each picture of the status line
        int heldFrom;                // the key reads held from this reading on (0: never)
        std::vector<std::string> painted;
        int reads;
        int walked;
    } cases[] = {
        {"no time passes: start, the first progress text, end; the key once",
         0ms,
         0ms,
         0,
         {start, progress(1), done},
         1,
         250},
        {"a frame between two readings of the clock: every text, the key at each",
         16ms,
         0ms,
         0,
         {start, progress(1), progress(101), progress(201), done},
         3,
         250},
        {"less than a frame: a text and a reading of the key every other time",
         5ms,
         0ms,
         0,
         {start, progress(1), progress(201), done},
         2,
         250},
        {"a picture longer than a frame: each text painted, the key read afresh",
         0ms,
         20ms,
         0,
         {start, progress(1), progress(101), progress(201), done},
         3,
         250},
        {"Escape held from the start: nothing walked, the end text all the same",
         0ms,
         0ms,
         1,
         {start, progress(1), done},
         1,
         0},
        {"Escape held at the second reading: the first hundred walked",
         16ms,
         0ms,
         2,
         {start, progress(1), progress(101), done},
         2,
         100},
        {"Escape held, but read only once a frame: seen when the frame has passed",
         5ms,
         0ms,
         2,
         {start, progress(1), progress(201), done},
         2,
         200},
    };
    Exchange(250);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        int reads = 0;
        const int heldFrom = t.heldFrom;
        SetEscProbe([&reads, heldFrom] { return ++reads >= heldFrom && heldFrom > 0; });
        TFakeWindow w(Exe());
        w.step = t.step;
        w.paintCost = t.paintCost;
        w.FormShow();
        w.events.clear();
        w.Timer1Timer();
        EXPECT_EQ(w.Painted(), t.painted);
        EXPECT_EQ(ToUtf8(w.LabelMText()), done);
        EXPECT_EQ(reads, t.reads);
        EXPECT_EQ(w.Pass().Walked(), t.walked);
        EXPECT_EQ(w.Pass().Stopped(), t.walked < 250);
        // The labels and the totals come all the same.
        EXPECT_EQ(w.labels[0], u"線データ数：250");
        EXPECT_EQ(w.Pass().SG1().Count(289, 1), t.walked);
        EXPECT_EQ(w.events.back(), "counts");
        // The probe installed before is back, read at every call again.
        reads = 0;
        EscPressed();
        EscPressed();
        EXPECT_EQ(reads, 2);
        w.OKflag = false;
        w.FormClose();
    }
}

// Without a probe the key is read as EscPressed reads it: where the
// platform cannot read it on its own, it is never held.
TEST_F(CountForm, WithoutAProbeThePlatformsReading) {
    Exchange(250);
    SetEscProbe({});
    TFakeWindow w(Exe());
    w.step = 16ms;
    w.FormShow();
    w.Timer1Timer();
    EXPECT_FALSE(static_cast<bool>(SetEscProbe({})));  // none installed after the pass
#if !defined(_WIN32)
    EXPECT_EQ(w.Pass().Walked(), 250);
#endif
    w.OKflag = false;
    w.FormClose();
}

}  // namespace
