// Entity commands: the lines written, and the degenerate entities dropped.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "tests/WriterTestUtil.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using writertest::Lines;

// Calls the entity commands of TJGdata and compares the lines they write with the expected text.
// Most checks are table rows: a row holds a call and its lines, and one parameterised test runs
// the rows of all the suites, each on a new, initialised TJGdata. Degenerate geometry writes
// nothing, while some values out of range are replaced and the entity kept. The tests at the end
// follow the polyline buffer, which S_PLineSet fills and S_PLine writes out, and which keeps its
// content until S_PLineReset.
struct EntityCase {
    // Used as the test name through Name, so it must be unique within its suite and hold nothing
    // but letters, digits and underscores.
    const char* name;
    // A whole function, so that one row can make several calls on the same object and check what
    // they write together.
    std::function<void(TJGdata&)> call;
    std::vector<std::string> lines;  // empty: the entity is dropped
};

// GoogleTest finds this overload by argument lookup and prints the name for a failed row; without
// it the struct would be shown as raw bytes.
void PrintTo(const EntityCase& c, std::ostream* os) { *os << c.name; }

// The suites below share this fixture and its single test body; their prefixes keep the test names
// apart.
class EntityTest : public ::testing::TestWithParam<EntityCase> {};

TEST_P(EntityTest, WritesOrDrops) {
    TJGdata d;
    d.S_Init();
    GetParam().call(d);
    // The complete list is compared, so a stray or misplaced line fails a row, and an empty list
    // proves that nothing at all was written. The expected lists also show that S_Init adds no
    // line here.
    EXPECT_EQ(Lines(d), GetParam().lines);
}

std::string Name(const ::testing::TestParamInfo<EntityCase>& param) { return param.param.name; }

// A line is dropped when its extent in both x and y is within about 1e-10. The far case differs by
// 1e-7 at 123456.5: that is above the tolerance, but single precision would lose it, and the
// number must be written with 13 digits to keep it.
INSTANTIATE_TEST_SUITE_P(
    Line, EntityTest,
    ::testing::Values(
        EntityCase{"ZeroLength", [](TJGdata& d) { d.S_Line(0, 0, 0, 0); }, {}},
        EntityCase{"BelowTolerance", [](TJGdata& d) { d.S_Line(0, 0, 1e-11, 0); }, {}},
        EntityCase{"BelowToleranceInY", [](TJGdata& d) { d.S_Line(5, 5, 5, 5 - 9e-11); }, {}},
        EntityCase{"AboveTolerance", [](TJGdata& d) { d.S_Line(0, 0, 1e-9, 0); }, {"0 0 1E-9 0"}},
        EntityCase{"Plain", [](TJGdata& d) { d.S_Line(1.5, 2, 3, -4); }, {"1.5 2 3 -4"}},
        // Far from the origin the difference must still be seen.
        EntityCase{"FarFromOrigin",
                   [](TJGdata& d) { d.S_Line(123456.5, 0, 123456.5000001, 0); },
                   {"123456.5 0 123456.5000001 0"}}),
    Name);

// A point has no extent that could be degenerate, so one at the origin is written too. For a mark,
// a size within the tolerance of zero becomes 1, whichever its sign, while a real negative size
// such as -2 stays.
INSTANTIATE_TEST_SUITE_P(
    PointAndMark, EntityTest,
    ::testing::Values(EntityCase{"Point", [](TJGdata& d) { d.S_Ten(1, 2); }, {"pt 1 2"}},
                      EntityCase{"PointAtOrigin", [](TJGdata& d) { d.S_Ten(0, 0); }, {"pt 0 0"}},
                      EntityCase{"MarkZeroSizeAndBadCode",
                                 [](TJGdata& d) { d.S_Mark(1, 2, 0, 45, 20); },
                                 {"pt 1 2 1 45 -3"}},
                      EntityCase{"MarkLowestCode",
                                 [](TJGdata& d) { d.S_Mark(1, 2, 2, 0, -7); },
                                 {"pt 1 2 2 0 -7"}},
                      EntityCase{"MarkHighestCode",
                                 [](TJGdata& d) { d.S_Mark(1, 2, 2, 0, 11); },
                                 {"pt 1 2 2 0 11"}},
                      EntityCase{"MarkCodesJustOutside",
                                 [](TJGdata& d) {
                                     // Just beyond both ends of the accepted range -7 to 11. Such
                                     // a code becomes -3; it is not moved to the nearest end, and
                                     // the mark is not dropped.
                                     d.S_Mark(0, 0, 1, 0, -8);
                                     d.S_Mark(0, 0, 1, 0, 12);
                                 },
                                 {"pt 0 0 1 0 -3", "pt 0 0 1 0 -3"}},
                      EntityCase{"MarkTinyNegativeSize",
                                 [](TJGdata& d) { d.S_Mark(0, 0, -1e-11, 0, 1); },
                                 {"pt 0 0 1 0 1"}},
                      EntityCase{"MarkNegativeSizeKept",
                                 [](TJGdata& d) { d.S_Mark(0, 0, -2, 0, 1); },
                                 {"pt 0 0 -2 0 1"}}),
    Name);

// A radius must be positive and above the tolerance, but the flatness of an arc is judged by its
// magnitude: -0.5 is written and -9e-11 dropped. An arc from 0 to 360 with flatness 1 is not
// shortened to the three-number circle, since the reader takes seven numbers as an arc.
INSTANTIATE_TEST_SUITE_P(
    CircleAndArc, EntityTest,
    ::testing::Values(
        EntityCase{"CircleZero", [](TJGdata& d) { d.S_Circle(5, 5, 0); }, {}},
        EntityCase{"CircleNegative", [](TJGdata& d) { d.S_Circle(5, 5, -2); }, {}},
        EntityCase{"CircleBelowTolerance", [](TJGdata& d) { d.S_Circle(5, 5, 9.9e-11); }, {}},
        // The tolerance is held in extended precision: the double nearest
        // 1e-10 lies just above it and counts as a radius.
        EntityCase{"CircleAtToleranceDouble",
                   [](TJGdata& d) { d.S_Circle(5, 5, 1e-10); },
                   {"ci 5 5 1E-10"}},
        EntityCase{"Circle", [](TJGdata& d) { d.S_Circle(5, 5, 2); }, {"ci 5 5 2"}},
        EntityCase{"FullArcKeepsSevenNumbers",
                   [](TJGdata& d) { d.S_Arc(0, 0, 3, 0, 360, 1, 0); },
                   {"ci 0 0 3 0 360 1 0"}},
        EntityCase{"ArcFlatnessZero", [](TJGdata& d) { d.S_Arc(0, 0, 3, 0, 360, 0, 0); }, {}},
        EntityCase{"ArcFlatnessTiny", [](TJGdata& d) { d.S_Arc(0, 0, 3, 0, 360, -9e-11, 0); }, {}},
        EntityCase{"ArcRadiusZero", [](TJGdata& d) { d.S_Arc(0, 0, 0, 0, 90, 1, 0); }, {}},
        EntityCase{"EllipticArc",
                   [](TJGdata& d) { d.S_Arc(1, 2, 3, 0.5, 1.25, -0.5, 30); },
                   {"ci 1 2 3 0.5 1.25 -0.5 30"}}),
    Name);

// One component of the direction beyond the tolerance is enough to keep a text; with neither, it
// is dropped. Quotes inside the text are written as they are, because the text runs to the end of
// the line. Each line break character becomes one blank, so the pair \r\n leaves two.
INSTANTIATE_TEST_SUITE_P(
    Text, EntityTest,
    ::testing::Values(
        EntityCase{"Vertical",
                   [](TJGdata& d) { d.S_Text(1, 0, 0, 10, 0, u"ABC"); },
                   {"cv 0 0 10 0 \"ABC"}},
        EntityCase{
            "KindZero", [](TJGdata& d) { d.S_Text(0, 0, 0, 1, 0, u"a"); }, {"ch 0 0 1 0 \"a"}},
        EntityCase{"KindsOutOfRange",
                   [](TJGdata& d) {
                       // A kind outside 0 to 9 falls back to ch, the same as kind 0, so the text
                       // is not lost.
                       d.S_Text(12, 0, 0, 1, 0, u"a");
                       d.S_Text(-1, 0, 0, 1, 0, u"b");
                   },
                   {"ch 0 0 1 0 \"a", "ch 0 0 1 0 \"b"}},
        EntityCase{"EveryKind",
                   [](TJGdata& d) {
                       // Kind 0 has a row of its own. The keys expected here follow the same
                       // numbering the reader uses for the text kinds, from cv as 1 to c2 as 9.
                       for (int no = 1; no <= 9; ++no) d.S_Text(no, 0, 0, 0, 1, u"x");
                   },
                   {"cv 0 0 0 1 \"x", "cs 0 0 0 1 \"x", "cr 0 0 0 1 \"x", "co 0 0 0 1 \"x",
                    "cp 0 0 0 1 \"x", "ct 0 0 0 1 \"x", "ck 0 0 0 1 \"x", "cz 0 0 0 1 \"x",
                    "c2 0 0 0 1 \"x"}},
        EntityCase{"BlanksOnly",
                   [](TJGdata& d) {
                       // Four texts with nothing visible: plain blanks, the ideographic space
                       // U+3000, the empty string, and tab with line breaks. All of them count as
                       // blank and drop the entity.
                       d.S_Text(0, 0, 0, 1, 0, u"   ");
                       d.S_Text(0, 0, 0, 1, 0, u"\u3000 ");
                       d.S_Text(0, 0, 0, 1, 0, u"");
                       d.S_Text(0, 0, 0, 1, 0, u"\t\r\n");
                   },
                   {}},
        EntityCase{"BlanksKept",
                   [](TJGdata& d) { d.S_Text(0, 0, 0, 1, 0, u" A  \"B\" "); },
                   {"ch 0 0 1 0 \" A  \"B\" "}},
        EntityCase{"Japanese",
                   [](TJGdata& d) { d.S_Text(0, 0, 0, 1, 0, u"平面図　１"); },
                   {"ch 0 0 1 0 \"平面図　１"}},
        EntityCase{"NoDirection", [](TJGdata& d) { d.S_Text(0, 0, 0, 0, 0, u"a"); }, {}},
        EntityCase{"DirectionBelowTolerance",
                   [](TJGdata& d) { d.S_Text(0, 0, 0, 1e-11, -9e-11, u"a"); },
                   {}},
        EntityCase{"DirectionInYOnly",
                   [](TJGdata& d) { d.S_Text(0, 5, 5, 0, -1, u"a"); },
                   {"ch 5 5 0 -1 \"a"}},
        // One command per line and no escape: a line break in the text
        // would end the text and make what follows a command of its own
        // (here a line segment).
        EntityCase{"LineBreaksBecomeBlanks",
                   [](TJGdata& d) { d.S_Text(0, 0, 0, 1, 0, u"a\r\n0 0 5 5\rb\nc"); },
                   {"ch 0 0 1 0 \"a  0 0 5 5 b c"}}),
    Name);

// A dimension is written as msg, its line and a cs text, the sequence the reader joins into one
// record. A blank text is replaced by the measured length: 3 and 4 give 5, and 0.3 - 0.1, slightly
// under 0.2 in binary, is rounded to 0.2. If the line or the text direction is degenerate, all
// three lines are left out; a msg left alone would make the reader take the next segment as a
// dimension line.
INSTANTIATE_TEST_SUITE_P(
    Dimension, EntityTest,
    ::testing::Values(
        EntityCase{"MeasuredWhenEmpty",
                   [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 1, 2, 0, u""); },
                   {"msg", "0 0 3 4", "cs 1 1 2 0 \"5"}},
        EntityCase{"MeasuredWhenBlank",
                   [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 1, 2, 0, u" \u3000"); },
                   {"msg", "0 0 3 4", "cs 1 1 2 0 \"5"}},
        // Rounded half up to a multiple of 1e-10.
        EntityCase{"MeasuredRounded",
                   [](TJGdata& d) { d.S_Dim(0, 0, 1, 1, 0, 0, 1, 0, u""); },
                   {"msg", "0 0 1 1", "cs 0 0 1 0 \"1.4142135624"}},
        EntityCase{"MeasuredNoiseRemoved",
                   [](TJGdata& d) { d.S_Dim(0.1, 0, 0.3, 0, 0, 0, 1, 0, u""); },
                   {"msg", "0.1 0 0.3 0", "cs 0 0 1 0 \"0.2"}},
        EntityCase{"OwnText",
                   [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 1, 2, 0, u"A-B"); },
                   {"msg", "0 0 3 4", "cs 1 1 2 0 \"A-B"}},
        EntityCase{"OwnTextLineBreaks",
                   [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 1, 2, 0, u"5\r\nmsg"); },
                   {"msg", "0 0 3 4", "cs 1 1 2 0 \"5  msg"}},
        EntityCase{"LineOfNoLength", [](TJGdata& d) { d.S_Dim(1, 1, 1, 1, 1, 1, 2, 0, u"A"); }, {}},
        EntityCase{"TextOfNoDirection",
                   [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 1, 0, 1e-11, u"A"); },
                   {}}),
    Name);

// With four corners it matters which two coincide. Neighbours, 4 and 1 included, lose one corner,
// and the rest is written as a three-corner solid: 0 0, 1 0, 1 0, 0 1 becomes 0 0, 1 0, 0 1.
// Opposite corners, 1 and 3 or 2 and 4, drop the solid. The three that remain are checked again,
// which is why two pairs write nothing.
INSTANTIATE_TEST_SUITE_P(
    Solids, EntityTest,
    ::testing::Values(
        EntityCase{"TwoCorners", [](TJGdata& d) { d.S_Solid2(0, 0, 1, 1); }, {"sl 0 0 1 1"}},
        EntityCase{"TwoCornersCoincide", [](TJGdata& d) { d.S_Solid2(1, 1, 1, 1 + 1e-11); }, {}},
        EntityCase{
            "ThreeCorners", [](TJGdata& d) { d.S_Solid3(0, 0, 1, 0, 0, 1); }, {"sl 0 0 1 0 0 1"}},
        EntityCase{"ThreeCornersAnyPairCoincides",
                   [](TJGdata& d) {
                       // The coinciding pairs are 1 and 2, then 2 and 3, then 1 and 3. Three
                       // corners are never reduced to a two-corner solid here.
                       d.S_Solid3(0, 0, 0, 0, 0, 1);
                       d.S_Solid3(0, 0, 1, 0, 1, 0);
                       d.S_Solid3(0, 0, 1, 0, 0, 0);
                   },
                   {}},
        EntityCase{"FourCorners",
                   [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 0, 1); },
                   {"sl 0 0 1 0 1 1 0 1"}},
        EntityCase{"FourCorners1And2",
                   [](TJGdata& d) { d.S_Solid4(0, 0, 0, 0, 1, 1, 0, 1); },
                   {"sl 0 0 1 1 0 1"}},
        EntityCase{"FourCorners1And3", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 0, 0, 0, 1); }, {}},
        EntityCase{"FourCorners1And4",
                   [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 0, 0); },
                   {"sl 0 0 1 0 1 1"}},
        EntityCase{"FourCorners2And3",
                   [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 0, 0, 1); },
                   {"sl 0 0 1 0 0 1"}},
        EntityCase{"FourCorners2And4", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 1, 0); }, {}},
        EntityCase{"FourCorners3And4",
                   [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 1, 1); },
                   {"sl 0 0 1 0 1 1"}},
        // Two pairs: corners 1, 3, 4 remain and 3 and 4 coincide.
        EntityCase{
            "FourCornersTwoPairs", [](TJGdata& d) { d.S_Solid4(0, 0, 0, 0, 1, 1, 1, 1); }, {}},
        EntityCase{"CurvedCodes",
                   [](TJGdata& d) {
                       // Of these codes -1, 0, 5 and 100 are written; -2, 1 and 99 write nothing.
                       // A bad code drops the solid, unlike a mark, where it is replaced.
                       for (int c : {-2, -1, 0, 1, 5, 99, 100}) d.S_SolidC(0, 0, 1, 1, 0, 0, 90, c);
                   },
                   {"sc 0 0 1 1 0 0 90 -1", "sc 0 0 1 1 0 0 90 0", "sc 0 0 1 1 0 0 90 5",
                    "sc 0 0 1 1 0 0 90 100"}},
        EntityCase{"CurvedDegenerate",
                   [](TJGdata& d) {
                       // Each call spoils one value: the third number is zero or negative, or the
                       // fourth is zero or within the tolerance of zero. The codes are 0, valid
                       // for both commands, so they cannot be the reason for the drop.
                       d.S_SolidC(0, 0, 0, 1, 0, 0, 90, 0);
                       d.S_SolidC(0, 0, 1, 0, 0, 0, 90, 0);
                       d.S_SolidD(0, 0, -1, 1, 0, 0, 90, 0);
                       d.S_SolidD(0, 0, 1, 1e-11, 0, 0, 90, 0);
                   },
                   {}},
        EntityCase{"CurvedECodes",
                   [](TJGdata& d) {
                       // S_SolidD writes se and accepts fewer codes than S_SolidC: 0 and 100 pass,
                       // while -1 and 5, which sc takes, are dropped.
                       for (int c : {-1, 0, 5, 100}) d.S_SolidD(1, 2, 3, 0.5, 10, 20, 30, c);
                   },
                   {"se 1 2 3 0.5 10 20 30 0", "se 1 2 3 0.5 10 20 30 100"}},
        EntityCase{"Ring",
                   [](TJGdata& d) {
                       // The last argument is the inner radius, here 1 inside an outer radius of
                       // 2.
                       d.S_SolidO(0, 0, 2, 1, 0, 0, 360, 1);
                       d.S_SolidG(0, 0, 2, 1, 0, 0, 360, 1);
                   },
                   {"so 0 0 2 1 0 0 360 1", "sg 0 0 2 1 0 0 360 1"}},
        EntityCase{"RingDegenerate",
                   [](TJGdata& d) {
                       // Both ring commands have the same signature, so one loop over member
                       // pointers holds them to the same rules. The inner radius must be above
                       // zero and below the outer one by more than the tolerance, and neither the
                       // outer radius nor the flatness may be zero.
                       for (auto f : {&TJGdata::S_SolidO, &TJGdata::S_SolidG}) {
                           (d.*f)(0, 0, 2, 1, 0, 0, 360, 2);  // inner = outer
                           (d.*f)(0, 0, 2, 1, 0, 0, 360,
                                  2 - 1e-11);                 // inner within tolerance of outer
                           (d.*f)(0, 0, 2, 1, 0, 0, 360, 0);  // no inner radius
                           (d.*f)(0, 0, 2, 1, 0, 0, 360, -1);
                           (d.*f)(0, 0, 2, 1, 0, 0, 360, 3);   // inner beyond outer
                           (d.*f)(0, 0, 2, 0, 0, 0, 360, 1);   // flatness zero
                           (d.*f)(0, 0, 0, 1, 0, 0, 360, -1);  // radius zero
                       }
                   },
                   {}}),
    Name);

// S_PLineSet collects segments and writes nothing. S_PLine then decides by their number: none
// writes nothing, one is written as a bare segment, and two or more are put between pl and #.
INSTANTIATE_TEST_SUITE_P(Polyline, EntityTest,
                         ::testing::Values(EntityCase{"Brackets",
                                                      [](TJGdata& d) {
                                                          // These two write their bracket at once and do not
                                                          // need the buffer.
                                                          d.S_PLineStart();
                                                          d.S_PLineEnd();
                                                      },
                                                      {"pl", "#"}},
                                           EntityCase{
                                               "NoSegment", [](TJGdata& d) { d.S_PLine(); }, {}},
                                           EntityCase{"OneSegment",
                                                      [](TJGdata& d) {
                                                          d.S_PLineSet(0, 0, 1, 0);
                                                          d.S_PLine();
                                                      },
                                                      {"0 0 1 0"}},
                                           EntityCase{"TwoSegments",
                                                      [](TJGdata& d) {
                                                          d.S_PLineSet(0, 0, 1, 0);
                                                          d.S_PLineSet(1, 0, 1, 1);
                                                          d.S_PLine();
                                                      },
                                                      {"pl", "0 0 1 0", "1 0 1 1", "#"}},
                                           EntityCase{"TwoZeroSegments",
                                                      [](TJGdata& d) {
                                                          // Segments are counted when they are collected but
                                                          // dropped when they are written, so two without
                                                          // length still call for brackets and leave an empty
                                                          // pair.
                                                          d.S_PLineSet(0, 0, 0, 0);
                                                          d.S_PLineSet(1, 1, 1, 1);
                                                          d.S_PLine();
                                                      },
                                                      {"pl", "#"}},
                                           EntityCase{"OneZeroSegment",
                                                      [](TJGdata& d) {
                                                          // A single segment gets no brackets, so when it is
                                                          // dropped nothing remains.
                                                          d.S_PLineSet(2, 2, 2, 2);
                                                          d.S_PLine();
                                                      },
                                                      {}},
                                           EntityCase{"WrittenAgain",
                                                      [](TJGdata& d) {
                                                          d.S_PLineSet(0, 0, 1, 0);
                                                          // Writing does not empty the buffer, so the second
                                                          // call repeats the segment. A caller that starts
                                                          // another polyline must call S_PLineReset first, or
                                                          // the old segments are written again with the new
                                                          // ones.
                                                          d.S_PLine();
                                                          d.S_PLine();
                                                      },
                                                      {"0 0 1 0", "0 0 1 0"}},
                                           EntityCase{"AfterReset",
                                                      [](TJGdata& d) {
                                                          d.S_PLineSet(0, 0, 1, 0);
                                                          d.S_PLineSet(1, 0, 2, 0);
                                                          // Removes the collected segments before anything is
                                                          // written, so the S_PLine that follows finds none.
                                                          d.S_PLineReset();
                                                          d.S_PLine();
                                                      },
                                                      {}}),
                         Name);

TEST(Polyline, BufferGrowsByOneAndIsLeftByInitAndStop) {
    TJGdata d;
    for (int i = 1; i <= 5; ++i) {
        d.S_PLineSet(i, 0, i + 1, 0);
        EXPECT_EQ(d.t_PLineN, i);
        // The count and the size of the buffer grow together, one entry for each call.
        EXPECT_EQ(d.t_PLine.size(), static_cast<std::size_t>(i));
    }
    EXPECT_EQ(d.t_PLine[4].x2, 6.0);
    // Neither starting nor stopping touches the buffer: segments collected before S_Init are still
    // there afterwards and would go into the next polyline written.
    d.S_Init();
    d.StopJwwGaibu();
    EXPECT_EQ(d.t_PLineN, 5);
    // The one call here that empties the buffer; it takes both the count and the array back to 0.
    d.S_PLineReset();
    EXPECT_EQ(d.t_PLineN, 0);
    EXPECT_EQ(d.t_PLine.size(), 0u);
}

// A count that a caller set beyond the buffer is not read or written past
// its end.
TEST(Polyline, CountBeyondTheBufferStaysInside) {
    TJGdata d;
    d.S_PLineSet(0, 0, 1, 0);
    // The count is a public field and can disagree with the array, which holds one entry here.
    d.t_PLineN = 50;
    d.S_PLine();
    // The number of entries really held also decides about the brackets: with one segment in the
    // buffer there is no pl or #, although the count said 50.
    EXPECT_THAT(Lines(d), ElementsAre("0 0 1 0"));
    d.S_PLineSet(1, 0, 2, 0);
    // The new segment goes right behind the one that exists, so the count becomes 2 and not 51,
    // and count and size agree again.
    EXPECT_EQ(d.t_PLineN, 2);
    EXPECT_EQ(d.t_PLine.size(), 2u);
}

// The entity commands write no attribute command of their own.
TEST(EntityCommands, WriteNoAttributes) {
    TJGdata d;
    d.S_Init();
    // A caller that wants a certain layer, colour or line type has to write those commands itself
    // before the entity; otherwise the entity takes whatever is in force when the file is read.
    d.S_Line(0, 0, 1, 1);
    d.S_Solid2(0, 0, 1, 1);
    d.S_Text(0, 0, 0, 1, 0, u"a");
    EXPECT_THAT(Lines(d), ElementsAre("0 0 1 1", "sl 0 0 1 1", "ch 0 0 1 0 \"a"));
}

}  // namespace
