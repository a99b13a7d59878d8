// The picture core: a fixture of every kind drawn against reference images
// (looked at, checked in under tests/picture/), the same pixels whatever
// the number of bands, the hit test on every entity of the fixture, the
// level of detail on a million entities (each marks a pixel), the views a
// window uses, stepping through the highlight, the text list, and records
// that are malformed or extreme.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/gen/GenExchange.h"
#include "count/CountSets.h"
#include "picture/BandPlan.h"
#include "picture/Curves.h"
#include "picture/Picture.h"
#include "picture/Raster.h"
#include "picture/SpatialIndex.h"
#include "picture/ViewState.h"
#include "tests/PngFile.h"
#include "tests/TempDir.h"
#include "tests/TestAccess.h"
#include "util/CodePage.h"

namespace {

using namespace picture;

const std::string kDir = std::string(JWW_SOURCE_DIR) + "/tests/picture/";

void LoadFixture(TJGdata& jg) {
    ASSERT_TRUE(jg.OpenTempFile(FromUtf8(kDir + "fixture.txt")));
    ASSERT_EQ(jg.EntN, 34);
}

png::TImage Render(TPicture& pic, const TView& v, TDrawOptions o) {
    png::TImage img;
    img.width = v.width;
    img.height = v.height;
    img.pixels.assign(static_cast<std::size_t>(v.width) * static_cast<std::size_t>(v.height), 0);
    pic.Draw(v, o, img.pixels.data(), v.width);
    return img;
}

// Pixels that differ by more than a little in some channel.
int32_t Differing(const png::TImage& a, const png::TImage& b) {
    int32_t n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        for (int s = 0; s < 24; s += 8) {
            const int d = static_cast<int>(a.pixels[i] >> s & 0xFF) -
                          static_cast<int>(b.pixels[i] >> s & 0xFF);
            if (d > 48 || d < -48) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// Compares with the reference image `name` in tests/picture/; the picture
// drawn is left in the build folder to look at. JWW_UPDATE_REFERENCE=1
// writes the reference instead (look at it before checking it in).
void ExpectLikeReference(const png::TImage& got, const std::string& name) {
    const std::string out = std::string(JWW_BINARY_DIR) + "/tests/" + name;
    ASSERT_TRUE(png::Write(out, got));
    const std::string ref = kDir + name;
    if (std::getenv("JWW_UPDATE_REFERENCE") != nullptr) {
        ASSERT_TRUE(png::Write(ref, got));
        return;
    }
    png::TImage want;
    ASSERT_TRUE(png::Read(ref, want)) << ref;
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);
    // A few pixels may fall the other way on another compiler's arithmetic.
    const int32_t allowed = got.width * got.height / 500;
    EXPECT_LE(Differing(got, want), allowed) << "compare " << out << " with " << ref;
}

}  // namespace

TEST(Picture, FixtureLikeReference) {
    TJGdata jg;
    LoadFixture(jg);
    TPicture pic(jg);
    const TView v = FitView(pic.Extent(), 600, 360);
    TDrawOptions o;  // texts in the picture's own glyphs: the same on every machine
    ExpectLikeReference(Render(pic, v, o), "fixture.png");
}

TEST(Picture, FixtureHighlightedLikeReference) {
    // The cell "円弧" of the total row: circles and arcs lit, the rest dimmed,
    // the elliptic arc stepped to and framed.
    TJGdata jg;
    LoadFixture(jg);
    TPicture pic(jg);
    TCountPass pass;
    pass.Run(jg, {}, {});
    const std::vector<int32_t> set = SelectEntities(jg, TCountSelection::Cell(2, 268, 2));
    ASSERT_EQ(set, (std::vector<int32_t>{8, 9, 10}));
    pic.SetHighlight(set);
    const TView v = FitView(pic.Extent(), 600, 360);
    TDrawOptions o;
    o.marked = 10;
    ExpectLikeReference(Render(pic, v, o), "fixture_highlight.png");
}

// Dashed and solid curves of every size, wide and thin, whole and in
// part, round, flat and turned: a curve is worked out in blocks of pieces,
// and a band passes over the blocks that cannot reach it.
void AddCurves(TJGdata& jg) {
    int32_t k = 0;
    for (double r : {0.4, 3.0, 17.0, 60.0, 250.0, 900.0}) {
        for (int32_t ltp : {1, 2, 5, 9}) {
            TJwwEntAttr a;
            a.Col = 1 + k % 8;
            a.Ltp = ltp;
            a.Wid = k % 3 == 0 ? 0 : 50 * (k % 5);
            const double x = (k % 6) * 400.0, y = (k / 6) * 300.0;
            jg.A_Circle(a, x, y, r);
            jg.A_Arc(a, x + 30, y - 20, r * 0.8, 20.0 + k, 300.0 - k, 1, 0);
            jg.A_Arc(a, x - 10, y + 15, r * 1.1, 200, 95, 0.35 + 0.1 * (k % 4), 17.0 * k);
            ++k;
        }
    }
}

TEST(Picture, SamePixelsWhateverTheBands) {
    TJGdata fixture;
    LoadFixture(fixture);
    TJGdata curves;
    AddCurves(curves);
    for (const TJGdata* jg : {&fixture, &curves}) {
        TPicture pic(*jg);
        pic.SetHighlight({1, 4, 9, 16, 25, 33});
        for (const TView& v : {FitView(pic.Extent(), 600, 360),
                               ZoomAbout(FitView(pic.Extent(), 333, 97), 100, 40, 3.7),
                               ZoomAbout(FitView(pic.Extent(), 640, 480), 300, 200, 12),
                               ZoomAbout(FitView(pic.Extent(), 640, 480), 300, 200, 60)}) {
            TDrawOptions o;
            o.threads = 1;
            const png::TImage one = Render(pic, v, o);
            for (int32_t t : {2, 3, 7, 16}) {
                o.threads = t;
                pic.Invalidate();
                EXPECT_EQ(Render(pic, v, o).pixels, one.pixels) << t << " threads";
            }
        }
    }
}

TEST(Picture, SamePixelsWhetherCrowdedOrNot) {
    // A band that holds many entities for its pixels is drawn last entity
    // first under a cover, a sparse one first entity first: the same
    // picture either way, where entities overlap in other colours too (a
    // dimension's text over its own line among them).
    std::ifstream in(kDir + "fixture.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    text +=
        "lg0\nly0\nlc3\nlt1\nlw0\nmsg\n100 320 900 320\nlc5\ncn3\ncs 300 305 1 0 \"重なる寸法\"\n";
    const std::filesystem::path dir = testdir::Make("picture_crowded_");
    const std::filesystem::path file = dir / "JWC_TEMP.TXT";
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    TJGdata sparse, crowded;
    ASSERT_TRUE(sparse.OpenTempFile(FromUtf8(testdir::Utf8Name(file))));
    ASSERT_TRUE(crowded.OpenTempFile(FromUtf8(testdir::Utf8Name(file))));
    std::filesystem::remove_all(dir);
    ASSERT_EQ(sparse.EntDimN, 2);
    // The crowd: many short lines on one spot in a corner, drawn over the rest.
    for (int32_t i = 0; i < 40000; ++i) crowded.A_Line(990, 590, 990.5, 590.5);
    const TView v = FitView(TPicture(sparse).Extent(), 600, 360);
    const double cx = v.ToX(990), cy = v.ToY(590);
    for (bool plain : {false, true}) {
        for (int32_t threads : {1, 3}) {
            TDrawOptions o;
            o.plain = plain;
            o.threads = threads;
            TPicture a(sparse), b(crowded);
            const png::TImage few = Render(a, v, o), many = Render(b, v, o);
            int32_t differ = 0;
            for (int32_t y = 0; y < v.height; ++y)
                for (int32_t x = 0; x < v.width; ++x)
                    if (std::fabs(x - cx) > 8 || std::fabs(y - cy) > 8)
                        differ += few.pixels[static_cast<std::size_t>(y * v.width + x)] !=
                                  many.pixels[static_cast<std::size_t>(y * v.width + x)];
            EXPECT_EQ(differ, 0) << (plain ? "plain, " : "") << threads << " threads";
        }
    }
}

TEST(Picture, DrawnFromThreadsThatEnd) {
    // Each picture drawn on a thread that ends afterwards, and two at once:
    // the threads' scratch outlives none of them (a thread_local vector
    // freed twice at a thread's end corrupted the heap under MinGW).
    TJGdata jg;
    LoadFixture(jg);
    TPicture pic(jg), other(jg);
    const TView v = FitView(pic.Extent(), 300, 180);
    TDrawOptions o;
    o.threads = 8;
    const png::TImage want = Render(pic, v, o);
    for (int round = 0; round < 100; ++round) {
        png::TImage a, b;
        std::thread ta([&] {
            pic.Invalidate();
            a = Render(pic, v, o);
        });
        std::thread tb([&] {
            other.Invalidate();
            b = Render(other, v, o);
        });
        ta.join();
        tb.join();
        ASSERT_EQ(a.pixels, want.pixels) << round;
        ASSERT_EQ(b.pixels, want.pixels) << round;
    }
}

TEST(Picture, PartsRunOnThreadsKeptBetweenCalls) {
    // Every part runs once, on a thread of its own, call after call; two
    // callers at once (the second on threads of its own) and nested calls
    // both finish; a part that throws is thrown on to the caller once every
    // part is done, and the next call runs as before.
    auto run = [](int32_t parts) {
        std::vector<std::atomic<int32_t>> ran(static_cast<std::size_t>(parts));
        std::vector<std::thread::id> ids(static_cast<std::size_t>(parts));
        TBandPlan::RunParts(parts, [&](int32_t p) {
            ran[static_cast<std::size_t>(p)]++;
            ids[static_cast<std::size_t>(p)] = std::this_thread::get_id();
        });
        for (const auto& r : ran) EXPECT_EQ(r.load(), 1);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << parts << " parts";
    };
    for (int32_t parts : {1, 2, 7, 3, 16, 5}) run(parts);
    // Workers that have gone to sleep between calls, and a caller that
    // sleeps while a long part runs, are woken: whichever way each wait ends.
    for (int32_t k = 0; k < 3; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        run(6);
        std::atomic<int32_t> slow{0};
        TBandPlan::RunParts(4, [&](int32_t p) {
            if (p == 2) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++slow;
        });
        EXPECT_EQ(slow.load(), 4);
    }
    std::thread other([&] {
        for (int32_t k = 0; k < 50; ++k) run(4);
    });
    for (int32_t k = 0; k < 50; ++k) run(6);
    other.join();
    std::atomic<int32_t> inner{0};
    TBandPlan::RunParts(3, [&](int32_t) { TBandPlan::RunParts(4, [&](int32_t) { ++inner; }); });
    EXPECT_EQ(inner.load(), 12);
    std::atomic<int32_t> done{0};
    EXPECT_THROW(TBandPlan::RunParts(8,
                                     [&](int32_t p) {
                                         if (p == 3) throw std::runtime_error("part 3");
                                         ++done;
                                     }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 7);
    EXPECT_THROW(TBandPlan::RunParts(2,
                                     [](int32_t p) {
                                         if (p == 0) throw std::runtime_error("part 0");
                                     }),
                 std::runtime_error);
    run(8);
}

bool Near(TPixel a, TPixel b, int32_t levels) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int32_t>(a >> shift & 0xFF) -
                     static_cast<int32_t>(b >> shift & 0xFF)) > levels)
            return false;
    return true;
}

TEST(Picture, PanByWholePixelsGivesTheSamePicture) {
    // A view moved by whole pixels keeps the pixels that stay and draws the
    // strips that come in: the same picture as one drawn afresh.
    TJGdata jg;
    const std::filesystem::path dir = testdir::Make("picture_pan_");
    const std::filesystem::path file = dir / "JWC_TEMP.TXT";
    ASSERT_TRUE(WriteExchangeFile(testdir::Utf8Name(file), 20000, 3, nullptr, TGenMix::kVaried));
    ASSERT_TRUE(jg.OpenTempFile(FromUtf8(testdir::Utf8Name(file))));
    std::filesystem::remove_all(dir);
    TJGdata fixture;
    LoadFixture(fixture);
    for (const TJGdata* store : {&jg, &fixture}) {
        TPicture pic(*store);
        pic.SetHighlight({1, 5, 9, 12, 30});
        TView v = ZoomAbout(FitView(pic.Extent(), 400, 300), 150, 120, 3);
        std::vector<TPixel> moved(400 * 300), fresh(400 * 300);
        // Texts as their boxes: a glyph blended over such a line makes a
        // colour of its own (texts have a test of their own below).
        TDrawOptions o;
        o.minTextPx = 1e9;
        pic.Draw(v, o, moved.data(), 400);
        for (const auto& [dx, dy] : {std::pair{7, 3}, {-13, 0}, {0, -9}, {150, 100}, {-1, 1}}) {
            SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
            v = Pan(v, dx, dy);
            pic.Draw(v, o, moved.data(), 400);
            TPicture again(*store);
            again.SetHighlight({1, 5, 9, 12, 30});
            again.Draw(v, o, fresh.data(), 400);
            // A pixel may fall the other way where a line crosses the edge
            // of the view (its steps start from where the picture cuts it,
            // which moves with the view, and their rounding with it): then
            // either picture has the other's colour one pixel away.
            int32_t differ = 0, far = 0;
            for (int32_t y = 0; y < 300; ++y) {
                for (int32_t x = 0; x < 400; ++x) {
                    const TPixel c = moved[static_cast<std::size_t>(y * 400 + x)];
                    // A glyph's edge blends from where the view puts it,
                    // which the view's rounding moves by a hair: a level
                    // or two of a channel.
                    if (Near(c, fresh[static_cast<std::size_t>(y * 400 + x)], 2)) continue;
                    ++differ;
                    const TPixel f = fresh[static_cast<std::size_t>(y * 400 + x)];
                    bool near = false;
                    for (int32_t j = std::max(y - 1, 0); j <= std::min(y + 1, 299); ++j) {
                        for (int32_t i = std::max(x - 1, 0); i <= std::min(x + 1, 399); ++i) {
                            const auto k = static_cast<std::size_t>(j * 400 + i);
                            near = near || fresh[k] == c || moved[k] == f;
                        }
                    }
                    far += near ? 0 : 1;
                    if (!near && std::getenv("JWW_DEBUG_PAN"))
                        std::printf("far %d,%d moved %08x fresh %08x\n", x, y, c, f);
                }
            }
            // Where two such lines cross, a pixel has neither's colour near;
            // an entity left out of a strip would leave a row of them.
            EXPECT_LE(differ, 60);
            EXPECT_LE(far, 3);
        }
    }
}

struct THitCase {
    int32_t entry;
    double x, y;  // a drawing point on or in the entity
};

TEST(Picture, HitTestFindsTheEntityUnderThePointer) {
    TJGdata jg;
    LoadFixture(jg);
    TPicture pic(jg);
    const TView v = FitView(pic.Extent(), 800, 480);
    const THitCase cases[] = {
        {0, 300, 0},       {1, 1000, 300}, {2, 300, 600},  {3, 0, 300},        {4, 60, 550},
        {5, 100, 520},     {6, 250, 490},  {7, 125, 375},  {8, 360, 380},      {9, 480, 431.96},
        {10, 600, 414.64}, {11, 560, 540}, {12, 955, 530}, {13, 702, 522},     {14, 100, 250},
        {15, 80, 150},     {16, 120, 150}, {17, 150, 150}, {18, 180, 150},     {19, 210, 150},
        {20, 240, 150},    {21, 270, 150}, {22, 300, 150}, {23, 330, 150},     {24, 150, 100},
        {25, 200, 100},    {26, 400, 150}, {27, 550, 85},  {28, 660, 80},      {29, 760, 90},
        {30, 870, 100},    {31, 880, 230}, {32, 755, 220}, {33, 557.4, 242.6},
    };
    for (const THitCase& c : cases) {
        EXPECT_EQ(pic.HitTest(v, v.ToX(c.x), v.ToY(c.y)), c.entry) << c.entry;
    }
    // The dimension's text counts as the dimension.
    EXPECT_EQ(pic.HitTest(v, v.ToX(270), v.ToY(270)), 14);
    // Nothing there: inside the frame between entities, and off the drawing.
    for (const auto& p : {std::pair{500.0, 300.0}, {950.0, 400.0}, {-5.0, -5.0}, {380.0, 40.0}})
        EXPECT_EQ(pic.HitTest(v, v.ToX(p.first), v.ToY(p.second)), -1)
            << p.first << "," << p.second;
    // Within the tolerance of a thin line, not beyond it.
    EXPECT_EQ(pic.HitTest(v, v.ToX(125) + 2, v.ToY(375) + 2, 3), 7);
    EXPECT_EQ(pic.HitTest(v, v.ToX(300), v.ToY(0) - 5, 3), -1);
}

TEST(Picture, HitTestFarFromTheOrigin) {
    // The index holds boxes as floats, a part in 2^24 off: far from the
    // origin and close in, that is several pixels, and a line or a circle
    // measured first by its box must still be found on every pixel of it.
    TJGdata jg;
    const double ox = 3.3e7, oy = -1.7e7;
    jg.A_Line(ox, oy, ox + 41.3, oy + 17.9);
    jg.A_Line(ox + 60, oy + 30, ox + 10.7, oy + 52.1);
    jg.A_Circle(ox + 80, oy, 12.35);
    jg.A_Arc(ox + 120, oy + 20, 9.9, 30, 300, 1, 0);
    TPicture pic(jg);
    const TView v = ZoomAbout(FitView(pic.Extent(), 900, 600), 450, 300, 3);
    auto expectFound = [&](int32_t m, double x, double y) {
        EXPECT_EQ(pic.HitTest(v, v.ToX(x), v.ToY(y), 2), m)
            << m << " at " << x - ox << "," << y - oy;
    };
    for (double t = 0; t <= 1; t += 0.125) {
        expectFound(0, ox + 41.3 * t, oy + 17.9 * t);
        expectFound(1, ox + 60 - 49.3 * t, oy + 30 + 22.1 * t);
        const double pi = 3.14159265358979323846;
        const double a = 2 * pi * t, b = (30 + 270 * t) * pi / 180;
        expectFound(2, ox + 80 + 12.35 * std::cos(a), oy + 12.35 * std::sin(a));
        expectFound(3, ox + 120 + 9.9 * std::cos(b), oy + 20 + 9.9 * std::sin(b));
    }
    // And not beyond the tolerance.
    EXPECT_EQ(pic.HitTest(v, v.ToX(ox + 80), v.ToY(oy), 2), -1);
}

TEST(Picture, EveryEntityOfAMillionMarksAPixel) {
    for (const auto& [mix, entities] : {std::pair{TGenMix::kPlain, int64_t{1000000}},
                                        std::pair{TGenMix::kVaried, int64_t{300000}}}) {
        TJGdata jg;
        const std::filesystem::path dir = testdir::Make("picture_lod_");
        const std::filesystem::path file = dir / "JWC_TEMP.TXT";
        ASSERT_TRUE(WriteExchangeFile(testdir::Utf8Name(file), entities, 5, nullptr, mix));
        ASSERT_TRUE(jg.OpenTempFile(FromUtf8(testdir::Utf8Name(file))));
        std::filesystem::remove_all(dir);
        ASSERT_EQ(jg.EntN, entities);
        TPicture pic(jg);
        const TView v = FitView(pic.Extent(), 1920, 1080);
        std::vector<TPixel> buf(1920 * 1080);
        std::vector<uint8_t> drawn;
        TDrawOptions o;
        o.drawn = &drawn;
        pic.Draw(v, o, buf.data(), 1920);
        ASSERT_EQ(drawn.size(), static_cast<std::size_t>(entities));
        int64_t missing = 0, first = -1;
        for (std::size_t m = 0; m < drawn.size(); ++m) {
            if (drawn[m] == 0) {
                ++missing;
                if (first < 0) first = static_cast<int64_t>(m);
            }
        }
        EXPECT_EQ(missing, 0) << "first missing entry " << first;
        // Asked for each entity's own pixels, nothing is passed over as lying
        // under what is drawn already; the picture is the same either way.
        std::vector<TPixel> culled(1920 * 1080);
        pic.Draw(v, TDrawOptions{}, culled.data(), 1920);
        EXPECT_TRUE(culled == buf);
    }
}

TEST(Picture, FitZoomAndPan) {
    // A store of one point: a view around it, at a finite scale.
    TJGdata one;
    one.A_Ten(1e6, -2e6);
    TPicture pic(one);
    TView v = FitView(pic.Extent(), 640, 480);
    EXPECT_TRUE(v.Valid());
    EXPECT_NEAR(v.ToX(1e6), 320, 1e-6);
    EXPECT_NEAR(v.ToY(-2e6), 240, 1e-6);
    // Nothing at all: the origin.
    TJGdata none;
    TPicture empty(none);
    v = FitView(empty.Extent(), 640, 480);
    EXPECT_TRUE(v.Valid());
    EXPECT_EQ(v.cx, 0);
    // An extent as wide as the doubles go: everything within the picture.
    TJGdata wide;
    wide.A_Line(-1.7e308, -1e308, 1.7e308, 1e308);
    wide.A_Ten(std::numeric_limits<double>::infinity(), 0);  // no place: left out
    TPicture widePic(wide);
    v = FitView(widePic.Extent(), 640, 480);
    EXPECT_TRUE(v.Valid());
    EXPECT_GE(v.ToX(-1.7e308), 0);
    EXPECT_LE(v.ToX(1.7e308), 640);
    EXPECT_GE(v.ToY(1e308), 0);
    // Zooming keeps the drawing point under the pointer; panning moves it along.
    TView z = ZoomAbout(FitView(pic.Extent(), 640, 480), 100, 50, 4);
    const TView f = FitView(pic.Extent(), 640, 480);
    EXPECT_NEAR(z.ToX(f.FromX(100)), 100, 1e-6);
    EXPECT_NEAR(z.ToY(f.FromY(50)), 50, 1e-6);
    EXPECT_NEAR(z.scale, f.scale * 4, 1e-9 * f.scale);
    const TView p = Pan(z, 30, -20);
    EXPECT_NEAR(p.ToX(z.FromX(100)), 130, 1e-6);
    EXPECT_NEAR(p.ToY(z.FromY(50)), 30, 1e-6);
    // Zooms that would leave the doubles leave the view as it was.
    const TView far = ZoomAbout(f, 1e300, 0, 2);
    EXPECT_TRUE(far.Valid());
}

// Scales worked out from spans that are tiny, zero, denormal or as wide
// as the doubles go: every view stays one that can be drawn, within the
// scales a view takes (0 and infinity as far as the doubles went, taken
// as the ends), and the entity stepped to is what the view shows.
struct TSpanCase {
    const char* what;
    double x0, y0, x1, y1;  // a line over the span (unless too short), a point at each end
    double fitScale;        // FitView's scale of the line's extent at 640 x 480; 0: any
    double stepScale;       // the scale a step to it takes; 0: any
};

TEST(Picture, ScalesFromSpansOfAnyWidth) {
    const double big = std::numeric_limits<double>::max();
    const TSpanCase cases[] = {
        {"a denormal width, a height", 0, 0, 1e-314, 10, 236 / 5.0, 480 / 30.0},
        {"denormal both ways", 0, 0, 1e-314, 1e-314, 0, 0},
        {"the least denormal", 0, 0, 5e-324, 0, 0, 0},
        {"tiny, normal", 0, 0, 1e-305, 1e-305, kMaxScale, kMaxScale},
        {"one point", 3, 4, 3, 4, 640 / 100.0, 0},
        {"as wide as the doubles go", -big, 0, big, 0, 316 / big, kMinScale},
        {"as wide and as high", -big, -big, big, big, 236 / big, kMinScale},
        {"wide, far out", big / 2, -big, big, -big / 4, 0, 0},
    };
    for (const TSpanCase& c : cases) {
        SCOPED_TRACE(c.what);
        TJGdata jg;
        jg.A_Line(c.x0, c.y0, c.x1, c.y1);
        jg.A_Ten(c.x0, c.y0);
        jg.A_Ten(c.x1, c.y1);
        TPicture pic(jg);
        const TView fit = FitView(pic.Extent(), 640, 480);
        ASSERT_TRUE(fit.Valid());
        EXPECT_GE(fit.scale, kMinScale);
        EXPECT_LE(fit.scale, kMaxScale);
        if (c.fitScale != 0) {
            EXPECT_DOUBLE_EQ(fit.scale, c.fitScale);
        }
        TViewState vs;
        vs.Resize(640, 480);
        vs.Fit(pic);
        pic.SetHighlight({0});
        ASSERT_EQ(vs.Step(pic, 1), 0);
        ASSERT_TRUE(vs.view.Valid());
        EXPECT_GE(vs.view.scale, kMinScale);
        EXPECT_LE(vs.view.scale, kMaxScale);
        if (c.stepScale != 0) {
            EXPECT_DOUBLE_EQ(vs.view.scale, c.stepScale);
        }
        // Drawn, and something found under the middle, in the fitted view
        // and the stepped one.
        std::vector<TPixel> buf(640 * 480);
        for (const TView& v : {fit, vs.view}) {
            pic.Draw(v, TDrawOptions{}, buf.data(), 640);
            EXPECT_NE(pic.HitTest(v, v.ToX(c.x0 / 2 + c.x1 / 2), v.ToY(c.y0 / 2 + c.y1 / 2)), -1);
        }
    }
    // An extent with an infinite side (no store has one) shows the origin.
    const double inf = std::numeric_limits<double>::infinity();
    for (const TRect& r :
         {TRect{-inf, 0, 1, 1}, TRect{0, 0, inf, inf}, TRect{-inf, -inf, inf, inf}}) {
        const TView v = FitView(r, 640, 480);
        EXPECT_TRUE(v.Valid());
        EXPECT_EQ(v.cx, 0);
        EXPECT_EQ(v.scale, 1);
    }
}

// Zooms past the ends of the scales stop at the end: a product that
// underflows to 0 or overflows to infinity is as far as the doubles went.
struct TZoomCase {
    double scale, factor, want;
};

TEST(Picture, ZoomStopsAtTheEndsOfTheScales) {
    const TZoomCase cases[] = {
        {1, 4, 4},
        {kMaxScale, 10, kMaxScale},
        {kMaxScale / 2, 1e10, kMaxScale},
        {kMaxScale, 1e300, kMaxScale},  // the product is infinite
        {kMinScale, 0.5, kMinScale},
        {1e-300, 1e-30, kMinScale},
        {kMinScale, 1e-300, kMinScale},  // the product is 0
        {kMinScale, 1e10, kMinScale * 1e10},
    };
    for (const TZoomCase& c : cases) {
        TView v;
        v.width = 640;
        v.height = 480;
        v.scale = c.scale;
        const TView z = ZoomAbout(v, 320, 240, c.factor);
        EXPECT_TRUE(z.Valid()) << c.scale << " x " << c.factor;
        EXPECT_DOUBLE_EQ(z.scale, c.want) << c.scale << " x " << c.factor;
    }
    EXPECT_EQ(ClampScale(std::numeric_limits<double>::quiet_NaN()), 1);
}

// The index lays a curve over the entities' centres: whatever their
// spread (one place, a few denormal apart, as wide as the doubles go),
// every item is found by a query at its own box and by one over all.
struct TIndexCase {
    const char* what;
    std::vector<TRect> boxes;
};

TEST(Picture, IndexOverCentresOfAnySpread) {
    const double big = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const TIndexCase cases[] = {
        {"a denormal width", {{0, 0, 1e-314, 10}, {0, -10, 0, 0}}},
        {"a denormal height", {{0, 0, 10, 1e-314}, {-10, 0, 0, 0}}},
        {"the least denormal apart", {{0, 0, 0, 0}, {2 * tiny, 2 * tiny, 2 * tiny, 2 * tiny}}},
        {"one place", {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 2, 2}}},
        {"as wide as the doubles go",
         {{-big, -big, -big, -big}, {big, big, big, big}, {0, 0, 1, 1}}},
        {"far out, a denormal apart", {{1e300, 1e300, 1e300, 1e300}, {0, 0, 1e-310, 1e-310}}},
    };
    for (const TIndexCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TSpatialIndex::TItem> items;
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            items.push_back({c.boxes[i], static_cast<int32_t>(i)});
        TSpatialIndex index;
        index.Build(items);
        ASSERT_EQ(index.Count(), static_cast<int32_t>(items.size()));
        std::vector<int32_t> all;
        index.Query(TRect{-big, -big, big, big}, [&](int32_t id) { all.push_back(id); });
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all.size(), items.size());
        for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<int32_t>(i));
        for (const TSpatialIndex::TItem& it : items) {
            bool found = false;
            index.Query(it.box, [&](int32_t id) { found = found || id == it.id; });
            EXPECT_TRUE(found) << it.id;
        }
    }
}

TEST(Picture, StepThroughTheHighlight) {
    TJGdata jg;
    LoadFixture(jg);
    TPicture pic(jg);
    TViewState vs;
    vs.Resize(800, 480);
    vs.Fit(pic);
    EXPECT_EQ(vs.Step(pic, 1), -1);  // nothing highlighted
    pic.SetHighlight({26, 8, 15});
    const int32_t forward[] = {8, 15, 26, 8};
    for (int32_t m : forward) {
        EXPECT_EQ(vs.Step(pic, 1), m);
        // Centred on it, and it is what the pointer finds there.
        const TRect r = pic.Bounds(m);
        EXPECT_NEAR(vs.view.ToX(r.x0 / 2 + r.x1 / 2), 400, 1e-6);
        EXPECT_NEAR(vs.view.ToY(r.y0 / 2 + r.y1 / 2), 240, 1e-6);
    }
    EXPECT_EQ(vs.Step(pic, -1), 26);
    EXPECT_EQ(vs.Step(pic, -1), 15);
    // A circle fills about a third of the picture's height.
    vs.current = 15;
    EXPECT_EQ(vs.Step(pic, -1), 8);
    EXPECT_NEAR(120 * vs.view.scale, 480 / 3.0, 1);
    EXPECT_EQ(pic.HitTest(vs.view, 400 + 60 * vs.view.scale, 240), 8);
}

// A store of one text (and whatever the case adds) for the text tests.
struct TTextCase {
    const char* name;
    std::u16string text;
    double mw, mh, md;  // character width, height, spacing
    double angle;       // degrees
};

int32_t AddText(TJGdata& jg, const std::u16string& st, double x, double y, double mw, double mh,
                double md, double angleDeg, int32_t col = 2) {
    const int32_t i = TJGdataAccess::AppendEnt(jg, 4);
    TJwwEntText& t = jg.EntText[static_cast<std::size_t>(i)];
    t.att.Col = col;
    t.mw = mw;
    t.mh = mh;
    t.md = md;
    t.x1 = x;
    t.y1 = y;
    t.x2 = std::cos(angleDeg * kPi / 180);
    t.y2 = std::sin(angleDeg * kPi / 180);
    t.st = st;
    return jg.EntN - 1;
}

// The characters' cells on the picture, written out here as a user reads
// the layout: a full-width character the character width, a half-width one
// (ASCII, half-width katakana) half, the spacing between, a surrogate pair
// one character; the cell as high as the text, its lower left on the
// baseline.
struct TCell {
    double x0, y0;  // lower left on the picture
    double ex, ey;  // along, on the picture
    double w, h;
    bool blank;
};
std::vector<TCell> CellsOf(const TView& v, const TTextCase& c, double x, double y) {
    std::vector<TCell> cells;
    const double ex = std::cos(c.angle * kPi / 180), ey = -std::sin(c.angle * kPi / 180);
    double at = 0;
    for (std::size_t i = 0; i < c.text.size(); ++i) {
        const char16_t ch = c.text[i];
        const bool half = (ch >= 0x20 && ch <= 0x7E) || (ch >= 0xFF61 && ch <= 0xFF9F);
        if (ch >= 0xD800 && ch <= 0xDBFF) ++i;
        const double w = (half ? c.mw / 2 : c.mw) * v.scale;
        cells.push_back({v.ToX(x) + ex * at, v.ToY(y) + ey * at, ex, ey, w, c.mh * v.scale,
                         ch == u' ' || ch == u'\u3000'});
        at += w + c.md * v.scale;
    }
    return cells;
}
bool InCell(const TCell& c, double px, double py, double slack) {
    // Along from the lower left, and up (the picture's y runs down).
    const double s = (px - c.x0) * c.ex + (py - c.y0) * c.ey;
    const double t = (px - c.x0) * c.ey - (py - c.y0) * c.ex;
    return s >= -slack && s <= c.w + slack && t >= -slack && t <= c.h + slack;
}

TEST(Picture, TextsDrawnInTheirCells) {
    const std::vector<TTextCase> cases{
        {"full-width", u"居間", 20, 20, 2, 0},
        {"half-width and digits", u"AB12ｱ", 20, 16, 0, 0},
        {"turned", u"北側の窓", 14, 18, 1, 30},
        {"downwards", u"扉A", 20, 20, 3, -90},
        {"upside down", u"x居y", 16, 16, 0, 180},
        {"surrogate pair", u"\U0002000B\U0002000B", 20, 20, 0, 0},
        {"narrow cells", u"ｶﾀｶﾅ", 30, 12, 0, 45},
        {"blank inside", u"A\u3000 B", 20, 20, 0, 0},
    };
    for (const TTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        TJGdata jg;
        AddText(jg, c.text, 10, 40, c.mw, c.mh, c.md, c.angle);
        TPicture pic(jg);
        const TView v = FitView(TRect{-60, -60, 140, 140}, 400, 400);
        std::vector<TPixel> px(400 * 400);
        pic.Draw(v, TDrawOptions{}, px.data(), 400);
        const std::vector<TCell> cells = CellsOf(v, c, 10, 40);
        const TPixel colour = PixelOfRGB(jg.GetColorDisp(2));
        std::vector<int32_t> solid(cells.size(), 0);
        int32_t outside = 0;
        for (int32_t y = 0; y < 400; ++y) {
            for (int32_t x = 0; x < 400; ++x) {
                const TPixel p = px[static_cast<std::size_t>(y * 400 + x)];
                if (p == kBackground) continue;
                bool in = false;
                for (std::size_t k = 0; k < cells.size(); ++k) {
                    if (!InCell(cells[k], x + 0.5, y + 0.5, 0.01)) continue;
                    in = true;
                    if (p == colour) ++solid[k];
                }
                outside += in ? 0 : 1;
            }
        }
        EXPECT_EQ(outside, 0) << "pixels outside every cell";
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (cells[k].blank)
                EXPECT_EQ(solid[k], 0) << "cell " << k;
            else
                EXPECT_GT(solid[k], 4) << "cell " << k;
        }
    }
}

TEST(Picture, PanMovesTextsWithTheKeptPixels) {
    // The texts of a mix, crowded and overlapping, in every size that
    // shows: a moved view keeps their pixels and draws what comes in, the
    // same as a picture drawn afresh but for a level of blending where the
    // view's rounding moves a glyph by a hair.
    TJGdata mix;
    const std::filesystem::path dir = testdir::Make("picture_pan_texts_");
    const std::filesystem::path file = dir / "JWC_TEMP.TXT";
    ASSERT_TRUE(WriteExchangeFile(testdir::Utf8Name(file), 20000, 3, nullptr, TGenMix::kVaried));
    ASSERT_TRUE(mix.OpenTempFile(FromUtf8(testdir::Utf8Name(file))));
    std::filesystem::remove_all(dir);
    TJGdata jg;
    for (int32_t i = 0; i < mix.EntTextN; ++i) {
        const TJwwEntText& t = mix.EntText[static_cast<std::size_t>(i)];
        const int32_t m = AddText(jg, t.st, t.x1, t.y1, t.mw * 30, t.mh * 30, t.md * 30,
                                  std::atan2(t.y2, t.x2) * 180 / kPi, t.att.Col);
        (void)m;
    }
    ASSERT_GT(jg.EntN, 100);
    for (const int32_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        TPicture pic(jg);
        pic.SetHighlight({1, 5, 9});
        TDrawOptions o;
        o.threads = threads;
        TView v = ZoomAbout(FitView(pic.Extent(), 400, 300), 150, 120, 4);
        std::vector<TPixel> moved(400 * 300), fresh(400 * 300);
        pic.Draw(v, o, moved.data(), 400);
        int32_t lettered = 0;
        for (const auto& [dx, dy] : {std::pair{7, 3}, {-13, 0}, {0, -9}, {150, 100}, {-1, 1}}) {
            SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
            v = Pan(v, dx, dy);
            pic.Draw(v, o, moved.data(), 400);
            TPicture again(jg);
            again.SetHighlight({1, 5, 9});
            again.Draw(v, o, fresh.data(), 400);
            int32_t differ = 0;
            for (std::size_t i = 0; i < moved.size(); ++i) {
                differ += Near(moved[i], fresh[i], 2) ? 0 : 1;
                lettered += moved[i] != kBackground ? 1 : 0;
            }
            EXPECT_EQ(differ, 0);
        }
        EXPECT_GT(lettered, 20000);
    }
}

TEST(Picture, HighlightOverTexts) {
    // A line under a large text, which is drawn after lines: lit, the line
    // keeps every pixel it has alone, in the highlight colour, over the
    // dimmed text; so does a lit text over a dimmed one drawn after it.
    TJGdata jg;
    jg.A_Line(0, 50, 100, 50);
    AddText(jg, u"■■■■", 0, 20, 25, 60, 0, 0);
    const int32_t lit = AddText(jg, u"ABCD", 10, 45, 20, 10, 0, 0, 5);
    AddText(jg, u"■■■■", 0, 30, 25, 30, 0, 0, 3);
    TPicture pic(jg);
    const TView v = FitView(TRect{-10, 0, 110, 100}, 240, 200);
    std::vector<TPixel> alone(240 * 200), textAlone(240 * 200), px(240 * 200);
    {
        TJGdata only;
        only.A_Line(0, 50, 100, 50);
        TPicture line(only);
        line.SetHighlight({0});
        line.Draw(v, TDrawOptions{}, alone.data(), 240);
    }
    for (const int32_t threads : {1, 3}) {
        TDrawOptions o;
        o.threads = threads;
        pic.SetHighlight({0});
        pic.Draw(v, o, px.data(), 240);
        int32_t lineLit = 0;
        for (std::size_t i = 0; i < px.size(); ++i) {
            if (alone[i] != kHighlight) continue;
            ++lineLit;
            EXPECT_EQ(px[i], kHighlight) << "pixel " << i;
        }
        EXPECT_GT(lineLit, 100);
        // The text: every one of its opaque pixels alone is lit over the
        // dimmed text drawn after it.
        pic.SetHighlight({lit});
        pic.Draw(v, o, px.data(), 240);
        TJGdata textOnly;
        AddText(textOnly, u"ABCD", 10, 45, 20, 10, 0, 0, 5);
        TPicture text(textOnly);
        text.SetHighlight({0});
        text.Draw(v, o, textAlone.data(), 240);
        int32_t textLit = 0;
        for (std::size_t i = 0; i < px.size(); ++i) {
            if (textAlone[i] != kHighlight) continue;
            ++textLit;
            EXPECT_EQ(px[i], kHighlight) << "pixel " << i;
        }
        EXPECT_GT(textLit, 20);
    }
}

TEST(Picture, EveryHighlightedEntityShows) {
    // A text of no characters, or of blanks, draws nothing; highlighted it
    // is a mark at its place. The entry stepped to is drawn in a colour of
    // its own, over the highlight, and framed.
    TJGdata jg;
    jg.A_Line(0, 0, 100, 100);
    const int32_t empty = AddText(jg, u"", 20, 70, 10, 10, 0, 0);
    const int32_t blanks = AddText(jg, u"\u3000 ", 70, 20, 10, 10, 0, 0);
    TPicture pic(jg);
    const TView v = FitView(TRect{0, 0, 100, 100}, 200, 200);
    std::vector<TPixel> px(200 * 200);
    auto near = [&](double x, double y, TPixel c) {
        int32_t n = 0;
        for (int32_t j = -3; j <= 3; ++j)
            for (int32_t i = -3; i <= 3; ++i) {
                const int32_t X = static_cast<int32_t>(v.ToX(x)) + i,
                              Y = static_cast<int32_t>(v.ToY(y)) + j;
                if (X >= 0 && X < 200 && Y >= 0 && Y < 200 &&
                    px[static_cast<std::size_t>(Y * 200 + X)] == c)
                    ++n;
            }
        return n;
    };
    pic.Draw(v, TDrawOptions{}, px.data(), 200);
    EXPECT_EQ(near(20, 70, kHighlight) + near(70, 20, kHighlight), 0);
    pic.SetHighlight({empty, blanks});
    pic.Draw(v, TDrawOptions{}, px.data(), 200);
    EXPECT_GT(near(20, 70, kHighlight), 0);
    EXPECT_GT(near(70, 20, kHighlight), 0);
    pic.SetHighlight({0, empty, blanks});
    TDrawOptions o;
    o.marked = 0;
    pic.Draw(v, o, px.data(), 200);
    EXPECT_GT(near(50, 50, kStepMark), 4);
    EXPECT_EQ(near(50, 50, kHighlight), 0);
    EXPECT_GT(near(20, 70, kHighlight), 0);
}

// A filled polygon takes the pixels whose centres lie inside by the
// even-odd rule, whatever its edges beyond the picture: many edges left or
// right of it, above or below its rows, far out or crossing it, in bands
// of any rows. Looked at pixel by pixel here, each centre against every
// edge (no coordinate falls on a centre).
struct TFillCase {
    const char* what;
    std::vector<TPoint> pts;
    std::vector<int32_t> rings;  // points of each ring; empty: one ring of all
};

// Numbers of their own, the same on every machine.
struct TSteps {
    uint64_t s = 0x9E3779B97F4A7C15u;
    double Next(double lo, double hi) {
        s = s * 6364136223846793005u + 1442695040888963407u;
        return lo + (hi - lo) * (static_cast<double>(s >> 11) / 9007199254740992.0);
    }
};

std::vector<TPoint> Teeth(double x0, double x1, double y0, double y1, int32_t n) {
    // A zigzag down between x0 and x1, then back up through the picture.
    std::vector<TPoint> p;
    for (int32_t i = 0; i <= n; ++i)
        p.push_back({i % 2 == 0 ? x0 : x1, y0 + (y1 - y0) * i / n + 0.0137});
    p.push_back({40.37, y1});
    p.push_back({40.37, y0});
    return p;
}

TEST(Picture, FillTakesTheCentresInsideWhateverTheEdgesBeyond) {
    constexpr int32_t kW = 61, kH = 47;
    TSteps r;
    std::vector<TPoint> star, noise, spikes;
    for (int32_t i = 0; i < 400; ++i) {
        const double a = 2 * 3.14159265358979 * i / 400, rad = i % 2 == 0 ? 1e6 : 7.3;
        star.push_back({30.21 + rad * std::cos(a), 20.43 + rad * std::sin(a)});
    }
    for (int32_t i = 0; i < 300; ++i)
        noise.push_back({r.Next(-1e292, 1e292), r.Next(-1e292, 1e292)});
    noise.push_back({10.31, 10.17});
    noise.push_back({50.13, 30.29});
    for (int32_t i = 0; i < 200; ++i)
        spikes.push_back({r.Next(-5, kW + 5), i % 2 == 0 ? r.Next(-900, -1) : r.Next(kH + 1, 900)});
    std::vector<TPoint> rings = Teeth(-300.5, -2.2, -100, 150, 101);
    const std::vector<TPoint> inner = Teeth(kW + 2.3, kW + 400.9, -50.5, 90.5, 77);
    rings.insert(rings.end(), inner.begin(), inner.end());
    const TFillCase cases[] = {
        {"a star far larger than the picture", star, {}},
        {"teeth left of the picture", Teeth(-300.5, -2.2, -100, 150, 101), {}},
        {"teeth right of the picture", Teeth(kW + 2.3, kW + 400.9, -50.5, 90.5, 77), {}},
        {"teeth across the picture", Teeth(-30.5, 90.1, -10.2, 60.6, 33), {}},
        {"teeth that stop in the picture", Teeth(-300.5, -2.2, 10.3, 30.6, 12), {}},
        {"spikes above and below", spikes, {}},
        {"noise far out, and two points in", noise, {}},
        {"two rings of teeth",
         rings,
         {static_cast<int32_t>(rings.size() - inner.size()), static_cast<int32_t>(inner.size())}},
    };
    for (const TFillCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int32_t> ringList =
            c.rings.empty() ? std::vector<int32_t>{static_cast<int32_t>(c.pts.size())} : c.rings;
        // Inside by the crossings of the row through the centre.
        std::vector<TPixel> want(kW * kH, 0);
        for (int32_t j = 0; j < kH; ++j) {
            const double yc = j + 0.5;
            std::vector<double> xs;
            const TPoint* p = c.pts.data();
            for (int32_t n : ringList) {
                for (int32_t i = 0; i < n; ++i) {
                    const TPoint a = p[i], b = p[(i + 1) % n];
                    if (a.y == b.y || (a.y <= yc) == (b.y <= yc)) continue;
                    const double x = a.x + (yc - a.y) * ((b.x - a.x) / (b.y - a.y));
                    xs.push_back(x == x ? x : -1);
                }
                p += n;
            }
            for (int32_t i = 0; i < kW; ++i) {
                const auto left =
                    std::count_if(xs.begin(), xs.end(), [&](double x) { return x < i + 0.5; });
                if (left % 2 != 0) want[static_cast<std::size_t>(j * kW + i)] = 0xFF123456u;
            }
        }
        for (int32_t rows : {kH, 7, 1}) {
            std::vector<TPixel> got(kW * kH, 0);
            for (int32_t y0 = 0; y0 < kH; y0 += rows) {
                TBand b;
                b.pixels = got.data();
                b.stride = b.width = kW;
                b.height = kH;
                b.y0 = y0;
                b.y1 = std::min(kH, y0 + rows);
                b.x1 = kW;
                FillPolygon(b, c.pts.data(), ringList.data(), static_cast<int32_t>(ringList.size()),
                            0xFF123456u);
            }
            EXPECT_TRUE(got == want) << "in bands of " << rows << " rows";
        }
    }
}

// A curve is as many pieces as its size on the picture needs, and no more
// than the rounding of its numbers lets it be told apart: one as large as
// the doubles go, whose points are the rounding's noise, is not refined
// after the noise to the piece limit.
struct TTraceCase {
    const char* what;
    double cx, cy, radius;  // pixels
    int32_t most;           // pieces at most
};

TEST(Picture, CurvePiecesBoundedWhateverTheRadius) {
    const double big = 1e308;
    const TTraceCase cases[] = {
        {"a circle in the picture", 320, 240, 200, 200},
        {"a large circle through it", -20000, 240, 20320, 400},
        {"radius 1e12 through it", -1e12 + 320, 240, 1e12, 400},
        {"radius 1e20 through it", -1e20 + 320, 240, 1e20, 400},
        {"radius 1e298 through it", -1e298, 240, 1e298, 400},
        {"radius 1e308 through it", -big, 240, big, 400},
        {"radius 1e308 around it", 320, 240, big, 400},
        {"radius 1e308 far off", 5e307, -5e307, big, 400},
    };
    const TBox box{-10, -10, 650, 490};
    for (const TTraceCase& c : cases) {
        TEllipse e;
        e.cx = c.cx;
        e.cy = c.cy;
        e.ax = c.radius;
        e.by = -c.radius;
        int32_t pieces = 0;
        TraceArc(e, 0, 2 * kPi, box,
                 [&](double, double, double, double, bool, double) { ++pieces; });
        EXPECT_LE(pieces, c.most) << c.what;
        EXPECT_GE(pieces, 1) << c.what;
    }
}

TEST(Picture, MalformedAndExtremeRecords) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TJGdata jg;
    jg.A_Line(nan, 0, 10, 10);
    jg.A_Line(0, inf, -inf, 10);
    jg.A_Line(-1e308, -1e308, 1e308, 1e308);
    jg.A_Line(1e300, 0, 1e300 + 1e290, 5);
    jg.A_Circle(0, 0, 1e300);
    jg.A_Circle(5, 5, 1e-9);
    jg.A_Circle(nan, 0, 3);
    jg.A_Arc(0, 0, 1e200, 10, 350, 1e-300, 45);
    jg.A_Arc(0, 0, 50, nan, inf, 2, 0);
    jg.A_Mark(3, 3, 1e308, nan, 11);
    jg.A_Text(0, 1, 1, 1, 0, std::u16string(10000, u'あ'));
    jg.A_Text(0, 1, 1, 1e-300, 1e-300, u"x");
    jg.A_Dim(0, 0, 1e308, 0, 0, 0, 1, 0, u"");
    jg.A_Solid3(0, 0, 1e308, 0, 0, -1e308);
    jg.A_Solid4(0, 0, 1, 0, nan, 1, 0, 1);
    jg.A_SolidO(0, 0, 1e250, 1, 0, 0, 360, 1);
    jg.A_SolidC(1, 1, 10, 1, 0, 0, inf, 0);
    jg.A_SolidG(1, 1, 10, 1e-8, 0, 0, 1e-300, 5);
    // Records the adders refuse, as a hand-made store may hold them.
    const int32_t i = TJGdataAccess::AppendEnt(jg, 2);
    jg.EntCirc[static_cast<std::size_t>(i)].cr = 0;
    const int32_t a = TJGdataAccess::AppendEnt(jg, 3);
    jg.EntArc[static_cast<std::size_t>(a)] = {{}, 0, 0, 5, 0, 90, 0, 0};  // flatness 0
    const int32_t s = TJGdataAccess::AppendEnt(jg, 14);
    jg.EntSldO[static_cast<std::size_t>(s)] = {{}, 0, 0, 0, -3, 0, 0, 0, 0, 7};
    const int32_t t = TJGdataAccess::AppendEnt(jg, 4);
    jg.EntText[static_cast<std::size_t>(t)].mh = nan;
    jg.EntText[static_cast<std::size_t>(t)].st.assign(1, u'?');
    // Texts whose cells lie on one another, turned by an angle of 1e300,
    // of a huge or a NaN size.
    AddText(jg, std::u16string(10000, u'あ'), 0, 0, 5, 5, -4.999, 0);
    AddText(jg, std::u16string(3000, u'A'), 0, 0, 2, 3, -1.9999, 1e300);
    AddText(jg, u"大", 0, 0, 1e308, 1e308, 0, 30);
    AddText(jg, u"小", 0, 0, nan, 5, 0, 0);
    jg.SetEntNo(3, 1 << 30);  // an entry of no record
    jg.SetEntNo(99, 0);

    TPicture pic(jg);
    TView fit = FitView(pic.Extent(), 320, 200);
    ASSERT_TRUE(fit.Valid());
    std::vector<TView> views{fit, ZoomAbout(fit, 160, 100, 1e12), ZoomAbout(fit, 10, 10, 1e-12),
                             FitView(TRect{-1, -1, 1, 1}, 320, 200), FitView(TRect{}, 1, 1)};
    TView bad = fit;
    bad.scale = nan;
    views.push_back(bad);
    std::vector<TPixel> buf(320 * 200);
    for (const TView& v : views) {
        for (bool lit : {false, true}) {
            if (lit)
                pic.SetHighlight({0, 2, 4, 7, 10, 14, 15, 19});
            else
                pic.ClearHighlight();
            TDrawOptions o;
            o.marked = 7;
            pic.Draw(v, o, buf.data(), v.width);
            pic.HitTest(v, 10, 10);
            pic.HitTest(v, nan, 0);
        }
    }
    TViewState vs;
    vs.Resize(320, 200);
    vs.Fit(pic);
    pic.SetHighlight({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    for (int k = 0; k < 25; ++k) {
        vs.Step(pic, k % 3 == 0 ? -1 : 1);
        EXPECT_TRUE(vs.view.Valid());
        pic.Draw(vs.view, TDrawOptions{}, buf.data(), 320);
    }
}
