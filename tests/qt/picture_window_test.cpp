// q418's picture window under Qt's offscreen platform, on the fixture of a
// few entities of every kind: opened from a count cell or a label by a
// double-click or the context menu, beside the main window; the highlight
// that follows the grids' selection; keys, buttons, wheel, drag and click;
// copying and saving; closing with the main window; and the picture as
// drawn, texts included, against a reference image that was looked at.
//
// The offscreen screen is 1920 x 1080 (offscreen_wide.json), so that the
// picture fits beside the main window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

#include "app/PictureWindow.h"
#include "app/Translations.h"
#include "app/Unit1.h"
#include "count/GridCopy.h"
#include "count/SelectionText.h"
#include "util/CodePage.h"

namespace fs = std::filesystem;

namespace {

const std::string kFixture = JWW_SOURCE_DIR "/tests/picture/fixture.txt";
const std::string kReferenceDir = JWW_SOURCE_DIR "/tests/picture/";
// Far beyond what a slow, loaded or sanitized build needs: a wait ends as
// soon as its condition holds.
constexpr int kDeadlineMs = 120000;

QString Q(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)); }

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Mouse input given to the widget's window as the platform gives it: the
// window works out the widget, and a second press in time is a double-click.
void Click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), button, modifiers, w->mapTo(top, at));
}
void DoubleClick(QWidget* w, QPoint at) {
    QWidget* top = w->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, at));
}

// Runs `work` on the modal dialog or popup menu that the next step opens,
// from a timer, since it runs a loop of its own; gives up after the
// deadline.
class TWhenOpen : public QObject {
public:
    explicit TWhenOpen(std::function<bool()> work) : work_(std::move(work)) {
        clock_.start();
        connect(&poll_, &QTimer::timeout, this, [this] {
            if (work_()) {
                done = true;
                poll_.stop();
            } else if (clock_.elapsed() > kDeadlineMs) {
                poll_.stop();
            }
        });
        poll_.start(10);
    }
    bool done = false;

private:
    std::function<bool()> work_;
    QTimer poll_;
    QElapsedTimer clock_;
};

// The main window on the fixture, counted, in a fresh program folder.
class PictureWindow : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = testing::TempDir() + "q418pic.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::copy_file(kFixture, dir / "JWC_TEMP.TXT");
        form = std::make_unique<TForm1>(QString::fromStdString((dir / "q418").string()));
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->PassRan(); }, kDeadlineMs));
        ASSERT_EQ(form->JG->EntN, 34);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override {
        form.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Grid row of grid `g` whose header reads `header`.
    int Row(int g, const QString& header) const {
        const TCountGridModel* m = form->GridModel(g);
        for (int r = 1; r < m->Grid().RowCount(); ++r)
            if (m->CellText(r, 0) == header) return r;
        ADD_FAILURE() << "no row " << header.toStdString();
        return 1;
    }
    // The centre of grid cell (row, col) of grid `g`, on its page, scrolled
    // into view.
    QPoint CellCentre(int g, int row, int col) const {
        TCountGridView* v = form->Grids()[static_cast<std::size_t>(g)];
        form->PageControl1->setCurrentIndex(g + 1);
        const QModelIndex i = v->model()->index(row - 1, col - 1);
        v->scrollTo(i);
        return v->visualRect(i).center();
    }
    // Double-clicks grid cell (row, col) of grid `g` and waits for the
    // picture to show it.
    TPictureWindow* OpenFromCell(int g, int row, int col) {
        TCountGridView* v = form->Grids()[static_cast<std::size_t>(g)];
        DoubleClick(v->viewport(), CellCentre(g, row, col));
        return WaitForPicture();
    }
    TPictureWindow* WaitForPicture() const {
        const bool open = QTest::qWaitFor(
            [this] { return form->PictureWindow() && form->PictureWindow()->isVisible(); },
            kDeadlineMs);
        if (!open) return nullptr;
        TPictureWindow* p = form->PictureWindow();
        if (!QTest::qWaitForWindowExposed(p)) return nullptr;
        return p;
    }
    std::vector<int32_t> Counted(const TCountSelection& sel) const {
        return SelectEntities(*form->JG, sel, form->Pass().Walked());
    }
    static void Key(TPictureWindow* p, int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(p->View, static_cast<Qt::Key>(key), m);
    }

    fs::path dir;
    std::unique_ptr<TForm1> form;
};

// Pixels that differ by more than a little in some channel.
int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
                std::abs(qBlue(p) - qBlue(q)) > 48)
                ++n;
        }
    return n;
}

}  // namespace

TEST_F(PictureWindow, DoubleClickOnACellOpensItBesideAndItFollowsTheGrids) {
    EXPECT_EQ(form->PictureWindow(), nullptr);
    const int row00 = Row(0, QStringLiteral(u"0－0"));
    TPictureWindow* p = OpenFromCell(0, row00, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), Q(kPictureTitle));
    EXPECT_TRUE(p->isWindow());
    EXPECT_EQ(p->windowModality(), Qt::NonModal);
    // Right of the main window, top edges level, at its design's size.
    const QRect main = form->frameGeometry(), pic = p->frameGeometry();
    EXPECT_EQ(pic.left(), main.left() + main.width());
    EXPECT_EQ(pic.top(), main.top());
    EXPECT_EQ(p->size(), QSize(kPictureClientWidth, kPictureClientHeight));
    EXPECT_EQ(p->View->size(), QSize(kPictureClientWidth - kPictureInfoWidth,
                                     kPictureClientHeight - kPictureBarHeight));

    // The cell's four lines, the very entities it counts.
    EXPECT_EQ(form->GridModel(0)->CellText(row00, 1), QStringLiteral("4"));
    EXPECT_TRUE(p->Selecting());
    EXPECT_EQ(p->Picture().Highlighted(), Counted(TCountSelection::Cell(0, row00, 1)));
    EXPECT_EQ(p->Picture().Highlighted().size(), 4u);
    EXPECT_EQ(p->SelectionLabel->text(), QStringLiteral(u"線 0－0: 4"));
    EXPECT_EQ(p->InfoPanel->text(), Q(kPictureInfoHint));

    // The main window still takes the mouse: another cell, then a range
    // with Shift; the picture follows each.
    TCountGridView* sg1 = form->SG1;
    Click(sg1->viewport(), CellCentre(0, row00 + 1, 1));
    EXPECT_EQ(p->SelectionLabel->text(), QStringLiteral(u"線 0－1: 4"));
    EXPECT_EQ(p->Picture().Highlighted(), Counted(TCountSelection::Cell(0, row00 + 1, 1)));
    // Down to the grand total, across to the circles: subtotals and total
    // count the union of their rows.
    const int total = form->GridModel(0)->Grid().RowCount() - 1;
    Click(sg1->viewport(), CellCentre(0, total, 2), Qt::LeftButton, Qt::ShiftModifier);
    const TCountSelection range = TCountSelection::Cells(0, row00 + 1, 1, total, 2);
    EXPECT_EQ(form->GridSelection(0).Top(), row00 + 1);
    EXPECT_EQ(form->GridSelection(0).Bottom(), total);
    EXPECT_EQ(p->Picture().Highlighted(), Counted(range));
    EXPECT_EQ(p->Picture().Highlighted().size(), 11u);  // every line and circle
    EXPECT_EQ(p->SelectionLabel->text(), QStringLiteral(u"線～円弧 0－1～合計: 11"));

    // Another grid: the colours' grid, whole column "文字" by its header.
    form->PageControl1->setCurrentWidget(form->TabSheet4);
    QHeaderView* cols = form->SG3->horizontalHeader();
    Click(cols->viewport(),
          QPoint(cols->sectionViewportPosition(2) + cols->sectionSize(2) / 2, cols->height() / 2));
    EXPECT_EQ(p->Picture().Highlighted(), Counted(TCountSelection::Cells(2, 1, 3, 268, 3)));
    EXPECT_EQ(p->Picture().Highlighted().size(), 3u);
    EXPECT_TRUE(p->SelectionLabel->text().endsWith(QStringLiteral(": 3")));
    EXPECT_TRUE(p->SelectionLabel->text().startsWith(QStringLiteral(u"文字 線色1～")));

    // No cells selected: the whole drawing, nothing dimmed.
    form->SG3->clearSelection();
    EXPECT_FALSE(p->Selecting());
    EXPECT_FALSE(p->Picture().Highlighting());
    EXPECT_EQ(p->SelectionLabel->text(), QStringLiteral(u"すべての要素: 34"));

    // A second double-click uses the open window, where the user left it.
    p->move(p->pos() + QPoint(-40, 30));
    const QPoint moved = p->pos();
    TPictureWindow* again = OpenFromCell(4, 1, 1);  // widths: "線 線幅0"
    EXPECT_EQ(again, p);
    EXPECT_EQ(p->pos(), moved);
    EXPECT_EQ(p->SelectionLabel->text(), QStringLiteral(u"線 線幅0: 7"));
}

// The labels of the first page count sets too; their context menu and the
// grids' hold the same entry.
TEST_F(PictureWindow, LabelsAndContextMenusOpenIt) {
    form->PageControl1->setCurrentWidget(form->TabSheet1);
    DoubleClick(form->Label3, form->Label3->rect().center());
    TPictureWindow* p = WaitForPicture();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->SelectionLabel->text(), QStringLiteral(u"文字: 3"));
    EXPECT_EQ(p->Picture().Highlighted(), Counted(TCountSelection::Label(2)));

    // A label's menu: the one entry.
    const QList<QAction*> entries = form->Label13->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->text(), Q(kPictureMenuCaption));
    EXPECT_EQ(form->Label13->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(entries[0]->isEnabled());
    entries[0]->trigger();
    EXPECT_EQ(p->SelectionLabel->text(), QStringLiteral(u"円環ソリッド図形: 2"));
    EXPECT_EQ(p->Picture().Highlighted(), Counted(TCountSelection::Label(12)));

    // The grid's menu: the copy entries, select all, and the picture.
    p->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->PictureWindow() == nullptr; }, kDeadlineMs));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TCountGridView* v = form->SG4;
    EXPECT_FALSE(v->PictureAction()->isEnabled());  // nothing selected yet
    const QPoint at = CellCentre(3, 1, 1);          // "線種1", lines
    QStringList shown;
    TWhenOpen menu([&] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!m || !m->isVisible()) return false;
        for (QAction* a : m->actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QTest::keyClick(m, Qt::Key_D);
        return true;
    });
    Click(v->viewport(), at, Qt::RightButton);
    p = WaitForPicture();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(shown, QStringList({Q(kMenuCopy), Q(kMenuCopyWithHeaders), QStringLiteral("-"),
                                  Q(kMenuSelectAll), QStringLiteral("-"), Q(kPictureMenuCaption)}));
    EXPECT_EQ(p->SelectionLabel->text(), QStringLiteral(u"線 線種1: 6"));
    EXPECT_EQ(p->Picture().Highlighted(), Counted(TCountSelection::Cell(3, 1, 1)));
}

// Before the pass has counted, there is no count to show.
TEST(PictureWindowBeforeThePass, NothingOpens) {
    std::string tmpl = testing::TempDir() + "q418pic.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    fs::copy_file(kFixture, dir / "JWC_TEMP.TXT");
    {
        TForm1 f(QString::fromStdString((dir / "q418").string()));
        f.show();
        f.Timer1->stop();
        ASSERT_FALSE(f.PassRan());
        EXPECT_FALSE(f.Label1->actions().at(0)->isEnabled());
        f.ShowPicture(TCountSelection::Label(0));
        EXPECT_EQ(f.PictureWindow(), nullptr);
        f.close();
    }
    fs::remove_all(dir);
}

// Keys as the form names them, from Qt's.
TEST(PictureWindowUnits, KeysMapToActions) {
    using A = TPictureAction;
    struct TCase {
        int key;
        Qt::KeyboardModifiers mods;
        A want;
    } cases[] = {
        {Qt::Key_N, Qt::NoModifier, A::Next},
        {Qt::Key_N, Qt::ShiftModifier, A::Previous},
        {Qt::Key_P, Qt::NoModifier, A::Previous},
        {Qt::Key_F3, Qt::NoModifier, A::Next},
        {Qt::Key_F3, Qt::ShiftModifier, A::Previous},
        {Qt::Key_PageDown, Qt::NoModifier, A::Next},
        {Qt::Key_PageUp, Qt::NoModifier, A::Previous},
        {Qt::Key_F, Qt::NoModifier, A::Fit},
        {Qt::Key_Home, Qt::NoModifier, A::Fit},
        {Qt::Key_Plus, Qt::ShiftModifier, A::ZoomIn},
        {Qt::Key_Equal, Qt::NoModifier, A::ZoomIn},
        {Qt::Key_Plus, Qt::KeypadModifier, A::ZoomIn},
        {Qt::Key_Minus, Qt::NoModifier, A::ZoomOut},
        {Qt::Key_Minus, Qt::KeypadModifier, A::ZoomOut},
        {Qt::Key_Left, Qt::NoModifier, A::PanLeft},
        {Qt::Key_Right, Qt::NoModifier, A::PanRight},
        {Qt::Key_Up, Qt::NoModifier, A::PanUp},
        {Qt::Key_Down, Qt::NoModifier, A::PanDown},
        {Qt::Key_L, Qt::NoModifier, A::TogglePlain},
        {Qt::Key_C, Qt::ControlModifier, A::Copy},
        {Qt::Key_S, Qt::ControlModifier, A::Save},
        {Qt::Key_Escape, Qt::NoModifier, A::Close},
        {Qt::Key_N, Qt::AltModifier, A::None},  // the button's access key
        {Qt::Key_C, Qt::NoModifier, A::None},
        {Qt::Key_Q, Qt::NoModifier, A::None},
        {Qt::Key_Return, Qt::NoModifier, A::None},
        {Qt::Key_Shift, Qt::ShiftModifier, A::None},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
        EXPECT_EQ(PictureActionOf(KeyPressOf(c.key, c.mods)), c.want);
    }
}

TEST_F(PictureWindow, KeysStepZoomPanAndClose) {
    // The total row's circles and arcs: entries 8, 9 and 10.
    TPictureWindow* p = OpenFromCell(2, 268, 2);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Picture().Highlighted(), (std::vector<int32_t>{8, 9, 10}));
    const QString line = QStringLiteral(u"円弧 合計: 3");
    EXPECT_EQ(p->SelectionLabel->text(), line);
    ASSERT_TRUE(p->View->hasFocus());

    struct TStep {
        int key;
        Qt::KeyboardModifiers mods;
        int32_t described;
    } steps[] = {
        {Qt::Key_N, Qt::NoModifier, 8},      {Qt::Key_N, Qt::NoModifier, 9},
        {Qt::Key_P, Qt::NoModifier, 8},      {Qt::Key_P, Qt::NoModifier, 10},  // round
        {Qt::Key_F3, Qt::NoModifier, 8},     {Qt::Key_F3, Qt::ShiftModifier, 10},
        {Qt::Key_PageUp, Qt::NoModifier, 9}, {Qt::Key_PageDown, Qt::NoModifier, 10},
        {Qt::Key_N, Qt::ShiftModifier, 9},
    };
    for (const TStep& s : steps) {
        Key(p, s.key, s.mods);
        ASSERT_EQ(p->Described(), s.described)
            << QKeySequence(s.key | s.mods).toString().toStdString();
    }
    EXPECT_EQ(p->SelectionLabel->text(), line + QStringLiteral(u" (2／3)"));
    EXPECT_EQ(p->InfoPanel->text(), Q(EntityText(*form->JG, 9)));
    // Alt+N is the button's access key: one step, not two (the picture
    // takes no key with Alt).
    int clicks = 0;
    QObject::connect(p->ButtonOf(TPictureAction::Next), &QPushButton::clicked,
                     [&clicks] { ++clicks; });
    Key(p, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(p->Described(), 9);  // the button is pressed on a timer
    EXPECT_TRUE(QTest::qWaitFor([&clicks] { return clicks == 1; }, kDeadlineMs));
    EXPECT_EQ(p->Described(), 10);

    // Fit, then zoom about the centre and back.
    Key(p, Qt::Key_Home);
    const picture::TView fit = p->ViewState().view;
    const double w = fit.width, h = fit.height;
    Key(p, Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(p->ViewState().view.scale, fit.scale * 1.25);
    EXPECT_DOUBLE_EQ(p->ViewState().view.cx, fit.cx);
    Key(p, Qt::Key_Equal);
    EXPECT_DOUBLE_EQ(p->ViewState().view.scale, fit.scale * 1.25 * 1.25);
    Key(p, Qt::Key_Minus);
    Key(p, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_NEAR(p->ViewState().view.scale, fit.scale, fit.scale * 1e-12);
    // The arrows show more of that side: an eighth of the picture.
    const picture::TView before = p->ViewState().view;
    Key(p, Qt::Key_Left);
    EXPECT_NEAR(p->ViewState().view.cx, before.cx - std::floor(w / 8) / before.scale, 1e-9);
    Key(p, Qt::Key_Right);
    Key(p, Qt::Key_Right);
    EXPECT_NEAR(p->ViewState().view.cx, before.cx + std::floor(w / 8) / before.scale, 1e-9);
    Key(p, Qt::Key_Up);
    EXPECT_NEAR(p->ViewState().view.cy, before.cy + std::floor(h / 8) / before.scale, 1e-9);
    Key(p, Qt::Key_Down);
    Key(p, Qt::Key_Down);
    EXPECT_NEAR(p->ViewState().view.cy, before.cy - std::floor(h / 8) / before.scale, 1e-9);
    Key(p, Qt::Key_F);
    EXPECT_DOUBLE_EQ(p->ViewState().view.cx, fit.cx);
    EXPECT_DOUBLE_EQ(p->ViewState().view.scale, fit.scale);

    // L: plain lines, and the button shows it.
    QPushButton* plain = p->ButtonOf(TPictureAction::TogglePlain);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isCheckable());
    EXPECT_FALSE(plain->isChecked());
    const QImage drawn = p->ShownImage();
    Key(p, Qt::Key_L);
    EXPECT_TRUE(p->Plain());
    EXPECT_TRUE(plain->isChecked());
    EXPECT_NE(p->ShownImage(), drawn);  // the wide and dashed lines are thin and solid
    plain->click();
    EXPECT_FALSE(p->Plain());
    EXPECT_FALSE(plain->isChecked());
    EXPECT_EQ(p->ShownImage(), drawn);

    // Ctrl+C: the picture as shown, texts and all.
    QApplication::clipboard()->clear();
    Key(p, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), drawn);

    // Escape closes it; the main window stays.
    const QPointer<TPictureWindow> gone(p);
    Key(p, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&gone] { return gone.isNull(); }, kDeadlineMs));
    EXPECT_EQ(form->PictureWindow(), nullptr);
    EXPECT_TRUE(form->isVisible());
    // It wrote nothing: the folder holds the exchange file alone until the
    // main window keeps its placement.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
}

// The buttons along the top do what their keys do.
TEST_F(PictureWindow, Buttons) {
    TPictureWindow* p = OpenFromCell(2, 268, 2);
    ASSERT_NE(p, nullptr);
    for (std::size_t i = 0; i < kPictureButtons.size(); ++i) {
        const TPictureButton& d = kPictureButtons[i];
        QPushButton* b = p->Buttons[i];
        EXPECT_EQ(b->text(), Q(d.caption));
        EXPECT_EQ(b->size(), QSize(d.width, kPictureButtonHeight));
        EXPECT_EQ(b->y(), kPictureButtonTop);
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);  // the keys stay with the picture
        if (i > 0) {
            EXPECT_EQ(b->x(), p->Buttons[i - 1]->geometry().right() + 1 + kPictureButtonGap);
        }
    }
    EXPECT_EQ(p->Buttons[0]->x(), kPictureButtonGap);
    EXPECT_GE(p->SelectionLabel->x(), p->Buttons.back()->geometry().right());
    EXPECT_EQ(p->InfoPanel->width(), kPictureInfoWidth);
    EXPECT_TRUE(p->InfoPanel->wordWrap());

    ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
    const auto press = [p](TPictureAction a) {
        QPushButton* b = p->ButtonOf(a);
        Click(b, b->rect().center());
    };
    press(TPictureAction::Next);
    EXPECT_EQ(p->Described(), 8);
    press(TPictureAction::Next);
    press(TPictureAction::Previous);
    EXPECT_EQ(p->Described(), 8);
    press(TPictureAction::Fit);
    const picture::TView fit = p->ViewState().view;
    press(TPictureAction::ZoomIn);
    EXPECT_DOUBLE_EQ(p->ViewState().view.scale, fit.scale * 1.25);
    press(TPictureAction::ZoomOut);
    EXPECT_NEAR(p->ViewState().view.scale, fit.scale, fit.scale * 1e-12);
    press(TPictureAction::TogglePlain);
    EXPECT_TRUE(p->Plain());
    EXPECT_TRUE(p->ButtonOf(TPictureAction::TogglePlain)->isChecked());
    EXPECT_TRUE(p->View->hasFocus());

    // "閉じる" closes it, as the main window's button closes that one; the
    // main window stays.
    QPushButton* close = p->ButtonOf(TPictureAction::Close);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral(u"閉じる(&X)"));
    EXPECT_EQ(close, p->Buttons.back());
    const QPointer<TPictureWindow> gone(p);
    press(TPictureAction::Close);
    EXPECT_TRUE(QTest::qWaitFor([&gone] { return gone.isNull(); }, kDeadlineMs));
    EXPECT_EQ(form->PictureWindow(), nullptr);
    EXPECT_TRUE(form->isVisible());
    // Alt+X, its access key, in a window opened again.
    p = OpenFromCell(2, 268, 2);
    ASSERT_NE(p, nullptr);
    const QPointer<TPictureWindow> again(p);
    QTest::keyClick(p->View, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&again] { return again.isNull(); }, kDeadlineMs));
}

// A click describes the entity under the pointer; a drag moves the drawing
// and describes nothing; the wheel zooms about the pointer.
TEST_F(PictureWindow, MouseDescribesDragsAndZooms) {
    TPictureWindow* p = OpenFromCell(2, 268, 2);
    ASSERT_NE(p, nullptr);
    const picture::TView v = p->ViewState().view;
    // A point on the first circle (centre 300, 380, radius 60): entry 8.
    const QPoint onCircle(static_cast<int>(v.ToX(360)), static_cast<int>(v.ToY(380)));
    Click(p->View, onCircle);
    EXPECT_EQ(p->Described(), 8);
    EXPECT_EQ(p->InfoPanel->text(), Q(EntityText(*form->JG, 8)));
    EXPECT_TRUE(p->InfoPanel->text().startsWith(QStringLiteral(u"円")));
    EXPECT_EQ(p->SelectionLabel->text(), QStringLiteral(u"円弧 合計: 3 (1／3)"));
    // The square solid (720..800 by 50..130): not highlighted, described
    // all the same.
    Click(p->View, QPoint(static_cast<int>(v.ToX(760)), static_cast<int>(v.ToY(90))));
    ASSERT_NE(p->Described(), -1);
    EXPECT_EQ(p->InfoPanel->text(), Q(EntityText(*form->JG, p->Described())));
    EXPECT_TRUE(p->InfoPanel->text().startsWith(QStringLiteral(u"四角形ソリッド")))
        << p->InfoPanel->text().toStdString();
    // Nothing there: the hint again.
    Click(p->View, QPoint(static_cast<int>(v.ToX(900)), static_cast<int>(v.ToY(320))));
    EXPECT_EQ(p->Described(), -1);
    EXPECT_EQ(p->InfoPanel->text(), Q(kPictureInfoHint));

    // A drag of 40 by 25 pixels: the drawing follows the pointer.
    QWindow* w = p->windowHandle();
    const QPoint from = p->View->mapTo(p, QPoint(200, 200));
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(w, from + QPoint(20, 10));
    QTest::mouseMove(w, from + QPoint(40, 25));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 25));
    const picture::TView dragged = p->ViewState().view;
    EXPECT_NEAR(dragged.cx, v.cx - 40 / v.scale, 1e-9);
    EXPECT_NEAR(dragged.cy, v.cy + 25 / v.scale, 1e-9);
    EXPECT_EQ(p->Described(), -1);

    // A notch of the wheel: the point under the pointer stays.
    const QPointF at(100, 150);
    const double x = dragged.FromX(at.x()), y = dragged.FromY(at.y());
    QWheelEvent wheel(at, p->View->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(p->View, &wheel);
    const picture::TView zoomed = p->ViewState().view;
    EXPECT_DOUBLE_EQ(zoomed.scale, dragged.scale * 1.25);
    EXPECT_NEAR(zoomed.FromX(at.x()), x, 1e-9);
    EXPECT_NEAR(zoomed.FromY(at.y()), y, 1e-9);
}

// Ctrl+S asks for a name, offering q418.png in the program's folder, then
// the folder last saved to; PNG and SVG are written whole.
TEST_F(PictureWindow, SavesPngAndSvgWhereTheUserSays) {
    TPictureWindow* p = OpenFromCell(2, 268, 2);
    ASSERT_NE(p, nullptr);
    Key(p, Qt::Key_N);
    const QImage shown = p->ShownImage();

    const auto saveAs = [&](const fs::path& path, QString* offered) {
        TWhenOpen dialog([&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return false;
            EXPECT_EQ(d->windowTitle(), Q(kPictureSaveTitle));
            EXPECT_EQ(d->nameFilters(), QStringList({Q(kPicturePngFilter), Q(kPictureSvgFilter)}));
            EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
            // The toolkit's own texts in Japanese, as the program's are.
            QStringList buttons;
            for (const QAbstractButton* b : d->findChildren<QAbstractButton*>())
                if (!b->text().isEmpty()) buttons << b->text();
            EXPECT_TRUE(buttons.contains(QStringLiteral(u"キャンセル")) ||
                        buttons.contains(QStringLiteral(u"キャンセル(&C)")))
                << buttons.join(u'|').toStdString();
            for (const QString& t : buttons)
                EXPECT_FALSE(t.contains(QStringLiteral("Save")) ||
                             t.contains(QStringLiteral("Cancel")))
                    << t.toStdString();
            *offered = d->selectedFiles().value(0);
            if (path.empty()) {
                d->reject();
            } else {
                // Typed into the name box, as a person does.
                auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                EXPECT_NE(name, nullptr);
                if (name == nullptr) return true;
                name->setText(QString::fromStdString(path.string()));
                static_cast<QDialog*>(d)->accept();  // as its save button does
            }
            return true;
        });
        Key(p, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(dialog.done);
    };

    QString offered;
    // Cancelled: nothing is written.
    saveAs({}, &offered);
    EXPECT_EQ(offered, QString::fromStdString((dir / "q418.png").string()));
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);

    const fs::path png = dir / "out.png";
    saveAs(png, &offered);
    ASSERT_TRUE(fs::exists(png));
    QImage read;
    ASSERT_TRUE(read.load(QString::fromStdString(png.string()), "PNG"));
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), shown);
    EXPECT_EQ(ReadBytes(png), p->ShownPng());

    fs::create_directory(dir / "sub");
    const fs::path svg = dir / "sub" / "out.svg";
    saveAs(svg, &offered);
    EXPECT_EQ(offered, QString::fromStdString((dir / "q418.png").string()));
    ASSERT_TRUE(fs::exists(svg));
    const std::string s = ReadBytes(svg);
    EXPECT_NE(s.find("<svg"), std::string::npos);
    EXPECT_EQ(s.substr(s.find_last_not_of("\r\n") - 5, 6), "</svg>");
    EXPECT_NE(s.find("highlight"), std::string::npos);
    // The next dialog starts in the folder saved to last.
    saveAs({}, &offered);
    EXPECT_EQ(offered, QString::fromStdString((dir / "sub" / "q418.png").string()));
}

// The main window closes the picture first: the store it draws goes with it.
TEST_F(PictureWindow, ClosingTheMainWindowClosesIt) {
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "the close button" : "close()");
        if (!form) {
            form = std::make_unique<TForm1>(QString::fromStdString((dir / "q418").string()));
            form->show();
            ASSERT_TRUE(QTest::qWaitFor([this] { return form->PassRan(); }, kDeadlineMs));
        }
        TPictureWindow* p = OpenFromCell(0, 1, 1);
        ASSERT_NE(p, nullptr);
        const QPointer<TPictureWindow> watch(p);
        if (byButton)
            form->Button1->click();
        else
            form->close();
        EXPECT_TRUE(watch.isNull());  // at once, before the store is freed
        EXPECT_EQ(form->JG, nullptr);
        EXPECT_FALSE(form->isVisible());
        // Events still queued for it find nothing.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        form.reset();
    }
}

// The picture as the window shows it: the form's pixels as they are where
// no text lies, the texts drawn over them, and the whole like the
// reference image, looked at (a few pixels of the texts may differ with
// the fonts of another machine). JWW_UPDATE_REFERENCE=1 writes the
// reference anew.
TEST_F(PictureWindow, PictureLikeReference) {
    // Layer 1－1's texts and dimension lit, the rest dimmed.
    const int row = Row(0, QStringLiteral(u"1－1"));
    TCountGridView* sg1 = form->SG1;
    Click(sg1->viewport(), CellCentre(0, row, 3));
    Click(sg1->viewport(), CellCentre(0, row, 6), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(form->GridSelection(0).Right(), 6);
    form->SG1->PictureAction()->trigger();
    TPictureWindow* p = WaitForPicture();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->SelectionLabel->text(), QStringLiteral(u"文字～寸法 1－1: 4"));

    const QImage grabbed = p->View->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grabbed.size(), p->View->size());
    EXPECT_EQ(grabbed, p->ShownImage());
    // The window shows the form's pixels as they are: the texts are drawn
    // into them, in the platform's glyphs.
    const picture::TPixel* px = p->Render();
    const int w = p->Width(), h = p->Height();
    ASSERT_EQ(QSize(w, h), grabbed.size());
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differ += (grabbed.pixel(x, y) & 0xFFFFFF) !=
                      (px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(p->GlyphMemoryBytes(), 0u);  // the face's glyphs were asked for

    const std::string name = "fixture_qt.png";
    const QString out = QString::fromStdString(std::string(JWW_BINARY_DIR) + "/tests/" + name);
    ASSERT_TRUE(grabbed.save(out, "PNG"));
    const QString ref = QString::fromStdString(kReferenceDir + name);
    if (std::getenv("JWW_UPDATE_REFERENCE") != nullptr) {
        ASSERT_TRUE(grabbed.save(ref, "PNG"));
        return;
    }
    QImage want;
    ASSERT_TRUE(want.load(ref, "PNG")) << ref.toStdString();
    want = want.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(want.size(), grabbed.size());
    EXPECT_LE(Differing(grabbed, want), w * h / 200)
        << "compare " << out.toStdString() << " with " << ref.toStdString();
}

int main(int argc, char** argv) {
    // A wide screen, so that the picture window fits beside the main one.
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" JWW_SOURCE_DIR "/tests/qt/offscreen_wide.json");
    QApplication app(argc, argv);
    // As the program does: the toolkit's own texts in Japanese.
    if (!InstallToolkitTranslations(app)) {
        std::fprintf(stderr,
                     "Qt's Japanese translations are missing (script/bootstrap installs them)\n");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
