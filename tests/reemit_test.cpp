// Re-emission of stored entities: the lines written for each kind, the
// forcing parameters, polyline blocks, the Escape key, and the grouped
// polyline pass checked against a straightforward reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "tests/TestAccess.h"
#include "util/CodePage.h"
#include "util/KeyState.h"

namespace {

using Lines = std::vector<std::string>;

// Entity, record and buffer positions are int32_t throughout, while the containers index with
// size_t. A negative value would become a huge index here, so callers pass only positions known to
// exist.
std::size_t At(int32_t i) { return static_cast<std::size_t>(i); }

// Reads only the first t_MemN lines, because t_MemN is what marks the end of the output, not the
// size of t_Mem. Lines are converted to UTF-8 so that the tests can compare them with narrow
// literals.
Lines Buffer(const TJGdata& d) {
    Lines out;
    for (int32_t i = 0; i < d.t_MemN; ++i) out.push_back(ToUtf8(d.t_Mem[At(i)]));
    return out;
}

// The arguments follow the order in which the commands are written: lg, ly, lc, lt, lw. Width and
// attribute bits default to 0, and a zero attr produces no z line.
TJwwEntAttr Att(int32_t lgrp, int32_t lay, int32_t col, int32_t ltp, int32_t wid = 0,
                int32_t attr = 0) {
    return TJwwEntAttr{0, lgrp, lay, col, ltp, wid, attr};
}

// Appends through the access class instead of A_Line, so a test can store zero-length lines and
// choose the curve number. AppendEnt takes the kind (1 is a line) and returns the index of the new
// record within that kind's own array.
TJwwEntLine& AddLine(TJGdata& d, const TJwwEntAttr& at, double x1, double y1, double x2, double y2,
                     int32_t crv = 0) {
    TJwwEntLine& r = d.EntLine[At(TJGdataAccess::AppendEnt(d, 1))];
    r.att = at;
    r.CrvNo = crv;
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    return r;
}

TJwwEntCircle& AddCircle(TJGdata& d, const TJwwEntAttr& at, double cx, double cy, double cr) {
    TJwwEntCircle& r = d.EntCirc[At(TJGdataAccess::AppendEnt(d, 2))];
    r.att = at;
    r.cx = cx;
    r.cy = cy;
    r.cr = cr;
    return r;
}

TJwwEntPnt& AddPoint(TJGdata& d, const TJwwEntAttr& at, double x, double y) {
    TJwwEntPnt& r = d.EntPnt[At(TJGdataAccess::AppendEnt(d, 5))];
    r.att = at;
    r.px = x;
    r.py = y;
    return r;
}

// -1 keeps the stored value. In order, the parameters force the layer group, layer, colour, line
// type, width, text colour, the number after cc, and the colour number of a solid.
void RunAll(TJGdata& d, int32_t a1 = -1, int32_t a2 = -1, int32_t a3 = -1, int32_t a4 = -1,
            int32_t a5 = -1, int32_t a6 = -1, int32_t a7 = -1, int32_t a8 = -1) {
    d.S_EntAll(a1, a2, a3, a4, a5, a6, a7, a8);
}

// Same defaults as RunAll, but the last three parameters are fixed at -1, since no polyline test
// forces text or solid colours.
void RunAllp(TJGdata& d, int32_t a1 = -1, int32_t a2 = -1, int32_t a3 = -1, int32_t a4 = -1,
             int32_t a5 = -1) {
    d.S_EntAllp(a1, a2, a3, a4, a5, -1, -1, -1);
}

// Installs a key-state probe for one test and puts the previous one back.
class EscProbeGuard {
public:
    // SetEscProbe hands back the probe it replaces, and that one is kept until the destructor
    // reinstalls it. A probe that captures a local counter by reference needs the counter declared
    // before the guard, so that the guard is destroyed first.
    explicit EscProbeGuard(TEscProbe p) : previous_(SetEscProbe(std::move(p))) {}
    ~EscProbeGuard() { SetEscProbe(std::move(previous_)); }
    // A copy would put the previous probe back a second time, possibly over one installed since.
    EscProbeGuard(const EscProbeGuard&) = delete;
    EscProbeGuard& operator=(const EscProbeGuard&) = delete;

private:
    TEscProbe previous_;
};

// ---- the whole store, plain ---------------------------------------------------------

TEST(EntAll, SixLineExample) {
    TJGdata d;
    d.S_Init();
    AddLine(d, Att(0, 1, 2, 1), 0, 0, 10, 0);
    RunAll(d);
    // Only one closing command appears. The line already left the group at 0, which is CurLGrp, so
    // lg0 is not repeated, whereas the layer has to go back from 1 to 0.
    EXPECT_EQ(Buffer(d), (Lines{"lg0", "ly1", "lc2", "lt1", "0 0 10 0", "ly0"}));
}

TEST(EntAll, EmptyStoreWritesOnlyTheClosingCommands) {
    // With forced set, the flags stay as S_Init leaves them and both closing commands are written
    // even for 0 and 0. With the flags cleared, a command is written only when its value differs
    // from the remembered one. Layers are single hex digits, so 11 becomes lyB.
    const struct {
        bool zusun;
        int32_t curLGrp, curLay;
        bool forced;
        Lines expected;
    } cases[] = {
        {false, 0, 0, true, {"lg0", "ly0"}},
        {true, 0, 0, true, {"bz", "lg0", "ly0"}},
        {true, 2, 11, true, {"bz", "lg2", "lyB"}},
        {true, 0, 0, false, {"bz"}},
        {false, 0, 0, false, {}},
    };
    for (const auto& c : cases) {
        for (bool polylines : {false, true}) {
            TJGdata d;
            d.S_Init();
            d.Zusun = c.zusun;
            d.CurLGrp = c.curLGrp;
            d.CurLay = c.curLay;
            // The flags have to be cleared after S_Init, because it is S_Init that leaves them
            // set.
            if (!c.forced) {
                TJGdataAccess::w_FlgLGrp(d) = false;
                TJGdataAccess::w_FlgLay(d) = false;
            }
            polylines ? RunAllp(d) : RunAll(d);
            EXPECT_EQ(Buffer(d), c.expected) << c.zusun << c.curLGrp << c.forced << polylines;
        }
    }
}

TEST(EntAll, AppendsToWhatTheBufferHolds) {
    TJGdata d;
    d.S_Init();
    // Puts a line in the buffer before the run, which must keep it and write after it. No closing
    // commands follow, since the line already sits on group 0 and layer 0.
    d.S_Comment(u"x");
    AddLine(d, Att(0, 0, 1, 1), 0, 0, 1, 0);
    RunAll(d);
    EXPECT_EQ(Buffer(d), (Lines{"h#x", "lg0", "ly0", "lc1", "lt1", "0 0 1 0"}));
}

TEST(EntAll, ForcingParametersOnALine) {
    // The two layer parameters force only within 0 to 15, so 16 and -2 act like -1. For colour and
    // line type 0 is a real value and forces. A width counts only when WidF is set, and 40000
    // comes out as lw0.
    const struct {
        const char* name;
        bool widF;
        int32_t a1, a2, a3, a4, a5;
        Lines expected;
    } cases[] = {
        {"all kept", false, -1, -1, -1, -1, -1, {"lg2", "ly3", "lc4", "lt5", "0 0 1 0"}},
        {"16 keeps", false, 16, 16, -1, -1, -1, {"lg2", "ly3", "lc4", "lt5", "0 0 1 0"}},
        {"-2 keeps", false, -2, -2, -1, -1, -1, {"lg2", "ly3", "lc4", "lt5", "0 0 1 0"}},
        {"0 forces", false, 0, 0, -1, -1, -1, {"lg0", "ly0", "lc4", "lt5", "0 0 1 0"}},
        {"15 forces", false, 15, 15, -1, -1, -1, {"lgF", "lyF", "lc4", "lt5", "0 0 1 0"}},
        {"colour and type", false, -1, -1, 7, 9, -1, {"lg2", "ly3", "lc7", "lt9", "0 0 1 0"}},
        {"colour 0 forces", false, -1, -1, 0, 0, -1, {"lg2", "ly3", "lc0", "lt0", "0 0 1 0"}},
        {"width ignored without WidF",
         false,
         -1,
         -1,
         -1,
         -1,
         5,
         {"lg2", "ly3", "lc4", "lt5", "0 0 1 0"}},
        {"stored width", true, -1, -1, -1, -1, -1, {"lg2", "ly3", "lc4", "lt5", "lw6", "0 0 1 0"}},
        {"forced width", true, -1, -1, -1, -1, 8, {"lg2", "ly3", "lc4", "lt5", "lw8", "0 0 1 0"}},
        {"width out of range",
         true,
         -1,
         -1,
         -1,
         -1,
         40000,
         {"lg2", "ly3", "lc4", "lt5", "lw0", "0 0 1 0"}},
    };
    for (const auto& c : cases) {
        TJGdata d;
        d.S_Init();
        d.WidF = c.widF;
        d.CurLGrp = 2;
        d.CurLay = 3;  // the closing commands then write nothing
        AddLine(d, Att(2, 3, 4, 5, 6), 0, 0, 1, 0);
        RunAll(d, c.a1, c.a2, c.a3, c.a4, c.a5);
        Lines expected = c.expected;
        // Forcing group and layer to 0 or 15 leaves them away from the current 2 and 3, so both
        // closing commands return. Testing a1 alone is enough because a1 and a2 are equal in those
        // rows.
        if (c.a1 == 0 || c.a1 == 15) expected.insert(expected.end(), {"lg2", "ly3"});
        EXPECT_EQ(Buffer(d), expected) << c.name;
    }
}

// Every written kind, with its attribute lines and entity line.
TEST(EntAll, EveryKindWithItsOwnAttributes) {
    // All entities share one TJGdata, so the expected list also checks what is left out: a command
    // is missing wherever its value is still the remembered one. The arc, for example, repeats
    // none of the circle's lines. Reordering the entities would change the expected output.
    TJGdata d;
    d.S_Init();
    d.WidF = true;
    AddCircle(d, Att(1, 0, 3, 2, 5, 1), 1, 2, 3);
    {
        TJwwEntArc& r = d.EntArc[At(TJGdataAccess::AppendEnt(d, 3))];
        r.att = Att(1, 0, 3, 2, 5, 0);
        r.cx = 0;
        r.cy = 0;
        r.cr = 5;
        r.sa = 0;
        r.ea = 90;
        r.he = 0.5;
        r.ka = 30;
    }
    {
        TJwwEntText& t = d.EntText[At(TJGdataAccess::AppendEnt(d, 4))];
        // The free style, cn 0, writes the three sizes followed by the colour from the attributes,
        // giving "cn0 2.5 3 0.5 6".
        t.att = Att(1, 0, 6, 9, 9, 2);  // line type and width are not written for a text
        t.no = 1;
        t.cc = 4;
        t.cn = 0;
        t.mw = 2.5;
        t.mh = 3;
        t.md = 0.5;
        t.x1 = 1;
        t.y1 = 2;
        t.x2 = 1;
        t.y2 = 0;
        t.fo = u"Arial";
        t.st = u" A B";
    }
    {
        TJwwEntMark& m = d.EntMark[At(TJGdataAccess::AppendEnt(d, 6))];
        // The point colour is remembered apart from the line colour. That is why pn7 appears here
        // and yet the solids further down, with colour 3, need no new lc3.
        m.att = Att(1, 0, 7, 9, 4, 0);  // point colour 7; no line type
        m.px = 1;
        m.py = 2;
        m.bai = 2;
        m.ang = 45;
        m.cod = 3;
    }
    // Bit value 16 is the fifth bit and is written as z5. Colour and width match the mark before
    // it, so nothing else precedes the point.
    AddPoint(d, Att(1, 0, 7, 9, 4, 16), 5, 6);
    {
        TJwwEntSldC& s = d.EntSldC[At(TJGdataAccess::AppendEnt(d, 12))];
        // The width 9 must not show up: lw4 from the mark stays in force until the next solid
        // writes lw6.
        s.att = Att(1, 0, 3, 9, 9, 0);  // no width
        s.cx = 0;
        s.cy = 0;
        s.cr = 5;
        s.he = 1;
        s.ka = 0;
        s.sa = 0;
        s.da = 90;
        s.fl = 100;
    }
    {
        TJwwEntSldC& s = d.EntSldE[At(TJGdataAccess::AppendEnt(d, 13))];
        s.att = Att(1, 0, 3, 9, 6, 0);  // width written
        s.cr = 5;
        s.he = 1;
        s.fl = 0;
    }
    {
        TJwwEntSldD& s = d.EntSldO[At(TJGdataAccess::AppendEnt(d, 14))];
        s.att = Att(1, 0, 3, 9, 6, 0);
        s.cr = 5;
        s.he = 1;
        s.ri = 2;
    }
    {
        TJwwEntSldD& s = d.EntSldG[At(TJGdataAccess::AppendEnt(d, 15))];
        s.att = Att(1, 0, 3, 9, 6, 0);
        s.cr = 5;
        s.he = 1;
        s.ri = 2;
    }
    RunAll(d);
    // The final ly0 is expected although the layer was 0 all along: once a group command is
    // written, the layer command follows it again.
    EXPECT_EQ(Buffer(d), (Lines{"lg1",
                                "ly0",
                                "lc3",
                                "lt2",
                                "lw5",
                                "z1",
                                "ci 1 2 3",              //
                                "ci 0 0 5 0 90 0.5 30",  //
                                "cn0 2.5 3 0.5 6",
                                "cc4",
                                "cn\"$Arial",
                                "z2",                 //
                                "cv 1 2 1 0 \" A B",  //
                                "pn7",
                                "lw4",
                                "pt 1 2 2 45 3",  //
                                "z5",
                                "pt 5 6",                 //
                                "sc 0 0 5 1 0 0 90 100",  //
                                "lw6",
                                "se 0 0 5 1 0 0 0 0",  //
                                "so 0 0 5 1 0 0 0 2",  //
                                "sg 0 0 5 1 0 0 0 2",  //
                                "lg0",
                                "ly0"}));
}

TEST(EntAll, DimensionTakesLayerAndBitsFromItselfAndColourFromItsLine) {
    TJGdata d;
    d.S_Init();
    d.WidF = true;
    TJwwEntDim& dim = d.EntDim[At(TJGdataAccess::AppendEnt(d, 7))];
    // The 9s here and in the line and text attributes are decoys that must never reach the output.
    // Of the three bit values 4, 1 and 2, only the dimension's own 4 is written, as z3.
    dim.att = Att(4, 5, 9, 9, 9, 4);
    dim.lin.att = Att(9, 9, 6, 3, 2, 1);
    // From 0,0 to 3,4 the line is 5 long, and "5" is the text expected on the cs line.
    dim.lin.x2 = 3;
    dim.lin.y2 = 4;
    dim.txt.att = Att(9, 9, 8, 9, 9, 2);
    dim.txt.no = 2;
    dim.txt.cn = 4;
    dim.txt.cc = 2;
    dim.txt.fo = u"F";
    dim.txt.x1 = 1;
    dim.txt.y1 = 1;
    dim.txt.x2 = 2;
    dim.txt.st = u"";
    // Matches the dimension's own group and layer, so that no closing commands follow the cs line.
    d.CurLGrp = 4;
    d.CurLay = 5;
    RunAll(d);
    EXPECT_EQ(Buffer(d), (Lines{"lg4", "ly5", "lc6", "lt3", "lw2", "cn4", "cc2", "cn\"$F", "z3",
                                "msg", "0 0 3 4", "cs 1 1 2 0 \"5"}));

    // Forced text colour: the free style with the stored sizes.
    TJGdata e;
    e.S_Init();
    TJwwEntDim& f = e.EntDim[At(TJGdataAccess::AppendEnt(e, 7))];
    f.lin.x2 = 1;
    f.txt.cn = 3;
    f.txt.mw = 2;
    f.txt.mh = 2.5;
    f.txt.md = 0;
    f.txt.x2 = 1;
    f.txt.st = u"A";
    f.txt.fo = u"F";
    // Line colour 5 and line type 6 replace those of the dimension's line. Text colour 7 turns
    // style cn3 into cn0 with the stored sizes 2, 2.5 and 0, and the seventh parameter gives cc8.
    RunAll(e, -1, -1, 5, 6, -1, 7, 8);
    EXPECT_EQ(Buffer(e), (Lines{"lg0", "ly0", "lc5", "lt6", "cn0 2 2.5 0 7", "cc8", "cn\"$F", "msg",
                                "0 0 1 0", "cs 0 0 1 0 \"A"}));
}

TEST(EntAll, TextColourForcesTheFreeStyle) {
    // Forcing the text colour rewrites the style line, since a numbered style such as cn3 carries
    // no colour. The seventh parameter changes only cc: 7 is taken as it is, 9 becomes 0.
    const struct {
        int32_t a6, a7;
        Lines style;
    } cases[] = {
        {-1, -1, {"cn3", "cc1"}},
        {5, -1, {"cn0 2.5 2.5 0 5", "cc1"}},
        {-1, 7, {"cn3", "cc7"}},
        {-1, 9, {"cn3", "cc0"}},
    };
    for (const auto& c : cases) {
        TJGdata d;
        d.S_Init();
        TJwwEntText& t = d.EntText[At(TJGdataAccess::AppendEnt(d, 4))];
        t.cn = 3;
        t.cc = 1;
        t.mw = 2.5;
        t.mh = 2.5;
        // Must not appear in any row: the stored colour is written only with the free style, and
        // there the forced 5 replaces it.
        t.att.Col = 4;
        t.x2 = 1;
        t.st = u"A";
        t.fo = u"F";
        RunAll(d, -1, -1, -1, -1, -1, c.a6, c.a7);
        Lines expected{"lg0", "ly0"};
        expected.insert(expected.end(), c.style.begin(), c.style.end());
        expected.insert(expected.end(), {"cn\"$F", "ch 0 0 1 0 \"A"});
        EXPECT_EQ(Buffer(d), expected) << c.a6 << " " << c.a7;
    }
}

TEST(EntAll, SolidColours) {
    auto build = [](TJGdata& d) {
        d.S_Init();
        AddLine(d, Att(0, 0, 3, 1), 0, 0, 1, 0);
        TJwwEntSld2& s2 = d.EntSld2[At(TJGdataAccess::AppendEnt(d, 9))];
        s2.att = Att(0, 0, 10, 1);
        // Colour 10 is the one that takes a colour number after it: 0x00FF00 is 65280, hence "lc10
        // 65280". The triangle below has the same pair and so writes no colour line of its own.
        s2.Color = 0x00FF00;
        s2.x2 = 1;
        TJwwEntSld3& s3 = d.EntSld3[At(TJGdataAccess::AppendEnt(d, 10))];
        s3.att = Att(0, 0, 10, 1);
        s3.Color = 0x00FF00;
        s3.x2 = 1;
        s3.y3 = 1;
        AddCircle(d, Att(0, 0, 3, 1), 0, 0, 1);
        TJwwEntSld4& s4 = d.EntSld4[At(TJGdataAccess::AppendEnt(d, 11))];
        s4.att = Att(0, 0, 2, 1);
        s4.Color = 0x0000FF;
        s4.x2 = 1;
        s4.x3 = 1;
        s4.y3 = 1;
        s4.y4 = 1;
    };
    // In the last row 255 has no effect, since the forced colour 4 takes no colour number.
    const struct {
        const char* name;
        int32_t a3, a8;
        Lines expected;
    } cases[] = {
        {"stored colours",
         -1,
         -1,
         {"lg0", "ly0", "lc3", "lt1", "0 0 1 0", "lc10 65280", "sl 0 0 1 0", "sl 0 0 1 0 0 1",
          "lc3", "ci 0 0 1", "lc2", "sl 0 0 1 0 1 1 0 1"}},
        // After "lc10 255" the line colour is 10 already: the circle writes
        // no colour line and the last solid repeats nothing.
        {"forced solid colour 255",
         10,
         255,
         {"lg0", "ly0", "lc10", "lt1", "0 0 1 0", "lc10 255", "sl 0 0 1 0", "sl 0 0 1 0 0 1",
          "ci 0 0 1", "sl 0 0 1 0 1 1 0 1"}},
        {"forced colour 4",
         4,
         255,
         {"lg0", "ly0", "lc4", "lt1", "0 0 1 0", "sl 0 0 1 0", "sl 0 0 1 0 0 1", "ci 0 0 1",
          "sl 0 0 1 0 1 1 0 1"}},
    };
    for (const auto& c : cases) {
        TJGdata d;
        build(d);
        RunAll(d, -1, -1, c.a3, -1, -1, -1, -1, c.a8);
        EXPECT_EQ(Buffer(d), c.expected) << c.name;
    }
}

TEST(EntAll, SkipsBlocksAndUnknownKinds) {
    TJGdata d;
    d.S_Init();
    TJwwEntBlk& b = d.EntBlk[At(TJGdataAccess::AppendEnt(d, 8))];
    // If the block were written, its 5s would show up as lg5, ly5, lc5 and lt5 ahead of the line's
    // own commands.
    b.att = Att(5, 5, 5, 5);
    b.nam = u"door";
    AddLine(d, Att(0, 0, 1, 1), 0, 0, 1, 0);
    // Entries that name no kind, or no record of their kind, write nothing.
    d.SetEntNo(0, 0);
    // These entries cover kinds above and below the valid range, a line index past the single
    // stored line, a circle where none is stored, and a negative index.
    d.SetEntNo(16, 0);
    d.SetEntNo(-1, 0);
    d.SetEntNo(1, 7);
    d.SetEntNo(2, 0);
    d.SetEntNo(1, -1);
    for (bool polylines : {false, true}) {
        TJGdata& s = d;
        // Stopping and initialising again empties the output and resets the remembered values but
        // keeps the entities, so both writers start from the same state.
        s.StopJwwGaibu();
        s.S_Init();
        polylines ? RunAllp(s) : RunAll(s);
        EXPECT_EQ(Buffer(s), (Lines{"lg0", "ly0", "lc1", "lt1", "0 0 1 0"})) << polylines;
    }
}

// A degenerate entity writes its attribute lines but not its bit lines,
// which would otherwise attach to the next entity the host reads.
TEST(EntAll, DegenerateEntityLeavesNoAttributeBits) {
    TJGdata d;
    d.S_Init();
    // The value 3 has two bits set and would leave z1 and z2 behind. The circle that follows the
    // two degenerate entities has no bits, so any leftover would show directly before "ci 0 0 1".
    AddLine(d, Att(0, 0, 2, 1, 0, 3), 5, 5, 5, 5);
    AddCircle(d, Att(0, 0, 2, 1, 0, 16), 0, 0, 0);
    AddCircle(d, Att(0, 0, 2, 1, 0, 0), 0, 0, 1);
    AddLine(d, Att(0, 0, 2, 1, 0, 4), 0, 0, 1, 0);
    RunAll(d);
    EXPECT_EQ(Buffer(d), (Lines{"lg0", "ly0", "lc2", "lt1", "ci 0 0 1", "z3", "0 0 1 0"}));
}

// ---- Escape -----------------------------------------------------------------------------

TEST(EntAllEscape, PolledEvery100EntriesAndEmptiesTheBuffer) {
    // With 250 entries the probe is asked at entries 0, 100 and 200, which gives three polls. The
    // counter is incremented before the comparison, so 0 never matches and stands for no key
    // press.
    const struct {
        const char* name;
        int32_t pressOnCall;  // 0: never
        int32_t polls;
        bool written;
    } cases[] = {
        {"never", 0, 3, true},
        {"at the start", 1, 1, false},
        {"at entry 100", 2, 2, false},
        {"at entry 200", 3, 3, false},
    };
    for (const auto& c : cases) {
        int32_t calls = 0;
        EscProbeGuard guard([&] { return ++calls == c.pressOnCall; });
        TJGdata d;
        d.S_Init();
        d.Zusun = true;
        d.S_Comment(u"before");
        for (int i = 0; i < 250; ++i) AddLine(d, Att(1, 2, 3, 1), 0, 0, 1, i + 1);
        RunAll(d);
        EXPECT_EQ(calls, c.polls) << c.name;
        const Lines out = Buffer(d);
        if (c.written) {
            // Two lines for the comment and bz, four attribute lines for the first entity, 250
            // lines, and the two closing commands. Later entities share the same attributes and
            // add none.
            EXPECT_EQ(out.size(), 2u + 4 + 250 + 2) << c.name;
        } else {
            // Only the closing commands are left.
            EXPECT_EQ(out, (Lines{"lg0", "ly0"})) << c.name;
        }
    }
}

TEST(EntAllEscape, ClosingCommandsFollowTheRememberedValues) {
    EscProbeGuard guard([] { return true; });
    TJGdata d;
    d.S_Init();
    AddLine(d, Att(1, 2, 3, 1), 0, 0, 1, 0);
    // With the flags cleared, the closing commands depend on the remembered values alone. The key
    // is seen before the first entity is written, so its group 1 and layer 2 are never remembered
    // and nothing needs to be restored.
    TJGdataAccess::w_FlgLGrp(d) = false;
    TJGdataAccess::w_FlgLay(d) = false;
    RunAll(d);
    EXPECT_EQ(d.t_MemN, 0);
    // Now the layer differs from the remembered 0, so ly4 is written, while the group still
    // matches and stays silent.
    d.CurLay = 4;
    RunAllp(d);
    EXPECT_EQ(Buffer(d), (Lines{"ly4"}));
}

TEST(EntAllpEscape, OncePerCurveNumberInTheSecondPass) {
    // 150 entries (two polls in the first pass) and curve numbers up to 5.
    auto build = [](TJGdata& d) {
        d.S_Init();
        // The points only fill up the list: 148 of them and two lines make 150 entries, polled at
        // entries 0 and 100.
        for (int i = 0; i < 148; ++i) AddPoint(d, Att(1, 1, 1, 1), i, 0);
        AddLine(d, Att(1, 1, 1, 1), 0, 0, 1, 0, 5);
        AddLine(d, Att(1, 1, 1, 1), 0, 0, 1, 0, 2);
    };
    const struct {
        int32_t pressOnCall;
        int32_t polls;
        bool written;
    } cases[] = {{0, 7, true}, {1, 1, false}, {3, 3, false}, {7, 7, false}};
    // Seven polls are two from the first pass and five from curve numbers 1 to 5, of which 1, 3
    // and 4 have no lines. Call 3 is therefore the first poll of the second pass. Call 7 comes at
    // curve 5, when curve 2's block is already in the buffer and has to be dropped too.
    for (const auto& c : cases) {
        int32_t calls = 0;
        EscProbeGuard guard([&] { return ++calls == c.pressOnCall; });
        TJGdata d;
        build(d);
        RunAllp(d);
        EXPECT_EQ(calls, c.polls) << c.pressOnCall;
        const Lines out = Buffer(d);
        if (c.written) {
            ASSERT_GE(out.size(), 5u);
            // Curve 5 was stored before curve 2 but comes last, because blocks are written in
            // ascending order of curve number.
            EXPECT_EQ(Lines(out.end() - 5, out.end()), (Lines{"pl", "0 0 1 0", "#", "lg0", "ly0"}));
        } else {
            EXPECT_EQ(out, (Lines{"lg0", "ly0"})) << c.pressOnCall;
        }
    }
}

// ---- polyline blocks ---------------------------------------------------------------------

TEST(EntAllp, PolylineBlocks) {
    // One set of attributes for all items keeps the attribute lines to the four at the head, so
    // each body lists entity and block lines only.
    const TJwwEntAttr a = Att(0, 0, 1, 1);
    struct Item {
        int32_t kind;  // 1 line, 2 circle
        int32_t crv;
        double x;
    };
    const struct {
        const char* name;
        std::vector<Item> items;
        Lines entAllp;
        Lines entAll;
    } cases[] = {
        {"two blocks around a circle",
         {{1, 1, 1}, {1, 1, 2}, {2, 0, 9}, {1, 2, 3}, {1, 2, 4}},
         {"ci 9 0 1", "pl", "1 0 1 1", "2 0 2 1", "#", "pl", "3 0 3 1", "4 0 4 1", "#"},
         {"1 0 1 1", "2 0 2 1", "ci 9 0 1", "3 0 3 1", "4 0 4 1"}},
        {"a lone curve number 5", {{1, 5, 1}}, {"pl", "1 0 1 1", "#"}, {"1 0 1 1"}},
        {"one curve split by other entities, curves interleaved",
         {{1, 2, 1}, {2, 0, 9}, {1, 1, 2}, {1, 2, 3}, {1, 0, 4}, {1, 1, 5}, {1, -3, 6}},
         {"ci 9 0 1", "4 0 4 1", "6 0 6 1", "pl", "2 0 2 1", "5 0 5 1", "#", "pl", "1 0 1 1",
          "3 0 3 1", "#"},
         {"1 0 1 1", "ci 9 0 1", "2 0 2 1", "3 0 3 1", "4 0 4 1", "5 0 5 1", "6 0 6 1"}},
    };
    for (const auto& c : cases) {
        TJGdata d;
        for (const Item& it : c.items) {
            if (it.kind == 1)
                AddLine(d, a, it.x, 0, it.x, 1, it.crv);
            else
                AddCircle(d, a, it.x, 0, 1);
        }
        const Lines head{"lg0", "ly0", "lc1", "lt1"};
        for (bool polylines : {true, false}) {
            // Also needed before the first run: the entities were added before any S_Init, and
            // they must survive it.
            d.StopJwwGaibu();
            d.S_Init();
            polylines ? RunAllp(d) : RunAll(d);
            Lines expected = head;
            const Lines& body = polylines ? c.entAllp : c.entAll;
            expected.insert(expected.end(), body.begin(), body.end());
            EXPECT_EQ(Buffer(d), expected) << c.name << (polylines ? " (S_EntAllp)" : "");
        }
    }
}

TEST(EntAllp, AttributesInsideABlock) {
    TJGdata d;
    d.S_Init();
    // Attribute lines of the first segment come before pl but its bit line comes after, directly
    // ahead of the segment. A colour change in a later segment, lc4 here, is written inside the
    // block.
    AddLine(d, Att(0, 0, 3, 1, 0, 1), 0, 0, 1, 0, 1);
    AddLine(d, Att(0, 0, 3, 1, 0, 0), 1, 0, 1, 1, 1);
    AddLine(d, Att(0, 0, 4, 1, 0, 2), 1, 1, 0, 1, 1);
    AddLine(d, Att(0, 0, 4, 1, 0, 0), 0, 0, 0, 0, 2);  // degenerate: "pl" and "#" only
    RunAllp(d);
    EXPECT_EQ(Buffer(d), (Lines{"lg0", "ly0", "lc3", "lt1", "pl", "z1", "0 0 1 0", "1 0 1 1", "lc4",
                                "z2", "1 1 0 1", "#", "pl", "#"}));
}

// ---- the grouped pass against the quadratic reference ---------------------------------

// The second pass as the algorithm reads: for each curve number from 1 to
// the largest, walk the whole list, and for each of its lines search forward
// for the next one. Only lines, circles, points and blocks are generated, so
// the reference re-emits just those.
struct Reference {
    // Works on the caller's object and appends to its buffer, so the output of the other writer
    // has to be copied and the buffer reset before Run.
    TJGdata& d;
    int32_t a1, a2, a3, a4, a5;

    // Only 0 to 15 forces a group; 16, which the generator also produces, keeps the stored one.
    int32_t LGrp(int32_t v) const { return a1 >= 0 && a1 <= 15 ? a1 : v; }
    int32_t Lay(int32_t v) const { return a2 >= 0 && a2 <= 15 ? a2 : v; }

    // The writer drops a degenerate entity by adding no line, and that is noticed only by
    // comparing the count before and after. If nothing was added, the bit lines are cleared and
    // the count is wound back. Attribute lines came before the saved count and stay.
    void Bits(int32_t attr, const std::function<void()>& emit) {
        const int32_t before = d.t_MemN;
        d.S_Attr(attr);
        const int32_t afterBits = d.t_MemN;
        emit();
        if (d.t_MemN == afterBits) {  // entity dropped: no bit lines either
            for (int32_t k = before; k < afterBits; ++k) d.t_Mem[At(k)].clear();
            d.t_MemN = before;
        }
    }
    // Returns null for any other kind, which lets callers test for a line and read its curve
    // number in one step. The position must lie within the list.
    const TJwwEntLine* LineAt(int32_t pos) const {
        const TJwwEntNo& e = d.EntNo[At(pos)];
        return e.yn == 1 ? &d.EntLine[At(e.no)] : nullptr;
    }
    // Writes one line and opens or closes its block. The caller owns crv, the number of the block
    // now open, or 0 for none; it carries over from call to call. pos is the position just before
    // the next candidate, not necessarily that of the line itself.
    void Linep(int32_t no, int32_t pos, int32_t& crv) {
        const TJwwEntLine& r = d.EntLine[At(no)];
        d.S_LGrp(LGrp(r.att.LGrp));
        d.S_Lay(Lay(r.att.Lay));
        d.S_Col(a3 != -1 ? a3 : r.att.Col, 0);
        d.S_Ltp(a4 != -1 ? a4 : r.att.Ltp, 0);
        d.S_Wid(a5 != -1 ? a5 : r.att.Wid);
        if (r.CrvNo > 0 && r.CrvNo != crv) {
            d.S_PLineStart();
            crv = r.CrvNo;
        }
        Bits(r.att.Attr, [&] { d.S_Line(r.x1, r.y1, r.x2, r.y2); });
        // The range test comes first, since LineAt must not be called past the end of the list.
        const bool open = pos + 1 <= d.EntN - 1 && LineAt(pos + 1) != nullptr && crv > 0 &&
                          LineAt(pos + 1)->CrvNo == crv;
        if (!open) {
            // With curve number 0 or below no block was opened, crv is still 0, and no closing
            // line is written.
            if (crv > 0) d.S_PLineEnd();
            crv = 0;
        }
    }
    void Run() {
        if (d.Zusun) d.SendMem(u"bz");
        int32_t c = 0, m = 0;
        for (int32_t i = 0; i < d.EntN; ++i) {
            const TJwwEntNo& e = d.EntNo[At(i)];
            if (e.yn == 1) {
                const TJwwEntLine& r = d.EntLine[At(e.no)];
                // Curve lines only raise the largest number here and are left to the second pass.
                // Lines with a zero or negative number are written at once, in list order.
                if (r.CrvNo > 0)
                    m = std::max(m, r.CrvNo);
                else
                    Linep(e.no, i, c);
            } else if (e.yn == 2) {
                const TJwwEntCircle& r = d.EntCirc[At(e.no)];
                d.S_LGrp(LGrp(r.att.LGrp));
                d.S_Lay(Lay(r.att.Lay));
                d.S_Col(a3 != -1 ? a3 : r.att.Col, 0);
                d.S_Ltp(a4 != -1 ? a4 : r.att.Ltp, 0);
                d.S_Wid(a5 != -1 ? a5 : r.att.Wid);
                Bits(r.att.Attr, [&] { d.S_Circle(r.cx, r.cy, r.cr); });
            } else if (e.yn == 5) {
                const TJwwEntPnt& r = d.EntPnt[At(e.no)];
                d.S_LGrp(LGrp(r.att.LGrp));
                d.S_Lay(Lay(r.att.Lay));
                d.S_PCol(a3 != -1 ? a3 : r.att.Col, 0);
                d.S_Wid(a5 != -1 ? a5 : r.att.Wid);
                Bits(r.att.Attr, [&] { d.S_Ten(r.px, r.py); });
            }
        }
        for (int32_t j = 1; j <= m; ++j) {
            c = 0;
            for (int32_t i = 0; i < d.EntN; ++i) {
                const TJwwEntLine* r = LineAt(i);
                if (r == nullptr || r->CrvNo != j) continue;
                // Starts past the end, so that the block closes if no further line is found. When
                // the next line of the curve is at k, p becomes k - 1 and Linep looks exactly at
                // k. With seven entries and curve 2 at 0 and 3, the first call gets p = 2 and
                // stays open; the second gets p = 8 and writes the closing line.
                int32_t p = d.EntN + 1;
                for (int32_t k = i + 1; k <= d.EntN - 1; ++k) {
                    const TJwwEntLine* q = LineAt(k);
                    if (q != nullptr && q->CrvNo == j) {
                        p = k - 1;
                        break;
                    }
                }
                Linep(d.EntNo[At(i)].no, p, c);
            }
        }
        d.S_LGrp(d.CurLGrp);
        d.S_Lay(d.CurLay);
    }
};

// Argument evaluation order and the distribution's algorithm are up to the implementation, so the
// same seed may give other data elsewhere. That does no harm, as both writers get the same stored
// entities.
void Generate(TJGdata& d, std::mt19937& rng) {
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    const int32_t n = pick(0, 300);
    const int32_t maxCrv = pick(1, 12);
    int32_t runCrv = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TJwwEntAttr at = Att(pick(0, 2), pick(0, 2), pick(1, 3), pick(1, 2), pick(0, 1),
                                   pick(0, 9) == 0 ? 1 << pick(0, 4) : 0);
        const int32_t k = pick(0, 9);
        // Quarter steps from -12.5 to 12.5 are exact in binary.
        const double x = pick(-50, 50) / 4.0;
        if (k <= 6) {
            // Curve numbers come in runs, with gaps and repeats, as after
            // edits; some lines belong to no curve or carry a negative number.
            if (pick(0, 2) == 0) {
                const int32_t r = pick(0, 9);
                // Of each ten draws about three give no curve, one a negative number, and six a
                // curve from 1 to maxCrv. The value then holds until the next draw, which happens
                // for about one line in three.
                runCrv = r < 3 ? 0 : r == 3 ? -pick(1, 3) : pick(1, maxCrv);
            }
            // About one line in twenty has equal end points, which exercises dropped bit lines and
            // blocks left empty.
            const bool zero = pick(0, 19) == 0;
            AddLine(d, at, x, 0, zero ? x : x + 1, zero ? 0 : 1, runCrv);
        } else if (k == 7) {
            AddCircle(d, at, x, 0, pick(0, 9) == 0 ? 0 : 1);
        } else if (k == 8) {
            AddPoint(d, at, x, 1);
        } else {
            d.EntBlk[At(TJGdataAccess::AppendEnt(d, 8))].att = at;
        }
    }
    d.Zusun = pick(0, 1) == 1;
    d.WidF = pick(0, 1) == 1;
    d.CurLGrp = pick(0, 2);
    d.CurLay = pick(0, 2);
}

TEST(EntAllpProperty, WritesWhatTheQuadraticAlgorithmWrites) {
    std::mt19937 rng(20240611);
    // Half of the draws keep the stored value. For the two layer parameters one in six gives 16,
    // just outside the forcing range; the remainder force a value from 0 to 3.
    auto param = [&](bool layer) {
        const int32_t r = std::uniform_int_distribution<int32_t>(0, 5)(rng);
        if (r < 3) return -1;
        if (r == 3 && layer) return 16;
        return std::uniform_int_distribution<int32_t>(0, 3)(rng);
    };
    for (int round = 0; round < 300; ++round) {
        TJGdata d;
        Generate(d, rng);
        const int32_t a1 = param(true), a2 = param(true), a3 = param(false), a4 = param(false),
                      a5 = param(false);
        d.S_Init();
        d.S_EntAllp(a1, a2, a3, a4, a5, -1, -1, -1);
        // Copied before the reset, because the reference writes into the same buffer.
        const Lines fast = Buffer(d);
        d.StopJwwGaibu();
        d.S_Init();
        Reference{d, a1, a2, a3, a4, a5}.Run();
        ASSERT_EQ(fast, Buffer(d)) << "round " << round;
    }
}

// A curve number far above the number of lines groups without a table of
// that size and still polls once per curve number.
TEST(EntAllp, HugeCurveNumber) {
    // The single poll of the first pass, at entry 0, plus one for every curve number up to
    // 3000000, including all those without lines.
    int64_t calls = 0;
    EscProbeGuard guard([&] {
        ++calls;
        return false;
    });
    TJGdata d;
    d.S_Init();
    AddLine(d, Att(0, 0, 1, 1), 0, 0, 1, 0, 3000000);
    AddLine(d, Att(0, 0, 1, 1), 1, 0, 2, 0, 7);
    AddLine(d, Att(0, 0, 1, 1), 2, 0, 3, 0, 3000000);
    RunAllp(d);
    EXPECT_EQ(calls, 1 + 3000000);
    EXPECT_EQ(Buffer(d), (Lines{"lg0", "ly0", "lc1", "lt1", "pl", "1 0 2 0", "#", "pl", "0 0 1 0",
                                "2 0 3 0", "#"}));
}

// ---- what the adders add, the writer writes ------------------------------------------

TEST(AddedEntities, AreWrittenAtTheToleranceEdges) {
    // The values lie on both sides of 1e-10, directly on it and a hair above, with a negative one
    // as well. If an adder and the writer disagreed on whether the edge itself counts as zero, an
    // accepted entity would write no line and the count would be short.
    const double v[] = {0, 1e-11, 1e-10, 1.0000000000000002e-10, -1e-10, 2e-10, 1};
    int added = 0;
    for (double a : v) {
        for (double b : v) {
            TJGdata d;
            d.A_Line(0, 0, a, b);
            d.A_Circle(0, 0, a);
            d.A_Arc(0, 0, a, 0, 90, b, 0);
            d.A_Text(0, 0, 0, a, b, u"A");
            d.A_Dim(0, 0, a, b, 0, 0, b, a, u"");
            d.A_Solid2(0, 0, a, b);
            d.A_Solid3(0, 0, a, b, 1, 1);
            d.A_Solid4(0, 0, a, b, 1, 1, 1, 0);
            d.A_SolidC(0, 0, a, b, 0, 0, 90, 0);
            d.A_SolidD(0, 0, a, b, 0, 0, 90, 0);
            d.A_SolidO(0, 0, 1, a, 0, 0, 90, b);
            d.A_SolidG(0, 0, b + 1e-10, 1, 0, 0, 90, b);
            d.A_Mark(0, 0, a, b, 0);
            d.S_Init();
            RunAll(d);
            // Every entity writes exactly one line that is no attribute
            // command (a dimension three: "msg", its line and its text).
            int entityLines = 0;
            // Bit lines and bz are not in the list of attribute commands, so a stray one would be
            // counted as an entity and fail the comparison.
            for (const std::string& s : Buffer(d)) {
                const bool attr = s.rfind("lg", 0) == 0 || s.rfind("ly", 0) == 0 ||
                                  s.rfind("lc", 0) == 0 || s.rfind("lt", 0) == 0 ||
                                  s.rfind("cn", 0) == 0 || s.rfind("cc", 0) == 0 ||
                                  s.rfind("pn", 0) == 0 || s.rfind("lw", 0) == 0;
                if (!attr) ++entityLines;
            }
            // EntN counts only what the adders accepted, so refused calls need no special
            // treatment. Each dimension is one entry with three lines, hence two extra.
            EXPECT_EQ(entityLines, d.EntN + 2 * d.EntDimN) << a << " " << b;
            added += d.EntN;
        }
    }
    // Without this, adders that refused everything would pass, with 0 equal to 0 in every round.
    EXPECT_GT(added, 100);
}

}  // namespace
