// The drawing data store's own operations: initial values, growth of the
// arrays in steps of 1000, DataInit (the colour table survives it), DataFree,
// SetEntAttr, CopyEntAttr and S_Init.
#include <gtest/gtest.h>

#include "tests/ReaderTestUtil.h"

namespace {

using namespace readertest;

// Checks a TJGdata store from two sides: the public arrays, counts and Cur values, and the running
// w_ values that the accessors in A reach. ExpectInitial states what an empty store holds, and is
// applied to a new store, after DataInit, and after DataFree followed by DataInit. It leaves out
// the RGB table, because DataInit keeps that one and only a new store has it at zero. The
// remaining tests bring a store into a known state with Feed or the accessors, run one operation,
// and check both what it changed and what it had to leave alone.
void ExpectInitial(TJGdata& d) {
    EXPECT_EQ(d.EntN, 0);
    // Counts are checked apart from the arrays, since the two can differ: arrays grow ahead of
    // their count, and DataFree empties arrays but keeps the counts.
    const int32_t counts[] = {d.EntLineN, d.EntCircN, d.EntArcN,  d.EntTextN, d.EntPntN,
                              d.EntMarkN, d.EntDimN,  d.EntBlkN,  d.EntSld2N, d.EntSld3N,
                              d.EntSld4N, d.EntSldCN, d.EntSldEN, d.EntSldON, d.EntSldGN,
                              d.t_MemN,   d.t_PLineN, d.IPointN};
    for (int32_t c : counts) EXPECT_EQ(c, 0);
    EXPECT_TRUE(d.EntNo.empty());
    EXPECT_TRUE(d.EntLine.empty());
    EXPECT_TRUE(d.EntText.empty());
    EXPECT_TRUE(d.EntSldG.empty());
    EXPECT_TRUE(d.t_Mem.empty());
    // The index points have their 100 places from the start, although IPointN is 0.
    EXPECT_EQ(d.IPoints.size(), 100u);
    for (const auto& p : d.IPoints) {
        EXPECT_FALSE(p.flg);
        EXPECT_EQ(p.x, 0.0);
        EXPECT_EQ(p.sta, 0);
    }
    EXPECT_EQ(d.LGrpStat.size(), 16u);
    EXPECT_EQ(d.LGrpName.size(), 16u);
    // Sixteen layers for each of the sixteen groups.
    EXPECT_EQ(d.LayStat.size(), 256u);
    EXPECT_EQ(d.LayName.size(), 256u);
    for (int32_t v : d.LayStat) EXPECT_EQ(v, 0);
    for (const auto& s : d.LayName) EXPECT_TRUE(s.empty());
    for (double s : d.LGrpScale) EXPECT_EQ(s, 1.0);
    // The text styles are numbered from 1; entry 0 is not checked.
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(d.Mojisyu[k].W, 3.0);
        EXPECT_EQ(d.Mojisyu[k].H, 3.0);
        EXPECT_EQ(d.Mojisyu[k].D, 0.0);
        EXPECT_EQ(d.Mojisyu[k].C, 2);
    }
    EXPECT_EQ(d.ZumenXsize, 1189.0);
    EXPECT_EQ(d.ZumenYsize, 841.0);
    EXPECT_FALSE(d.MojiCode);
    EXPECT_FALSE(d.Zusun);
    EXPECT_FALSE(d.WidF);
    EXPECT_TRUE(d.ZumenFile.empty());
    EXPECT_TRUE(d.CurFont.empty());
    EXPECT_EQ(d.CurLGrp, 0);
    EXPECT_EQ(d.CurCol, 1);
    EXPECT_EQ(d.CurLtp, 1);
    EXPECT_EQ(d.CurMjs, 1);
    // The current text width starts at 2, not at the 3 of the numbered styles above.
    EXPECT_EQ(d.CurMjsW, 2.0);
    EXPECT_EQ(d.CurMjsC, 1);
    EXPECT_EQ(A::w_Col(d), 1);
    EXPECT_EQ(A::w_Ltp(d), 1);
    EXPECT_EQ(A::w_Mjs(d), 1);
    EXPECT_EQ(A::w_PtCol(d), 1);
    EXPECT_EQ(A::w_SlCol(d), 0);
    EXPECT_EQ(A::w_CrvNo(d), 0);
    EXPECT_FALSE(A::w_CrvFl(d));
    EXPECT_FALSE(A::w_DimFl(d));
    EXPECT_EQ(A::w_Attr(d), 0);
    EXPECT_EQ(A::w_IPNo(d), 0);
    EXPECT_TRUE(A::w_FlgLGrp(d));
    EXPECT_TRUE(A::w_FlgSCol(d));
    // Nine characters: "<", two full-width letters, a blank, four kana, ">".
    EXPECT_EQ(A::w_Font(d), u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>");
    const TJwwEntLine& sun = d.EntSunLine;
    EXPECT_EQ(sun.x1, 0.0);
    EXPECT_EQ(sun.y1, 0.0);
    // The sun line has a length of 1 from the start, so it has a direction even before anything is
    // read.
    EXPECT_EQ(sun.x2, 1.0);
    EXPECT_EQ(sun.y2, 0.0);
    EXPECT_EQ(sun.att.Col, 1);
    EXPECT_EQ(sun.att.Ltp, 1);
    EXPECT_EQ(sun.att.Wid, 0);
    EXPECT_EQ(d.aCol, 0);
    EXPECT_EQ(d.aSCol, 0);
}

TEST(Store, NewStoreHasTheInitialValues) {
    TJGdata d;
    ExpectInitial(d);
    for (int32_t v : d.RGB) EXPECT_EQ(v, 0);
}

TEST(Store, ArraysGrowInStepsOfAThousand) {
    struct Step {
        int32_t appends;
        std::size_t length;
    };
    // Appends is the total so far, not the number to add, and done carries over from step to step.
    // The pairs stand on both sides of the edge: the 1000th record still fits into 1000 places,
    // the 1001st makes them 2000.
    const Step steps[] = {{1, 1000}, {1000, 1000}, {1001, 2000}, {2000, 2000}, {2001, 3000}};
    for (int32_t kind : {1, 4, 7}) {  // plain records, and records that own strings
        TJGdata d;
        int32_t done = 0;
        for (const Step& s : steps) {
            // The result is the record's index within its kind, which equals done as long as only
            // one kind is appended.
            for (; done < s.appends; ++done) EXPECT_EQ(TJGdataAccess::AppendEnt(d, kind), done);
            EXPECT_EQ(d.EntNo.size(), s.length) << kind << " " << s.appends;
            const std::size_t len = kind == 1   ? d.EntLine.size()
                                    : kind == 4 ? d.EntText.size()
                                                : d.EntDim.size();
            EXPECT_EQ(len, s.length) << kind << " " << s.appends;
        }
        // EntN counts the records in use, 2001, while the arrays have 3000 places by now.
        EXPECT_EQ(d.EntN, 2001);
        EXPECT_EQ(d.EntNo[2000].yn, kind);
        EXPECT_EQ(d.EntNo[2000].no, 2000);
    }
}

TEST(Store, AppendEntTakesTheRunningAttributesAndAKnownKind) {
    TJGdata d;
    A::w_LGrp(d) = 3;
    A::w_Col(d) = 7;
    A::w_Attr(d) = 5;
    A::w_IPNo(d) = 9;
    // The kinds 0 and 16 lie just outside 1 to 15. They are refused with -1 and must not leave an
    // entry in the drawing order either.
    EXPECT_EQ(TJGdataAccess::AppendEnt(d, 0), -1);
    EXPECT_EQ(TJGdataAccess::AppendEnt(d, 16), -1);
    EXPECT_EQ(d.EntN, 0);
    // Every kind has an array of its own, so each first record gets index 0, while EntN goes up to
    // 15.
    for (int32_t kind = 1; kind <= 15; ++kind) EXPECT_EQ(TJGdataAccess::AppendEnt(d, kind), 0);
    EXPECT_EQ(d.EntN, 15);
    EXPECT_EQ(d.EntSldO[0].att.LGrp, 3);
    EXPECT_EQ(d.EntSldO[0].att.Col, 7);
    EXPECT_EQ(d.EntSldO[0].att.Attr, 5);
    EXPECT_EQ(d.EntSldO[0].att.IPNo, 9);
    EXPECT_EQ(d.EntSldO[0].ri, 0.0);  // untouched fields read 0
    // The fourteenth append, at place 13 of the drawing order, was kind 14.
    EXPECT_EQ(d.EntNo[13].yn, 14);
}

TEST(Store, DataInitEmptiesEverythingButTheColourTable) {
    TJGdata d;
    // Fills the colour table with values other than zero, so that its survival can be seen further
    // down.
    A::ReadTempLine(d, u"hrgb 1 2 3 4 5 6 7 8");
    // 2500 texts and 2500 lines alternate, so the arrays have grown several times before they are
    // emptied.
    for (int k = 0; k < 5000; ++k) A::ReadTempLine(d, k % 2 ? u"0 0 1 1" : u"ch 0 0 1 0 \"t");
    Feed(d, {u"hk 5", u"file=x", u"lg3 1", u"lgnA", u"cn$Arial", u"lw4", u"bz", u"hp3 1 1", u"pl",
             u"msg", u"0 0 5 5", u"z1", u"hzs 1 2", u"hcw 1 2 3 4 5 6 7 8 9 10"});
    d.MojiCode = true;
    d.DataInit();
    ExpectInitial(d);
    // Neither Jikukaku nor the contents of the group names are part of ExpectInitial, so they are
    // checked here.
    EXPECT_EQ(d.Jikukaku, 0.0);
    EXPECT_TRUE(d.LGrpName[3].empty());
    EXPECT_EQ(d.RGB[1], 1);
    EXPECT_EQ(d.RGB[8], 8);
}

TEST(Store, DataFreeReleasesArraysAndKeepsCounts) {
    TJGdata d;
    Feed(d, {u"0 0 1 1", u"ci 0 0 1"});
    d.DataFree();
    EXPECT_TRUE(d.EntLine.empty());
    EXPECT_TRUE(d.EntNo.empty());
    EXPECT_TRUE(d.IPoints.empty());
    EXPECT_TRUE(d.LayName.empty());
    EXPECT_EQ(d.EntLineN, 1);
    EXPECT_EQ(d.EntN, 2);
    // Reading on after DataFree misuses the store, but never writes outside
    // an array: the appended record gets room, the freed tables are skipped.
    Feed(d, {u"1 1 2 2", u"lg1 1", u"ly1 1", u"lgnA", u"hp1 1 1"});
    // The count kept at 1 makes the new line number 2, at index 1.
    EXPECT_EQ(d.EntLineN, 2);
    // Only the room is promised after a DataFree, so the exact length is not tested.
    EXPECT_GE(d.EntLine.size(), 2u);
    EXPECT_EQ(d.EntLine[1].x2, 2.0);
    // Reading lg1 does not bring the freed table back; that takes the DataInit below, which must
    // work on a freed store too.
    EXPECT_TRUE(d.LGrpStat.empty());
    d.DataInit();
    ExpectInitial(d);
}

TEST(Store, SetEntAttrWritesTheSevenAttributesOnly) {
    TJGdata d;
    // Seven different values, so that two fields mixed up in the copy would show.
    A::w_IPNo(d) = 1;
    A::w_LGrp(d) = 2;
    A::w_Lay(d) = 3;
    A::w_Col(d) = 4;
    A::w_Ltp(d) = 5;
    A::w_Wid(d) = 6;
    A::w_Attr(d) = 7;
    TJwwEntLine l;
    // These fields lie outside the attributes and have to come through unchanged.
    l.CrvNo = 11;
    l.x1 = 12;
    l.y2 = 13;
    d.SetEntAttr(l.att);
    EXPECT_EQ(l.att.IPNo, 1);
    EXPECT_EQ(l.att.LGrp, 2);
    EXPECT_EQ(l.att.Lay, 3);
    EXPECT_EQ(l.att.Col, 4);
    EXPECT_EQ(l.att.Ltp, 5);
    EXPECT_EQ(l.att.Wid, 6);
    EXPECT_EQ(l.att.Attr, 7);
    EXPECT_EQ(l.CrvNo, 11);
    EXPECT_EQ(l.x1, 12.0);
    EXPECT_EQ(l.y2, 13.0);
    // Setting them leaves the running state as it was.
    EXPECT_EQ(A::w_Attr(d), 7);
    EXPECT_EQ(A::w_IPNo(d), 1);
}

TEST(Store, CopyEntAttrCopiesIndexPointNumberToo) {
    TJGdata d;
    // Values in the order of the fields: index point, group, layer, colour, line type, width,
    // attribute. CopyEntAttr takes the target first.
    const TJwwEntAttr from{9, 8, 7, 6, 5, 4, 3};
    TJwwEntAttr to{};
    d.CopyEntAttr(to, from);
    EXPECT_EQ(to.IPNo, 9);
    EXPECT_EQ(to.LGrp, 8);
    EXPECT_EQ(to.Lay, 7);
    EXPECT_EQ(to.Col, 6);
    EXPECT_EQ(to.Ltp, 5);
    EXPECT_EQ(to.Wid, 4);
    EXPECT_EQ(to.Attr, 3);
}

TEST(Store, SInitResetsTheWriterSideOnly) {
    TJGdata d;
    // Moves both the writer's values and the reader's away from their start, so that a reset of
    // either can be seen.
    Feed(d, {u"lg3", u"ly4", u"lc5", u"lt6", u"lw7", u"cn0 4 5 6 7", u"cc3", u"cn$Arial", u"pn8",
             u"lc10 99", u"z3", u"hhp5", u"pl", u"msg"});
    d.S_Init();
    // A list of pointers to accessors, so one loop covers the ten flags; each must be true again.
    for (auto* f : {&A::w_FlgLGrp, &A::w_FlgLay, &A::w_FlgCol, &A::w_FlgLtp, &A::w_FlgWid,
                    &A::w_FlgMjs, &A::w_FlgMbs, &A::w_FlgFont, &A::w_FlgPCol, &A::w_FlgSCol})
        EXPECT_TRUE(f(d));
    EXPECT_EQ(A::w_LGrp(d), 0);
    EXPECT_EQ(A::w_Lay(d), 0);
    EXPECT_EQ(A::w_Col(d), 1);
    EXPECT_EQ(A::w_Ltp(d), 1);
    EXPECT_EQ(A::w_Wid(d), 0);
    EXPECT_EQ(A::w_Mjs(d), 1);
    EXPECT_EQ(A::w_MjsW(d), 2.0);
    EXPECT_EQ(A::w_MjsH(d), 2.0);
    EXPECT_EQ(A::w_MjsD(d), 0.0);
    EXPECT_EQ(A::w_MjsC(d), 1);
    EXPECT_EQ(A::w_Mbs(d), 0);
    EXPECT_EQ(A::w_Font(d), u"<ＭＳ ゴシック>");
    EXPECT_EQ(A::w_PtCol(d), 1);
    EXPECT_EQ(A::w_SlCol(d), 0);
    // Left as they were:
    EXPECT_EQ(A::w_Attr(d), 4);
    EXPECT_EQ(A::w_IPNo(d), 5);
    EXPECT_EQ(A::w_CrvNo(d), 1);
    EXPECT_TRUE(A::w_DimFl(d));
    // The reader's side keeps the 5 of lc5, though w_Col is back at 1, and the 4 of cn0, though
    // w_MjsW is back at 2.
    EXPECT_EQ(d.CurCol, 5);
    EXPECT_EQ(d.CurMjsW, 4.0);
}

}  // namespace
