// The exchange-file reader: settings and attribute commands, the order in
// which commands are recognised, the current attributes taken from the first
// command of each kind, and loading files in every encoding and line ending.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/CaseName.h"
#include "tests/ReaderTestUtil.h"

namespace {

using namespace readertest;

// ---------------------------------------------------------------------------
// Settings and attribute commands: lines fed to a new store, then a check.

struct CmdCase {
    // Used as the test's name suffix, which GoogleTest limits to letters, digits and underscores
    // and which must be unique within the suite.
    const char* name;
    // Read in order into one store, so a later line sees the layer group, flags and polyline state
    // that the earlier ones left.
    std::vector<std::u16string> lines;
    std::function<void(TJGdata&)> check;
};

class Commands : public ::testing::TestWithParam<CmdCase> {};

// A new store for each row lets a check compare against initial values, such as a scale of 1.0 or
// a text width of 2.0, without setting them first.
TEST_P(Commands, SetTheStore) {
    const CmdCase& c = GetParam();
    TJGdata d;
    for (const auto& s : c.lines) A::ReadTempLine(d, s);
    c.check(d);
    // This holds for every row, so a row about too few values must not come to four tokens: "hcw 1
    // 2 3" would read as a line segment, as the Order table below shows. That is why the short
    // rows here use other counts.
    EXPECT_EQ(d.EntN, 0) << "no command of this table makes an entity";
}

// Puts a blank before each number, so the result can be joined straight to a keyword: Numbers(5,
// 3) gives " 5 6 7", and "hs" in front makes "hs 5 6 7". A count of 0 gives an empty string.
std::u16string Numbers(int from, int count) {
    std::u16string s;
    for (int k = 0; k < count; ++k) {
        s += u' ';
        // std::to_string gives only ASCII digits and perhaps a minus sign, so widening char by
        // char yields correct UTF-16.
        for (char ch : std::to_string(from + k)) s += static_cast<char16_t>(ch);
    }
    return s;
}

// Rows tell first from last: a Cur member keeps what the first command of its kind gave, while a
// w_ accessor shows the running value. The z rows add bits, z1 being 1 and z4 being 8, so z1, z1,
// z4 give 9; z1 to z5 give 31, and z6 and z0 change nothing. A cc digit that is out of range puts
// the base code back to 0 instead of keeping the 5 before it.
const CmdCase kCmdCases[] = {
    {"FilePathKeepsBlanks",
     {u"file=C:\\Data\\Site plan 1"},
     [](TJGdata& d) { EXPECT_EQ(d.ZumenFile, u"C:\\Data\\Site plan 1"); }},
    {"FileAnywhereInKeywordWins",
     {u"lgfile=x 1 2"},
     [](TJGdata& d) {
         // "file=" is looked for anywhere; the first five characters go.
         EXPECT_EQ(d.ZumenFile, u"e=x 1 2");
         // The line begins with lg, but the flag is still set, so it was not also taken as a layer
         // group command; the first lg would have cleared it.
         EXPECT_TRUE(A::w_FlgLGrp(d));
     }},
    {"AxisAngle", {u"hk 12.5"}, [](TJGdata& d) { EXPECT_EQ(d.Jikukaku, 12.5); }},
    {"AxisAngleNeedsValue", {u"hk"}, [](TJGdata& d) { EXPECT_EQ(d.Jikukaku, 0.0); }},
    {"Scales",
     {u"hs" + Numbers(1, 16)},
     [](TJGdata& d) {
         // The table starts at index 0, unlike the text style and colour tables: the first value,
         // 1, lands in LGrpScale[0].
         for (int j = 0; j < 16; ++j) EXPECT_EQ(d.LGrpScale[j], j + 1.0);
     }},
    {"FifteenScalesChangeNothing",
     {u"hs" + Numbers(5, 15)},
     [](TJGdata& d) {
         // One value short of sixteen, the command is dropped as a whole. Storing the values that
         // did arrive would put 5 in the first entry, where the initial 1.0 must remain.
         for (double s : d.LGrpScale) EXPECT_EQ(s, 1.0);
     }},
    {"PaperSize",
     {u"hzs 420 297"},
     [](TJGdata& d) {
         EXPECT_EQ(d.ZumenXsize, 420.0);
         EXPECT_EQ(d.ZumenYsize, 297.0);
     }},
    {"TextStyleTables",
     {u"hcw" + Numbers(1, 10), u"hch" + Numbers(11, 10), u"hcd" + Numbers(21, 10),
      u"hcc" + Numbers(31, 10)},
     [](TJGdata& d) {
         // Styles are numbered from 1. The four commands fill one column each, and their ranges
         // start ten apart, so a value stored in the wrong column or one place off cannot match.
         for (int k = 1; k <= 10; ++k) {
             EXPECT_EQ(d.Mojisyu[k].W, k);
             EXPECT_EQ(d.Mojisyu[k].H, k + 10);
             EXPECT_EQ(d.Mojisyu[k].D, k + 20);
             EXPECT_EQ(d.Mojisyu[k].C, k + 30);
         }
     }},
    {"TextStyleTableNeedsTenValues",
     {u"hcw" + Numbers(7, 9), u"hcc 1 2 3 4 5"},
     [](TJGdata& d) {
         for (int k = 1; k <= 10; ++k) {
             // Nine widths and five colours are both too few, so the initial 3.0 and 2 stay in all
             // ten styles.
             EXPECT_EQ(d.Mojisyu[k].W, 3.0);
             EXPECT_EQ(d.Mojisyu[k].C, 2);
         }
     }},
    {"Zusun", {u"bz"}, [](TJGdata& d) { EXPECT_TRUE(d.Zusun); }},
    {"Area",
     {u"hn -1 -2.5 3e2 4"},
     [](TJGdata& d) {
         EXPECT_EQ(d.AreaX1, -1.0);
         EXPECT_EQ(d.AreaY1, -2.5);
         // Numbers may carry an exponent: 3e2 is 300.
         EXPECT_EQ(d.AreaX2, 300.0);
         EXPECT_EQ(d.AreaY2, 4.0);
     }},
    {"ColourTable",
     {u"hrgb 1 2 3 4 5 6 7 $FF"},
     [](TJGdata& d) {
         for (int k = 1; k <= 7; ++k) EXPECT_EQ(d.RGB[k], k);
         // A dollar sign marks a hexadecimal value, so $FF is 255. Entry 9 got no value and keeps
         // 0.
         EXPECT_EQ(d.RGB[8], 255);
         EXPECT_EQ(d.RGB[9], 0);
     }},
    {"ColourTableKeepsFirst356",
     {u"hrgb" + Numbers(1, 390)},
     [](TJGdata& d) {
         // Entries are numbered from 1, so 357 elements reach index 356. The 34 surplus values of
         // the 390 are ignored and do not make the table grow.
         EXPECT_EQ(d.RGB.size(), 357u);
         EXPECT_EQ(d.RGB[1], 1);
         EXPECT_EQ(d.RGB[356], 356);
     }},
    {"LayerGroupHexEitherCase",
     {u"lgA 3", u"lgb 4"},
     [](TJGdata& d) {
         EXPECT_EQ(d.LGrpStat[10], 3);
         EXPECT_EQ(d.LGrpStat[11], 4);
         // lgA came first, so it stays the current group, while the running group moves on to 11
         // with lgb.
         EXPECT_EQ(d.CurLGrp, 10);
         EXPECT_EQ(A::w_LGrp(d), 11);
     }},
    {"LayerGroupReadsOneCharacter",
     {u"lg12 5"},
     [](TJGdata& d) {
         // Only the 1 after lg names the group. The 2 is skipped, and the state comes from the
         // next token, 5.
         EXPECT_EQ(A::w_LGrp(d), 1);
         EXPECT_EQ(d.LGrpStat[1], 5);
     }},
    {"LayerGroupNonHexSelects0",
     {u"lg5", u"lgz 7", u"lg"},
     [](TJGdata& d) {
         EXPECT_EQ(A::w_LGrp(d), 0);
         // Both "lgz 7" and the bare "lg" select group 0, but only the first has a state to store,
         // and the bare one leaves that 7 alone.
         EXPECT_EQ(d.LGrpStat[0], 7);
         EXPECT_EQ(d.CurLGrp, 5);
     }},
    {"LayerUnderCurrentGroup",
     {u"lg2", u"lyF 9"},
     [](TJGdata& d) {
         EXPECT_EQ(A::w_Lay(d), 15);
         // Layer states lie in one flat table at group * 16 + layer, so layer F of group 2 is
         // entry 47. The group must therefore be read before its layers.
         EXPECT_EQ(d.LayStat[2 * 16 + 15], 9);
     }},
    {"StatelessLayerTouchesNoTable",
     {u"lg3", u"ly4"},
     [](TJGdata& d) {
         // The commands still select group 3 and layer 4; without a second token there is just no
         // state to store.
         for (int v : d.LGrpStat) EXPECT_EQ(v, 0);
         for (int v : d.LayStat) EXPECT_EQ(v, 0);
     }},
    {"Names",
     {u"lgnFirst floor", u"lg3", u"lgn Floor", u"ly2", u"lynDoor\tframe  A"},
     [](TJGdata& d) {
         // No lg has been read yet, so the name goes to group 0.
         EXPECT_EQ(d.LGrpName[0], u"First floor");
         EXPECT_EQ(d.LGrpName[3], u" Floor");
         // Entry 50, from group 3 and layer 2. The tab and the double blank each come out as one
         // blank, since the name is put together again from tokens, whereas a file path keeps its
         // blanks as written.
         EXPECT_EQ(d.LayName[3 * 16 + 2], u"Door frame A");
     }},
    {"NamesDoNotEndPolyline",
     {u"pl", u"lgnX", u"lynY", u"z1", u"hp1 0 0", u"hhp3", u"hk 1"},
     [](TJGdata& d) { EXPECT_TRUE(A::w_CrvFl(d)); }},
    {"ColourTenCarriesSolidColour",
     {u"lc10 255"},
     [](TJGdata& d) {
         EXPECT_EQ(A::w_Col(d), 10);
         // For colour 10 the second token is the solid colour, which is held apart from the pen
         // colour.
         EXPECT_EQ(A::w_SlCol(d), 255);
     }},
    {"OtherColourLeavesSolidColour",
     {u"lc10 255", u"lc3 65280", u"lc10"},
     [](TJGdata& d) {
         EXPECT_EQ(A::w_Col(d), 10);
         // The 65280 after lc3 is ignored, because only colour 10 takes a second value. The bare
         // lc10 then brings no value of its own and finds 255 still there.
         EXPECT_EQ(A::w_SlCol(d), 255);
         EXPECT_EQ(d.CurCol, 10);
     }},
    {"TypeAndWidth",
     {u"lt3", u"lt$A", u"lw5"},
     [](TJGdata& d) {
         EXPECT_EQ(d.CurLtp, 3);
         // The type may be hexadecimal too: lt$A is 10.
         EXPECT_EQ(A::w_Ltp(d), 10);
         EXPECT_EQ(A::w_Wid(d), 5);
         // Set once a width command has been read. The next row shows that colour and type
         // commands leave it false.
         EXPECT_TRUE(d.WidF);
     }},
    {"NoWidthNoWidF", {u"lc1", u"lt1"}, [](TJGdata& d) { EXPECT_FALSE(d.WidF); }},
    {"FirstNonEmptyFontIsCurrent",
     {u"cn$", u"cn$Century", u"cn$Arial"},
     [](TJGdata& d) {
         // The empty "cn$" does not use up the first place, so Century becomes the current font;
         // Arial, read last, is the running one.
         EXPECT_EQ(d.CurFont, u"Century");
         EXPECT_EQ(A::w_Font(d), u"Arial");
     }},
    {"QuotedFontKeepsBlank",
     {u"cn\"$ＭＳ 明朝"},
     [](TJGdata& d) { EXPECT_EQ(A::w_Font(d), u"ＭＳ 明朝"); }},
    {"FreeStyleWithSizes",
     {u"cn0 2.5 2.5 0.5 3"},
     [](TJGdata& d) {
         // Being the first cn, this one sets the current style and sizes as well as the running
         // sizes. The values stand in the order width, height, spacing, colour.
         EXPECT_EQ(d.CurMjs, 0);
         EXPECT_EQ(d.CurMjsW, 2.5);
         EXPECT_EQ(d.CurMjsH, 2.5);
         EXPECT_EQ(d.CurMjsD, 0.5);
         EXPECT_EQ(d.CurMjsC, 3);
         EXPECT_EQ(A::w_MjsW(d), 2.5);
         EXPECT_EQ(A::w_MjsD(d), 0.5);
         EXPECT_EQ(A::w_MjsC(d), 3);
     }},
    {"FreeStyleWithoutAllSizes",
     {u"cn0 2.5"},
     [](TJGdata& d) {
         EXPECT_EQ(A::w_Mjs(d), 0);
         // The style changes to 0 even so, but a single size out of four is not taken and the
         // width stays at its initial 2.0.
         EXPECT_EQ(A::w_MjsW(d), 2.0);
         EXPECT_EQ(d.CurMjsW, 2.0);
     }},
    {"NumberedStyleLeavesFreeSizes",
     {u"cn0 4 5 1 7", u"cn3 9 9 9 9"},
     [](TJGdata& d) {
         EXPECT_EQ(d.CurMjs, 0);
         EXPECT_EQ(A::w_Mjs(d), 3);
         // The four nines after cn3 are ignored: sizes are taken with style 0 only, so those of
         // the earlier cn0 remain.
         EXPECT_EQ(A::w_MjsW(d), 4.0);
         EXPECT_EQ(A::w_MjsC(d), 7);
     }},
    {"LaterFreeSizesOnlyRunning",
     {u"cn5", u"cn0 4 5 1 7"},
     [](TJGdata& d) {
         EXPECT_EQ(d.CurMjs, 5);
         // cn5 has already taken the first place, so the sizes of the later cn0 reach the running
         // state and not the current sizes.
         EXPECT_EQ(d.CurMjsW, 2.0);
         EXPECT_EQ(A::w_MjsW(d), 4.0);
     }},
    {"BaseCode", {u"cc5"}, [](TJGdata& d) { EXPECT_EQ(A::w_Mbs(d), 5); }},
    {"BaseCodeOutOfRange", {u"cc5", u"cc9"}, [](TJGdata& d) { EXPECT_EQ(A::w_Mbs(d), 0); }},
    {"BaseCodeOneCharacter", {u"cc12"}, [](TJGdata& d) { EXPECT_EQ(A::w_Mbs(d), 1); }},
    {"AttributeBitsOnce", {u"z1", u"z1", u"z4"}, [](TJGdata& d) { EXPECT_EQ(A::w_Attr(d), 9); }},
    {"AllAttributeBits",
     {u"z1", u"z2", u"z3", u"z4", u"z5", u"z6", u"z0"},
     [](TJGdata& d) { EXPECT_EQ(A::w_Attr(d), 31); }},
    {"PointColour", {u"pn6"}, [](TJGdata& d) { EXPECT_EQ(A::w_PtCol(d), 6); }},
    {"IndexPointSuffixes",
     {u"hp3- 1.5 2.5", u"hp5ln 10 20", u"hp7ci 1 2", u"hp8ch 3 4", u"hp99 5 6"},
     [](TJGdata& d) {
         const TJwwIndPoint& p3 = d.IPoints[3];
         EXPECT_TRUE(p3.flg);
         EXPECT_EQ(p3.x, 1.5);
         EXPECT_EQ(p3.y, 2.5);
         // The suffix chooses sta: "-" gives 1, ln 2, ci 3, ch 4, and no suffix 0.
         EXPECT_EQ(p3.sta, 1);
         EXPECT_EQ(d.IPoints[5].sta, 2);
         EXPECT_EQ(d.IPoints[5].y, 20.0);
         EXPECT_EQ(d.IPoints[7].sta, 3);
         EXPECT_EQ(d.IPoints[8].sta, 4);
         EXPECT_EQ(d.IPoints[99].sta, 0);
         EXPECT_TRUE(d.IPoints[99].flg);
         // Counts the commands accepted, not the highest index, which is 99 here.
         EXPECT_EQ(d.IPointN, 5);
     }},
    {"IndexPointOutOfRangeOrShort",
     {u"hp100 1 1", u"hp0 1 1", u"hp-3 1 1", u"hp3 1.5", u"hpx 1 1"},
     [](TJGdata& d) {
         // Indices run from 1 to 99, so 100, 0 and -3 are refused. "hp3 1.5" lacks its y, and hpx
         // has no number.
         EXPECT_EQ(d.IPointN, 0);
         for (const auto& p : d.IPoints) EXPECT_FALSE(p.flg);
     }},
    {"IndexPointTwiceCountsTwice",
     {u"hp4 1 1", u"hp4 2 2"},
     [](TJGdata& d) {
         // The second command overwrites the coordinates of point 4 but is still counted, so
         // IPointN may exceed the number of points in use.
         EXPECT_EQ(d.IPointN, 2);
         EXPECT_EQ(d.IPoints[4].x, 2.0);
     }},
    {"IndexPointNumberSuffix", {u"hhp12ci"}, [](TJGdata& d) { EXPECT_EQ(A::w_IPNo(d), 12); }},
    {"IndexPointNumberPlain",
     {u"hhp12ci", u"hhp7"},
     [](TJGdata& d) { EXPECT_EQ(A::w_IPNo(d), 7); }},
    {"IndexPointNumberLn", {u"hhp7ln"}, [](TJGdata& d) { EXPECT_EQ(A::w_IPNo(d), 7); }},
    {"IndexPointNumberNone", {u"hhp5", u"hhp"}, [](TJGdata& d) { EXPECT_EQ(A::w_IPNo(d), 0); }},
};

INSTANTIATE_TEST_SUITE_P(Reader, Commands, ::testing::ValuesIn(kCmdCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Order of recognition: a four-token line is a line segment only when no
// earlier test holds. Each line here has four tokens.

struct OrderCase {
    std::u16string line;
    // True when the line falls through all the command tests and ends as a plain line segment.
    bool isLine;
};

class Order : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Order, FourTokensAreALineOnlyWhenNothingElseHolds) {
    const OrderCase& c = GetParam();
    TJGdata d;
    A::ReadTempLine(d, c.line);
    if (c.isLine) {
        ASSERT_EQ(d.EntLineN, 1);
        ASSERT_EQ(d.EntN, 1);
        // Read only after both ASSERTs, since a missing record would make the index invalid.
        const TJwwEntLine& l = d.EntLine[0];
        // The keyword reads as the number 0.
        EXPECT_EQ(l.x1, 0.0);
        EXPECT_EQ(l.y1, 1.0);
        EXPECT_EQ(l.x2, 2.0);
        EXPECT_EQ(l.y2, 3.0);
    } else {
        // EntN is left out here, as an earlier test may make an entity of another kind from the
        // same four tokens.
        EXPECT_EQ(d.EntLineN, 0);
    }
}

// Commands differ in how strictly they match. Some also need the right number of values: "hs 1 2
// 3" has three instead of sixteen, is no scale command and becomes a line. Others take the line on
// its keyword alone: hk swallows the extra values, and hpX is not a line although X is no index.
// Moving a test or loosening it in the reader changes which rows are lines.
const OrderCase kOrderCases[] = {
    {u"hcw 1 2 3", true},  {u"pt 1 2 3", true},   {u"sl 1 2 3", true},   {u"cs 1 2 3", true},
    {u"hk- 1 2 3", true},  {u"hs 1 2 3", true},   {u"hrgb 1 2 3", true}, {u"BLx 1 2 3", true},
    {u"z6 1 2 3", true},   {u"hn 1 2 3", true},   {u"hpX 1 2 3", false}, {u"hk 1 2 3", false},
    {u"bz 1 2 3", false},  {u"lc 1 2 3", false},  {u"lgx 1 2 3", false}, {u"cnX 1 2 3", false},
    {u"ccX 1 2 3", false}, {u"pnX 1 2 3", false}, {u"pl 1 2 3", false},  {u"msg 1 2 3", false},
    {u"# 1 2 3", false},   {u"z1 1 2 3", false},  {u"hp1 1 2 3", false}, {u"hhpX 1 2 3", false},
    {u"ci 1 2 3", false},  {u"BL 1 2 3", false},  {u"hzs 1 2 3", false},
};

// The lines contain blanks and signs that GoogleTest names cannot hold, so CaseName builds each
// name from the row's index and its text.
INSTANTIATE_TEST_SUITE_P(Reader, Order, ::testing::ValuesIn(kOrderCases),
                         [](const auto& p) { return testname::CaseName(p.index, p.param.line); });

TEST(Reader, WrongTokenCountsMakeNothing) {
    TJGdata d;
    // The blank at the end of "ci 0 0 5 " matters: without it the line would have four tokens,
    // like the "ci 1 2 3" above. Case matters as well, for "CH" fails here with the same shape
    // that "ch" has in the fixture below.
    Feed(d, {u"10 20 30", u"10 20 30 40 50", u"ci 0 0 5 ", u"ci 0 0 5 0 90 1", u"pt 1 2 3 4",
             u"BL 10 20", u"sl 1 2 3 4 5", u"sl 1 2 3 4 5 6 7", u"sc 1 2 3 4 5 6 7", u"ch 0 0 1 0",
             u"CH 0 0 1 0 \"x", u"Bl 1 2 3 4"});
    EXPECT_EQ(d.EntN, 0);
}

TEST(Reader, FirstCommandsGiveTheCurrentAttributes) {
    TJGdata d;
    // Two rounds of the same six commands with different values: the first round must end up in
    // the Cur members, the second in the running state.
    Feed(d, {u"lg3 1", u"ly2 2", u"lc5", u"lt2", u"lw7", u"cn4", u"lg5", u"ly6", u"lc7", u"lt8",
             u"lw9", u"cn1"});
    EXPECT_EQ(d.CurLGrp, 3);
    EXPECT_EQ(d.CurLay, 2);
    EXPECT_EQ(d.CurCol, 5);
    EXPECT_EQ(d.CurLtp, 2);
    EXPECT_EQ(d.CurWid, 7);
    EXPECT_EQ(d.CurMjs, 4);
    EXPECT_EQ(d.LGrpStat[3], 1);
    // Group 3 and layer 2 give 3 * 16 + 2 = 50.
    EXPECT_EQ(d.LayStat[50], 2);
    EXPECT_TRUE(d.WidF);
    EXPECT_EQ(A::w_LGrp(d), 5);
    EXPECT_EQ(A::w_Lay(d), 6);
    EXPECT_EQ(A::w_Col(d), 7);
    EXPECT_EQ(A::w_Ltp(d), 8);
    EXPECT_EQ(A::w_Wid(d), 9);
    EXPECT_EQ(A::w_Mjs(d), 1);
    // These flags are set until the first command of their kind; once cleared, they keep the
    // second round from changing the Cur members.
    for (auto* f :
         {&A::w_FlgLGrp, &A::w_FlgLay, &A::w_FlgCol, &A::w_FlgLtp, &A::w_FlgWid, &A::w_FlgMjs})
        EXPECT_FALSE(f(d));
    // The writer-only flags are not the reader's.
    for (auto* f : {&A::w_FlgMbs, &A::w_FlgFont, &A::w_FlgPCol, &A::w_FlgSCol}) EXPECT_TRUE(f(d));
}

TEST(Reader, SInitAfterReadingKeepsWhatWasRead) {
    TJGdata d;
    // Changes both the attributes that S_Init puts back and the ones it must leave: the z2 bit and
    // the open polyline with its number.
    Feed(d, {u"lg3", u"lc5", u"cn$Arial", u"pl", u"0 0 1 1", u"z2"});
    d.S_Init();
    EXPECT_EQ(d.CurLGrp, 3);
    EXPECT_EQ(d.CurCol, 5);
    EXPECT_EQ(d.CurFont, u"Arial");
    // The running colour and font return to their initial values, though the current ones above
    // stay as read.
    EXPECT_EQ(A::w_Col(d), 1);
    EXPECT_EQ(A::w_Font(d), u"<ＭＳ ゴシック>");
    EXPECT_TRUE(A::w_FlgCol(d));
    EXPECT_EQ(A::w_Attr(d), 2);
    EXPECT_EQ(A::w_CrvNo(d), 1);
    EXPECT_TRUE(A::w_CrvFl(d));
}

TEST(Reader, EmptyAndBlankLinesTouchNothing) {
    TJGdata d;
    // The open polyline makes a wrongly handled blank line visible: if one counted as a command
    // that ends the polyline, w_CrvFl would turn false.
    Feed(d, {u"pl", u"", u"   ", u"\t", u"\""});
    EXPECT_TRUE(A::w_CrvFl(d));
    EXPECT_EQ(A::w_CrvNo(d), 1);
    EXPECT_EQ(d.EntN, 0);
}

// ---------------------------------------------------------------------------
// Files: the same drawing in every encoding and line ending gives the same
// store; only a UTF-8 byte-order mark sets MojiCode.

const std::u16string kFixtureLines[] = {
    u"lg1 2", u"lynドア 枠ソ", u"cn\"$ＭＳ ゴシック", u"lc5", u"0 0 10 0", u"ch 1 2 1 0 \"部屋 A",
};

// The same lines in code page 932, byte for byte ("ソ" ends in 0x5C).
const std::string kFixtureCp932[] = {
    "lg1 2",
    "lyn\x83h\x83"
    "A \x98g\x83\x5C",
    "cn\"$\x82l\x82r \x83S\x83V\x83"
    "b\x83N",
    "lc5",
    "0 0 10 0",
    "ch 1 2 1 0 \"\x95\x94\x89\xAE A",
};

// A failed ASSERT leaves only this function, which is enough to protect the array reads that
// follow it.
void ExpectFixtureStore(const TJGdata& d) {
    EXPECT_EQ(d.LGrpStat[1], 2);
    // The fixture has no ly command, so the name goes to layer 0 of group 1, entry 1 * 16 + 0.
    EXPECT_EQ(d.LayName[16], u"ドア 枠ソ");
    EXPECT_EQ(d.CurFont, u"ＭＳ ゴシック");
    ASSERT_EQ(d.EntN, 2);
    ASSERT_EQ(d.EntLineN, 1);
    EXPECT_EQ(d.EntLine[0].x2, 10.0);
    EXPECT_EQ(d.EntLine[0].att.Col, 5);
    EXPECT_EQ(d.EntLine[0].att.LGrp, 1);
    ASSERT_EQ(d.EntTextN, 1);
    EXPECT_EQ(d.EntText[0].st, u"部屋 A");
    // The text takes its font from the cn line before it, so a wrongly decoded font name would
    // show here as well as in CurFont.
    EXPECT_EQ(d.EntText[0].fo, u"ＭＳ ゴシック");
    EXPECT_EQ(d.EntText[0].y1, 2.0);
}

struct FileCase {
    const char* name;
    std::function<std::string()> bytes;
    // True only for the rows that start with the UTF-8 mark; UTF-16 files leave it false like code
    // page 932.
    bool mojiCode;
};

std::string Join(const std::string* lines, std::size_t n, const std::string& eol, bool finalEol) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) {
        s += lines[k];
        // The last line goes without an ending when finalEol is false, which tests that the reader
        // still takes a line cut off by the end of the file.
        if (k + 1 < n || finalEol) s += eol;
    }
    return s;
}

std::u16string Join16(const std::u16string& eol) {
    std::u16string s;
    for (const auto& l : kFixtureLines) s += l + eol;
    return s;
}

std::string Cp932(const std::string& eol, bool finalEol = true) {
    return Join(kFixtureCp932, std::size(kFixtureCp932), eol, finalEol);
}

const FileCase kFileCases[] = {
    {"Cp932CrLf", [] { return Cp932("\r\n"); }, false},
    {"Cp932Lf", [] { return Cp932("\n"); }, false},
    {"Cp932Cr", [] { return Cp932("\r"); }, false},
    {"Cp932NoFinalLineEnd", [] { return Cp932("\r\n", false); }, false},
    {"Cp932MixedEndsAndBlankLines",
     [] {
         std::string s;
         // One ending for each fixture line, so the array must be as long as kFixtureCp932. The
         // doubled endings add blank lines, which must not disturb the result.
         const char* eols[] = {"\r\n", "\n", "\r", "\r\n\r\n", "\n\n", "\r\r"};
         for (std::size_t k = 0; k < std::size(kFixtureCp932); ++k) s += kFixtureCp932[k] + eols[k];
         return s;
     },
     false},
    {"Utf8Bom", [] { return "\xEF\xBB\xBF" + ToUtf8(Join16(u"\r\n")); }, true},
    {"Utf8BomLf", [] { return "\xEF\xBB\xBF" + ToUtf8(Join16(u"\n")); }, true},
    {"Utf16LE", [] { return Utf16Bytes(Join16(u"\r\n"), false); }, false},
    {"Utf16BE", [] { return Utf16Bytes(Join16(u"\n"), true); }, false},
    {"Utf16LECr", [] { return Utf16Bytes(Join16(u"\r"), false); }, false},
};

class Files : public ::testing::TestWithParam<FileCase> {};

TEST_P(Files, GiveTheSameStore) {
    const FileCase& c = GetParam();
    ScratchDir dir;
    TJGdata d;
    EXPECT_TRUE(d.OpenTempFile(dir.Write("JWC_TEMP.TXT", c.bytes())));
    EXPECT_EQ(d.MojiCode, c.mojiCode);
    ExpectFixtureStore(d);
}

INSTANTIATE_TEST_SUITE_P(Reader, Files, ::testing::ValuesIn(kFileCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ReaderFile, MissingOrUnreadableReadsNothing) {
    ScratchDir dir;
    TJGdata d;
    A::ReadTempLine(d, u"lc4");
    A::ReadTempLine(d, u"1 2 3 4");
    // Gives the first failed open something to clear: MojiCode falls back to false even when
    // nothing is read.
    d.MojiCode = true;
    // A folder exists under its name but cannot be read as a file, which is a different failure
    // from a missing path.
    std::filesystem::create_directories(dir.Path("folder"));
    for (const std::u16string& fn : {std::u16string(), FromUtf8(dir.Path("missing.txt").string()),
                                     FromUtf8(dir.Path("folder").string())}) {
        EXPECT_FALSE(d.OpenTempFile(fn));
        EXPECT_FALSE(d.MojiCode);
    }
    // The line and colour read before the failed opens are still there, so a failure does not
    // clear the store.
    EXPECT_EQ(d.EntN, 1);
    EXPECT_EQ(A::w_Col(d), 4);
}

TEST(ReaderFile, EmptyFilesLeaveTheInitialStore) {
    ScratchDir dir;
    struct Case {
        const char* bytes;
        // Must equal the byte count of the literal: "\r\n  \r\n\t\n" is 2 + 2 + 2 + 2 = 8.
        std::size_t size;
        bool mojiCode;
    };
    const Case cases[] = {{"", 0, false},
                          {"\r\n  \r\n\t\n", 8, false},
                          {"\xEF\xBB\xBF", 3, true},
                          {"\xFF\xFE", 2, false}};
    for (const Case& c : cases) {
        TJGdata d;
        // A file without content still counts as read, unlike a missing one.
        EXPECT_TRUE(d.OpenTempFile(dir.Write("e.txt", std::string_view(c.bytes, c.size))));
        EXPECT_EQ(d.MojiCode, c.mojiCode);
        EXPECT_EQ(d.EntN, 0);
        EXPECT_TRUE(A::w_FlgLGrp(d));
        EXPECT_TRUE(A::w_FlgCol(d));
        EXPECT_EQ(d.ZumenXsize, 1189.0);
    }
}

TEST(ReaderFile, SecondReadAddsToTheFirst) {
    ScratchDir dir;
    TJGdata d;
    // The escape \xBF ends by itself because l is not a hexadecimal digit; text starting with a to
    // f or a digit would need a split literal.
    const auto utf8 = dir.Write("a.txt", "\xEF\xBB\xBFlc3\npl\n0 0 1 0\n");
    const auto ansi = dir.Write("b.txt", "1 0 2 0\nlc4\n");
    EXPECT_TRUE(d.OpenTempFile(utf8));
    EXPECT_TRUE(d.MojiCode);
    EXPECT_TRUE(d.OpenTempFile(ansi));
    // Each open decides MojiCode anew, so the unmarked second file turns it off.
    EXPECT_FALSE(d.MojiCode);
    ASSERT_EQ(d.EntLineN, 2);
    // The polyline of the first file stays open into the second.
    EXPECT_EQ(d.EntLine[1].CrvNo, 1);
    // The first file cleared the colour flag, and opening another does not set it again, so lc4
    // changes the running colour only.
    EXPECT_EQ(d.CurCol, 3);
    EXPECT_EQ(A::w_Col(d), 4);
}

}  // namespace
