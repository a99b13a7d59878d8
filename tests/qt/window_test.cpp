// The window q418 under Qt's offscreen platform: captions and layout, the
// counting pass half a second after the first show, closing, the placement
// file's bytes, keys, copying, and the placement that is applied.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/KeyProbe.h"
#include "app/Unit1.h"
#include "count/GridCopy.h"
#include "util/CodePage.h"
#include "util/KeyState.h"
#include "util/MyFunc.h"
#include "tests/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

const std::string kSample = JWW_SOURCE_DIR "/examples/JWC_TEMP.TXT";
// How long a wait for something the window does may take before the test
// gives up: far beyond what a slow, loaded or sanitized build needs, since
// a wait ends as soon as its condition holds.
constexpr int kDeadlineMs = 120000;
const std::string kDefaultsBytes =
    "\xEF\xBB\xBF"
    "50\r\n50\r\n550\r\n320\r\n";

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::string PlacementBytes(int x, int y, int w, int h) {
    return "\xEF\xBB\xBF" + std::to_string(x) + "\r\n" + std::to_string(y) + "\r\n" +
           std::to_string(w) + "\r\n" + std::to_string(h) + "\r\n";
}

QString Q(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)); }

// A click at `at` in widget `w`, given to its window as the platform gives
// it: the window works out the widget, the modifiers the application sees
// and, for the right button, the context menu.
void Click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), button, modifiers, w->mapTo(top, at));
}

// A fresh folder that stands for the program's folder, with "q418" as the
// executable's name in it.
class Window : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = testing::TempDir() + "q418win.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        exe = dir / "q418";
        dat = dir / "q418.dat";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    QString Exe() const { return QString::fromStdString(exe.string()); }
    void UseSample() { fs::copy_file(kSample, dir / "JWC_TEMP.TXT"); }
    // Shows the window and waits for the pass that its timer starts.
    static void ShowAndCount(TForm1& f) {
        f.show();
        ASSERT_TRUE(QTest::qWaitFor([&f] { return f.PassRan(); }, kDeadlineMs));
    }
    static void Activate(TForm1& f) {
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }

    fs::path dir, exe, dat;
};

}  // namespace

TEST_F(Window, CaptionsAndLayout) {
    TForm1 f(Exe());
    EXPECT_EQ(f.windowTitle(), QStringLiteral(u"q418－要素数表示"));
    EXPECT_EQ(f.LabelM->text(), QStringLiteral("LabelM"));
    EXPECT_EQ(f.Button1->text(), QStringLiteral(u"閉じる (&X)"));
    EXPECT_EQ(f.Button1->geometry(), QRect(4, 4, 85, 35));
    EXPECT_TRUE(f.Button1->isDefault());
    EXPECT_EQ(f.Button2->text(), QStringLiteral(u"キャンセル (&N)"));
    EXPECT_EQ(f.Button2->geometry(), QRect(100, 4, 130, 35));
    EXPECT_EQ(f.Panel2->height(), 41);
    EXPECT_EQ(f.font().pixelSize(), 13);
    EXPECT_EQ(f.palette().color(QPalette::Window), QColor(192, 220, 192));
    EXPECT_FALSE(f.Timer1->isActive());

    ASSERT_EQ(f.PageControl1->count(), 6);
    const QWidget* sheets[] = {f.TabSheet1, f.TabSheet2, f.TabSheet3,
                               f.TabSheet4, f.TabSheet5, f.TabSheet6};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.PageControl1->tabText(i), QStringLiteral("Page(&%1)").arg(i + 1));
        EXPECT_EQ(f.PageControl1->widget(i), sheets[i]);
    }
    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet1);

    const QLabel* panels[] = {f.Panel3, f.Panel4, f.Panel5, f.Panel6, f.Panel7};
    const char16_t* captions[] = {u"レイヤグループ・レイヤ別 要素数", u"レイヤグループ別 要素数",
                                  u"線色別 要素数", u"線種別 要素数", u"線幅別 要素数"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(panels[i]->text(), QString::fromUtf16(captions[i]));
        EXPECT_EQ(panels[i]->height(), 25);
    }

    const auto labels = f.Labels();
    for (int i = 0; i < kLabelCount; ++i) {
        EXPECT_EQ(labels[static_cast<std::size_t>(i)]->text(),
                  Q(LabelCaptions()[static_cast<std::size_t>(i)]));
        EXPECT_EQ(labels[static_cast<std::size_t>(i)]->pos(), QPoint(8, 8 + 24 * i));
    }

    const int rows[] = {290, 18, 269, 54, 30004};
    const auto grids = f.Grids();
    for (int g = 0; g < kGridCount; ++g) {
        SCOPED_TRACE(g);
        const TCountGridView* v = grids[static_cast<std::size_t>(g)];
        const QAbstractItemModel* m = v->model();
        EXPECT_EQ(m->rowCount() + 1, rows[g]);  // plus the fixed row
        EXPECT_EQ(m->columnCount() + 1, 14);    // plus the fixed column
        EXPECT_EQ(v->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
        EXPECT_EQ(v->selectionMode(), QAbstractItemView::ContiguousSelection);
        EXPECT_EQ(v->horizontalHeader()->defaultSectionSize(), 52);
        EXPECT_EQ(v->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        EXPECT_EQ(v->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        // Before the pass the grid holds no text at all.
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QString());
        EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), QString());
        EXPECT_EQ(m->data(m->index(m->rowCount() - 1, 0)).toString(), QString());
    }
}

TEST_F(Window, PassFillsLabelsAndGrids) {
    UseSample();
    TJGdata ref;
    ASSERT_TRUE(ref.OpenTempFile(FromUtf8((dir / "JWC_TEMP.TXT").string())));
    ref.S_Init();
    TCountPass want;
    want.Run(ref, nullptr, nullptr);
    const auto numbers = LabelNumbers(ref);

    TForm1 f(Exe());
    f.show();
    EXPECT_EQ(f.LabelM->text(), QString());  // cleared by the show
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_EQ(f.Timer1->interval(), 500);
    EXPECT_FALSE(f.PassRan());
    f.PageControl1->setCurrentIndex(3);
    ShowAndCount(f);

    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet1);
    EXPECT_EQ(f.LabelM->text(), QStringLiteral(u"要素数をカウントしました"));
    const auto labels = f.Labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i]->text(), Q(LabelCaptions()[i]) + QString::number(numbers[i]));
    }
    EXPECT_EQ(f.Label1->text(), QStringLiteral(u"線データ数：") + QString::number(ref.EntLineN));
    ASSERT_GT(ref.EntLineN, 0);

    // Every cell, header and corner as the counting unit has it.
    for (int g = 0; g < kGridCount; ++g) {
        SCOPED_TRACE(g);
        const TCountGrid& grid = want.Grid(g);
        const QAbstractItemModel* m = f.Grids()[static_cast<std::size_t>(g)]->model();
        const auto* cm = f.GridModel(g);
        EXPECT_EQ(cm->CellText(0, 0), Q(grid.CellText(0, 0)));
        for (int c = 1; c < kCountCols; ++c) {
            ASSERT_EQ(m->headerData(c - 1, Qt::Horizontal).toString(), Q(grid.CellText(0, c)));
        }
        for (int r = 1; r < grid.RowCount(); ++r) {
            ASSERT_EQ(m->headerData(r - 1, Qt::Vertical).toString(), Q(grid.CellText(r, 0))) << r;
            for (int c = 1; c < kCountCols; ++c) {
                ASSERT_EQ(m->data(m->index(r - 1, c - 1)).toString(), Q(grid.CellText(r, c)))
                    << r << "," << c;
            }
        }
    }
    EXPECT_EQ(f.GridModel(4)->CellText(0, 0), QStringLiteral(u"線幅"));
    EXPECT_EQ(f.GridModel(0)->CellText(289, 1), QString::number(ref.EntLineN));

    // The pass runs once: its timer is off, and the labels keep their one
    // number past the time a second one would have come.
    EXPECT_FALSE(f.Timer1->isActive());
    QTest::qWait(700);
    EXPECT_EQ(f.Label1->text(), QStringLiteral(u"線データ数：") + QString::number(ref.EntLineN));
    f.close();
}

TEST_F(Window, NoExchangeFileCountsNothing) {
    TForm1 f(Exe());
    ShowAndCount(f);
    for (QLabel* l : f.Labels())
        EXPECT_TRUE(l->text().endsWith(QStringLiteral(u"：0"))) << l->text().toStdString();
    EXPECT_EQ(f.GridModel(1)->CellText(17, 13), QStringLiteral("0"));
    EXPECT_EQ(f.GridModel(4)->CellText(1, 1), QString());
    EXPECT_EQ(f.LabelM->text(), QStringLiteral(u"要素数をカウントしました"));
    f.close();
}

TEST_F(Window, OnlyTheStatusLinePaintsDuringThePass) {
    UseSample();
    TForm1 f(Exe());
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.Timer1->stop();
    QTest::qWait(50);

    struct Counter : QObject {
        std::map<QObject*, int> paints;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints[o];
            return false;
        }
    } counter;
    for (QWidget* w : std::initializer_list<QWidget*>{f.LabelM, f.Button1}) {
        w->installEventFilter(&counter);
    }
    bool loopRan = false;
    QTimer::singleShot(0, [&loopRan] { loopRan = true; });

    f.RunGaibuProc();
    EXPECT_FALSE(loopRan);  // the pass holds the thread
    // The start text, one progress text (fewer than 100 entries), the end
    // text: each painted at once. (Painting it may bring along what was
    // already waiting to be painted in the window, but no event is handled.)
    EXPECT_EQ(counter.paints[f.LabelM], 3);
    EXPECT_EQ(counter.paints[f.Button1], 0);
    QTest::qWait(20);
    EXPECT_TRUE(loopRan);
    f.close();
}

// A store of many line segments, so that the pass sets thousands of
// progress texts; the window after its first show, its timer stopped.
class WindowPassThrottle : public Window {
protected:
    static constexpr int kLines = 300000;
    void SetUp() override {
        Window::SetUp();
        std::string lines;
        for (int i = 0; i < kLines; ++i) lines += "0 0 " + std::to_string(i % 97) + " 1\r\n";
        WriteBytes(dir / "JWC_TEMP.TXT", lines);
    }
    void TearDown() override {
        SetEscProbe({});
        Window::TearDown();
    }
    static void ShowStopped(TForm1& f) {
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        f.Timer1->stop();
        QTest::qWait(50);
    }
    struct Paints : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    };
};

TEST_F(WindowPassThrottle, AsksTheDisplayAtMostOnceAFrame) {
    TForm1 f(Exe());
    ShowStopped(f);
    ASSERT_EQ(f.JG->EntN, kLines);
    int asked = 0;
    SetEscProbe([&asked] {
        ++asked;
        return false;
    });
    Paints paints;
    f.LabelM->installEventFilter(&paints);
    // Every progress text is still set: the last one set before the end text.
    QString lastProgress;
    struct Texts : QObject {
        QLabel* label;
        QString* last;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && label->text().contains(QStringLiteral("ESC")))
                *last = label->text();
            return false;
        }
    } texts;
    texts.label = f.LabelM;
    texts.last = &lastProgress;
    f.LabelM->installEventFilter(&texts);

    const auto t0 = std::chrono::steady_clock::now();
    f.RunGaibuProc();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();

    EXPECT_EQ(f.Pass().Walked(), kLines);
    EXPECT_FALSE(f.Pass().Stopped());
    EXPECT_EQ(f.LabelM->text(), QStringLiteral(u"要素数をカウントしました"));
    EXPECT_EQ(f.LabelMText(), u"要素数をカウントしました");
    EXPECT_EQ(f.GridModel(0)->CellText(289, 1), QString::number(kLines));
    // 3000 progress points; one paint and one key reading a frame, besides
    // the start and end texts.
    const auto frames = ms / 16 + 1;
    EXPECT_GE(asked, 1);
    EXPECT_LE(asked, frames) << ms << " ms";
    EXPECT_GE(paints.n, 3);  // start, the first progress text, end
    EXPECT_LE(paints.n, frames + 2) << ms << " ms";
    EXPECT_EQ(lastProgress.left(lastProgress.indexOf(u'：') + 1),
              QStringLiteral(u"要素数カウント中(ESC:中断)："));
    // The probe is the window's again, no longer cached.
    const int before = asked;
    EscPressed();
    EscPressed();
    EXPECT_EQ(asked, before + 2);
    f.close();
}

TEST_F(WindowPassThrottle, EscapeHeldLaterStillStopsTheWalk) {
    TForm1 f(Exe());
    ShowStopped(f);
    // The key is up at the first reading and held from then on; each paint
    // of the status line takes longer than a frame, so that the next poll
    // reads the key afresh.
    int asked = 0;
    SetEscProbe([&asked] { return ++asked >= 2; });
    struct SlowPaint : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) QThread::msleep(20);
            return false;
        }
    } slow;
    f.LabelM->installEventFilter(&slow);
    f.RunGaibuProc();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(f.Pass().Stopped());
    EXPECT_GE(f.Pass().Walked(), 100);  // the first reading let it on
    EXPECT_LT(f.Pass().Walked(), kLines);
    EXPECT_EQ(f.Pass().Walked() % 100, 0);
    EXPECT_EQ(f.LabelM->text(), QStringLiteral(u"要素数をカウントしました"));
    EXPECT_EQ(f.GridModel(0)->CellText(289, 1), QString::number(f.Pass().Walked()));
    f.close();
}

TEST_F(WindowPassThrottle, EscapeHeldFromTheStartCountsNothing) {
    TForm1 f(Exe());
    ShowStopped(f);
    SetEscProbe([] { return true; });
    f.RunGaibuProc();
    EXPECT_TRUE(f.Pass().Stopped());
    EXPECT_EQ(f.Pass().Walked(), 0);
    EXPECT_EQ(f.GridModel(0)->CellText(289, 1), QStringLiteral("0"));
    EXPECT_EQ(f.LabelM->text(), QStringLiteral(u"要素数をカウントしました"));
    f.close();
}

TEST_F(Window, ClosingWithinHalfASecondRunsNoPass) {
    UseSample();
    TForm1 f(Exe());
    f.show();
    ASSERT_TRUE(f.JG != nullptr);
    EXPECT_GT(f.JG->EntN, 0);
    f.Button1->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_EQ(f.JG, nullptr);  // the store is freed on closing
    QTest::qWait(800);
    EXPECT_FALSE(f.PassRan());
    EXPECT_EQ(f.Label1->text(), QStringLiteral(u"線データ数："));
    EXPECT_EQ(ReadBytes(dat), kDefaultsBytes);
}

// The pass never starts before its half second: a coarse timer may fire up
// to 5% early, a precise one never does.
TEST_F(Window, PassStartsNoEarlierThanHalfASecond) {
    for (int run = 0; run < 3; ++run) {
        TForm1 f(Exe());
        EXPECT_EQ(f.Timer1->timerType(), Qt::PreciseTimer);
        QElapsedTimer clock;
        clock.start();  // before the show arms the timer
        f.show();
        while (!f.PassRan() && clock.elapsed() < kDeadlineMs) QTest::qWait(1);
        ASSERT_TRUE(f.PassRan());
        EXPECT_GE(clock.elapsed(), 500);
        f.close();
    }
}

struct TPlacementCase {
    const char* what;
    bool file;           // whether a placement file exists
    std::string bytes;   // its bytes
    int32_t x, y, w, h;  // the values read
    QRect applied;       // the outer bounds shown and then saved
};

TEST_F(Window, PlacementFile) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen != QRect(0, 0, 800, 800)) GTEST_SKIP() << "the offscreen screen is not 800 x 800";
    const TPlacementCase cases[] = {
        {"no file: defaults", false, "", 50, 50, 550, 320, {50, 50, 550, 320}},
        {"an empty file: defaults", true, "", 50, 50, 550, 320, {50, 50, 550, 320}},
        {"two lines", true, "100\r\n200\r\n", 100, 200, 550, 320, {100, 200, 550, 320}},
        {"not a number gives 0",
         true,
         "abc\r\n60\r\n400\r\n300\r\n",
         0,
         60,
         400,
         300,
         {0, 60, 400, 300}},
        {"empty lines give 0", true, "\r\n\r\n", 0, 0, 550, 320, {0, 0, 550, 320}},
        {"blanks and hex, as numbers are read",
         true,
         " 120\n120 \n$1F4\n$12C",
         120,
         0,
         500,
         300,
         {120, 0, 500, 300}},
        {"UTF-16 with its mark, lone CRs",
         true,
         std::string("\xFF\xFE"
                     "7\0"
                     "0\0"
                     "\r\0"
                     "8\0"
                     "0\0"
                     "\r\0"
                     "5\0"
                     "0\0"
                     "0\0"
                     "\r\0"
                     "3\0"
                     "0\0"
                     "0\0",
                     28),
         70,
         80,
         500,
         300,
         {70, 80, 500, 300}},
        {"no mark, LF only, extra lines",
         true,
         "10\n20\n500\n300\n999\nxyz\n",
         10,
         20,
         500,
         300,
         {10, 20, 500, 300}},
        // Placements that would not show are mended; the values read stay.
        {"outside every screen",
         true,
         "5000\r\n-4000\r\n550\r\n320\r\n",
         5000,
         -4000,
         550,
         320,
         {250, 0, 550, 320}},
        {"too small",
         true,
         "50\r\n50\r\n10\r\n-5\r\n",
         50,
         50,
         10,
         -5,
         {50, 50, kMinOuterWidth, kMinOuterHeight}},
        {"larger than the desktop",
         true,
         "0\r\n0\r\n100000\r\n100000\r\n",
         0,
         0,
         100000,
         100000,
         {0, 0, 800, 800}},
        {"extremes",
         true,
         "2147483647\r\n-2147483648\r\n2147483647\r\n-2147483648\r\n",
         2147483647,
         INT32_MIN,
         2147483647,
         INT32_MIN,
         {0, 0, 800, kMinOuterHeight}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        fs::remove(dat);
        if (t.file) WriteBytes(dat, t.bytes);
        TForm1 f(Exe());
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        EXPECT_EQ(f.DatFile, FromUtf8(dat.string()));
        EXPECT_EQ(f.Placement.left, t.x);
        EXPECT_EQ(f.Placement.top, t.y);
        EXPECT_EQ(f.Placement.width, t.w);
        EXPECT_EQ(f.Placement.height, t.h);
        EXPECT_EQ(f.OuterBounds(), t.applied);
        f.close();
        const QRect& a = t.applied;
        EXPECT_EQ(ReadBytes(dat), PlacementBytes(a.x(), a.y(), a.width(), a.height()));
    }
}

TEST_F(Window, PlacementRoundTripsRunAfterRun) {
    WriteBytes(dat, PlacementBytes(120, 90, 600, 400));
    for (int run = 0; run < 3; ++run) {
        TForm1 f(Exe());
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        f.close();
        EXPECT_EQ(ReadBytes(dat), PlacementBytes(120, 90, 600, 400)) << run;
    }
    // Moved and resized: the new outer bounds are kept.
    {
        TForm1 f(Exe());
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        const QRect frame = f.frameGeometry();
        const QRect inner = f.geometry();
        f.move(30, 40);
        f.resize(inner.width() + 20, inner.height() + 10);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return f.frameGeometry() == QRect(30, 40, frame.width() + 20, frame.height() + 10);
            },
            kDeadlineMs));
        f.close();
        EXPECT_EQ(ReadBytes(dat), PlacementBytes(30, 40, frame.width() + 20, frame.height() + 10));
    }
}

TEST_F(Window, PlacementFileThatCannotBeWritten) {
    fs::create_directory(dat);  // a folder in the way of the file
    TForm1 f(Exe());
    f.show();
    f.close();
    EXPECT_TRUE(fs::is_directory(dat));
    // Nothing beside it either.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
}

// A program folder the program cannot write (as an installed program's
// folder usually is): the counts are shown and the window closes as ever;
// only the placement is not kept, and nothing is left in the folder. The
// window runs without rights, so that the folder's permissions bind under
// root too: in this test program started anew (a forked copy of a running
// window would lack its toolkit's threads), as the next test.
TEST_F(Window, ReadOnlyProgramFolder) {
    UseSample();
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "with a placement file" : "without one");
        if (placed) WriteBytes(dat, PlacementBytes(60, 70, 560, 330));
        unprivileged::GiveAway(dir);
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
        const int status =
            unprivileged::Exec({fs::read_symlink("/proc/self/exe").string(),
                                "--gtest_filter=WindowInReadOnlyFolder.DISABLED_CountsAndCloses",
                                "--gtest_also_run_disabled_tests"},
                               {"Q418_READONLY_DIR=" + dir.string()});
        EXPECT_EQ(status, 0);
        fs::permissions(dir, fs::perms::owner_all);
        if (placed)
            EXPECT_EQ(ReadBytes(dat), PlacementBytes(60, 70, 560, 330));  // as it was
        else
            EXPECT_FALSE(fs::exists(dat));
        int entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
        EXPECT_EQ(entries, placed ? 2 : 1);  // the exchange file and the placement file
    }
}

// The part of the test above that runs without rights, in the folder it
// names; run only by it.
TEST(WindowInReadOnlyFolder, DISABLED_CountsAndCloses) {
    const char* folder = std::getenv("Q418_READONLY_DIR");
    if (folder == nullptr) GTEST_SKIP() << "run by Window.ReadOnlyProgramFolder";
    const fs::path dir = folder;
    ASSERT_NE(::access(dir.c_str(), W_OK), 0) << "the folder is writable";
    TJGdata ref;
    ASSERT_TRUE(ref.OpenTempFile(FromUtf8((dir / "JWC_TEMP.TXT").string())));
    const auto numbers = LabelNumbers(ref);
    TForm1 f(QString::fromStdString((dir / "q418").string()));
    f.show();
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f.PassRan(); }, kDeadlineMs));
    EXPECT_EQ(f.Label1->text(), QStringLiteral(u"線データ数：") + QString::number(numbers[0]));
    EXPECT_EQ(f.JG->EntN, ref.EntN);
    f.Button1->click();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(Window, CancelClosesWithoutSaving) {
    TForm1 f(Exe());
    f.show();
    f.Button2Click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(fs::exists(dat));
}

TEST_F(Window, Keys) {
    UseSample();
    {
        // Escape does nothing; Alt+N does not reach the hidden cancel button;
        // Enter presses the close button, wherever the focus is.
        TForm1 f(Exe());
        ShowAndCount(f);
        Activate(f);
        QTest::keyClick(&f, Qt::Key_Escape);
        QTest::keyClick(&f, Qt::Key_N, Qt::AltModifier);
        QTest::qWait(300);
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(fs::exists(dat));
        f.PageControl1->setCurrentWidget(f.TabSheet2);
        f.SG1->setFocus();
        QTest::keyClick(f.SG1, Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(ReadBytes(dat), kDefaultsBytes);
    }
    fs::remove(dat);
    {
        // Alt+digit picks a page; Alt+X closes.
        TForm1 f(Exe());
        ShowAndCount(f);
        Activate(f);
        QTest::keyClick(&f, Qt::Key_3, Qt::AltModifier);
        EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet3);
        QTest::keyClick(&f, Qt::Key_X, Qt::AltModifier);
        // An access key presses the button with its animation, on a timer.
        EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.isVisible(); }, kDeadlineMs));
        EXPECT_EQ(ReadBytes(dat), kDefaultsBytes);
    }
    fs::remove(dat);
    {
        // The keypad's Enter too.
        TForm1 f(Exe());
        f.show();
        Activate(f);
        QTest::keyClick(f.Button1, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(fs::exists(dat));
    }
}

TEST_F(Window, CopiesSelectedCellsAsTabSeparatedText) {
    UseSample();
    TForm1 f(Exe());
    ShowAndCount(f);
    const TCountGridModel* m = f.GridModel(0);
    // Grid rows 289 (total) and 288 (separator), columns 1 .. 3, and the
    // first layer rows.
    f.SG1->selectionModel()->select(QItemSelection(m->index(287, 0), m->index(288, 2)),
                                    QItemSelectionModel::ClearAndSelect);
    const QString want = QStringLiteral("\t\t\n") + m->CellText(289, 1) + QStringLiteral("\t") +
                         m->CellText(289, 2) + QStringLiteral("\t") + m->CellText(289, 3);
    EXPECT_EQ(f.SG1->SelectedText(), want);

    Activate(f);
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    f.SG1->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(f.SG1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), want);
    // The same through the context menu's entry.
    f.SG1->selectionModel()->select(QItemSelection(m->index(0, 0), m->index(0, 0)),
                                    QItemSelectionModel::ClearAndSelect);
    f.SG1->CopyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), m->CellText(1, 1));
    f.close();
}

// What the grid's context menu holds, and what a right click on a cell
// does with it: the menu opens, its access key H copies with the headers.
// The last entry opens the picture of the selection (picture_window_test).
TEST_F(Window, ContextMenu) {
    UseSample();
    TForm1 f(Exe());
    ShowAndCount(f);
    Activate(f);
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    TCountGridView* v = f.SG1;
    const TCountGrid& g = f.Pass().SG1();
    const QList<QAction*> entries = v->actions();
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0], v->CopyAction());
    EXPECT_EQ(entries[1], v->CopyWithHeadersAction());
    EXPECT_TRUE(entries[2]->isSeparator());
    EXPECT_EQ(entries[3], v->SelectAllAction());
    EXPECT_TRUE(entries[4]->isSeparator());
    EXPECT_EQ(entries[5], v->PictureAction());
    EXPECT_EQ(v->CopyAction()->text(), Q(kMenuCopy));
    EXPECT_EQ(v->CopyWithHeadersAction()->text(), Q(kMenuCopyWithHeaders));
    EXPECT_EQ(v->SelectAllAction()->text(), Q(kMenuSelectAll));
    EXPECT_EQ(v->PictureAction()->text(), Q(kPictureMenuCaption));
    EXPECT_EQ(v->CopyAction()->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(v->SelectAllAction()->shortcut(), QKeySequence(QKeySequence::SelectAll));
    EXPECT_EQ(v->contextMenuPolicy(), Qt::ActionsContextMenu);

    // Nothing is selected before the user selects: nothing to copy, and the
    // clipboard stays as it was.
    EXPECT_FALSE(v->selectionModel()->hasSelection());
    EXPECT_FALSE(v->CopyAction()->isEnabled());
    EXPECT_FALSE(v->CopyWithHeadersAction()->isEnabled());
    EXPECT_FALSE(v->PictureAction()->isEnabled());
    EXPECT_TRUE(v->SelectAllAction()->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    v->CopyAction()->trigger();
    v->CopySelection(true);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

    // A right click on a cell selects it and opens the menu; H picks "copy
    // with headers". The menu runs its own loop: it is looked for, and
    // worked, from a timer, for up to two minutes.
    const QModelIndex cell = v->model()->index(0, 1);  // grid cell (1, 2)
    const QPoint at = v->visualRect(cell).center();
    QStringList shown;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->isVisible()) {
            poll.stop();
            for (QAction* a : menu->actions())
                shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
            QTest::keyClick(menu, Qt::Key_H);
        } else if (clock.elapsed() > 120000) {
            poll.stop();
        }
    });
    poll.start();
    Click(v->viewport(), at, Qt::RightButton);
    for (int i = 0; i < 12000 && shown.isEmpty(); ++i) QTest::qWait(10);
    poll.stop();
    EXPECT_EQ(shown, QStringList({Q(kMenuCopy), Q(kMenuCopyWithHeaders), QStringLiteral("-"),
                                  Q(kMenuSelectAll), QStringLiteral("-"), Q(kPictureMenuCaption)}));
    EXPECT_TRUE(v->CopyAction()->isEnabled());
    EXPECT_EQ(QApplication::clipboard()->text(), Q(CellsWithHeadersAsText(g, 1, 2, 1, 2)));
    f.close();
}

// Whole rows and columns by their headers, everything by Ctrl+A or the
// menu's entry, each copied as the counting unit forms the text.
TEST_F(Window, SelectsRowsColumnsAndAll) {
    UseSample();
    TForm1 f(Exe());
    ShowAndCount(f);
    Activate(f);
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    TCountGridView* v = f.SG1;
    const TCountGrid& g = f.Pass().SG1();
    const int32_t last = g.RowCount() - 1;
    v->setFocus();

    // The middle of a header's section, away from the borders that size it.
    const auto section = [](QHeaderView* h, int i) {
        const int along = h->sectionViewportPosition(i) + h->sectionSize(i) / 2;
        return h->orientation() == Qt::Horizontal ? QPoint(along, h->height() / 2)
                                                  : QPoint(h->width() / 2, along);
    };
    QHeaderView* rows = v->verticalHeader();
    Click(rows->viewport(), section(rows, 0));
    EXPECT_EQ(v->SelectedText(), Q(CellsAsText(g, 1, 1, 1, kKindCols)));
    EXPECT_EQ(v->SelectedText(true), Q(CellsWithHeadersAsText(g, 1, 1, 1, kKindCols)));
    // Shift with another row's header: the rows between too.
    Click(rows->viewport(), section(rows, 2), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(v->SelectedText(), Q(CellsAsText(g, 1, 1, 3, kKindCols)));

    QHeaderView* cols = v->horizontalHeader();
    Click(cols->viewport(), section(cols, 2));
    EXPECT_EQ(v->SelectedText(), Q(CellsAsText(g, 1, 3, last, 3)));
    QApplication::clipboard()->clear();
    QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), Q(CellsAsText(g, 1, 3, last, 3)));

    v->clearSelection();
    QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(v->SelectedText(), Q(CellsAsText(g, 1, 1, last, kKindCols)));
    v->clearSelection();
    v->SelectAllAction()->trigger();
    EXPECT_EQ(v->SelectedText(), Q(CellsAsText(g, 1, 1, last, kKindCols)));
    f.close();
}

// The window cannot be made smaller than the placement applied at the start
// allows, frame included, and keeps that smallest size.
TEST_F(Window, MinimumSize) {
    WriteBytes(dat, PlacementBytes(60, 70, 500, 300));
    TForm1 f(Exe());
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const QSize frame = f.frameGeometry().size() - f.geometry().size();
    EXPECT_EQ(f.minimumSize() + frame, QSize(kMinOuterWidth, kMinOuterHeight));
    f.resize(10, 10);
    EXPECT_EQ(f.frameGeometry().size(), QSize(kMinOuterWidth, kMinOuterHeight));
    f.close();
    EXPECT_EQ(ReadBytes(dat), PlacementBytes(60, 70, kMinOuterWidth, kMinOuterHeight));
}

TEST_F(Window, ClosingMinimisedSavesTheRestoredBounds) {
    WriteBytes(dat, PlacementBytes(60, 70, 500, 300));
    TForm1 f(Exe());
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f.isMinimized(); }, kDeadlineMs));
    f.close();
    EXPECT_EQ(ReadBytes(dat), PlacementBytes(60, 70, 500, 300));
}

TEST(WindowUnits, NoKeyProbeOffscreen) {
    // The offscreen platform has no keyboard state to read; a probe there
    // would crash on its missing display.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_FALSE(InstallEscProbe());
    EXPECT_FALSE(EscPressed());
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
