// Every reading of the picture's readings table (docs/picture.md), as a
// table of cases drawn by the picture core and looked at pixel by pixel, so
// that a wrong reading fails: every line-type number to its pattern, the
// SXF ones included; arcs with equal angles; a segment shorter than a
// pixel; marks by code; solids and curved solids; and the hit test where
// two entities lie under the pointer (the one drawn on top wins).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "tests/TempDir.h"
#include "util/CodePage.h"

namespace {

using namespace picture;

// A store read from exchange lines, after a header that draws at one
// pixel a drawing unit where the view below is used.
void ReadLines(TJGdata& jg, const std::string& lines) {
    const std::filesystem::path dir = testdir::Make("readings_");
    const std::filesystem::path f = dir / "JWC_TEMP.TXT";
    { std::ofstream(f, std::ios::binary) << "lg0\r\nly0\r\nlc1\r\nlw0\r\n" << lines; }
    ASSERT_TRUE(jg.OpenTempFile(FromUtf8(testdir::Utf8Name(f))));
    std::filesystem::remove_all(dir);
}

// A view of one pixel a drawing unit, the drawing point (0, 0) at pixel
// (100, 100) (its top left corner), y up.
TView UnitView() {
    TView v;
    v.width = 400;
    v.height = 200;
    v.scale = 1;
    v.cx = 100;  // ToX(0) = 200 - 100 = 100
    v.cy = 0;    // ToY(0) = 100
    return v;
}

struct TPictureOf {
    TJGdata jg;
    std::vector<TPixel> px;
    TView v = UnitView();
    explicit TPictureOf(const std::string& lines, bool plain = false) {
        ReadLines(jg, lines);
        TPicture pic(jg);
        px.assign(static_cast<std::size_t>(v.width) * static_cast<std::size_t>(v.height), 0);
        TDrawOptions o;
        o.plain = plain;
        pic.Draw(v, o, px.data(), v.width);
    }
    // Whether the pixel at drawing point (x, y) is drawn (not the paper).
    bool At(double x, double y) const {
        const auto i = static_cast<int32_t>(std::floor(v.ToX(x)));
        const auto j = static_cast<int32_t>(std::floor(v.ToY(y)));
        if (i < 0 || j < 0 || i >= v.width || j >= v.height) return false;
        return (px[static_cast<std::size_t>(j) * static_cast<std::size_t>(v.width) +
                   static_cast<std::size_t>(i)] &
                0xFFFFFF) != 0xFFFFFF;
    }
    int32_t Drawn() const {
        int32_t n = 0;
        for (TPixel p : px) n += (p & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        return n;
    }
};

// "x" for a drawn pixel, "." for a gap: `runs` from a drawn one, repeated
// to `n` pixels.
std::string Pattern(std::initializer_list<int> runs, int n) {
    std::string one;
    bool on = true;
    for (int r : runs) {
        one.append(static_cast<std::size_t>(r), on ? 'x' : '.');
        on = !on;
    }
    std::string s;
    while (static_cast<int>(s.size()) < n) s += one;
    return s.substr(0, static_cast<std::size_t>(n));
}

}  // namespace

// Line types: 1 and every number without a pattern solid; 2 dashes, 3 short
// dashes, 4 dots, 5 chain, 6 two-dot chain, 7 long dashes, 8 two dashes and
// a dot, 9 sparse dots; 10..19 repeat 2..9; the SXF types 31..62 likewise
// from SXF2 (32), SXF1 (31) solid; in pixels, 32 a period.
TEST(Readings, EveryLineTypeToItsPattern) {
    const std::string solid = Pattern({64}, 64);
    const std::string dashes = Pattern({12, 4, 12, 4}, 64), shortDashes = Pattern({4, 4}, 64),
                      dots = Pattern({2, 2}, 64), chain = Pattern({20, 4, 4, 4}, 64),
                      twoDot = Pattern({18, 3, 2, 3, 2, 4}, 64), longDashes = Pattern({24, 8}, 64),
                      twoDashDot = Pattern({10, 3, 10, 3, 2, 4}, 64), sparse = Pattern({1, 3}, 64);
    const std::string* byType[10] = {&solid, &solid,  &dashes,     &shortDashes, &dots,
                                     &chain, &twoDot, &longDashes, &twoDashDot,  &sparse};
    struct TCase {
        int32_t ltp;
        const std::string* want;
    };
    std::vector<TCase> cases = {{-5, &solid}, {0, &solid},   {20, &solid},
                                {25, &solid}, {30, &solid},  {31, &solid},
                                {63, &solid}, {100, &solid}, {1000, &solid}};
    for (int32_t t = 1; t <= 9; ++t) cases.push_back({t, byType[t]});
    // 10..19 repeat 2..9: 10 is 2 again, 17 is 9, 18 and 19 are 2 and 3.
    for (int32_t t = 10; t <= 19; ++t) cases.push_back({t, byType[(t - 10) % 8 + 2]});
    // SXF2..SXF31 (32..62) the same patterns round again from 2.
    for (int32_t t = 32; t <= 62; ++t) cases.push_back({t, byType[(t - 32) % 8 + 2]});
    for (const TCase& c : cases) {
        SCOPED_TRACE("line type " + std::to_string(c.ltp));
        const TPictureOf p("lt" + std::to_string(c.ltp) + "\r\n0 0 200 0\r\n");
        std::string got;
        for (int i = 0; i < 64; ++i) got += p.At(i + 0.5, -0.5) ? 'x' : '.';
        // Pixel for pixel, but where a run of the pattern begins or ends: a
        // pixel across a boundary may go either way.
        int32_t wrong = 0;
        for (std::size_t i = 0; i < 64; ++i) {
            const std::string& w = *c.want;
            const bool edge = w[(i + 63) % 64] != w[i] || w[(i + 1) % 64] != w[i];
            if (got[i] != w[i] && !edge) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << got << "\n" << *c.want;
        // Plain lines: every type solid.
        const TPictureOf plain("lt" + std::to_string(c.ltp) + "\r\n0 0 200 0\r\n", true);
        std::string flat;
        for (int i = 0; i < 64; ++i) flat += plain.At(i + 0.5, -0.5) ? 'x' : '.';
        EXPECT_EQ(flat, solid);
    }
}

// Arcs: from the first angle to the second, counterclockwise, in degrees;
// equal angles the whole ellipse; flatness the second semi-axis over the
// radius; tilt turns the first axis.
TEST(Readings, ArcsFromTheFirstAngleToTheSecond) {
    struct TProbe {
        double deg;  // the ellipse's parameter at which to look
        bool drawn;
    };
    struct TCase {
        const char* what;
        double a0, a1, he, ka;
        std::vector<TProbe> probes;
    };
    const TCase cases[] = {
        {"equal angles at 0: the whole circle",
         0,
         0,
         1,
         0,
         {{0, true}, {90, true}, {180, true}, {270, true}}},
        {"equal angles at 90: the whole circle",
         90,
         90,
         1,
         0,
         {{45, true}, {135, true}, {225, true}, {315, true}}},
        {"equal angles at 250.5: the whole circle", 250.5, 250.5, 1, 0, {{0, true}, {180, true}}},
        {"equal angles, flat: the whole ellipse",
         30,
         30,
         0.5,
         0,
         {{0, true}, {90, true}, {180, true}, {270, true}}},
        {"0 to 90: the first quarter",
         0,
         90,
         1,
         0,
         {{45, true}, {135, false}, {225, false}, {315, false}}},
        {"90 to 0: three quarters, counterclockwise",
         90,
         0,
         1,
         0,
         {{45, false}, {135, true}, {225, true}, {315, true}}},
        {"270 to 90: through 0", 270, 90, 1, 0, {{0, true}, {180, false}}},
        {"0 to 360: the whole circle", 0, 360, 1, 0, {{90, true}, {270, true}}},
        {"0 to 180 tilted by 90: the left half", 0, 180, 1, 90, {{90, true}, {270, false}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        char line[160];
        std::snprintf(line, sizeof line, "ci 0 0 60 %g %g %g %g\r\n", c.a0, c.a1, c.he, c.ka);
        const TPictureOf p(line);
        constexpr double kPi = 3.14159265358979323846;
        for (const TProbe& q : c.probes) {
            SCOPED_TRACE(q.deg);
            const double t = q.deg * kPi / 180, ka = c.ka * kPi / 180;
            const double u = 60 * std::cos(t), w = 60 * c.he * std::sin(t);
            const double x = u * std::cos(ka) - w * std::sin(ka),
                         y = u * std::sin(ka) + w * std::cos(ka);
            // The pixel at that point, or one beside it (the curve's pieces).
            bool any = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) any = any || p.At(x + dx, y + dy);
            EXPECT_EQ(any, q.drawn);
        }
    }
}

// A shape smaller than a pixel is one pixel: a segment shorter than a
// pixel, or of no length, a tiny circle.
TEST(Readings, ASegmentShorterThanAPixelIsOnePixel) {
    struct TCase {
        const char* what;
        const char* line;
    };
    const TCase cases[] = {
        {"a tenth of a pixel", "0.2 0.2 0.3 0.2\r\n"},
        {"nine tenths, across a pixel", "0.05 0.5 0.95 0.5\r\n"},
        {"upright, a hundredth", "0.5 0.3 0.5 0.31\r\n"},
        {"no length", "0.5 0.5 0.5 0.5\r\n"},
        {"a circle a tenth of a pixel wide", "ci 0.5 0.5 0.05\r\n"},
        {"an arc of a fifth of a pixel", "ci 0.5 0.5 0.1 0 180 1 0\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TPictureOf p(c.line);
        EXPECT_TRUE(p.At(0.5, 0.5));
        EXPECT_EQ(p.Drawn(), 1);
    }
}

// Points and marks: a point a dot of 3 pixels; a mark a symbol of 8 pixels
// times its scale factor, by its code: 0 dot, 1 plus, 2 cross, 3 circle, 4
// square, 5 triangle, 6 diamond, 7 circle with plus, every 8 codes again;
// negative codes fill the closed ones.
TEST(Readings, MarksByCode) {
    // Probes in the symbol's own half-sizes (16 pixels at a scale factor
    // of 4), y up: drawn as an outline, and inside it (drawn when filled).
    struct TProbe {
        double u, v;
        bool drawn;
        bool inside = false;
    };
    const std::vector<TProbe> dot = {{0, 0, true}, {0.75, 0, false}, {0, 0.75, false}};
    const std::vector<TProbe> plus = {
        {0, 0, true}, {0.9, 0, true}, {0, -0.9, true}, {0.6, 0.6, false}};
    const std::vector<TProbe> cross = {
        {0, 0, true}, {0.7, 0.7, true}, {-0.7, 0.7, true}, {0.9, 0, false}, {0, 0.9, false}};
    const std::vector<TProbe> circle = {
        {0, 0, false, true}, {1, 0, true}, {0, -1, true}, {0.45, 0.45, false, true}, {1, 1, false}};
    const std::vector<TProbe> square = {
        {0, 0, false, true}, {1, 1, true}, {-1, 0, true}, {0.5, 0.5, false, true}, {1.3, 0, false}};
    const std::vector<TProbe> triangle = {
        {0, 1, true}, {0, -0.5, true}, {0, 0.1, false, true}, {0.8, 0.8, false}};
    const std::vector<TProbe> diamond = {
        {0, 1, true}, {1, 0, true}, {0, 0, false, true}, {0.8, 0.8, false}};
    const std::vector<TProbe> circlePlus = {
        {0, 0, true}, {1, 0, true}, {0.5, 0, true}, {0.45, 0.45, false, true}, {1, 1, false}};
    const std::vector<TProbe>* byShape[8] = {&dot,    &plus,     &cross,   &circle,
                                             &square, &triangle, &diamond, &circlePlus};
    for (int32_t code = -15; code <= 15; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const TPictureOf p("pt 0 0 4 0 " + std::to_string(code) + "\r\n");
        const int32_t shape = (code < 0 ? -code : code) % 8;
        for (const TProbe& q : *byShape[shape]) {
            // A negative code fills the closed ones.
            const bool want = q.drawn || (code < 0 && q.inside);
            // The symbol's point is the corner of four pixels; a probe of
            // an outline takes the pixels about it.
            const double x = 16 * q.u, y = 16 * q.v;
            bool near = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) near = near || p.At(x + dx, y + dy);
            EXPECT_EQ(near, want) << q.u << " " << q.v;
        }
    }
    // The scale factor: half as large; a point: a dot of 3.
    const TPictureOf small("pt 0 0 2 0 4\r\n");
    EXPECT_TRUE(small.At(8.5, 7.5));
    EXPECT_FALSE(small.At(12.5, 11.5));
    const TPictureOf point("pt 0 0\r\n");
    EXPECT_EQ(point.Drawn(), 9);
}

// Solids: two corners a line, three and four filled in the order of their
// corners; the curved solids: first angle the start, second the sweep, "sc"
// a sector, "se" a segment, "so" and "sg" a ring sector (without a usable
// inner radius a sector), a sweep of a full turn or 0 the whole ellipse.
TEST(Readings, SolidsAndCurvedSolids) {
    struct TProbe {
        double x, y;
        bool drawn;
    };
    struct TCase {
        const char* what;
        const char* line;
        std::vector<TProbe> probes;
    };
    const TCase cases[] = {
        {"two corners: a line", "sl 0 0 60 0\r\n", {{30, -0.5, true}, {30, 10, false}}},
        {"three corners: a triangle", "sl 0 0 60 0 0 60\r\n", {{10, 10, true}, {40, 40, false}}},
        {"four corners: a square", "sl 0 0 60 0 60 60 0 60\r\n", {{30, 30, true}, {59, 59, true}}},
        {"four corners out of order: two triangles",
         "sl 0 0 60 60 60 0 0 60\r\n",
         {{10, 30, true}, {50, 30, true}, {30, 10, false}, {30, 50, false}}},
        {"sc: a sector of 90",
         "sc 0 0 60 1 0 0 90 0\r\n",
         {{20, 20, true}, {-20, 20, false}, {20, -20, false}}},
        {"sc: a sweep of 0 the whole",
         "sc 0 0 60 1 0 0 0 0\r\n",
         {{-20, -20, true}, {20, 20, true}}},
        {"sc: a sweep of 360 the whole",
         "sc 0 0 60 1 0 45 360 0\r\n",
         {{-20, -20, true}, {20, 20, true}}},
        {"sc: its code changes nothing",
         "sc 0 0 60 1 0 0 90 7\r\n",
         {{20, 20, true}, {-20, 20, false}}},
        {"se: a segment of 180, the chord its side",
         "se 0 0 60 1 0 0 180 0\r\n",
         {{0, 30, true}, {0, 2, true}, {0, -10, false}}},
        {"se: a segment of 90 leaves the centre",
         "se 0 0 60 1 0 0 90 0\r\n",
         {{35, 35, true}, {10, 10, false}}},
        {"so: a ring",
         "so 0 0 60 1 0 0 360 30\r\n",
         {{45, 0, true}, {10, 0, false}, {0, -45, true}}},
        {"sg: a ring sector",
         "sg 0 0 60 1 0 0 90 30\r\n",
         {{32, 32, true}, {10, 10, false}, {-32, 32, false}}},
        {"sg: no usable inner radius, a sector",
         "sg 0 0 60 1 0 0 90 0\r\n",
         {{32, 32, true}, {10, 10, true}, {-32, 32, false}}},
        {"so: an inner radius past the radius, a sector",
         "so 0 0 60 1 0 0 90 80\r\n",
         {{10, 10, true}, {-10, 10, false}}},
        {"flat: the second semi-axis a half",
         "sc 0 0 60 0.5 0 0 0 0\r\n",
         {{0, 25, true}, {0, 35, false}, {55, 0, true}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TPictureOf p(std::string("lc10 255\r\n") + c.line);
        for (const TProbe& q : c.probes) EXPECT_EQ(p.At(q.x, q.y), q.drawn) << q.x << " " << q.y;
    }
}

// The hit test where two entities lie under the pointer: the one drawn on
// top wins (drawing order: solids, lines, circles and arcs, dimensions,
// texts, block references, points and marks, each in the order of its
// records; highlighted entities over everything).
TEST(Readings, TheHitTestFindsTheEntityDrawnOnTop) {
    struct TCase {
        const char* what;
        const char* lines;
        double x, y;       // the drawing point under the pointer
        int32_t winner;    // the entry drawn on top there
        int32_t lit = -1;  // an entry highlighted, or -1
    };
    const TCase cases[] = {
        {"two lines crossing: the later", "-50 0 50 0\r\n0 -50 0 50\r\n", 0, 0, 1},
        {"the same, the other way round", "0 -50 0 50\r\n-50 0 50 0\r\n", 0, 0, 1},
        {"a solid listed after a line: the line over it",
         "-50 0 50 0\r\nlc10 255\r\nsl -20 -20 20 -20 20 20 -20 20\r\n", 0, 0, 0},
        {"a circle over a line", "ci 0 0 30\r\n-50 30 50 30\r\n", 0, 30, 0},
        {"a point over a line", "pt 0 0\r\n-50 0 50 0\r\n", 0, 0, 0},
        {"a mark over a circle", "pt 30 0 1 0 1\r\nci 0 0 30\r\n", 30, 0, 0},
        {"two equal lines: the later", "-50 0 50 0\r\n-50 0 50 0\r\n", 10, 0, 1},
        {"the earlier highlighted: drawn over the later", "-50 0 50 0\r\n-50 0 50 0\r\n", 10, 0, 0,
         0},
        {"a highlighted line over a point", "-50 0 50 0\r\npt 0 0\r\n", 0, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TJGdata jg;
        ReadLines(jg, c.lines);
        TPicture pic(jg);
        if (c.lit >= 0) pic.SetHighlight({c.lit});
        const TView v = UnitView();
        EXPECT_EQ(pic.HitTest(v, v.ToX(c.x) + 0.5, v.ToY(c.y) + 0.5), c.winner);
    }
}
