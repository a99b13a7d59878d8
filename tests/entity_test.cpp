// Entity records from the exchange file: every kind, the attributes they
// take, polylines and dimensions (the reader's Plain / Polyline / Dimension
// states), solids with merged corners, and the one-entity attribute bits and
// index point number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/CaseName.h"
#include "tests/ReaderTestUtil.h"

namespace {

using namespace readertest;

// Feeds lines of the exchange format to a reader and checks the records they leave in TJGdata. An
// entity goes into the array of its kind, while EntNo keeps the file order: yn is the kind and no
// the index in that kind's array. Attributes, an open polyline, an open dimension and its pending
// line carry over from line to line, so the order of the lines fed matters and every case starts
// from a fresh TJGdata. Polyline membership shows in CrvNo, 0 for a loose segment, which this
// helper collects in file order.
std::vector<int32_t> CrvNos(const TJGdata& d) {
    std::vector<int32_t> v;
    for (int32_t k = 0; k < d.EntLineN; ++k) v.push_back(d.EntLine[k].CrvNo);
    return v;
}

// ---------------------------------------------------------------------------
// Polylines

TEST(Polyline, SegmentsShareANumberUntilClosed) {
    TJGdata d;
    // The first pl numbers its two segments 1, # puts the next segment back to 0, and the second
    // pl takes 2 and is left open. Of the eight lines five are segments, so EntN shows that pl and
    // # add no entity.
    Feed(d, {u"pl", u"0 0 10 0", u"10 0 10 10", u"#", u"0 0 5 5", u"pl", u"1 1 2 2", u"2 2 3 3"});
    EXPECT_EQ(CrvNos(d), (std::vector<int32_t>{1, 1, 0, 2, 2}));
    EXPECT_EQ(d.EntN, 5);
}

// One command placed between two segments, with closes telling whether the second segment has left
// the polyline.
struct CloseCase {
    std::u16string between;
    bool closes;
};

class PolylineClose : public ::testing::TestWithParam<CloseCase> {};

// 'pl', a segment, the command, a segment: does the command end the polyline?
TEST_P(PolylineClose, ByCommand) {
    TJGdata d;
    Feed(d, {u"pl", u"0 0 1 0", GetParam().between, u"1 0 2 0"});
    const int32_t first = d.EntLine[0].CrvNo;
    // Some of the commands, such as ci, pt and sl, add an entity of their own, but none adds a
    // line, so two segments are expected in every case.
    ASSERT_EQ(d.EntLineN, 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(d.EntLine[1].CrvNo, GetParam().closes ? 0 : 1);
}

// Commands that share their first letters must be told apart: lg1 closes the polyline but lgnName
// does not, and the same goes for ly1 and lynName. Closing does not depend on adding an entity
// either, since lc3 closes as ci does. An unknown or empty line leaves the polyline open.
INSTANTIATE_TEST_SUITE_P(
    Entity, PolylineClose,
    ::testing::Values(CloseCase{u"lg1", true}, CloseCase{u"ly1", true}, CloseCase{u"lc3", true},
                      CloseCase{u"lt2", true}, CloseCase{u"lw2", true},
                      CloseCase{u"cn$Arial", true}, CloseCase{u"cn2", true},
                      CloseCase{u"cc1", true}, CloseCase{u"pn2", true}, CloseCase{u"#", true},
                      CloseCase{u"ci 5 5 1", true}, CloseCase{u"pt 5 5", true},
                      CloseCase{u"sl 0 0 1 1", true}, CloseCase{u"lgnName", false},
                      CloseCase{u"lynName", false}, CloseCase{u"z1", false},
                      CloseCase{u"hp1 0 0", false}, CloseCase{u"hhp2", false},
                      CloseCase{u"hk 1", false}, CloseCase{u"hzs 1 1", false},
                      CloseCase{u"bz", false}, CloseCase{u"unknown", false}, CloseCase{u"", false}),
    [](const auto& p) { return testname::CaseName(p.index, p.param.between); });

TEST(Polyline, AttributeBitsInsideApplyToOneSegment) {
    TJGdata d;
    // Unlike lc or lt, z1 keeps the polyline open. Its bit goes to the second segment and is used
    // up there, so the third has 0 again.
    Feed(d, {u"pl", u"0 0 10 0", u"z1", u"10 0 10 10", u"10 10 0 10"});
    EXPECT_EQ(CrvNos(d), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(d.EntLine[0].att.Attr, 0);
    EXPECT_EQ(d.EntLine[1].att.Attr, 1);
    EXPECT_EQ(d.EntLine[2].att.Attr, 0);
}

// ---------------------------------------------------------------------------
// Dimensions

TEST(Dimension, MsgLineAndCsMakeOneDimension) {
    TJGdata d;
    // The order matters: lc3, z2 and hhp4 come before the line and end up on it, while lc4 comes
    // between the line and cs and so reaches only the dimension's own colour.
    Feed(d, {u"lc3", u"z2", u"hhp4", u"msg", u"0 0 100 0", u"lc4", u"cs 50 2 1 0 \"100"});
    ASSERT_EQ(d.EntN, 1);
    EXPECT_EQ(d.EntLineN, 0);
    ASSERT_EQ(d.EntDimN, 1);
    // Kind 7 is a dimension. Its line was held back for the record and not stored in EntLine, so
    // one entity results from the line and the cs together.
    EXPECT_EQ(d.EntNo[0].yn, 7);
    EXPECT_EQ(d.EntNo[0].no, 0);
    const TJwwEntDim& dm = d.EntDim[0];
    EXPECT_EQ(dm.lin.x1, 0.0);
    EXPECT_EQ(dm.lin.x2, 100.0);
    EXPECT_EQ(dm.lin.CrvNo, 0);
    // The line keeps the attributes it was read with; the bits went with it.
    EXPECT_EQ(dm.lin.att.Col, 3);
    EXPECT_EQ(dm.lin.att.Attr, 2);
    EXPECT_EQ(dm.lin.att.IPNo, 4);
    EXPECT_EQ(dm.att.Col, 4);
    EXPECT_EQ(dm.att.Attr, 0);
    // The code of cs, the third of the text keys counted from 0; a dimension's text keeps it just
    // as a text entity does.
    EXPECT_EQ(dm.txt.no, 2);
    EXPECT_EQ(dm.txt.st, u"100");
    EXPECT_EQ(dm.txt.x1, 50.0);
    EXPECT_EQ(dm.txt.y1, 2.0);
    EXPECT_EQ(dm.txt.att.Col, d.Mojisyu[1].C);  // the style's colour, style 1
    // No cn command was fed, so the style number and the font are those a new TJGdata starts with.
    EXPECT_EQ(dm.txt.cn, 1);
    EXPECT_EQ(dm.txt.fo, u"<ＭＳ ゴシック>");
    // Taking the cs ends the dimension state; if the flag stayed up, the next segment would be
    // held back as a dimension line.
    EXPECT_FALSE(A::w_DimFl(d));
}

TEST(Dimension, LastLineCountsAndOtherTextAbandons) {
    TJGdata d;
    // The first dimension gets two lines, and the second replaces the first, hence x2 of 2. In the
    // second dimension ch, not cs, follows the line, which ends the state without a record and is
    // itself stored as a text.
    Feed(d, {u"msg", u"0 0 1 0", u"0 0 2 0", u"cs 0 0 1 0 \"2", u"msg", u"0 0 3 0",
             u"ch 50 2 1 0 \"A", u"cs 0 0 1 0 \"B"});
    ASSERT_EQ(d.EntDimN, 1);
    EXPECT_EQ(d.EntDim[0].lin.x2, 2.0);
    // The abandoned dimension left its line pending, but no entity.
    EXPECT_EQ(d.EntLineN, 0);
    ASSERT_EQ(d.EntTextN, 2);
    EXPECT_EQ(d.EntText[0].no, 0);
    EXPECT_EQ(d.EntText[1].no, 2);  // "cs" outside a dimension is a text
    EXPECT_EQ(d.EntSunLine.x2, 3.0);
    // One dimension and two texts; the abandoned line is not counted.
    EXPECT_EQ(d.EntN, 3);
}

TEST(Dimension, WithoutLineTakesPendingOrInitialLine) {
    TJGdata d;
    // The first and third dimensions have no line of their own. The first gets the initial line
    // from 0,0 to 1,0, with colour and line type 1, because nothing has been read yet.
    Feed(d, {u"msg", u"cs 0 0 1 0 \"a", u"msg", u"5 5 6 6", u"cs 0 0 1 0 \"b", u"msg",
             u"cs 0 0 1 0 \"c"});
    ASSERT_EQ(d.EntDimN, 3);
    const TJwwEntLine& first = d.EntDim[0].lin;
    EXPECT_EQ(first.x1, 0.0);
    EXPECT_EQ(first.x2, 1.0);
    EXPECT_EQ(first.y2, 0.0);
    EXPECT_EQ(first.att.Col, 1);
    EXPECT_EQ(first.att.Ltp, 1);
    EXPECT_EQ(d.EntDim[2].lin.x1, 5.0);
    EXPECT_EQ(d.EntDim[2].lin.y2, 6.0);
}

TEST(Dimension, StructureAndEntitiesEndIt) {
    struct Case {
        std::u16string between;
        int32_t lines;  // segments after the command
        // pl ends the dimension and opens polyline 1 at the same time, so its segment has number
        // 1; after # or a circle the segment is loose.
        int32_t crvNo;
    };
    const Case cases[] = {{u"pl", 1, 1}, {u"#", 1, 0}, {u"ci 0 0 1", 1, 0}};
    for (const Case& c : cases) {
        TJGdata d;
        // Once the state is ended, the segment must become an ordinary line again and the cs must
        // not make a dimension.
        Feed(d, {u"msg", c.between, u"0 0 1 0", u"cs 0 0 1 0 \"x"});
        EXPECT_EQ(d.EntDimN, 0);
        ASSERT_EQ(d.EntLineN, c.lines);
        EXPECT_EQ(d.EntLine[0].CrvNo, c.crvNo);
    }
}

TEST(Dimension, AttributeCommandsKeepItOpen) {
    TJGdata d;
    // lc, lg and cn would close a polyline but leave a dimension open. The lg2 reaches the line
    // that follows it, and the cn0 after the line still sets the size and colour of the text.
    Feed(d, {u"msg", u"lc3", u"lg2", u"0 0 1 0", u"cn0 4 5 1 7", u"cs 0 0 1 0 \"x"});
    ASSERT_EQ(d.EntDimN, 1);
    EXPECT_EQ(d.EntDim[0].lin.att.LGrp, 2);
    EXPECT_EQ(d.EntDim[0].txt.att.Col, 7);
    EXPECT_EQ(d.EntDim[0].txt.mw, 4.0);
}

TEST(Dimension, MsgEndsAPolyline) {
    TJGdata d;
    // The middle segment is taken as a dimension line, so it never reaches EntLine; # then ends
    // the dimension. The second stored line is therefore the last one fed, which starts at x 2.
    Feed(d, {u"pl", u"0 0 1 0", u"msg", u"1 0 2 0", u"#", u"2 0 3 0"});
    EXPECT_EQ(CrvNos(d), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(d.EntLine[1].x1, 2.0);
}

// ---------------------------------------------------------------------------
// Every kind: fields, attributes, order list

TEST(Entities, EveryKindInFileOrder) {
    TJGdata d;
    // Seven attribute lines, then one entity of each kind in the order of the kind numbers, so
    // that EntNo[k].yn must be k + 1. The msg before cs is needed to get a dimension and not a
    // second text. The later lc10 replaces lc4 and brings the solid colour 255 with it.
    Feed(d, {u"lg2",
             u"ly3",
             u"lc4",
             u"lt5",
             u"lw6",
             u"pn8",
             u"lc10 255",
             u"1 2 3 4",
             u"ci 1 2 3",
             u"ci 1 2 3 4 5 6 7",
             u"ch 1 2 3 4 \"t",
             u"pt 1 2",
             u"pt 1 2 3 4 5",
             u"msg",
             u"cs 1 2 3 4 \"d",
             u"BL 1 2 door",
             u"sl 1 2 3 4",
             u"sl 1 2 3 4 5 6",
             u"sl 1 2 3 4 5 6 7 8",
             u"sc 1 2 3 4 5 6 7 100",
             u"se 1 2 3 4 5 6 7 -1",
             u"so 1 2 3 4 5 6 7 1.5",
             u"sg 1 2 3 4 5 6 7 2.5"});
    ASSERT_EQ(d.EntN, 15);
    for (int32_t k = 0; k < 15; ++k) {
        EXPECT_EQ(d.EntNo[k].yn, k + 1);
        EXPECT_EQ(d.EntNo[k].no, 0);
    }
    const int32_t counts[] = {d.EntLineN, d.EntCircN, d.EntArcN,  d.EntTextN, d.EntPntN,
                              d.EntMarkN, d.EntDimN,  d.EntBlkN,  d.EntSld2N, d.EntSld3N,
                              d.EntSld4N, d.EntSldCN, d.EntSldEN, d.EntSldON, d.EntSldGN};
    for (int32_t c : counts) EXPECT_EQ(c, 1);

    // The colour is a parameter because its source differs by kind: lines, circles and solids take
    // 10 from lc10, points and marks 8 from pn8, and texts the colour of their style.
    auto expectAtt = [](const TJwwEntAttr& a, int32_t col) {
        EXPECT_EQ(a.LGrp, 2);
        EXPECT_EQ(a.Lay, 3);
        EXPECT_EQ(a.Col, col);
        EXPECT_EQ(a.Ltp, 5);
        EXPECT_EQ(a.Wid, 6);
    };
    expectAtt(d.EntLine[0].att, 10);
    EXPECT_EQ(d.EntLine[0].y2, 4.0);
    expectAtt(d.EntCirc[0].att, 10);
    EXPECT_EQ(d.EntCirc[0].cr, 3.0);
    const TJwwEntArc& a = d.EntArc[0];
    expectAtt(a.att, 10);
    EXPECT_EQ(a.sa, 4.0);
    EXPECT_EQ(a.ea, 5.0);
    EXPECT_EQ(a.he, 6.0);
    EXPECT_EQ(a.ka, 7.0);
    expectAtt(d.EntText[0].att, d.Mojisyu[1].C);
    EXPECT_EQ(d.EntText[0].y2, 4.0);
    expectAtt(d.EntPnt[0].att, 8);
    EXPECT_EQ(d.EntPnt[0].py, 2.0);
    // The number of values picks the kind: pt with two is a point, with five a mark, just as ci
    // with three is a circle and with seven an arc.
    const TJwwEntMark& m = d.EntMark[0];
    expectAtt(m.att, 8);
    EXPECT_EQ(m.bai, 3.0);
    EXPECT_EQ(m.ang, 4.0);
    EXPECT_EQ(m.cod, 5);
    expectAtt(d.EntDim[0].att, 10);
    expectAtt(d.EntBlk[0].att, 10);
    EXPECT_EQ(d.EntBlk[0].nam, u"door");
    EXPECT_EQ(d.EntSld2[0].Color, 255);
    expectAtt(d.EntSld2[0].att, 10);
    EXPECT_EQ(d.EntSld3[0].y3, 6.0);
    EXPECT_EQ(d.EntSld4[0].y4, 8.0);
    EXPECT_EQ(d.EntSld4[0].Color, 255);
    // The file order differs from that of an arc: here he and ka are the fourth and fifth numbers
    // and come before sa, while in the arc they follow sa and ea.
    const TJwwEntSldC& sc = d.EntSldC[0];
    EXPECT_EQ(sc.cx, 1.0);
    EXPECT_EQ(sc.cr, 3.0);
    EXPECT_EQ(sc.he, 4.0);
    EXPECT_EQ(sc.ka, 5.0);
    EXPECT_EQ(sc.sa, 6.0);
    EXPECT_EQ(sc.da, 7.0);
    EXPECT_EQ(sc.fl, 100);
    EXPECT_EQ(sc.Color, 255);
    EXPECT_EQ(d.EntSldE[0].fl, -1);
    EXPECT_EQ(d.EntSldO[0].ri, 1.5);
    EXPECT_EQ(d.EntSldG[0].ri, 2.5);
    EXPECT_EQ(d.EntSldG[0].da, 7.0);
    expectAtt(d.EntSldG[0].att, 10);
}

TEST(Entities, BitsAndIndexPointNumberApplyToOneEntity) {
    TJGdata d;
    // Command zN sets bit N - 1, and bits are combined, not added: z1, z1 and z4 give 1 | 1 | 8 =
    // 9, not 10. The letters after the number in hhp12ci are ignored. The first entity after the
    // commands takes both values and resets them to 0.
    Feed(d, {u"z1", u"z1", u"z4", u"hhp12ci", u"ci 0 0 1", u"ci 0 0 2", u"z2", u"hhp3", u"0 0 1 1",
             u"0 0 2 2", u"z5", u"pt 0 0"});
    EXPECT_EQ(d.EntCirc[0].att.Attr, 9);
    EXPECT_EQ(d.EntCirc[0].att.IPNo, 12);
    EXPECT_EQ(d.EntCirc[1].att.Attr, 0);
    EXPECT_EQ(d.EntCirc[1].att.IPNo, 0);
    EXPECT_EQ(d.EntLine[0].att.Attr, 2);
    EXPECT_EQ(d.EntLine[0].att.IPNo, 3);
    EXPECT_EQ(d.EntLine[1].att.Attr, 0);
    EXPECT_EQ(d.EntLine[1].att.IPNo, 0);
    EXPECT_EQ(d.EntPnt[0].att.Attr, 16);
    EXPECT_EQ(A::w_Attr(d), 0);
}

TEST(Entities, TextStyles) {
    TJGdata d;
    // With cn3 the text takes the third number of hcw and of hcc, 3 and 13, and not the lc5
    // colour. The cn0 line carries its own sizes and colour, which stay in force for cn11, until
    // cn10 goes back to the table with 10 and 20.
    Feed(d, {u"hcw 1 2 3 4 5 6 7 8 9 10", u"hcc 11 12 13 14 15 16 17 18 19 20", u"lc5", u"cc7",
             u"cn$Arial", u"cn3", u"ch 0 0 1 0 \"A", u"cn0 4 5 1 7", u"cz 0 0 1 0 \"B", u"cn11",
             u"c2 0 0 1 0 \"", u"cn10", u"ct 0 0 1 0 \"x\"=y"});
    ASSERT_EQ(d.EntTextN, 4);
    const TJwwEntText& t = d.EntText[0];
    EXPECT_EQ(t.cn, 3);
    EXPECT_EQ(t.cc, 7);
    EXPECT_EQ(t.mw, 3.0);
    EXPECT_EQ(t.mh, d.Mojisyu[3].H);
    EXPECT_EQ(t.att.Col, 13);
    EXPECT_EQ(t.fo, u"Arial");
    EXPECT_EQ(t.st, u"A");
    const TJwwEntText& f = d.EntText[1];
    EXPECT_EQ(f.no, 8);
    EXPECT_EQ(f.mw, 4.0);
    EXPECT_EQ(f.mh, 5.0);
    EXPECT_EQ(f.md, 1.0);
    EXPECT_EQ(f.att.Col, 7);
    // A style outside 1..10 takes the free sizes too.
    EXPECT_EQ(d.EntText[2].cn, 11);
    EXPECT_EQ(d.EntText[2].att.Col, 7);
    EXPECT_EQ(d.EntText[2].no, 9);
    // The reader stores a text with nothing after its quote.
    EXPECT_EQ(d.EntText[2].st, u"");
    EXPECT_EQ(d.EntText[3].att.Col, 20);
    EXPECT_EQ(d.EntText[3].mw, 10.0);
    // Text starts after the first quote and runs to the end of the line, so later quotes belong to
    // it.
    EXPECT_EQ(d.EntText[3].st, u"x\"=y");
}

TEST(Entities, TextKindCodes) {
    // The position in this list is the expected code, so the order must not change.
    const char16_t* keys[] = {u"ch", u"cv", u"cs", u"cr", u"co", u"cp", u"ct", u"ck", u"cz", u"c2"};
    TJGdata d;
    for (const char16_t* k : keys) A::ReadTempLine(d, std::u16string(k) + u" 0 0 1 0 \"s");
    ASSERT_EQ(d.EntTextN, 10);
    for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(d.EntText[k].no, k);
}

TEST(Entities, PointColourOnlyForPointsAndMarks) {
    TJGdata d;
    // pn6 leaves the circle with the lc4 colour, and a pt with seven numbers is still a mark.
    Feed(d, {u"lc4", u"pn6", u"pt 1 2", u"ci 0 0 1", u"pt 1 2 3 4 5 6 7"});
    EXPECT_EQ(d.EntPnt[0].att.Col, 6);
    EXPECT_EQ(d.EntCirc[0].att.Col, 4);
    EXPECT_EQ(d.EntMark[0].att.Col, 6);
}

TEST(Entities, OddValuesAreStoredAsGiven) {
    TJGdata d;
    // Words in place of numbers read as 0. A zero radius, a segment without length and a text
    // without direction are all stored, where the writing commands would drop them. A block name
    // may start with a quote, which is removed, and may contain blanks.
    Feed(d, {u"ci a b c", u"0 0 0 0", u"ch 0 0 0 0 \"z", u"BL 1 2 \"front door"});
    EXPECT_EQ(d.EntCircN, 1);
    EXPECT_EQ(d.EntCirc[0].cr, 0.0);
    EXPECT_EQ(d.EntLineN, 1);
    EXPECT_EQ(d.EntText[0].x2, 0.0);
    EXPECT_EQ(d.EntBlk[0].nam, u"front door");
}

// ---------------------------------------------------------------------------
// Solids: coincident corners merge, first rule wins.

struct SolidCase {
    // Becomes the test name, so it must be unique and made of letters, digits and underscores.
    const char* name;
    std::u16string line;
    int32_t kind;                 // 9, 10 or 11
    std::vector<double> corners;  // x1 y1 x2 y2 ...
};

class Solids : public ::testing::TestWithParam<SolidCase> {};

TEST_P(Solids, MergeCorners) {
    const SolidCase& c = GetParam();
    TJGdata d;
    Feed(d, {u"lc10 16711680", c.line});
    ASSERT_EQ(d.EntN, 1);
    ASSERT_EQ(d.EntNo[0].yn, c.kind);
    std::vector<double> got;
    int32_t col = 0, color = 0;
    // The number of corners left decides which array holds the record, so the kind is asserted
    // before one is read.
    if (c.kind == 9) {
        const auto& s = d.EntSld2[0];
        got = {s.x1, s.y1, s.x2, s.y2};
        col = s.att.Col;
        color = s.Color;
    } else if (c.kind == 10) {
        const auto& s = d.EntSld3[0];
        got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
        col = s.att.Col;
        color = s.Color;
    } else {
        const auto& s = d.EntSld4[0];
        got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
        col = s.att.Col;
        color = s.Color;
    }
    // An exact comparison: a merge must keep one of the given corners unchanged, not an average of
    // the two.
    EXPECT_EQ(got, c.corners);
    EXPECT_EQ(col, 10);
    EXPECT_EQ(color, 16711680);
}

// Corners 1e-12 apart merge and corners 1e-11 apart do not, so the reader's tolerance is finer
// than the one the writing commands use. Merging is not repeated after a rule has applied: in
// Four_Rule4_BeforeRule5 the fourth corner goes, and the remaining first and third still coincide
// in a three-corner solid.
const SolidCase kSolidCases[] = {
    {"TwoCorners", u"sl 0 0 5 5", 9, {0, 0, 5, 5}},
    {"Three_Rule1", u"sl 0 0 0 0 5 5", 9, {0, 0, 5, 5}},
    {"Three_Rule2", u"sl 0 0 5 5 5 5", 9, {0, 0, 5, 5}},
    {"Three_Rule3", u"sl 0 0 10 0 10 10", 10, {0, 0, 10, 0, 10, 10}},
    {"Three_WithinTolerance", u"sl 0 0 1e-12 -1e-12 5 5", 9, {0, 0, 5, 5}},
    {"Three_BeyondTolerance", u"sl 0 0 1e-11 0 5 5", 10, {0, 0, 1e-11, 0, 5, 5}},
    {"Four_Rule1", u"sl 1 1 1 1 1 1 4 4", 9, {1, 1, 4, 4}},
    {"Four_Rule1AllSame", u"sl 2 2 2 2 2 2 2 2", 9, {2, 2, 2, 2}},
    {"Four_Rule2", u"sl 1 1 2 2 2 2 2 2", 9, {1, 1, 2, 2}},
    {"Four_Rule3", u"sl 1 1 1 1 3 3 3 3", 9, {1, 1, 3, 3}},
    {"Four_Rule4_p4p1", u"sl 0 0 10 0 10 10 0 0", 10, {0, 0, 10, 0, 10, 10}},
    {"Four_Rule4_p4p2", u"sl 0 0 10 0 10 10 10 0", 10, {0, 0, 10, 0, 10, 10}},
    {"Four_Rule4_p4p3", u"sl 0 0 10 0 10 10 10 10", 10, {0, 0, 10, 0, 10, 10}},
    {"Four_Rule4_BeforeRule5", u"sl 0 0 10 0 0 0 0 0", 10, {0, 0, 10, 0, 0, 0}},
    {"Four_Rule5_p3p2", u"sl 0 0 10 0 10 0 0 10", 10, {0, 0, 10, 0, 0, 10}},
    {"Four_Rule5_p3p1", u"sl 0 0 10 0 0 0 0 10", 10, {0, 0, 10, 0, 0, 10}},
    {"Four_Rule6", u"sl 0 0 0 0 10 0 10 10", 10, {0, 0, 10, 0, 10, 10}},
    {"Four_Rule7", u"sl 0 0 10 0 10 10 0 10", 11, {0, 0, 10, 0, 10, 10, 0, 10}},
    {"Four_ExtraTokensIgnored", u"sl 0 0 10 0 10 10 0 10 99", 11, {0, 0, 10, 0, 10, 10, 0, 10}},
    {"Four_SameXOnlyIsNotSame", u"sl 0 0 0 5 10 10 20 20", 11, {0, 0, 0, 5, 10, 10, 20, 20}},
};

INSTANTIATE_TEST_SUITE_P(Entity, Solids, ::testing::ValuesIn(kSolidCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
