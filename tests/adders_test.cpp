// The adders, the setters of the running attribute state and the display
// colours.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "count/CountPass.h"
#include "gaibu/JwwGaibu.h"
#include "tests/TestAccess.h"

namespace {

using A = TJGdataAccess;

// Gives the store's counter for one kind number. Kind 8 and unlisted numbers give -1, which can
// equal neither 0 nor 1, so a mistyped kind in the adder cases fails instead of passing as
// "nothing added".
int32_t KindCount(const TJGdata& d, int32_t kind) {
    switch (kind) {
        case 1: return d.EntLineN;
        case 2: return d.EntCircN;
        case 3: return d.EntArcN;
        case 4: return d.EntTextN;
        case 5: return d.EntPntN;
        case 6: return d.EntMarkN;
        case 7: return d.EntDimN;
        case 9: return d.EntSld2N;
        case 10: return d.EntSld3N;
        case 11: return d.EntSld4N;
        case 12: return d.EntSldCN;
        case 13: return d.EntSldEN;
        case 14: return d.EntSldON;
        case 15: return d.EntSldGN;
        default: return -1;
    }
}

// Compares field by field with EXPECT, so one call reports all fields that differ. A failure names
// a line in this helper, not the calling line.
void ExpectAttr(const TJwwEntAttr& a, const TJwwEntAttr& e) {
    EXPECT_EQ(a.IPNo, e.IPNo);
    EXPECT_EQ(a.LGrp, e.LGrp);
    EXPECT_EQ(a.Lay, e.Lay);
    EXPECT_EQ(a.Col, e.Col);
    EXPECT_EQ(a.Ltp, e.Ltp);
    EXPECT_EQ(a.Wid, e.Wid);
    EXPECT_EQ(a.Attr, e.Attr);
}

// ---- display colours ---------------------------------------------------------------

TEST(GetColorDisp, FixedTableAndBlackElsewhere) {
    TJGdata d;
    // Covers 1 to 9 and 101 to 116, then numbers just outside those ranges and the two extremes of
    // int32_t. Entries 2, 101 and 108 are black themselves, so a result of 0 does not tell a known
    // colour from an unknown one.
    const struct {
        int32_t col;
        int32_t disp;
    } cases[] = {
        {1, 0xC0C000},   {2, 0x000000},   {3, 0x00C000},   {4, 0x00C0C0},   {5, 0xC000C0},
        {6, 0xFF0000},   {7, 0x808000},   {8, 0x8000FF},   {9, 0xFF80FF},   {101, 0},
        {102, 0x0000FF}, {103, 0x00FF00}, {104, 0xFF0000}, {105, 0x00FFFF}, {106, 0xFF00FF},
        {107, 0xFFFF00}, {108, 0},        {109, 0x8000C0}, {110, 0x4080C0}, {111, 0x0080FF},
        {112, 0x80C080}, {113, 0xFF8000}, {114, 0xFF4080}, {115, 0xC0C0C0}, {116, 0x808080},
        {0, 0},          {10, 0},         {-1, 0},         {100, 0},        {117, 0},
        {INT32_MIN, 0},  {INT32_MAX, 0},
    };
    // One store serves all cases, since the lookup is expected to depend on its argument alone.
    for (const auto& c : cases) EXPECT_EQ(d.GetColorDisp(c.col), c.disp) << "colour " << c.col;
    // The colour table of the file is not consulted.
    d.RGB[1] = 0x123456;
    EXPECT_EQ(d.GetColorDisp(1), 0xC0C000);
}

// ---- setters -------------------------------------------------------------------------

TEST(Setters, ClampsMappingsAndDisplayColours) {
    // The three current values differ from each other, so a setter that falls back to the wrong
    // one shows up in its result.
    TJGdata d;
    d.CurWid = 7;
    d.CurCol = 4;
    d.CurLtp = 3;

    // Here -1 asks for the current width, 7. Other values out of range give 0: both 40000 and -2
    // do, while 30000 is still accepted.
    d.A_Wid(-1);
    EXPECT_EQ(A::w_Wid(d), 7);
    d.A_Wid(40000);
    EXPECT_EQ(A::w_Wid(d), 0);
    d.A_Wid(-2);
    EXPECT_EQ(A::w_Wid(d), 0);
    d.A_Wid(30000);
    EXPECT_EQ(A::w_Wid(d), 30000);
    d.CurWid = 99999;  // a current width out of range gives 0 as well
    d.A_Wid(-1);
    EXPECT_EQ(A::w_Wid(d), 0);

    // Base codes run from 0 to 8. Unlike the width, -1 has no special meaning here and ends as 0
    // like 9 does.
    d.A_Mbs(9);
    EXPECT_EQ(A::w_Mbs(d), 0);
    d.A_Mbs(8);
    EXPECT_EQ(A::w_Mbs(d), 8);
    d.A_Mbs(-1);
    EXPECT_EQ(A::w_Mbs(d), 0);

    // Mode 1 shifts an extended colour index by 91, so 12 becomes 103. The setter also refreshes
    // aCol with the display colour of the number it stored, not of the number it was given.
    d.A_Col(12, 1);
    EXPECT_EQ(A::w_Col(d), 103);
    EXPECT_EQ(d.aCol, 0x00FF00);
    // Mode 0 stores the number unmapped. Colour 10 is not in the display table, so aCol becomes
    // black, replacing the green of the call before.
    d.A_Col(10, 0);
    EXPECT_EQ(A::w_Col(d), 10);
    EXPECT_EQ(d.aCol, 0);
    d.A_Col(0, 1);  // index 0 maps to the current colour
    EXPECT_EQ(A::w_Col(d), 4);
    EXPECT_EQ(d.aCol, 0x00C0C0);
    d.A_Col(12, 2);  // only mode 1 maps
    EXPECT_EQ(A::w_Col(d), 12);

    // Line types have their own shift in mode 1: 19 + 12 = 31. Index 0 maps to the current line
    // type, 3, and mode 0 stores even a negative number as it stands.
    d.A_Ltp(19, 1);
    EXPECT_EQ(A::w_Ltp(d), 31);
    d.A_Ltp(0, 1);
    EXPECT_EQ(A::w_Ltp(d), 3);
    d.A_Ltp(-5, 0);
    EXPECT_EQ(A::w_Ltp(d), -5);

    // The point colour is mapped like the entity colour, 11 + 91 = 102, but kept in a field of its
    // own. Both setters write the same aCol, so aCol shows whichever was called last.
    d.A_PCol(11, 1);
    EXPECT_EQ(A::w_PtCol(d), 102);
    EXPECT_EQ(d.aCol, 0x0000FF);
    d.A_PCol(3, 0);
    EXPECT_EQ(A::w_PtCol(d), 3);
    EXPECT_EQ(d.aCol, 0x00C000);

    // A solid colour is a 24-bit value, not an index. Anything below 0 or above 0xFFFFFF is stored
    // as 0, and aSCol follows the stored value.
    d.A_SCol(0x123456);
    EXPECT_EQ(A::w_SlCol(d), 0x123456);
    EXPECT_EQ(d.aSCol, 0x123456);
    d.A_SCol(-1);
    EXPECT_EQ(A::w_SlCol(d), 0);
    EXPECT_EQ(d.aSCol, 0);
    d.A_SCol(0x1000000);
    EXPECT_EQ(A::w_SlCol(d), 0);
    // A component outside 0..255 counts as 0 and is not cut to 255: 300 adds nothing, and 128 in
    // the middle byte gives 0x008000. The last call shows the same for 256, which would otherwise
    // leave a full component.
    d.A_SColRGB(300, 128, 0);
    EXPECT_EQ(A::w_SlCol(d), 0x008000);
    EXPECT_EQ(d.aSCol, 0x008000);
    d.A_SColRGB(255, 255, 255);
    EXPECT_EQ(A::w_SlCol(d), 0xFFFFFF);
    d.A_SColRGB(-1, 0, 256);
    EXPECT_EQ(A::w_SlCol(d), 0);

    // Layer group and layer are stored without a check.
    d.A_LGrp(99);
    d.A_Lay(-3);
    EXPECT_EQ(A::w_LGrp(d), 99);
    EXPECT_EQ(A::w_Lay(d), -3);
}

TEST(Setters, AttributeBitsKeepZ5OverZ4AndDropHigherBits) {
    // Only the low five bits survive, and bit 16 pushes out bit 8. So 24 (16 + 8) becomes 16, 31
    // becomes 23, and 40 (32 + 8) loses the 32 but keeps the 8, as no 16 is set.
    const struct {
        int32_t in;
        int32_t stored;
    } cases[] = {{0, 0},   {1, 1},   {8, 8},   {24, 16}, {40, 8},
                 {31, 23}, {15, 15}, {-1, 23}, {32, 0},  {0x7FFFFFE0, 0}};
    for (const auto& c : cases) {
        // A new store for each case keeps bits of the previous one from hiding a setter that only
        // adds bits.
        TJGdata d;
        d.A_Attr(c.in);
        EXPECT_EQ(A::w_Attr(d), c.stored) << "A_Attr(" << c.in << ")";
    }
}

TEST(Setters, FontFallsBackToCurrentFont) {
    TJGdata d;
    d.CurFont = u"Century";
    d.A_Font(u"Arial");
    EXPECT_EQ(A::w_Font(d), u"Arial");
    // An empty name and a bare "<>" both select the current font. Arial is set again between the
    // two, so the second fallback cannot pass on the result of the first.
    d.A_Font(u"");
    EXPECT_EQ(A::w_Font(d), u"Century");
    d.A_Font(u"Arial");
    d.A_Font(u"<>");
    EXPECT_EQ(A::w_Font(d), u"Century");
    // Brackets with a name between them are an ordinary name, stored with the brackets.
    d.A_Font(u"<ＭＳ 明朝>");
    EXPECT_EQ(A::w_Font(d), u"<ＭＳ 明朝>");
}

TEST(Setters, TextStyleSubstitutesTheCurrentStyle) {
    // Style out of range with current style 0: the current free sizes.
    TJGdata d;
    // All four current sizes differ from the arguments passed below, so it is visible which set
    // was taken.
    d.CurMjs = 0;
    d.CurMjsW = 4;
    d.CurMjsH = 5;
    d.CurMjsD = 0.5;
    d.CurMjsC = 6;
    // Style 11 is out of range and the current style is 0, so the arguments 1, 1, 0 and 5 are all
    // dropped. The colour becomes 6, and aCol is the display colour of 6, not of the 5 passed in.
    d.A_Mjs(11, 1, 1, 0, 5, 0);
    EXPECT_EQ(A::w_Mjs(d), 0);
    EXPECT_EQ(A::w_MjsW(d), 4);
    EXPECT_EQ(A::w_MjsH(d), 5);
    EXPECT_EQ(A::w_MjsD(d), 0.5);
    EXPECT_EQ(A::w_MjsC(d), 6);
    EXPECT_EQ(d.aCol, 0xFF0000);

    // With current style 2 the style becomes 2 and the given sizes stay.
    TJGdata e;
    e.CurMjs = 2;
    // The same fallback with -1. Style 2 is numbered, so just the style number is replaced and the
    // arguments are stored.
    e.A_Mjs(-1, 1, 1, 0, 5, 0);
    EXPECT_EQ(A::w_Mjs(e), 2);
    EXPECT_EQ(A::w_MjsW(e), 1);
    EXPECT_EQ(A::w_MjsH(e), 1);
    EXPECT_EQ(A::w_MjsD(e), 0);
    EXPECT_EQ(A::w_MjsC(e), 5);

    // Sizes are stored for a numbered style too; mode 1 maps the colour.
    TJGdata f;
    // Colour 10 in mode 1 gives 10 + 91 = 101, the same shift as for entity colours.
    f.A_Mjs(3, 2.5, 3.5, 0.25, 10, 1);
    EXPECT_EQ(A::w_Mjs(f), 3);
    EXPECT_EQ(A::w_MjsW(f), 2.5);
    EXPECT_EQ(A::w_MjsH(f), 3.5);
    EXPECT_EQ(A::w_MjsD(f), 0.25);
    EXPECT_EQ(A::w_MjsC(f), 101);
}

TEST(Setters, NeverTouchTheForceFlagsOrTheBuffer) {
    TJGdata d;
    // Leaves the force flags set, as the layer group flag checked below shows. The colour flag is
    // then cleared by hand, so that an adder setter raising or clearing either flag would be
    // noticed.
    d.S_Init();
    A::w_FlgCol(d) = false;
    d.A_Col(5, 0);
    d.A_LGrp(3);
    d.A_Attr(1);
    // An adder puts its entity into the store, not into the line buffer, so t_MemN has to stay at
    // 0.
    d.A_Line(0, 0, 1, 0);
    EXPECT_FALSE(A::w_FlgCol(d));
    EXPECT_TRUE(A::w_FlgLGrp(d));
    EXPECT_EQ(d.t_MemN, 0);
    // The writer takes the adder's colour as already written.
    d.S_Col(5, 0);
    EXPECT_EQ(d.t_MemN, 0);
}

// A layer group or layer outside 0..15 is stored as given. The layer tables
// that the reader indexes with them stay untouched, and the counting pass
// counts such an entity in no layer row.
TEST(Setters, LayerOutsideTheTablesIsHarmless) {
    // In each pair at least one number lies outside 0..15. Pairs with one valid number matter
    // because a check of just the other one would let them through.
    const struct {
        int32_t lgrp, lay;
    } cases[] = {{99, 0}, {0, 99}, {-1, 3}, {3, -1}, {INT32_MAX, INT32_MIN}, {16, 16}};
    for (const auto& c : cases) {
        TJGdata d;
        d.A_LGrp(c.lgrp);
        d.A_Lay(c.lay);
        d.A_Line(0, 0, 1, 0);
        EXPECT_EQ(d.EntLine[0].att.LGrp, c.lgrp);
        EXPECT_EQ(d.EntLine[0].att.Lay, c.lay);
        // Row 0 stands for "no layer row", so the counting pass can take such an entity without
        // indexing a table.
        EXPECT_EQ(LayerRow(c.lgrp, c.lay), 0);
        for (const char16_t* line : {u"lgnName", u"lynName", u"lgn", u"lyn"})
            A::ReadTempLine(d, line);
        // With a valid group, as in {0, 99} or {3, -1}, the reader may store a group name, so
        // empty names are required just for a group out of range.
        if (c.lgrp < 0 || c.lgrp > 15) {
            for (const auto& n : d.LGrpName) EXPECT_TRUE(n.empty());
        }
        // The sizes, 16 groups and 16 x 16 layers, must not change either: a table grown to fit
        // the bad index would also be wrong.
        EXPECT_EQ(d.LGrpName.size(), 16u);
        EXPECT_EQ(d.LayName.size(), 256u);
    }
}

// ---- adders: what they refuse and what they clamp ----------------------------------

struct AddCase {
    // Printed with a failed check, since all cases share the same lines of code.
    const char* name;
    // Should call one adder once: the store is then expected to hold exactly one entity or none.
    std::function<void(TJGdata&)> add;
    int32_t kind;  // kind whose count is looked at
    bool added;
};

TEST(Adders, RefuseDegenerateEntitiesAndAddTheRest) {
    // The pairs fence in the tolerance: a length of 1e-11 counts as zero and 1e-9 does not. Zero
    // flatness is accepted for an arc, which stores 1 instead, but refused for the filled shapes.
    // Negative flatness is fine as long as it is not near zero. The shape codes differ by adder: 5
    // is valid for A_SolidC and refused by A_SolidD.
    const std::vector<AddCase> cases = {
        {"line shorter than the tolerance", [](TJGdata& d) { d.A_Line(1, 1, 1 + 1e-11, 1); }, 1,
         false},
        {"line of 1e-9", [](TJGdata& d) { d.A_Line(0, 0, 0, 1e-9); }, 1, true},
        {"line of one point", [](TJGdata& d) { d.A_Line(2, 3, 2, 3); }, 1, false},
        {"circle of negative radius", [](TJGdata& d) { d.A_Circle(0, 0, -5); }, 2, false},
        {"circle of zero radius", [](TJGdata& d) { d.A_Circle(0, 0, 0); }, 2, false},
        {"circle", [](TJGdata& d) { d.A_Circle(0, 0, 5); }, 2, true},
        {"arc of zero radius", [](TJGdata& d) { d.A_Arc(0, 0, 1e-11, 0, 90, 1, 0); }, 3, false},
        {"arc of zero flatness", [](TJGdata& d) { d.A_Arc(0, 0, 5, 0, 90, 0, 0); }, 3, true},
        {"text without direction", [](TJGdata& d) { d.A_Text(0, 0, 0, 0, 0, u"abc"); }, 4, false},
        {"text of blanks", [](TJGdata& d) { d.A_Text(0, 0, 0, 1, 0, u" \u3000"); }, 4, false},
        {"empty text", [](TJGdata& d) { d.A_Text(0, 0, 0, 1, 0, u""); }, 4, false},
        {"text", [](TJGdata& d) { d.A_Text(12, 0, 0, 1, 0, u"abc"); }, 4, true},
        {"text of direction (0, -1)", [](TJGdata& d) { d.A_Text(1, 0, 0, 0, -1, u"A"); }, 4, true},
        {"point", [](TJGdata& d) { d.A_Ten(0, 0); }, 5, true},
        {"mark", [](TJGdata& d) { d.A_Mark(0, 0, 0, 45, 12); }, 6, true},
        {"dimension of one point", [](TJGdata& d) { d.A_Dim(1, 1, 1, 1, 0, 0, 1, 0, u"x"); }, 7,
         false},
        {"dimension without text direction",
         [](TJGdata& d) { d.A_Dim(0, 0, 3, 4, 0, 0, 0, 1e-11, u"x"); }, 7, false},
        {"dimension", [](TJGdata& d) { d.A_Dim(0, 0, 3, 4, 0, 0, 0, 1, u""); }, 7, true},
        {"two-point solid of one point", [](TJGdata& d) { d.A_Solid2(1, 1, 1, 1); }, 9, false},
        {"two-point solid", [](TJGdata& d) { d.A_Solid2(0, 0, 1, 1); }, 9, true},
        {"three-corner solid, 1 = 2", [](TJGdata& d) { d.A_Solid3(0, 0, 0, 0, 1, 1); }, 10, false},
        {"three-corner solid, 2 = 3", [](TJGdata& d) { d.A_Solid3(0, 0, 1, 1, 1, 1); }, 10, false},
        {"three-corner solid, 3 = 1", [](TJGdata& d) { d.A_Solid3(0, 0, 1, 1, 0, 0); }, 10, false},
        {"three-corner solid", [](TJGdata& d) { d.A_Solid3(0, 0, 1, 0, 1, 1); }, 10, true},
        {"sc code 3", [](TJGdata& d) { d.A_SolidC(0, 0, 5, 1, 0, 0, 90, 3); }, 12, false},
        {"sc code -1", [](TJGdata& d) { d.A_SolidC(0, 0, 5, 1, 0, 0, 90, -1); }, 12, true},
        {"sc code 5", [](TJGdata& d) { d.A_SolidC(0, 0, 5, 1, 0, 0, 90, 5); }, 12, true},
        {"sc of zero flatness", [](TJGdata& d) { d.A_SolidC(0, 0, 5, 0, 0, 0, 90, 0); }, 12, false},
        {"se code 5", [](TJGdata& d) { d.A_SolidD(0, 0, 5, 1, 0, 0, 90, 5); }, 13, false},
        {"se code 100", [](TJGdata& d) { d.A_SolidD(0, 0, 5, 1, 0, 0, 90, 100); }, 13, true},
        {"se of zero radius", [](TJGdata& d) { d.A_SolidD(0, 0, 0, 1, 0, 0, 90, 0); }, 13, false},
        {"so inner radius = radius", [](TJGdata& d) { d.A_SolidO(0, 0, 5, 1, 0, 0, 90, 5); }, 14,
         false},
        {"so inner radius 0", [](TJGdata& d) { d.A_SolidO(0, 0, 5, 1, 0, 0, 90, 0); }, 14, false},
        {"so", [](TJGdata& d) { d.A_SolidO(0, 0, 5, 1, 0, 0, 90, 2); }, 14, true},
        {"sg inner radius above radius", [](TJGdata& d) { d.A_SolidG(0, 0, 5, 1, 0, 0, 90, 6); },
         15, false},
        {"sg of zero flatness", [](TJGdata& d) { d.A_SolidG(0, 0, 5, -1e-11, 0, 0, 90, 2); }, 15,
         false},
        {"sg", [](TJGdata& d) { d.A_SolidG(0, 0, 5, -1, 0, 0, 90, 2); }, 15, true},
    };
    for (const auto& c : cases) {
        TJGdata d;
        c.add(d);
        const int32_t n = c.added ? 1 : 0;
        EXPECT_EQ(KindCount(d, c.kind), n) << c.name;
        // The total is checked beside the kind's own counter, so a refused call that appends a
        // record of some other kind fails too.
        EXPECT_EQ(d.EntN, n) << c.name;
        if (c.added) {
            // The order list must name the right kind, and index 0 because the record is the first
            // of that kind in a new store.
            EXPECT_EQ(d.EntNo[0].yn, c.kind) << c.name;
            EXPECT_EQ(d.EntNo[0].no, 0) << c.name;
        }
    }
}

// Coinciding corners reduce a four-corner solid in the writer's order.
TEST(Adders, Solid4Reduction) {
    const struct {
        const char* name;
        // The four corners as x, y pairs, P1 to P4.
        double c[8];
        int32_t kind;  // 0: nothing added
        // Eight values are compared for kind 11 and the first six for kind 10; the rest are zero
        // and never read.
        double stored[8];
    } cases[] = {
        {"four distinct", {0, 0, 10, 0, 10, 10, 0, 10}, 11, {0, 0, 10, 0, 10, 10, 0, 10}},
        {"P2 = P1", {0, 0, 0, 0, 10, 0, 10, 10}, 10, {0, 0, 10, 0, 10, 10}},
        {"P3 = P1", {0, 0, 10, 0, 0, 0, 0, 10}, 0, {}},
        {"P4 = P1", {0, 0, 10, 0, 10, 10, 0, 0}, 10, {0, 0, 10, 0, 10, 10}},
        {"P3 = P2", {0, 0, 10, 0, 10, 0, 0, 10}, 10, {0, 0, 10, 0, 0, 10}},
        {"P4 = P2", {0, 0, 10, 0, 10, 10, 10, 0}, 0, {}},
        {"P4 = P3", {0, 0, 10, 0, 10, 10, 10, 10}, 10, {0, 0, 10, 0, 10, 10}},
        // P2 = P1 first, and the three corners left hold P3 = P4.
        {"P2 = P1 and P4 = P3", {0, 0, 0, 0, 5, 5, 5, 5}, 0, {}},
    };
    // Equal neighbours leave a triangle of the three distinct corners in their old order: P3 = P2
    // keeps P1, P2, P4. Equal opposite corners (P3 = P1 or P4 = P2) add nothing. With two equal
    // pairs, the first reduction leaves (0,0), (5,5), (5,5), which is refused as a triangle.
    for (const auto& c : cases) {
        TJGdata d;
        d.A_Solid4(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5], c.c[6], c.c[7]);
        EXPECT_EQ(d.EntN, c.kind == 0 ? 0 : 1) << c.name;
        if (c.kind == 11) {
            // ASSERT guards the indexing below: without a record the test stops here.
            ASSERT_EQ(d.EntSld4N, 1) << c.name;
            const auto& r = d.EntSld4[0];
            const double got[8] = {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4};
            for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], c.stored[i]) << c.name << " " << i;
        } else if (c.kind == 10) {
            ASSERT_EQ(d.EntSld3N, 1) << c.name;
            const auto& r = d.EntSld3[0];
            const double got[6] = {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3};
            for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.stored[i]) << c.name << " " << i;
        }
    }
}

TEST(Adders, FieldsClampsAndRunningAttributes) {
    TJGdata d;
    // The values are nearly all different, so a setter or adder that mixes up two fields is caught
    // by the comparison with the expected record.
    d.A_LGrp(3);
    d.A_Lay(4);
    d.A_Col(5, 0);
    d.A_Ltp(6, 0);
    d.A_Wid(7);
    d.A_Attr(2);
    d.A_PCol(8, 0);
    d.A_SCol(0x00FF00);
    A::w_IPNo(d) = 9;
    // In the order index point, layer group, layer, colour, line type, width, attribute bits.
    const TJwwEntAttr run{9, 3, 4, 5, 6, 7, 2};

    d.A_Line(1, 2, 3, 4);
    // A flatness of 0 is passed on purpose; it is stored as 1.0.
    d.A_Arc(0, 0, 5, 10, 20, 0, 30);
    // Two marks show the limits: scale 0 becomes 1.0 and code 12 becomes -3, while the second
    // mark's negative scale -2 and code -7 are kept.
    d.A_Mark(1, 2, 0, 45, 12);
    d.A_Mark(1, 2, -2, 45, -7);
    d.A_Ten(5, 6);
    d.A_Solid2(0, 0, 1, 1);
    d.A_SolidC(1, 2, 3, 0.5, 4, 5, 6, 100);
    d.A_SolidO(1, 2, 3, 0.5, 4, 5, 6, 2.5);

    // The adders neither reset the attribute bits nor the index point.
    EXPECT_EQ(A::w_Attr(d), 2);
    EXPECT_EQ(A::w_IPNo(d), 9);

    ASSERT_EQ(d.EntN, 8);
    const auto& l = d.EntLine[0];
    ExpectAttr(l.att, run);
    EXPECT_EQ(l.CrvNo, 0);
    EXPECT_EQ(l.x1, 1);
    EXPECT_EQ(l.y1, 2);
    EXPECT_EQ(l.x2, 3);
    EXPECT_EQ(l.y2, 4);

    const auto& a = d.EntArc[0];
    ExpectAttr(a.att, run);
    EXPECT_EQ(a.he, 1.0);
    EXPECT_EQ(a.sa, 10);
    EXPECT_EQ(a.ea, 20);
    EXPECT_EQ(a.ka, 30);

    // Points and marks take the point colour.
    TJwwEntAttr pt = run;
    pt.Col = 8;
    ExpectAttr(d.EntMark[0].att, pt);
    EXPECT_EQ(d.EntMark[0].bai, 1.0);
    EXPECT_EQ(d.EntMark[0].cod, -3);
    EXPECT_EQ(d.EntMark[0].ang, 45);
    EXPECT_EQ(d.EntMark[1].bai, -2);
    EXPECT_EQ(d.EntMark[1].cod, -7);
    ExpectAttr(d.EntPnt[0].att, pt);
    EXPECT_EQ(d.EntPnt[0].px, 5);
    EXPECT_EQ(d.EntPnt[0].py, 6);

    // Solids take the solid colour as their own RGB value.
    ExpectAttr(d.EntSld2[0].att, run);
    EXPECT_EQ(d.EntSld2[0].Color, 0x00FF00);
    const auto& sc = d.EntSldC[0];
    EXPECT_EQ(sc.Color, 0x00FF00);
    EXPECT_EQ(sc.fl, 100);
    EXPECT_EQ(sc.he, 0.5);
    EXPECT_EQ(sc.ka, 4);
    EXPECT_EQ(sc.sa, 5);
    EXPECT_EQ(sc.da, 6);
    EXPECT_EQ(d.EntSldO[0].ri, 2.5);

    // The order list follows the calls.
    const int32_t kinds[] = {1, 3, 6, 6, 5, 9, 12, 14};
    // The list holds kinds in call order, across the separate arrays. Its no field counts within
    // one kind: entry 3 is the second mark, so its index is 1, not 3.
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(d.EntNo[static_cast<std::size_t>(i)].yn, kinds[i]);
    EXPECT_EQ(d.EntNo[3].no, 1);
}

TEST(Adders, TextTakesStyleFontAndBaseCode) {
    TJGdata d;
    // Style 3 gets sizes and a colour that differ from the 9s passed to A_Mjs and from the running
    // colour 6, so the checks show that a numbered style takes its values from this table.
    d.Mojisyu[3] = TJwwMojisyu{2.5, 2.5, 0.0, 4};
    d.A_Mjs(3, 9, 9, 9, 9, 0);
    d.A_Mbs(5);
    d.A_Font(u"Arial");
    d.A_Col(6, 0);
    // Number 12 is stored as 0, while the 9 used further down is kept.
    d.A_Text(12, 1, 2, 1, 0, u" 東京 ");
    ASSERT_EQ(d.EntTextN, 1);
    const auto& t = d.EntText[0];
    EXPECT_EQ(t.no, 0);
    EXPECT_EQ(t.cn, 3);
    EXPECT_EQ(t.cc, 5);
    EXPECT_EQ(t.mw, 2.5);
    EXPECT_EQ(t.mh, 2.5);
    EXPECT_EQ(t.md, 0.0);
    EXPECT_EQ(t.att.Col, 4);
    EXPECT_EQ(t.att.Ltp, 1);
    EXPECT_EQ(t.fo, u"Arial");
    EXPECT_EQ(t.st, u" 東京 ");  // blanks kept
    EXPECT_EQ(t.x1, 1);
    EXPECT_EQ(t.y1, 2);

    // The free style takes the running sizes and colour.
    d.A_Mjs(0, 4, 5, 0.5, 7, 0);
    d.A_Text(9, 0, 0, 0, 1, u"B");
    const auto& f = d.EntText[1];
    EXPECT_EQ(f.no, 9);
    EXPECT_EQ(f.cn, 0);
    EXPECT_EQ(f.mw, 4);
    EXPECT_EQ(f.mh, 5);
    EXPECT_EQ(f.md, 0.5);
    EXPECT_EQ(f.att.Col, 7);
}

TEST(Adders, DimensionTextFromTheLength) {
    const struct {
        double lx2, ly2;
        std::u16string m;
        std::u16string stored;
    } cases[] = {
        {3, 4, u"", u"5"},
        {3, 4, u" \u3000\t", u"5"},
        {1, 1, u"", u"1.4142135624"},
        {3, 4, u" A-B ", u" A-B "},
    };
    // Text made up of blanks, wide space and tab included, is replaced by the distance between the
    // two points: 3 and 4 give 5, and 1 and 1 give the square root of 2 to ten decimals. Trailing
    // zeros are dropped. Text with any other character is kept with its outer blanks.
    for (const auto& c : cases) {
        TJGdata d;
        d.A_Dim(0, 0, c.lx2, c.ly2, 1, 1, 2, 0, c.m);
        ASSERT_EQ(d.EntDimN, 1);
        EXPECT_EQ(d.EntDim[0].txt.st, c.stored);
    }
}

TEST(Adders, DimensionRecords) {
    TJGdata d;
    d.A_LGrp(2);
    d.A_Col(5, 0);
    d.A_Attr(4);
    d.A_Mbs(3);
    d.A_Dim(0, 0, 100, 0, 50, 2, 1, 0, u"100");
    ASSERT_EQ(d.EntDimN, 1);
    const auto& dim = d.EntDim[0];
    // The dimension and its line both carry the running attributes. The width and layer are 0 and
    // the line type is 1 because nothing here sets them.
    const TJwwEntAttr run{0, 2, 0, 5, 1, 0, 4};
    ExpectAttr(dim.att, run);
    ExpectAttr(dim.lin.att, run);
    EXPECT_EQ(dim.lin.CrvNo, 0);
    EXPECT_EQ(dim.lin.x2, 100);
    // No number is passed for the text; the adder gives it 2 itself. Style 1 is likewise the
    // starting style, as A_Mjs is not called.
    EXPECT_EQ(dim.txt.no, 2);
    EXPECT_EQ(dim.txt.cc, 3);
    EXPECT_EQ(dim.txt.cn, 1);
    EXPECT_EQ(dim.txt.att.Col, d.Mojisyu[1].C);  // the style's colour
    EXPECT_EQ(dim.txt.att.LGrp, 2);
    EXPECT_EQ(dim.txt.x1, 50);
    EXPECT_EQ(dim.txt.y1, 2);
    EXPECT_EQ(dim.txt.x2, 1);
    EXPECT_EQ(dim.txt.fo, A::w_Font(d));
}

// ---- adders with an attribute record -------------------------------------------------

TEST(AddersWithAttributes, TakeTheRecordInsteadOfTheRunningState) {
    // Nothing else in the test sets these values, so a field taken from the running state instead
    // of the record would differ.
    const TJwwEntAttr at{11, 12, 13, 7, 15, 16, 1};
    TJGdata d;
    // Points normally take this colour. The first point has to ignore it for the record's 7, and
    // the second, added without a record, has to get it, so a record holds for one call and does
    // not change the running state.
    d.A_PCol(3, 0);
    d.A_Ten(at, 1, 1);
    d.A_Ten(2, 2);
    EXPECT_EQ(d.EntPnt[0].att.Col, 7);
    ExpectAttr(d.EntPnt[0].att, at);
    EXPECT_EQ(d.EntPnt[1].att.Col, 3);

    d.A_Line(at, 0, 0, 1, 0);
    d.A_Circle(at, 0, 0, 1);
    d.A_Arc(at, 0, 0, 1, 0, 90, 1, 0);
    d.A_Mark(at, 0, 0, 1, 0, 1);
    d.A_Solid2(at, 0, 0, 1, 0);
    d.A_Solid3(at, 0, 0, 1, 0, 1, 1);
    d.A_Solid4(at, 0, 0, 1, 0, 1, 1, 0, 1);
    d.A_SolidC(at, 0, 0, 1, 1, 0, 0, 90, 0);
    d.A_SolidD(at, 0, 0, 1, 1, 0, 0, 90, 0);
    d.A_SolidO(at, 0, 0, 2, 1, 0, 0, 90, 1);
    d.A_SolidG(at, 0, 0, 2, 1, 0, 0, 90, 1);
    ExpectAttr(d.EntLine[0].att, at);
    ExpectAttr(d.EntCirc[0].att, at);
    ExpectAttr(d.EntArc[0].att, at);
    ExpectAttr(d.EntMark[0].att, at);
    ExpectAttr(d.EntSld2[0].att, at);
    ExpectAttr(d.EntSld3[0].att, at);
    ExpectAttr(d.EntSld4[0].att, at);
    ExpectAttr(d.EntSldC[0].att, at);
    ExpectAttr(d.EntSldE[0].att, at);
    ExpectAttr(d.EntSldO[0].att, at);
    ExpectAttr(d.EntSldG[0].att, at);
    // The solid colour stays the running one.
    EXPECT_EQ(d.EntSld4[0].Color, A::w_SlCol(d));
    // Two points and the eleven entities after them; a refused call would lower the total.
    EXPECT_EQ(d.EntN, 13);
}

TEST(AddersWithAttributes, TextAndDimensionColours) {
    const TJwwEntAttr at{0, 1, 2, 7, 3, 4, 0};
    TJGdata d;
    // The style's colour 4 and the record's colour 7 differ, which tells apart the two rules
    // checked below.
    d.Mojisyu[3].C = 4;
    d.A_Mjs(3, 0, 0, 0, 0, 0);
    // A text takes at.Col even with a numbered style.
    d.A_Text(at, 0, 0, 0, 1, 0, u"A");
    ExpectAttr(d.EntText[0].att, at);
    // The text of a dimension keeps the colour of its style.
    d.A_Dim(at, 0, 0, 3, 4, 0, 0, 1, 0, u"");
    const auto& dim = d.EntDim[0];
    ExpectAttr(dim.att, at);
    ExpectAttr(dim.lin.att, at);
    // Just the colour departs from the record; the dimension's text takes the other fields from
    // it.
    TJwwEntAttr txtAt = at;
    txtAt.Col = 4;
    ExpectAttr(dim.txt.att, txtAt);
    // With the free style it takes at.Col.
    d.A_Mjs(0, 1, 1, 0, 9, 0);
    d.A_Dim(at, 0, 0, 3, 4, 0, 0, 1, 0, u"");
    EXPECT_EQ(d.EntDim[1].txt.att.Col, 7);
}

TEST(AddersWithAttributes, ReducedSolidKeepsRunningAttributesAndRefusalsChangeNothing) {
    const TJwwEntAttr at{0, 9, 9, 9, 9, 9, 0};
    TJGdata d;
    d.A_Col(5, 0);
    // P4 = P1: a three-corner solid with the running attributes.
    d.A_Solid4(at, 0, 0, 1, 0, 1, 1, 0, 0);
    ASSERT_EQ(d.EntSld3N, 1);
    EXPECT_EQ(d.EntSld3[0].att.Col, 5);
    EXPECT_EQ(d.EntSld3[0].att.LGrp, 0);

    TJGdata e;
    // A valid line goes in first, so that a refused call which overwrites or removes the last
    // record has something to damage.
    e.A_Line(0, 0, 1, 0);
    // Four refusals in a row: a line of one point, a text without direction, a dimension of one
    // point and a solid with P3 = P1. None may leave a half-filled record behind.
    e.A_Line(at, 3, 3, 3, 3);
    e.A_Text(at, 0, 0, 0, 0, 0, u"A");
    e.A_Dim(at, 0, 0, 0, 0, 0, 0, 1, 0, u"A");
    e.A_Solid4(at, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ(e.EntN, 1);
    EXPECT_EQ(e.EntLineN, 1);
    EXPECT_EQ(e.EntLine[0].att.Col, 1);  // the earlier line is left alone
}

// A record or text of the store handed back to an adder stays valid while
// the arrays grow under it (the 1001st record moves the array).
TEST(AddersWithAttributes, ArgumentsFromTheStoreSurviveGrowth) {
    TJGdata d;
    for (int i = 0; i < 1000; ++i) d.A_Line(0, 0, 1, i + 1);
    // Marks the first record, so the copy can be told from the default colour 1.
    d.EntLine[0].att.Col = 42;
    // The argument is a reference into the array that this very call makes grow. The adder must
    // take its values before growing, or it would read memory already released.
    d.A_Line(d.EntLine[0].att, 5, 5, 6, 6);
    ASSERT_EQ(d.EntLineN, 1001);
    // The array is larger than the number of lines in it, so EntLineN, not size(), says how many
    // records are valid.
    EXPECT_GE(d.EntLine.size(), 2000u);
    EXPECT_EQ(d.EntLine[1000].att.Col, 42);

    for (int i = 0; i < 1000; ++i) {
        // A short string would sit inside the string object. The long one has its own heap block,
        // so the test also covers text whose storage moves or is freed.
        d.A_Text(0, 0, 0, 1, 0, u"a text long enough to live on the heap");
    }
    d.EntText[0].st = u"first text, also long enough to live on the heap";
    // The same trap with a text: the view points into the first record while the array of records
    // grows.
    d.A_Text(0, 0, 0, 1, 0, d.EntText[0].st);
    d.A_Dim(d.EntText[0].att, 0, 0, 1, 0, 0, 0, 1, 0, d.EntText[0].st);
    // The dimension's text lives inside the dimension record and does not count here, so the total
    // is 1000 + 1.
    ASSERT_EQ(d.EntTextN, 1001);
    EXPECT_EQ(d.EntText[1000].st, u"first text, also long enough to live on the heap");
    EXPECT_EQ(d.EntDim[0].txt.st, u"first text, also long enough to live on the heap");
}

}  // namespace
