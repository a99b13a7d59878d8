// Hostile input: random bytes, huge lines, thousands of tokens, broken
// UTF-16, lone surrogates, NUL characters, numbers at the edges, and a running
// state that a caller set outside the tables. Nothing may crash or touch
// memory outside an array (run under the sanitizer build), and the store must
// stay consistent: its order list names every record exactly once.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "tests/ReaderTestUtil.h"

namespace {

using namespace readertest;

int32_t CountOf(const TJGdata& d, int32_t kind) {
    const int32_t counts[] = {d.EntLineN, d.EntCircN, d.EntArcN,  d.EntTextN, d.EntPntN,
                              d.EntMarkN, d.EntDimN,  d.EntBlkN,  d.EntSld2N, d.EntSld3N,
                              d.EntSld4N, d.EntSldCN, d.EntSldEN, d.EntSldON, d.EntSldGN};
    return counts[kind - 1];
}

std::size_t LengthOf(const TJGdata& d, int32_t kind) {
    const std::size_t lengths[] = {
        d.EntLine.size(), d.EntCirc.size(), d.EntArc.size(),  d.EntText.size(), d.EntPnt.size(),
        d.EntMark.size(), d.EntDim.size(),  d.EntBlk.size(),  d.EntSld2.size(), d.EntSld3.size(),
        d.EntSld4.size(), d.EntSldC.size(), d.EntSldE.size(), d.EntSldO.size(), d.EntSldG.size()};
    return lengths[kind - 1];
}

void ExpectConsistent(const TJGdata& d) {
    int32_t sum = 0;
    for (int32_t kind = 1; kind <= 15; ++kind) {
        sum += CountOf(d, kind);
        EXPECT_GE(LengthOf(d, kind), static_cast<std::size_t>(CountOf(d, kind)));
    }
    ASSERT_EQ(d.EntN, sum);
    ASSERT_GE(d.EntNo.size(), static_cast<std::size_t>(d.EntN));
    // Records of each kind are named in the order they were appended.
    std::array<int32_t, 16> next{};
    for (int32_t k = 0; k < d.EntN; ++k) {
        const TJwwEntNo& e = d.EntNo[k];
        ASSERT_GE(e.yn, 1);
        ASSERT_LE(e.yn, 15);
        ASSERT_EQ(e.no, next[e.yn]++);
    }
    EXPECT_EQ(d.IPoints.size(), 100u);
    EXPECT_EQ(d.LayStat.size(), 256u);
    EXPECT_EQ(d.LayName.size(), 256u);
    EXPECT_EQ(d.LGrpStat.size(), 16u);
    EXPECT_EQ(d.LGrpName.size(), 16u);
}

// ---------------------------------------------------------------------------
// Files

TEST(Hostile, RandomBytesInEveryEncoding) {
    ScratchDir dir;
    std::mt19937 rng(418);
    const std::string boms[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    for (int round = 0; round < 40; ++round) {
        std::string bytes = boms[round % 4];
        const std::size_t size = rng() % 20000;
        // Bias towards the bytes that mean something to the reader.
        const char favour[] = {' ', '\t', '"', '=', '\r', '\n', '0',  '1',    '.',    '-',
                               'e', 'l',  'c', 'h', 's',  'p',  '\0', '\x83', '\xD8', '\xDC'};
        for (std::size_t k = 0; k < size; ++k)
            bytes += (rng() % 2) ? favour[rng() % sizeof(favour)] : static_cast<char>(rng());
        TJGdata d;
        EXPECT_TRUE(d.OpenTempFile(dir.Write("r.txt", bytes)));
        ExpectConsistent(d);
    }
}

TEST(Hostile, FiftyMegabyteLines) {
    ScratchDir dir;
    const std::size_t big = 50u << 20;
    {
        // One line of 25 million tokens: all but 400 are dropped.
        std::string bytes = "hrgb";
        bytes.reserve(big + 16);
        while (bytes.size() < big) bytes += " 7";
        bytes += "\r\nlc3\r\n";
        TJGdata d;
        EXPECT_TRUE(d.OpenTempFile(dir.Write("tokens.txt", bytes)));
        EXPECT_EQ(d.RGB[356], 7);
        EXPECT_EQ(d.CurCol, 3);
        ExpectConsistent(d);
    }
    {
        // One text of 50 million characters, followed by a normal line.
        std::string bytes = "ch 0 0 1 0 \"";
        bytes.append(big, 'a');
        bytes += "\n0 0 1 1";
        TJGdata d;
        EXPECT_TRUE(d.OpenTempFile(dir.Write("text.txt", bytes)));
        ASSERT_EQ(d.EntTextN, 1);
        EXPECT_EQ(d.EntText[0].st.size(), big);
        EXPECT_EQ(d.EntLineN, 1);
        ExpectConsistent(d);
    }
}

TEST(Hostile, OddLengthUtf16) {
    ScratchDir dir;
    for (bool be : {false, true}) {
        std::string bytes = Utf16Bytes(u"lc5\r\npl\r\n0 0 1 0\r\n2 2 3 3", be);
        bytes += '\x41';  // half a code unit
        TJGdata d;
        EXPECT_TRUE(d.OpenTempFile(dir.Write("odd.txt", bytes)));
        EXPECT_EQ(d.CurCol, 5);
        EXPECT_FALSE(d.MojiCode);
        EXPECT_GE(d.EntLineN, 1);
        ExpectConsistent(d);
    }
}

TEST(Hostile, NulBytesAreCharacters) {
    ScratchDir dir;
    const std::string bytes("lc3\0\r\n0 0 1\0 1\r\nch 0 0 1 0 \"a\0b\r\n\0\r\n", 36);
    TJGdata d;
    EXPECT_TRUE(d.OpenTempFile(dir.Write("nulbytes.txt", bytes)));
    EXPECT_EQ(d.CurCol, 0);  // "3\0" is not a number
    EXPECT_EQ(d.EntLineN, 1);
    ASSERT_EQ(d.EntTextN, 1);
    EXPECT_EQ(d.EntText[0].st, std::u16string(u"a\0b", 3));
    ExpectConsistent(d);
}

// ---------------------------------------------------------------------------
// Lines given straight to the line reader

TEST(Hostile, LoneSurrogatesAndControlCharacters) {
    TJGdata d;
    const std::u16string lines[] = {
        u"ch 0 0 1 0 \"\xD800",
        u"\xDC00 1 2 3",
        u"lc\xD83D",
        u"lg\xDBFF 4",
        u"cn$\xDFFF",
        u"hp5\xD800 1 2",
        u"hhp\xD800ln",
        std::u16string(u"\0 1 2 3", 7),
        u"\x01\x02\x03 \x7F",
        u"BL 0 0 \xD800\xD800\xDC00",
    };
    for (const auto& s : lines) A::ReadTempLine(d, s);
    EXPECT_EQ(d.EntText[0].st, u"\xD800");
    EXPECT_EQ(d.EntBlk[0].nam, u"\xD800\xD800\xDC00");
    EXPECT_EQ(d.EntLineN, 2);
    EXPECT_EQ(A::w_Font(d), u"\xDFFF");
    ExpectConsistent(d);
}

TEST(Hostile, TenThousandTokensOnALine) {
    std::u16string many;
    for (int k = 0; k < 10000; ++k) many += u" 9";
    TJGdata d;
    for (const char16_t* key : {u"hrgb", u"lgnX", u"sl", u"hs", u"hcc", u"ci", u"ch", u"pt", u"9"})
        A::ReadTempLine(d, key + many);
    EXPECT_EQ(d.RGB[356], 9);
    EXPECT_EQ(d.LGrpName[0].size(), 1u + 2u * 399u);  // the name and 399 tokens
    EXPECT_EQ(d.EntSld4N, 0);
    EXPECT_EQ(d.EntSld2N, 1);  // all corners coincide
    EXPECT_EQ(d.LGrpScale[15], 9.0);
    EXPECT_EQ(d.Mojisyu[10].C, 9);
    EXPECT_EQ(d.EntArcN, 1);
    EXPECT_EQ(d.EntTextN, 1);
    EXPECT_EQ(d.EntMarkN, 1);
    EXPECT_EQ(d.EntLineN, 0);
    ExpectConsistent(d);
}

TEST(Hostile, NumbersAtTheEdges) {
    TJGdata d;
    Feed(d, {u"hp2147483647 1 1", u"hp-2147483648 1 1", u"hp$FFFFFFFF 1 1", u"hhp99999999999",
             u"hhp-2147483648", u"lc$FFFFFFFF", u"cn-1", u"cn2147483647",
             u"ch 1e400 -1e400 0 0 \"x", u"cn$80000000", u"ch 0 0 1 0 \"y",
             u"1e400 -1e400 1e-400 0", u"sl 1e400 0 1e400 0 -1e400 0 1e400 1e400",
             u"pt 0 0 0 0 99999999999", u"lc10 $FFFFFFFF", u"sc 0 0 0 0 0 0 0 -2147483648"});
    EXPECT_EQ(d.IPointN, 0);
    EXPECT_EQ(A::w_IPNo(d), 0);
    EXPECT_EQ(A::w_SlCol(d), -1);
    ASSERT_EQ(d.EntTextN, 2);
    EXPECT_EQ(d.EntText[0].cn, 2147483647);
    EXPECT_EQ(d.EntText[0].mw, 2.0);  // no such style: the free sizes
    EXPECT_EQ(d.EntMark[0].cod, 0);
    EXPECT_EQ(d.EntSldC[0].fl, INT32_MIN);
    ExpectConsistent(d);
}

TEST(Hostile, RunningStateOutsideTheTables) {
    struct Case {
        int32_t lgrp, lay;
    };
    const Case cases[] = {
        {20, 0}, {-1, 0}, {0, 20}, {0, -1}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN},
        {15, 16}};
    for (const Case& c : cases) {
        TJGdata d;
        A::w_LGrp(d) = c.lgrp;
        A::w_Lay(d) = c.lay;
        Feed(d, {u"lgnGroup", u"lynLayer", u"0 0 1 1"});
        const bool groupInTable = c.lgrp >= 0 && c.lgrp <= 15;
        for (int32_t g = 0; g < 16; ++g)
            EXPECT_EQ(d.LGrpName[g], groupInTable && g == c.lgrp ? u"Group" : u"");
        // Every case has the group or the layer outside 0..15: no layer name.
        for (const auto& s : d.LayName) EXPECT_TRUE(s.empty());
        EXPECT_EQ(d.EntLine[0].att.LGrp, c.lgrp);
        EXPECT_EQ(d.EntLine[0].att.Lay, c.lay);
        // "ly" sets the layer, but under a group outside the table no state.
        A::ReadTempLine(d, u"ly5 3");
        EXPECT_EQ(A::w_Lay(d), 5);
        if (!groupInTable) {
            for (int32_t v : d.LayStat) EXPECT_EQ(v, 0);
        }
        // "lg" selects a group inside the table again.
        Feed(d, {u"lg3 7", u"ly5 3"});
        EXPECT_EQ(d.LGrpStat[3], 7);
        EXPECT_EQ(d.LayStat[3 * 16 + 5], 3);
        ExpectConsistent(d);
    }
}

// ---------------------------------------------------------------------------
// Many random command lines: any mix of commands keeps the store consistent.

TEST(Hostile, RandomCommandLines) {
    const std::u16string keys[] = {
        u"file=", u"hk",  u"hs",  u"hzs", u"hcw", u"hch",    u"hcd", u"hcc", u"bz",  u"hn",
        u"hrgb",  u"lgn", u"lyn", u"lg",  u"ly",  u"lc",     u"lt",  u"lw",  u"cn$", u"cn",
        u"cc",    u"z1",  u"z3",  u"z5",  u"pn",  u"pl",     u"msg", u"#",   u"hp",  u"hhp",
        u"ci",    u"ch",  u"cs",  u"c2",  u"pt",  u"BL",     u"sl",  u"sc",  u"se",  u"so",
        u"sg",    u"",    u"x",   u"\"",  u"=",   u"\xD800",
    };
    const std::u16string tails[] = {u"",   u"0",  u"1",  u"7", u"a",  u"F",   u"-",
                                    u"ln", u"ci", u"ch", u"$", u"99", u"100", u"\xDC00"};
    const std::u16string values[] = {u"0",     u"1",  u"-1", u"2.5",         u"1e400",
                                     u"$10",   u"x",  u"",   u"\"t u",       u"=",
                                     u"1e-13", u"10", u"\t", u"\xD83D\xDE00"};
    std::mt19937 rng(2024);
    TJGdata d;
    for (int k = 0; k < 50000; ++k) {
        std::u16string line = keys[rng() % std::size(keys)] + tails[rng() % std::size(tails)];
        const int n = static_cast<int>(rng() % 12);
        for (int j = 0; j < n; ++j) {
            line += (rng() % 5) ? u" " : u"  ";
            line += values[rng() % std::size(values)];
        }
        if (rng() % 4 == 0) {
            // A bare four-number line, the most common line of all.
            line = values[rng() % 4] + u" " + values[rng() % 4] + u" 3 4";
        }
        A::ReadTempLine(d, line);
    }
    EXPECT_GT(d.EntN, 1000);
    ExpectConsistent(d);
}

}  // namespace
