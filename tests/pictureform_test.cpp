// The picture window's form without a toolkit, driven as a window drives
// it: the keys and buttons as actions, the highlight that follows the
// grids, stepping, the view moved by keys, wheel and drag, a click that
// describes the entity under the pointer, what the window is asked to do,
// saving, and where the window opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "count/CountSets.h"
#include "count/SelectionText.h"
#include "form/PictureForm.h"
#include "tests/TempDir.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"

namespace {

using picture::TPixel;

class TFakePictureWindow : public TPictureForm {
public:
    explicit TFakePictureWindow(const TJGdata& jg, int32_t walked = INT32_MAX)
        : TPictureForm(jg, walked) {}
    int repaints = 0, texts = 0, copies = 0, saves = 0, closes = 0;

protected:
    void RepaintPicture() override { ++repaints; }
    void ShowTexts() override { ++texts; }
    void CopyPicture() override { ++copies; }
    void SavePicture() override { ++saves; }
    void ClosePicture() override { ++closes; }
};

class PictureForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            jg.OpenTempFile(FromUtf8(std::string(JWW_SOURCE_DIR) + "/tests/picture/fixture.txt")));
        ASSERT_EQ(jg.EntN, 34);
        pass.Run(jg, {}, {});
    }
    TJGdata jg;
    TCountPass pass;
};

TKeyPress Letter(char16_t c, bool shift = false, bool ctrl = false) {
    TKeyPress k;
    k.key = TPictureKey::Letter;
    k.letter = c;
    k.shift = shift;
    k.ctrl = ctrl;
    return k;
}
TKeyPress Key(TPictureKey key, bool shift = false) {
    TKeyPress k;
    k.key = key;
    k.shift = shift;
    return k;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(PictureKeys, ActionOfEveryKey) {
    using A = TPictureAction;
    using K = TPictureKey;
    struct TCase {
        TKeyPress key;
        A want;
    };
    TKeyPress altN = Letter(u'N');
    altN.alt = true;
    const TCase cases[] = {
        {Letter(u'N'), A::Next},
        {Key(K::F3), A::Next},
        {Key(K::PageDown), A::Next},
        {Letter(u'P'), A::Previous},
        {Letter(u'N', true), A::Previous},
        {Key(K::F3, true), A::Previous},
        {Key(K::PageUp), A::Previous},
        {Letter(u'F'), A::Fit},
        {Key(K::Home), A::Fit},
        {Key(K::Plus), A::ZoomIn},
        {Key(K::Minus), A::ZoomOut},
        {Key(K::Left), A::PanLeft},
        {Key(K::Right), A::PanRight},
        {Key(K::Up), A::PanUp},
        {Key(K::Down), A::PanDown},
        {Letter(u'L'), A::TogglePlain},
        {Letter(u'C', false, true), A::Copy},
        {Letter(u'S', false, true), A::Save},
        {Key(K::Escape), A::Close},
        // Letters without a meaning, Ctrl with other letters, Alt (a
        // button's mnemonic, the toolkit's), other keys.
        {Letter(u'C'), A::None},
        {Letter(u'S'), A::None},
        {Letter(u'N', false, true), A::None},
        {altN, A::None},
        {Key(K::Other), A::None},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(PictureActionOf(cases[i].key), cases[i].want) << "case " << i;
}

TEST(PictureKeys, SvgByTheNameOnly) {
    EXPECT_TRUE(IsSvgName(u"図.svg"));
    EXPECT_TRUE(IsSvgName(u"C:\\a\\B.SvG"));
    EXPECT_FALSE(IsSvgName(u"a.png"));
    EXPECT_FALSE(IsSvgName(u"svg"));
    EXPECT_FALSE(IsSvgName(u"a.svgz"));
    EXPECT_FALSE(IsSvgName(u""));
}

TEST_F(PictureForm, SelectHighlightsWhatTheCellCounts) {
    TFakePictureWindow w(jg);
    w.PictureResized(600, 360);
    EXPECT_FALSE(w.Selecting());
    EXPECT_EQ(w.SelectionLine(), u"すべての要素: 34");

    // SG3's total row, the arc column: the circles and arcs.
    const TCountSelection cell = TCountSelection::Cell(2, 268, 2);
    w.Select(cell);
    EXPECT_TRUE(w.Selecting());
    EXPECT_EQ(w.Picture().Highlighted(), SelectEntities(jg, cell));
    EXPECT_EQ(w.SelectionLine(), SelectionText(cell, 3));
    // A range with its totals, and a label.
    const TCountSelection range = TCountSelection::Cells(0, 1, 1, 270, 13);
    w.Select(range);
    EXPECT_EQ(w.Picture().Highlighted(), SelectEntities(jg, range));
    w.Select(TCountSelection::Label(3));
    EXPECT_EQ(w.Picture().Highlighted(), SelectEntities(jg, TCountSelection::Label(3)));
    EXPECT_FALSE(w.Picture().Highlighted().empty());
    // No cells: the drawing undimmed again.
    w.Select(TCountSelection());
    EXPECT_FALSE(w.Selecting());
    EXPECT_FALSE(w.Picture().Highlighting());
}

TEST_F(PictureForm, CellsCountWhatTheWalkCounted) {
    // A walk stopped by Escape after 5 entries: a cell highlights only what
    // it counted.
    TFakePictureWindow w(jg, 5);
    w.PictureResized(300, 200);
    const TCountSelection all = TCountSelection::Cells(0, 0, 0, 300, 14);
    w.Select(all);
    EXPECT_EQ(w.Picture().Highlighted(), SelectEntities(jg, all, 5));
    EXPECT_LE(w.Picture().Highlighted().size(), 5u);
}

TEST_F(PictureForm, StepsThroughTheHighlightAndDescribesEach) {
    TFakePictureWindow w(jg);
    w.PictureResized(600, 360);
    const TCountSelection cell = TCountSelection::Cell(2, 268, 2);
    w.Select(cell);
    const std::vector<int32_t> set = w.Picture().Highlighted();
    ASSERT_EQ(set.size(), 3u);
    for (std::size_t i = 0; i < 4; ++i) {
        w.KeyDown(Letter(u'N'));
        const int32_t m = set[i % 3];
        EXPECT_EQ(w.ViewState().current, m);
        EXPECT_EQ(w.Described(), m);
        EXPECT_EQ(w.InfoText(), EntityText(jg, m));
        EXPECT_EQ(w.SelectionLine(), SelectionText(cell, 3) + u" (" +
                                         std::u16string(1, static_cast<char16_t>(u'1' + i % 3)) +
                                         u"／3)");
        // Zoomed to it: its middle at the picture's middle.
        const picture::TRect r = w.Picture().Bounds(m);
        EXPECT_NEAR(w.ViewState().view.ToX(r.x0 / 2 + r.x1 / 2), 300, 1);
    }
    w.KeyDown(Key(TPictureKey::F3, true));
    EXPECT_EQ(w.ViewState().current, set[2]);
    // Choosing another cell that does not count it: the panel no longer
    // describes it, nothing is framed, the top line has no place.
    w.Select(TCountSelection::Label(0));
    EXPECT_EQ(w.SelectionLine().find(u"("), std::u16string::npos);
    EXPECT_EQ(w.Described(), -1);
    EXPECT_EQ(w.ViewState().current, -1);
    EXPECT_EQ(w.InfoText(), std::u16string(kPictureInfoHint));
}

// What the panel and the top line say while the user steps, fits and
// chooses other cells: never a place or an entity of another choice.
TEST_F(PictureForm, TheTextsFollowFitAndTheGrids) {
    TFakePictureWindow w(jg);
    w.PictureResized(600, 360);
    const TCountSelection arcs = TCountSelection::Cell(2, 268, 2);  // circles and arcs: 3
    w.Select(arcs);
    const std::vector<int32_t> set = w.Picture().Highlighted();
    ASSERT_EQ(set.size(), 3u);
    struct TStep {
        const char* what;
        std::function<void()> act;
        int32_t described;   // index into `set`, -1 none
        int32_t framed;      // index into `set`, -1 none
        const char16_t* at;  // the place in the top line, or null
    };
    const TCountSelection all = TCountSelection::Cells(2, 0, 0, 268, 14);  // every entity
    const TCountSelection lines = TCountSelection::Label(0);
    const TStep steps[] = {
        {"N", [&] { w.KeyDown(Letter(u'N')); }, 0, 0, u" (1／3)"},
        {"N again", [&] { w.KeyDown(Letter(u'N')); }, 1, 1, u" (2／3)"},
        // The whole drawing: the step ends (no frame, no place); the panel
        // still says what it described.
        {"F", [&] { w.KeyDown(Letter(u'F')); }, 1, -1, nullptr},
        {"N after F starts again", [&] { w.KeyDown(Letter(u'N')); }, 0, 0, u" (1／3)"},
        {"Home", [&] { w.KeyDown(Key(TPictureKey::Home)); }, 0, -1, nullptr},
        {"the fit button",
         [&] {
             w.KeyDown(Letter(u'P'));
             w.Do(TPictureAction::Fit);
         },
         2, -1, nullptr},
        {"P after a fit starts at the last", [&] { w.KeyDown(Letter(u'P')); }, 2, 2, u" (3／3)"},
        // Zooming and panning keep the step.
        {"+ and an arrow",
         [&] {
             w.KeyDown(Key(TPictureKey::Plus));
             w.KeyDown(Key(TPictureKey::Left));
         },
         2, 2, u" (3／3)"},
        // The same cell chosen again, or a wider choice that still counts
        // it: kept, framed, its place among the new set.
        {"the same cell", [&] { w.Select(arcs); }, 2, 2, u" (3／3)"},
        {"every entity", [&] { w.Select(all); }, 2, 2, u" (11／34)"},
        {"back to the cell", [&] { w.Select(arcs); }, 2, 2, u" (3／3)"},
        // A choice that does not count it: forgotten.
        {"the lines", [&] { w.Select(lines); }, -1, -1, nullptr},
        {"N in the new choice, then the arcs",
         [&] {
             w.KeyDown(Letter(u'N'));
             w.Select(arcs);
         },
         -1, -1, nullptr},
        // No cells: the drawing undimmed, nothing described.
        {"N, then no cells",
         [&] {
             w.KeyDown(Letter(u'N'));
             w.Select(TCountSelection());
         },
         -1, -1, nullptr},
    };
    for (const TStep& st : steps) {
        SCOPED_TRACE(st.what);
        st.act();
        const int32_t d = st.described < 0 ? -1 : set[static_cast<std::size_t>(st.described)];
        const int32_t f = st.framed < 0 ? -1 : set[static_cast<std::size_t>(st.framed)];
        EXPECT_EQ(w.Described(), d);
        EXPECT_EQ(w.ViewState().current, f);
        EXPECT_EQ(w.InfoText(), d < 0 ? std::u16string(kPictureInfoHint) : EntityText(jg, d));
        const std::u16string line =
            w.Selecting() ? SelectionText(w.Selection(),
                                          static_cast<int32_t>(w.Picture().Highlighted().size()))
                          : u"すべての要素: 34";
        EXPECT_EQ(w.SelectionLine(), st.at == nullptr ? line : line + st.at);
        // What Render marks is what is framed.
        w.Render();
    }
}

// The panel says what its number counts: the entity's place among all the
// entities of the drawing, not among those of its kind.
TEST_F(PictureForm, ThePanelSaysWhatItsNumberCounts) {
    TFakePictureWindow w(jg);
    w.PictureResized(600, 360);
    w.Select(TCountSelection::Cell(2, 268, 2));
    w.KeyDown(Letter(u'N'));
    const int32_t m = w.Described();
    ASSERT_GE(m, 0);
    const std::u16string head = w.InfoText().substr(0, w.InfoText().find(u'\n'));
    EXPECT_EQ(head, KindName(jg.EntNo[static_cast<std::size_t>(m)].yn) + u" (全 34 要素中 " +
                        IntToText(m + 1) + u" 番目)");
}

TEST_F(PictureForm, ClickDescribesTheEntityUnderThePointer) {
    TFakePictureWindow w(jg);
    w.PictureResized(600, 360);
    // Every entity, clicked at a point of its own that the hit test gives.
    int32_t found = 0;
    for (int32_t m = 0; m < jg.EntN; ++m) {
        const picture::TRect r = w.Picture().Bounds(m);
        const picture::TView& v = w.ViewState().view;
        const double px = v.ToX(r.x0 / 2 + r.x1 / 2), py = v.ToY(r.y0 / 2 + r.y1 / 2);
        if (w.Picture().HitTest(v, px, py) != m) continue;
        w.MouseDown(px, py);
        w.MouseMove(px + 2, py - 2);  // within the slop: still a click
        w.MouseUp(px + 2, py - 2);
        const int32_t want = w.Picture().HitTest(v, px + 2, py - 2);
        EXPECT_EQ(w.Described(), want) << m;
        EXPECT_EQ(w.InfoText(), EntityText(jg, want));
        ++found;
    }
    EXPECT_GT(found, 10);
    // Nothing there: the hint again, nothing marked.
    w.MouseDown(-50, -50);
    w.MouseUp(-50, -50);
    EXPECT_EQ(w.Described(), -1);
    EXPECT_EQ(w.ViewState().current, -1);
    EXPECT_EQ(w.InfoText(), std::u16string(kPictureInfoHint));
}

TEST_F(PictureForm, DragWheelAndKeysMoveTheView) {
    TFakePictureWindow w(jg);
    w.PictureResized(640, 400);
    const picture::TView fit = w.ViewState().view;
    // A drag: the drawing follows the pointer, whole pixels; no click.
    w.MouseDown(100, 100);
    w.MouseMove(130.4, 90);
    w.MouseMove(150, 120);
    w.MouseUp(150, 120);
    picture::TView v = w.ViewState().view;
    EXPECT_NEAR(v.ToX(fit.FromX(100)), 150, 1e-6);
    EXPECT_NEAR(v.ToY(fit.FromY(100)), 120, 1e-6);
    EXPECT_EQ(w.Described(), -1);
    // The wheel keeps the drawing point under the pointer.
    const double x = v.FromX(200), y = v.FromY(50);
    w.Wheel(200, 50, 2);
    EXPECT_NEAR(w.ViewState().view.scale, v.scale * 1.25 * 1.25, 1e-9 * v.scale);
    EXPECT_NEAR(w.ViewState().view.ToX(x), 200, 1e-6);
    EXPECT_NEAR(w.ViewState().view.ToY(y), 50, 1e-6);
    w.Wheel(200, 50, std::numeric_limits<double>::quiet_NaN());  // ignored
    EXPECT_TRUE(w.ViewState().view.Valid());
    // Home fits again; + and - zoom about the centre; the arrows pan by an
    // eighth, showing more of their side.
    w.KeyDown(Key(TPictureKey::Home));
    EXPECT_DOUBLE_EQ(w.ViewState().view.scale, fit.scale);
    EXPECT_DOUBLE_EQ(w.ViewState().view.cx, fit.cx);
    w.KeyDown(Key(TPictureKey::Plus));
    EXPECT_NEAR(w.ViewState().view.scale, fit.scale * 1.25, 1e-9 * fit.scale);
    EXPECT_NEAR(w.ViewState().view.cx, fit.cx, 1e-9 * std::abs(fit.cx) + 1e-9);
    w.KeyDown(Key(TPictureKey::Minus));
    EXPECT_NEAR(w.ViewState().view.scale, fit.scale, 1e-9 * fit.scale);
    v = w.ViewState().view;
    w.KeyDown(Key(TPictureKey::Left));
    EXPECT_NEAR(w.ViewState().view.ToX(v.FromX(0)), 80, 1e-6);
    w.KeyDown(Key(TPictureKey::Right));
    w.KeyDown(Key(TPictureKey::Up));
    EXPECT_NEAR(w.ViewState().view.ToY(v.FromY(0)), 50, 1e-6);
    // A later size keeps the scale; the first one fitted.
    w.PictureResized(320, 200);
    EXPECT_NEAR(w.ViewState().view.scale, v.scale, 1e-12 * v.scale);
    EXPECT_EQ(w.Width(), 320);
    EXPECT_EQ(w.Height(), 200);
}

TEST_F(PictureForm, RendersTheViewAsThePictureDrawsIt) {
    TFakePictureWindow w(jg);
    w.PictureResized(400, 240);
    w.Select(TCountSelection::Cell(2, 268, 2));
    w.KeyDown(Letter(u'N'));
    const TPixel* got = w.Render();
    std::vector<TPixel> want(400u * 240u);
    picture::TPicture pic(jg);
    pic.SetHighlight(SelectEntities(jg, TCountSelection::Cell(2, 268, 2)));
    picture::TDrawOptions o;
    o.marked = w.ViewState().current;
    pic.Draw(w.ViewState().view, o, want.data(), 400);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got));
    // Plain lines: L, shown by the window and drawn.
    const int before = w.texts;
    w.KeyDown(Letter(u'L'));
    EXPECT_TRUE(w.Plain());
    EXPECT_GT(w.texts, before);
    o.plain = true;
    pic.Draw(w.ViewState().view, o, want.data(), 400);
    got = w.Render();
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got));
}

TEST_F(PictureForm, AsksTheWindowForWhatAToolkitDoes) {
    TFakePictureWindow w(jg);
    w.PictureResized(200, 100);
    const int repaints = w.repaints;
    w.KeyDown(Letter(u'C', false, true));
    w.KeyDown(Letter(u'S', false, true));
    w.Do(TPictureAction::Save);
    w.KeyDown(Key(TPictureKey::Escape));
    w.Do(TPictureAction::Close);  // the close button
    EXPECT_EQ(w.copies, 1);
    EXPECT_EQ(w.saves, 2);
    EXPECT_EQ(w.closes, 2);
    EXPECT_EQ(w.repaints, repaints);  // the picture itself did not change
    w.KeyDown(Letter(u'N'));          // nothing highlighted: nothing to step to
    EXPECT_EQ(w.Described(), -1);
    w.KeyDown(Key(TPictureKey::Down));
    EXPECT_EQ(w.repaints, repaints + 2);
}

TEST_F(PictureForm, SavesWholeOrNotAtAll) {
    TFakePictureWindow w(jg);
    w.PictureResized(300, 200);
    w.Select(TCountSelection::Cell(2, 268, 2));
    const std::filesystem::path dir = testdir::Make("pictureform_");
    const auto name = [&](const char* n) {
        return FromUtf8(testdir::Utf8Name(dir / testdir::Utf8Path(n)));
    };

    ASSERT_TRUE(w.SaveAs(name("図.svg"), [] { return std::string("never asked"); }));
    const std::string svg = ReadAll(dir / testdir::Utf8Path("図.svg"));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_NE(svg.find("highlight"), std::string::npos);

    ASSERT_TRUE(w.SaveAs(name("a.png"), [] { return std::string("\x89PNG bytes"); }));
    EXPECT_EQ(ReadAll(dir / "a.png"), "\x89PNG bytes");
    // The toolkit could not encode: the file the user had stays.
    EXPECT_FALSE(w.SaveAs(name("a.png"), [] { return std::string(); }));
    EXPECT_EQ(ReadAll(dir / "a.png"), "\x89PNG bytes");
    // A folder that is not there: nothing written, an answer of false.
    EXPECT_FALSE(w.SaveAs(name("none/b.svg"), [] { return std::string(); }));
    EXPECT_FALSE(w.SaveAs(name("none/b.png"), [] { return std::string("x"); }));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 2u);  // no temporary file left
    std::filesystem::remove_all(dir);
}

TEST(PicturePlacement, BesideTheMainWindow) {
    const std::vector<TScreenRect> one{{0, 0, 1920, 1040}};
    // Room on the right: there, top edges level.
    EXPECT_EQ(PicturePlacement({50, 50, 550, 320}, 916, 639, one),
              (TScreenRect{600, 50, 916, 639}));
    // No room on the right, room on the left.
    EXPECT_EQ(PicturePlacement({1200, 100, 550, 320}, 916, 639, one),
              (TScreenRect{284, 100, 916, 639}));
    // Low on the screen: raised so that it does not hang below.
    EXPECT_EQ(PicturePlacement({50, 900, 550, 320}, 916, 639, one),
              (TScreenRect{600, 401, 916, 639}));
    // No room on either side: where the placement rule puts it, usable.
    const TScreenRect mid = PicturePlacement({700, 50, 550, 320}, 916, 639, one);
    EXPECT_EQ(mid, UsablePlacement(1250, 50, 916, 639, one));
    // A second screen to the right: the picture goes there only when it
    // fits on the main window's screen; here it does not, so it goes left.
    const std::vector<TScreenRect> two{{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    EXPECT_EQ(PicturePlacement({1500, 0, 400, 300}, 916, 639, two),
              (TScreenRect{584, 0, 916, 639}));
    // No screen known, sizes below the least: still a usable window.
    const TScreenRect none = PicturePlacement({0, 0, 10, 10}, 1, 1, {});
    EXPECT_GE(none.width, kMinOuterWidth);
    EXPECT_GE(none.height, kMinOuterHeight);
}

// The sample that script/run shows first is a plausible drawing: its texts
// are of sizes that fit its plan, so that the fitted picture shows the plan
// and a click on what it shows finds that, not a text laid over all of it.
TEST(TheSample, TextsFitThePlan) {
    TJGdata jg;
    ASSERT_TRUE(jg.OpenTempFile(FromUtf8(std::string(JWW_SOURCE_DIR) + "/examples/JWC_TEMP.TXT")));
    TCountPass pass;
    pass.Run(jg, {}, {});
    TFakePictureWindow w(jg);
    w.PictureResized(900 - kPictureInfoWidth, 600 - kPictureBarHeight);
    picture::TRect plan;
    for (int32_t m = 0; m < jg.EntN; ++m)
        if (jg.EntNo[static_cast<std::size_t>(m)].yn != 4) plan.Add(w.Picture().Bounds(m));
    ASSERT_FALSE(plan.Empty());
    const double pw = plan.x1 - plan.x0, ph = plan.y1 - plan.y0;
    int32_t texts = 0;
    for (int32_t m = 0; m < jg.EntN; ++m) {
        if (jg.EntNo[static_cast<std::size_t>(m)].yn != 4) continue;
        ++texts;
        const picture::TRect r = w.Picture().Bounds(m);
        SCOPED_TRACE(ToUtf8(EntityText(jg, m)));
        // Across its lines no more than a twentieth of the plan, and within
        // the plan's sheet (a tenth beyond its outline at most).
        EXPECT_LT(std::min(r.x1 - r.x0, r.y1 - r.y0), std::min(pw, ph) / 20);
        EXPECT_GE(r.x0, plan.x0 - pw / 10);
        EXPECT_LE(r.x1, plan.x1 + pw / 10);
        EXPECT_GE(r.y0, plan.y0 - ph / 10);
        EXPECT_LE(r.y1, plan.y1 + ph / 10);
    }
    EXPECT_GE(texts, 8);
    // The fitted picture: a click on the middle of a filled solid finds a
    // shape, never a text.
    const picture::TView& v = w.ViewState().view;
    int32_t solids = 0;
    for (int32_t m = 0; m < jg.EntN; ++m) {
        const int32_t yn = jg.EntNo[static_cast<std::size_t>(m)].yn;
        if (yn < 10 || yn > 15) continue;
        ++solids;
        const picture::TRect r = w.Picture().Bounds(m);
        const int32_t hit =
            w.Picture().HitTest(v, v.ToX(r.x0 / 2 + r.x1 / 2), v.ToY(r.y0 / 2 + r.y1 / 2));
        ASSERT_GE(hit, 0) << m;
        EXPECT_NE(jg.EntNo[static_cast<std::size_t>(hit)].yn, 4) << ToUtf8(EntityText(jg, hit));
    }
    EXPECT_GE(solids, 4);
}

// Ctrl+S of a zoomed view writes what the view shows, found through the
// picture's index, not the whole drawing behind it.
TEST(PictureFormSave, AZoomedViewWritesWhatItShows) {
    TJGdata jg;
    // A grid of 120 x 120 short lines.
    std::string lines = "lg0\r\nly0\r\nlc1\r\n";
    for (int i = 0; i < 120; ++i)
        for (int j = 0; j < 120; ++j)
            lines += std::to_string(i * 100) + " " + std::to_string(j * 100) + " " +
                     std::to_string(i * 100 + 60) + " " + std::to_string(j * 100 + 30) + "\r\n";
    const std::filesystem::path dir = testdir::Make("pictureform_zoom_");
    { std::ofstream(dir / "JWC_TEMP.TXT", std::ios::binary) << lines; }
    ASSERT_TRUE(jg.OpenTempFile(FromUtf8(testdir::Utf8Name(dir / "JWC_TEMP.TXT"))));
    ASSERT_EQ(jg.EntN, 14400);
    TFakePictureWindow w(jg);
    w.PictureResized(650, 570);
    const auto name = [&](const char* n) { return FromUtf8(testdir::Utf8Name(dir / n)); };
    ASSERT_TRUE(w.SaveAs(name("whole.svg"), [] { return std::string(); }));
    for (int i = 0; i < 12; ++i) w.KeyDown(Key(TPictureKey::Plus));  // 14.5 times closer
    ASSERT_TRUE(w.SaveAs(name("zoomed.svg"), [] { return std::string(); }));
    const std::string whole = ReadAll(dir / "whole.svg"), zoomed = ReadAll(dir / "zoomed.svg");
    // About a two-hundredth of the drawing is in view: the file is a small
    // part of the whole one.
    EXPECT_LT(zoomed.size() * 20, whole.size()) << zoomed.size() << " of " << whole.size();
    // Every entity the view shows is among those the index gives, and
    // every entity given comes near the view.
    const picture::TView v = w.ViewState().view;
    const std::vector<int32_t> shown = w.Picture().EntriesShown(v);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    const picture::TRect in = v.Shown(), near = v.Shown(64);
    int32_t inView = 0;
    for (int32_t m = 0; m < jg.EntN; ++m) {
        const picture::TRect r = w.Picture().Bounds(m);
        const bool meets = r.x0 <= in.x1 && r.x1 >= in.x0 && r.y0 <= in.y1 && r.y1 >= in.y0;
        const bool listed = std::binary_search(shown.begin(), shown.end(), m);
        if (meets) {
            ++inView;
            EXPECT_TRUE(listed) << m;
        }
        if (listed) {
            EXPECT_TRUE(r.x0 <= near.x1 && r.x1 >= near.x0 && r.y0 <= near.y1 && r.y1 >= near.y0)
                << m;
        }
    }
    EXPECT_GT(inView, 20);
    // The fitted view shows every entity.
    w.KeyDown(Letter(u'F'));
    EXPECT_EQ(w.Picture().EntriesShown(w.ViewState().view).size(), 14400u);
    std::filesystem::remove_all(dir);
}
