// The output buffer and the result file.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "tests/TestAccess.h"
#include "gaibu/write/TextEncode.h"
#include "tests/WriterTestUtil.h"
#include "util/MyFunc.h"
#if !defined(_WIN32)
#include "tests/Unprivileged.h"
#endif

using namespace jww::detail;

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using writertest::Lines;
using writertest::ReadBytes;
using writertest::TScratchDir;
using writertest::U16;

TEST(OutputBuffer, GrowsInStepsOfAThousand) {
    TJGdata d;
    EXPECT_EQ(d.t_Mem.size(), 0u);
    d.SendMem(u"0");
    EXPECT_EQ(d.t_Mem.size(), 1000u);
    for (int i = 1; i < 1000; ++i) d.SendMem(IntToText(i));
    EXPECT_EQ(d.t_MemN, 1000);
    EXPECT_EQ(d.t_Mem.size(), 1000u);
    d.SendMem(u"line 1000");
    EXPECT_EQ(d.t_MemN, 1001);
    EXPECT_EQ(d.t_Mem.size(), 2000u);
    EXPECT_EQ(d.t_Mem[1000], u"line 1000");
    EXPECT_EQ(d.t_Mem[999], u"999");
    EXPECT_TRUE(d.t_Mem[1001].empty());
}

// A line of the buffer handed back to SendMem while the buffer grows under it.
TEST(OutputBuffer, SendMemOfABufferedLineSurvivesGrowth) {
    TJGdata d;
    for (int i = 0; i < 1000; ++i)
        d.SendMem(u"a line long enough to live on the heap " + IntToText(i));
    d.SendMem(d.t_Mem[0]);
    EXPECT_EQ(d.t_Mem[1000], u"a line long enough to live on the heap 0");
}

TEST(OutputBuffer, SendMemKeepsLinesRawCommentsAreMended) {
    TJGdata d;
    d.SendMem(u"");
    d.SendMem(u"raw\r\nline");
    d.S_Comment(u"abc");
    d.S_Comment(u"");
    // A line break in a comment would end the comment and make the rest a
    // command of its own.
    d.S_Comment(u"two\r\nlines\rand\nmore");
    EXPECT_THAT(Lines(d), ElementsAre("", "raw\r\nline", "h#abc", "h#", "h#two  lines and more"));
}

TEST(OutputBuffer, StopDiscardsLinesButNotTheAttributeState) {
    TJGdata d;
    d.S_Col(5, 0);
    d.S_PLineSet(0, 0, 1, 1);
    d.SendMem(u"x");
    d.StopJwwGaibu();
    EXPECT_EQ(d.t_MemN, 0);
    EXPECT_EQ(d.t_Mem.size(), 0u);
    EXPECT_EQ(TJGdataAccess::w_Col(d), 5);
    EXPECT_FALSE(TJGdataAccess::w_FlgCol(d));
    EXPECT_EQ(d.t_PLineN, 1);
    d.S_Col(5, 0);  // still remembered: nothing written
    EXPECT_THAT(Lines(d), IsEmpty());
}

TEST(OutputBuffer, InitKeepsLinesAndForcesEveryAttributeAgain) {
    TJGdata d;
    d.WidF = true;
    d.S_LGrp(0);
    d.S_Lay(0);
    d.S_Col(1, 0);
    d.S_Ltp(1, 0);
    d.S_Wid(0);
    d.S_Mjs(1, 0, 0, 0, 0, 0);
    d.S_Mbs(0);
    d.S_Font(u"<F>");
    d.S_PCol(1, 0);
    d.S_SCol(0);
    d.S_Init();
    using A = TJGdataAccess;
    for (bool flag :
         {A::w_FlgLGrp(d), A::w_FlgLay(d), A::w_FlgCol(d), A::w_FlgLtp(d), A::w_FlgWid(d),
          A::w_FlgMjs(d), A::w_FlgMbs(d), A::w_FlgFont(d), A::w_FlgPCol(d), A::w_FlgSCol(d)}) {
        EXPECT_TRUE(flag);
    }
    EXPECT_EQ(d.t_MemN, 10);
    d.S_Col(1, 0);
    EXPECT_EQ(Lines(d).back(), "lc1");
}

// ---- the result file -------------------------------------------------------

struct FileCase {
    const char* name;
    std::vector<std::u16string> lines;  // sent with SendMem
    bool moji;
    std::string bytes;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class ResultFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(ResultFileTest, WritesExactBytes) {
    const FileCase& c = GetParam();
    TScratchDir dir;
    TJGdata d;
    d.MojiCode = c.moji;
    for (const auto& l : c.lines) d.SendMem(l);
    const auto path = dir / "out.txt";
    EXPECT_TRUE(d.SaveTempFile(U16(path)));
    EXPECT_EQ(ReadBytes(path), c.bytes);
    EXPECT_EQ(d.t_MemN, static_cast<int32_t>(c.lines.size()));  // the buffer stays
}

const std::string kBom = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultFileTest,
    ::testing::Values(
        FileCase{"EmptyIsHq", {}, false, "hq\r\n"},
        FileCase{"EmptyIsHqAfterBom", {}, true, kBom + "hq\r\n"},
        FileCase{"EmptyLineIsBareCrLf", {u"", u"lc1"}, false, "\r\nlc1\r\n"},
        // A line ending in a quote is followed by the next one, not joined.
        FileCase{"LinesNeverJoined",
                 {u"ch 0 0 1 0 \"", u"0 0 1 1"},
                 false,
                 "ch 0 0 1 0 \"\r\n0 0 1 1\r\n"},
        FileCase{"AnsiIsCodePage932", {u"ch 0 0 1 0 \"線"}, false, "ch 0 0 1 0 \"\x90\xFC\r\n"},
        FileCase{"AnsiHalfWidthKana", {u"ｱ"}, false, "\xB1\r\n"},
        FileCase{"AnsiReplacesWhatItCannotHold", {u"é€", u"x\U0001F600y"}, false, "??\r\nx?y\r\n"},
        FileCase{"Utf8WithBom",
                 {u"ch 0 0 1 0 \"線é"},
                 true,
                 kBom + "ch 0 0 1 0 \"\xE7\xB7\x9A\xC3\xA9\r\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// The result file holds the same bytes as the text-file layer gives any list
// of lines, whatever the characters: ASCII, Japanese, characters code page
// 932 lacks, pairs and lone halves of surrogates, NUL.
TEST(ResultFile, SameBytesAsTheTextFileLayer) {
    std::mt19937 rng(932);
    const char16_t pool[] = {u'a', u'0', u' ',      u'"',   u'\0',  u'\t',  u'線', u'ｱ',
                             u'é', u'€', u'\u3000', 0xD83D, 0xDE00, 0xFFFD, 0x7F,  0x80};
    std::vector<std::u16string> lines;
    for (int i = 0; i < 400; ++i) {
        std::u16string l;
        const int len = static_cast<int>(rng() % 40);
        for (int k = 0; k < len; ++k) l += pool[rng() % std::size(pool)];
        lines.push_back(l);
    }
    for (bool moji : {false, true}) {
        TScratchDir dir;
        TJGdata d;
        d.MojiCode = moji;
        for (const auto& l : lines) d.SendMem(l);
        ASSERT_TRUE(d.SaveTempFile(U16(dir / "out.txt")));
        EXPECT_EQ(ReadBytes(dir / "out.txt"), EncodeTextLines(lines, moji)) << "UTF-8: " << moji;
    }
}

TEST(ResultFile, StopThenSaveWritesHq) {
    TScratchDir dir;
    TJGdata d;
    d.SendMem(u"lc1");
    d.StopJwwGaibu();
    ASSERT_TRUE(d.SaveTempFile(U16(dir / "out.txt")));
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "hq\r\n");
}

TEST(ResultFile, SavingTwiceGivesTheSameFileAndReplacesAnOlderOne) {
    TScratchDir dir;
    const auto path = dir / "結果.txt";
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(10000, 'x');
    }
    TJGdata d;
    d.SendMem(u"0 0 1 1");
    d.S_Comment(u"done");
    ASSERT_TRUE(d.SaveTempFile(U16(path)));
    const std::string first = ReadBytes(path);
    ASSERT_TRUE(d.SaveTempFile(U16(path)));
    EXPECT_EQ(first, "0 0 1 1\r\nh#done\r\n");
    EXPECT_EQ(ReadBytes(path), first);
    EXPECT_THAT(dir.Entries(), ElementsAre("結果.txt"));  // no temporary file left
}

// Every way of failing leaves no file of that name and nothing else behind,
// and answers false.
TEST(ResultFile, MissingFolder) {
    TScratchDir dir;
    TJGdata d;
    d.SendMem(u"lc1");
    EXPECT_FALSE(d.SaveTempFile(U16(dir / "no such folder" / "out.txt")));
    EXPECT_THAT(dir.Entries(), IsEmpty());
}

TEST(ResultFile, FolderInTheWayAtTheTargetName) {
    TScratchDir dir;
    std::filesystem::create_directory(dir / "out.txt");
    TJGdata d;
    d.SendMem(u"lc1");
    EXPECT_FALSE(d.SaveTempFile(U16(dir / "out.txt")));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "out.txt"));
    EXPECT_THAT(dir.Entries(), ElementsAre("out.txt"));
}

TEST(ResultFile, EmptyName) {
    TJGdata d;
    EXPECT_FALSE(d.SaveTempFile(u""));
}

#if !defined(_WIN32)  // POSIX permissions and resource limits
TEST(ResultFile, NoPermission) {
    TScratchDir dir;
    const auto sub = dir / "locked";
    std::filesystem::create_directory(sub);
    unprivileged::GiveAway(dir / "");
    std::filesystem::permissions(
        sub, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    TJGdata d;
    d.SendMem(u"lc1");
    // Permissions do not bind the superuser: the save runs without rights.
    unprivileged::Run([&] { EXPECT_FALSE(d.SaveTempFile(U16(sub / "out.txt"))); });
    std::filesystem::permissions(sub, std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::is_empty(sub));
}
#endif

// A count that a caller set beyond the buffer is not read past its end.
TEST(ResultFile, CountBeyondTheBufferIsNotReadPastItsEnd) {
    TScratchDir dir;
    TJGdata d;
    d.SendMem(u"lc1");
    d.t_MemN = 5000;
    ASSERT_TRUE(d.SaveTempFile(U16(dir / "out.txt")));
    EXPECT_EQ(ReadBytes(dir / "out.txt").substr(0, 5), "lc1\r\n");
    d.SendMem(u"lc2");  // lands inside the buffer
    EXPECT_LE(static_cast<std::size_t>(d.t_MemN), d.t_Mem.size());
}

}  // namespace
