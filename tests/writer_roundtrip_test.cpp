// What the writer writes, the reader reads back as the same entities.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "gaibu/JwwGaibu.h"
#include "tests/WriterTestUtil.h"

namespace {

using writertest::TScratchDir;
using writertest::U16;

// One entity of every kind the writer knows, with attribute changes between.
void WriteDrawing(TJGdata& w) {
    // The order of the calls matters: the test finds each entity by its index within its kind, and
    // the attributes set here are expected on the entities that follow.
    w.S_Init();
    w.WidF = true;
    w.S_LGrp(2);
    w.S_Lay(10);
    w.S_Col(5, 0);
    w.S_Ltp(3, 0);
    w.S_Wid(4);
    w.S_Line(1234.5678, -0.001, 1e6, 2.5);  // line 0
    // Expected on the circle only: the arc written next must read back with Attr 0.
    w.S_Attr(5);
    w.S_Circle(10, 20, 3.25);            // circle
    w.S_Arc(0, 0, 5, 30, 120, 0.5, 15);  // arc
    // The two segments are collected first and written by S_PLine. They come back as separate
    // lines that share a curve number above zero.
    w.S_PLineSet(0, 0, 10, 0);
    w.S_PLineSet(10, 0, 10, 10);
    w.S_PLine();  // lines 1, 2
    // Sets the text's own size and colour: width 2.5, height 3, spacing 0.5 and colour 6, which
    // read back as mw, mh, md and att.Col with cn 0.
    w.S_Mjs(0, 2.5, 3, 0.5, 6, 0);
    w.S_Mbs(4);
    w.S_Font(u"<Mincho P>");
    w.S_Text(1, 0, 0, 0, 1, u" 平面図　\"A\" ");  // text 0
    // Without the mending, the second half would come back as a line segment.
    w.S_Text(0, 5, 5, 1, 0, u"a\r\n0 0 5 5");  // text 1
    w.S_PCol(7, 0);
    w.S_Ten(1, 2);             // point
    w.S_Mark(3, 4, 2, 45, 5);  // mark
    w.S_Col(2, 0);
    // The line from (0, 0) to (3, 4) is 5 long, and the dimension's text is expected to read back
    // as "5".
    w.S_Dim(0, 0, 3, 4, 1, 1, 2, 0, u"");  // dimension
    // Reads back as colour number 10 with Color 33023, which is 255 + 128 * 256 + 0 * 65536: red
    // is in the lowest byte.
    w.S_SColRGB(255, 128, 0);
    w.S_Solid2(0, 0, 1, 1);
    w.S_Solid3(0, 0, 1, 0, 0, 1);
    w.S_Solid4(0, 0, 1, 0, 1, 1, 0, 1);
    w.S_SolidC(0, 0, 1, 1, 0, 0, 90, -1);
    w.S_SolidD(0, 0, 1, 0.5, 10, 20, 30, 100);
    w.S_SolidO(0, 0, 2, 1, 0, 0, 360, 1);
    w.S_SolidG(1, 1, 2, 1, 0, 0, 180, 0.5);
}

// The parameter is the writer's MojiCode: false writes code page 932, true UTF-8. The reader is
// not told which and must find it out from the file.
class WriterRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(WriterRoundTrip, ReadBackGivesTheWrittenEntities) {
    TScratchDir dir;
    const auto path = U16(dir / "JWC_TEMP.TXT");
    {
        TJGdata w;
        w.MojiCode = GetParam();
        WriteDrawing(w);
        ASSERT_TRUE(w.SaveTempFile(path));
    }
    TJGdata r;
    r.OpenTempFile(path);
    EXPECT_EQ(r.MojiCode, GetParam());

    // The kind of each entry in the order WriteDrawing wrote them: 1 is a line, 4 a text, 9 to 15
    // the solids. Attribute changes make no entries of their own. A new entity in WriteDrawing
    // needs its number at the same place here.
    const int kinds[] = {1, 2, 3, 1, 1, 4, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15};
    ASSERT_EQ(r.EntN, static_cast<int32_t>(std::size(kinds)));
    for (std::size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_EQ(r.EntNo[i].yn, kinds[i]) << "entry " << i;

    ASSERT_EQ(r.EntLineN, 3);
    const TJwwEntLine& l = r.EntLine[0];
    EXPECT_EQ(l.att.LGrp, 2);
    EXPECT_EQ(l.att.Lay, 10);
    EXPECT_EQ(l.att.Col, 5);
    EXPECT_EQ(l.att.Ltp, 3);
    EXPECT_EQ(l.att.Wid, 4);
    EXPECT_EQ(l.CrvNo, 0);
    EXPECT_EQ(l.x1, 1234.5678);
    EXPECT_EQ(l.y1, -0.001);
    EXPECT_EQ(l.x2, 1e6);
    EXPECT_EQ(l.y2, 2.5);
    // A single line has curve number 0; the two segments of the polyline share one that is not.
    EXPECT_GT(r.EntLine[1].CrvNo, 0);
    EXPECT_EQ(r.EntLine[2].CrvNo, r.EntLine[1].CrvNo);
    EXPECT_EQ(r.EntLine[2].y2, 10.0);

    EXPECT_EQ(r.EntCirc[0].att.Attr, 5);
    EXPECT_EQ(r.EntCirc[0].cr, 3.25);
    const TJwwEntArc& a = r.EntArc[0];
    EXPECT_EQ(a.att.Attr, 0);
    EXPECT_EQ(a.sa, 30.0);
    EXPECT_EQ(a.ea, 120.0);
    EXPECT_EQ(a.he, 0.5);
    EXPECT_EQ(a.ka, 15.0);

    ASSERT_EQ(r.EntTextN, 2);
    const TJwwEntText& t = r.EntText[0];
    EXPECT_EQ(t.no, 1);
    EXPECT_EQ(t.st, u" 平面図　\"A\" ");
    EXPECT_EQ(t.fo, u"<Mincho P>");
    EXPECT_EQ(t.cc, 4);
    EXPECT_EQ(t.cn, 0);
    EXPECT_EQ(t.mw, 2.5);
    EXPECT_EQ(t.mh, 3.0);
    EXPECT_EQ(t.md, 0.5);
    EXPECT_EQ(t.att.Col, 6);
    EXPECT_EQ(t.y2, 1.0);
    // The CR and the LF each became a space, hence two spaces, and the text stayed on one line of
    // the file.
    EXPECT_EQ(r.EntText[1].st, u"a  0 0 5 5");

    EXPECT_EQ(r.EntPnt[0].att.Col, 7);
    EXPECT_EQ(r.EntPnt[0].py, 2.0);
    EXPECT_EQ(r.EntMark[0].bai, 2.0);
    EXPECT_EQ(r.EntMark[0].ang, 45.0);
    EXPECT_EQ(r.EntMark[0].cod, 5);

    const TJwwEntDim& dm = r.EntDim[0];
    EXPECT_EQ(dm.att.Col, 2);
    EXPECT_EQ(dm.lin.x2, 3.0);
    EXPECT_EQ(dm.lin.y2, 4.0);
    EXPECT_EQ(dm.txt.st, u"5");
    EXPECT_EQ(dm.txt.x1, 1.0);

    EXPECT_EQ(r.EntSld2[0].Color, 33023);
    EXPECT_EQ(r.EntSld2[0].att.Col, 10);
    EXPECT_EQ(r.EntSld3[0].y3, 1.0);
    EXPECT_EQ(r.EntSld4[0].x3, 1.0);
    EXPECT_EQ(r.EntSld4[0].Color, 33023);
    EXPECT_EQ(r.EntSldC[0].fl, -1);
    EXPECT_EQ(r.EntSldE[0].fl, 100);
    EXPECT_EQ(r.EntSldE[0].sa, 20.0);
    EXPECT_EQ(r.EntSldE[0].da, 30.0);
    EXPECT_EQ(r.EntSldO[0].ri, 1.0);
    EXPECT_EQ(r.EntSldG[0].ri, 0.5);
    EXPECT_EQ(r.EntSldG[0].da, 180.0);
}

INSTANTIATE_TEST_SUITE_P(Encodings, WriterRoundTrip, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Utf8" : "CodePage932"; });

// Reals come back to the fifteen digits they were written with.
TEST(WriterRoundTripNumbers, RealsSurviveToFifteenDigits) {
    TScratchDir dir;
    const auto path = U16(dir / "out.txt");
    // Fractions that never end in decimal, a negative value, and a very large and a very small
    // exponent.
    const double v[] = {1.0 / 3.0, -2.0 / 7.0, 6.02214076e23, 1.5e-7};
    {
        TJGdata w;
        w.S_Line(v[0], v[1], v[2], v[3]);
        ASSERT_TRUE(w.SaveTempFile(path));
    }
    TJGdata r;
    r.OpenTempFile(path);
    ASSERT_EQ(r.EntLineN, 1);
    const double back[] = {r.EntLine[0].x1, r.EntLine[0].y1, r.EntLine[0].x2, r.EntLine[0].y2};
    // The tolerance scales with the value. Rounding to fifteen significant digits changes a value
    // by at most 5e-15 of itself, so 1e-14 leaves room for that but not for the loss of a digit.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], v[i], std::fabs(v[i]) * 1e-14);
}

}  // namespace
