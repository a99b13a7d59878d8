// Attribute commands: written only when the value changes or is forced.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/CaseName.h"
#include "gaibu/JwwGaibu.h"
#include "gaibu/rules/AttrRules.h"
#include "tests/TestAccess.h"
#include "tests/WriterTestUtil.h"

namespace {

using A = TJGdataAccess;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using writertest::Lines;

// A sequence of calls on a store right after S_Init, and the lines it must
// leave in the output buffer.
struct SequenceCase {
    // Becomes the test's name suffix through the lambda at the end of the table, so it must be
    // unique there and hold only characters that googletest takes in a test name: letters, digits
    // and underscores.
    const char* name;
    std::function<void(TJGdata&)> calls;
    // Compared as a whole and in order, so one command too many fails a case just as a missing one
    // does. A call that should write nothing shows up only as a line that is absent here.
    std::vector<std::string> lines;
};

// googletest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the raw bytes of the struct, the std::function included.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class AttrSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

// Each case gets a store of its own, so nothing remembered in one sequence can silence a command
// in the next. S_Init comes before the calls because it sets the state in which the first command
// of a kind is written even if its value is unchanged.
TEST_P(AttrSequenceTest, WritesExactlyTheseLines) {
    TJGdata d;
    d.S_Init();
    GetParam().calls(d);
    EXPECT_EQ(Lines(d), GetParam().lines);
}

const std::u16string kDefaultFont = u"<ＭＳ ゴシック>";

INSTANTIATE_TEST_SUITE_P(
    Sequences, AttrSequenceTest,
    ::testing::Values(
        // Forced after S_Init although unchanged; then remembered.
        SequenceCase{"ColourForcedThenRemembered",
                     [](TJGdata& d) {
                         d.S_Col(1, 0);
                         d.S_Col(1, 0);
                     },
                     {"lc1"}},
        // A new layer group forces the layer that follows it.
        SequenceCase{"GroupForcesLayer",
                     [](TJGdata& d) {
                         // The second S_Lay(0) is silent, yet after lg4 the same layer 0 is
                         // written again. Repeating S_LGrp(4) writes nothing and so does not force
                         // the layer either, which is why the last S_Lay(0) leaves no line.
                         d.S_LGrp(3);
                         d.S_Lay(0);
                         d.S_Lay(0);
                         d.S_LGrp(4);
                         d.S_Lay(0);
                         d.S_LGrp(4);
                         d.S_Lay(0);
                     },
                     {"lg3", "ly0", "lg4", "ly0"}},
        SequenceCase{"GroupAndLayerInHex",
                     [](TJGdata& d) {
                         // Numbers go out in upper-case hex without a range check: 10 is A, 26 is
                         // 1A, and -1 appears as its 32-bit pattern FFFFFFFF.
                         d.S_LGrp(10);
                         d.S_Lay(15);
                         d.S_LGrp(26);
                         d.S_Lay(-1);
                     },
                     {"lgA", "lyF", "lg1A", "lyFFFFFFFF"}},
        SequenceCase{"ColourIndexMapping",
                     [](TJGdata& d) {
                         // The last argument chooses the mapping. With 1, index 12 becomes 12 + 91
                         // = 103, 0 and below become CurCol, and 9 stays 9; with 0 the number is
                         // written as it is. S_Col(-3, 1) gives 7 again, which has just been
                         // written, so it adds no line.
                         d.CurCol = 7;
                         d.S_Col(12, 1);
                         d.S_Col(12, 0);
                         d.S_Col(0, 1);
                         d.S_Col(-3, 1);
                         d.S_Col(9, 1);
                     },
                     {"lc103", "lc12", "lc7", "lc9"}},
        SequenceCase{"LineTypeIndexMapping",
                     [](TJGdata& d) {
                         // With mapping on, 10 becomes 11 and 19 becomes 31, while 9 stays 9.
                         // S_Ltp(9, 0) then finds 9 already set and is silent: what is compared is
                         // the mapped number, not the argument. Without mapping 40 goes out
                         // unchanged.
                         d.S_Ltp(10, 1);
                         d.S_Ltp(19, 1);
                         d.S_Ltp(9, 1);
                         d.S_Ltp(9, 0);
                         d.S_Ltp(40, 0);
                     },
                     {"lt11", "lt31", "lt9", "lt40"}},
        SequenceCase{"WidthNeedsWidthsInTheExchangeFile",
                     [](TJGdata& d) {
                         // WidF is not set here, and then neither a width of its own nor -1 for
                         // the current one gives a line, although S_Init has just asked for a
                         // forced write.
                         d.S_Wid(5);
                         d.S_Wid(-1);
                     },
                     {}},
        SequenceCase{"WidthRangeAndCurrentWidth",
                     [](TJGdata& d) {
                         // Only -1 stands for CurWid; -2 is merely out of range and becomes 0, as
                         // 40000 does. 30000 still passes. S_Wid(3) is silent because the call
                         // before it resolved -1 to 3 and that result was remembered.
                         d.WidF = true;
                         d.CurWid = 3;
                         d.S_Wid(40000);
                         d.S_Wid(-1);
                         d.S_Wid(3);
                         d.S_Wid(-2);
                         d.S_Wid(30000);
                     },
                     {"lw0", "lw3", "lw0", "lw30000"}},
        SequenceCase{"CurrentWidthOutOfRange",
                     [](TJGdata& d) {
                         // The range check comes after -1 has been replaced by CurWid, so a bad
                         // current width ends as 0 too.
                         d.WidF = true;
                         d.CurWid = 40000;
                         d.S_Wid(-1);
                     },
                     {"lw0"}},
        SequenceCase{"TextBaseCode",
                     [](TJGdata& d) {
                         // Codes outside the range become 0 and 8 is still valid. So 9 writes cc0,
                         // and -1 gives the same 0 and is silent.
                         d.S_Mbs(9);
                         d.S_Mbs(-1);
                         d.S_Mbs(8);
                         d.S_Mbs(8);
                     },
                     {"cc0", "cc8"}},
        SequenceCase{"FontForcedThenRemembered",
                     [](TJGdata& d) {
                         d.S_Font(kDefaultFont);
                         d.S_Font(kDefaultFont);
                         d.S_Font(u"<Mincho P>");
                     },
                     {"cn\"$<ＭＳ ゴシック>", "cn\"$<Mincho P>"}},
        SequenceCase{"EmptyFontIsTheCurrentFont",
                     [](TJGdata& d) {
                         // Both the empty string and the bare brackets are replaced by CurFont
                         // before the comparison. All three calls therefore mean <Gothic>, and
                         // only the first writes.
                         d.CurFont = u"<Gothic>";
                         d.S_Font(u"");
                         d.S_Font(u"<>");
                         d.S_Font(u"<Gothic>");
                     },
                     {"cn\"$<Gothic>"}},
        SequenceCase{
            "NoCurrentFontGivesTheBareCommand", [](TJGdata& d) { d.S_Font(u"<>"); }, {"cn\"$"}},
        // A line break in a font name would cut the command in two.
        SequenceCase{"FontLineBreaksBecomeBlanks",
                     [](TJGdata& d) {
                         // CR and LF turn into one blank each, hence two blanks. The comparison
                         // uses the cleaned name: the raw name repeated and the name already
                         // spelled with two blanks are both silent.
                         d.S_Font(u"<A\r\nB>");
                         d.S_Font(u"<A\r\nB>");
                         d.S_Font(u"<A  B>");
                     },
                     {"cn\"$<A  B>"}},
        SequenceCase{"PointColour",
                     [](TJGdata& d) {
                         // Index 12 is mapped to 103 before it is compared, so the unmapped 103
                         // that follows counts as unchanged.
                         d.S_PCol(1, 0);
                         d.S_PCol(1, 0);
                         d.S_PCol(12, 1);
                         d.S_PCol(103, 0);
                     },
                     {"pn1", "pn103"}},
        // Line colour and solid colour share "lc": each undoes the other.
        SequenceCase{"SolidColourAndLineColourAlternate",
                     [](TJGdata& d) {
                         d.S_SCol(255);
                         d.S_Col(3, 0);
                         d.S_SCol(255);
                         d.S_Col(3, 0);
                     },
                     {"lc10 255", "lc3", "lc10 255", "lc3"}},
        SequenceCase{"SolidColourRemembered",
                     [](TJGdata& d) {
                         // Red is the lowest byte, so the components 255, 0, 0 make 255, the value
                         // already set, and the call is silent.
                         d.S_SCol(255);
                         d.S_SCol(255);
                         d.S_SColRGB(255, 0, 0);
                         d.S_SCol(256);
                     },
                     {"lc10 255", "lc10 256"}},
        SequenceCase{"SolidColourRange",
                     [](TJGdata& d) {
                         // 16777215 is 0xFFFFFF, the largest value of three bytes. Anything below
                         // 0 or above that is written as 0, not cut to the nearest limit.
                         d.S_SCol(-5);
                         d.S_SCol(16777215);
                         d.S_SCol(16777216);
                     },
                     {"lc10 0", "lc10 16777215", "lc10 0"}},
        SequenceCase{"SolidColourFromComponents",
                     [](TJGdata& d) {
                         // The value is red + green * 256 + blue * 65536, and a component outside
                         // 0 to 255 counts as 0. The first call gives 255 + 128 * 256 = 33023 with
                         // the blue of 300 dropped, the second 255 * 65536 = 16711680.
                         d.S_SColRGB(255, 128, 300);
                         d.S_SColRGB(-1, 0, 255);
                     },
                     {"lc10 33023", "lc10 16711680"}},
        // Line colour 10 written as a line colour leaves the solid colour as
        // the writer last knew it.
        SequenceCase{"LineColourTenThenSameSolidColour",
                     [](TJGdata& d) {
                         d.S_Col(10, 0);
                         d.S_SCol(0);
                         d.S_SCol(1);
                     },
                     {"lc10", "lc10 1"}},
        SequenceCase{"FreeTextStyle",
                     [](TJGdata& d) {
                         // One changed part is enough to write the whole command again: first the
                         // spacing value 0.5, then the colour, where 12 is mapped to 103 by the
                         // last argument.
                         d.S_Mjs(0, 2.5, 2.5, 0, 1, 0);
                         d.S_Mjs(0, 2.5, 2.5, 0, 1, 0);
                         d.S_Mjs(0, 2.5, 2.5, 0.5, 1, 0);
                         d.S_Mjs(0, 2.5, 2.5, 0.5, 12, 1);
                     },
                     {"cn0 2.5 2.5 0 1", "cn0 2.5 2.5 0.5 1", "cn0 2.5 2.5 0.5 103"}},
        SequenceCase{"NumberedTextStyleIgnoresSizes",
                     [](TJGdata& d) {
                         // For styles 1 to 10 only the number is compared, so the second call is
                         // silent despite its other sizes. Style 0 carries its sizes and colour in
                         // the command.
                         d.S_Mjs(3, 9, 9, 9, 9, 0);
                         d.S_Mjs(3, 1, 1, 1, 1, 0);
                         d.S_Mjs(10, 0, 0, 0, 0, 0);
                         d.S_Mjs(0, 2, 2, 0, 1, 0);
                     },
                     {"cn3", "cn10", "cn0 2 2 0 1"}},
        SequenceCase{"TextStyleOutOfRangeIsTheCurrentFreeStyle",
                     [](TJGdata& d) {
                         // 11 lies beyond the last numbered style, so the arguments are ignored
                         // and CurMjs is used. As that is 0, the sizes and colour come from the
                         // CurMjs fields too.
                         d.CurMjs = 0;
                         d.CurMjsW = 4;
                         d.CurMjsH = 5;
                         d.CurMjsD = 0.25;
                         d.CurMjsC = 6;
                         d.S_Mjs(11, 1, 1, 1, 1, 0);
                     },
                     {"cn0 4 5 0.25 6"}},
        SequenceCase{"TextStyleOutOfRangeIsTheCurrentStyle",
                     [](TJGdata& d) {
                         d.CurMjs = 4;
                         d.S_Mjs(-1, 1, 1, 1, 1, 0);
                     },
                     {"cn4"}},
        SequenceCase{"AttributeBits",
                     [](TJGdata& d) {
                         // Bits 1, 2, 4, 8 and 16 stand for z1 to z5, but z5 suppresses z4: 24 is
                         // 8 + 16 and gives z5 alone, 31 gives z1, z2, z3 and z5. Neither 0 nor 64
                         // writes anything. Nothing is remembered, so S_Attr(1) twice gives z1
                         // twice.
                         d.S_Attr(24);
                         d.S_Attr(0);
                         d.S_Attr(31);
                         d.S_Attr(8);
                         d.S_Attr(1);
                         d.S_Attr(1);
                         d.S_Attr(64);
                     },
                     {"z5", "z1", "z2", "z3", "z5", "z4", "z1", "z1"}},
        SequenceCase{"AttributeFlags",
                     [](TJGdata& d) {
                         // The five flags follow the same rule as the bits, z5 winning over z4 in
                         // the second call. A nonzero value such as 7 or -1 counts as set.
                         d.S_Attr(true, false, false, true, false);
                         d.S_Attr(false, true, false, true, true);
                         d.S_Attr(0, 0, 7, 0, 0);
                         d.S_Attr(0, 0, 0, -1, 0);
                     },
                     {"z1", "z4", "z2", "z5", "z3", "z4"}},
        SequenceCase{"AreaWithoutAreaLine",
                     [](TJGdata& d) {
                         // The area is written on each call, even when it is the same as before.
                         d.S_Area();
                         d.S_Area();
                     },
                     {"hn 0 0 0 0", "hn 0 0 0 0"}},
        SequenceCase{"Area",
                     [](TJGdata& d) {
                         // Whole numbers go out without a decimal point and an exponent with a
                         // capital E and no plus sign.
                         d.AreaX1 = 1.5;
                         d.AreaY1 = -2;
                         d.AreaX2 = 1189;
                         d.AreaY2 = 1.5e20;
                         d.S_Area();
                     },
                     {"hn 1.5 -2 1189 1.5E20"}}),
    [](const auto& param) { return std::string(param.param.name); });

// What the calls leave in the running state, not only in the buffer.
TEST(AttrState, WidthWithoutWidthsTouchesNothing) {
    // With WidF unset S_Wid must return before it stores anything: the remembered 7 stays and so
    // does the flag, which leaves the forced write still due.
    TJGdata d;
    d.S_Init();
    A::w_Wid(d) = 7;
    d.S_Wid(5);
    EXPECT_EQ(A::w_Wid(d), 7);
    EXPECT_TRUE(A::w_FlgWid(d));
}

TEST(AttrState, SolidColourLeavesLineColourTen) {
    TJGdata d;
    d.S_Init();
    // A single lc10 command settles both the line colour, now 10, and the solid colour, 255 + 128
    // * 256 = 33023. That is why both force flags are down afterwards.
    d.S_SColRGB(255, 128, 300);
    EXPECT_EQ(A::w_Col(d), 10);
    EXPECT_EQ(A::w_SlCol(d), 33023);
    EXPECT_FALSE(A::w_FlgCol(d));
    EXPECT_FALSE(A::w_FlgSCol(d));
    d.S_Col(10, 0);  // already 10: nothing
    // One line in the buffer: the solid colour, with nothing added by S_Col.
    EXPECT_EQ(d.t_MemN, 1);
}

TEST(AttrState, NumberedTextStyleKeepsTheFreeSizes) {
    TJGdata d;
    d.S_Init();
    d.S_Mjs(0, 2.5, 3.5, 0.5, 4, 0);
    // The 9s must not reach the remembered sizes and colour, which still hold what the style 0
    // call set.
    d.S_Mjs(3, 9, 9, 9, 9, 0);
    EXPECT_EQ(A::w_Mjs(d), 3);
    EXPECT_EQ(A::w_MjsW(d), 2.5);
    EXPECT_EQ(A::w_MjsH(d), 3.5);
    EXPECT_EQ(A::w_MjsD(d), 0.5);
    EXPECT_EQ(A::w_MjsC(d), 4);
}

struct MapCase {
    int32_t index;
    int32_t colour;
    int32_t lineType;
};

class IndexMappingTest : public ::testing::TestWithParam<MapCase> {};

// CurCol and CurLtp differ, so a mapping that took the wrong one of the two would be noticed at -5
// and 0.
TEST_P(IndexMappingTest, ColourAndLineType) {
    TJGdata d;
    d.CurCol = 5;
    d.CurLtp = 6;
    EXPECT_EQ(jww::rules::GetColNo(d, GetParam().index), GetParam().colour);
    EXPECT_EQ(jww::rules::GetLtpNo(d, GetParam().index), GetParam().lineType);
}

// The rows sit on both sides of each step. Colours from 10 on gain 91 (10 to 101, 25 to 116). Line
// types from 10 to 18 gain 1 (18 to 19) and from 19 on gain 12 (19 to 31, 25 to 37).
INSTANTIATE_TEST_SUITE_P(
    Table, IndexMappingTest,
    ::testing::Values(MapCase{-5, 5, 6}, MapCase{0, 5, 6}, MapCase{1, 1, 1}, MapCase{9, 9, 9},
                      MapCase{10, 101, 11}, MapCase{11, 102, 12}, MapCase{18, 109, 19},
                      MapCase{19, 110, 31}, MapCase{20, 111, 32}, MapCase{25, 116, 37}),
    [](const auto& p) { return testname::CaseName(p.index, std::to_string(p.param.index)); });

// Indexes near the top of the integer range must not overflow (the
// sanitizer build checks this).
TEST(IndexMapping, HugeIndexesDoNotOverflow) {
    TJGdata d;
    d.S_Init();
    // The mapping adds an offset to large indexes, and 2147483647 + 91 does not fit in int32_t;
    // signed overflow is undefined behaviour.
    d.S_Col(std::numeric_limits<int32_t>::max(), 1);
    d.S_Ltp(std::numeric_limits<int32_t>::max(), 1);
    d.S_PCol(std::numeric_limits<int32_t>::max(), 1);
    d.S_Mjs(0, 1, 1, 0, std::numeric_limits<int32_t>::max(), 1);
    // Each of the four calls must still write its one line; the numbers in them are left open.
    EXPECT_EQ(d.t_MemN, 4);
}

}  // namespace
