// Reading on two threads: the lines come in the order of the file, in
// batches that break anywhere, also around lines far longer than a batch;
// a file that cannot be read answers false; and an applying thread that
// gives up mid-file stops the reading thread without waiting for the rest.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "gaibu/read/LinePipeline.h"
#include "tests/ReaderTestUtil.h"

using namespace jww::detail;

namespace {

// Every line of the file as the applying side sees it: its kind, first
// number and text.
std::string Replay(const std::u16string& path, bool& ok, TTextEncoding& enc) {
    std::string seen;
    const std::optional<bool> read =
        ReadTakenLines(path, enc, [&seen](const TTakenLine& t, std::u16string_view text) {
            seen += std::to_string(static_cast<int>(t.kind));
            if (t.kind == TTakenLine::TKind::Segment) (seen += ' ') += std::to_string(t.v[0]);
            if (t.kind == TTakenLine::TKind::Text || t.kind == TTakenLine::TKind::Other)
                (seen += ' ') += ToUtf8(text.substr(t.textAt, t.textLen));
            seen += "\n";
        });
    EXPECT_TRUE(read.has_value());
    ok = read.value_or(false);
    return seen;
}

TEST(LinePipeline, LinesComeInOrderAcrossBlocks) {
    readertest::ScratchDir dir;
    // Lines of every line end over many blocks, and lines longer than a
    // block and than two blocks, so that blocks are cut anywhere, CR LF
    // pairs included.
    const std::string huge(TLinePipeline::kBlockBytes * 2 + 5, 'x');
    for (const std::string eol : {"\r\n", "\n", "\r"}) {
        std::string file = "\xEF\xBB\xBF";
        std::string expected;
        for (int k = 0; k < 60000; ++k) {
            if (k % 20000 == 7) {
                const std::string line = "lyn" + huge.substr(0, huge.size() / (k % 3 + 1));
                file += line + eol;
                expected +=
                    std::to_string(static_cast<int>(TTakenLine::TKind::Other)) + " " + line + "\n";
            } else if (k % 3 == 0) {
                file += "ch 1 2 3 4 \"\xE5\xB1\x85\xE9\x96\x93" + std::to_string(k) + eol;
                expected += std::to_string(static_cast<int>(TTakenLine::TKind::Text)) +
                            " \xE5\xB1\x85\xE9\x96\x93" + std::to_string(k) + "\n";
            } else {
                file += std::to_string(k) + " 2 3 4" + eol;
                expected += std::to_string(static_cast<int>(TTakenLine::TKind::Segment)) + " " +
                            std::to_string(static_cast<double>(k)) + "\n";
            }
        }
        file += "5 6 7 8";  // the last line without a line end
        expected += std::to_string(static_cast<int>(TTakenLine::TKind::Segment)) + " " +
                    std::to_string(5.0) + "\n";
        bool ok = false;
        TTextEncoding enc = TTextEncoding::Ansi;
        const std::string seen = Replay(dir.Write("order.txt", file), ok, enc);
        EXPECT_TRUE(ok);
        EXPECT_EQ(enc, TTextEncoding::Utf8);
        EXPECT_TRUE(seen == expected) << "line end " << eol.size();  // not printed: megabytes
    }
}

// A file that cannot be opened, and a UTF-16 file, are left to the
// caller's own read, with nothing read.
TEST(LinePipeline, LeavesMissingAndUtf16FilesToTheCaller) {
    readertest::ScratchDir dir;
    TTextEncoding enc = TTextEncoding::Ansi;
    const auto none = [](const TTakenLine&, std::u16string_view) { FAIL(); };
    EXPECT_FALSE(ReadTakenLines(FromUtf8(dir.Path("none.txt").string()), enc, none));
    EXPECT_FALSE(
        ReadTakenLines(dir.Write("le.txt", readertest::Utf16Bytes(u"1 2 3 4", false)), enc, none));
    EXPECT_FALSE(
        ReadTakenLines(dir.Write("be.txt", readertest::Utf16Bytes(u"1 2 3 4", true)), enc, none));
}

TEST(LinePipeline, ApplyingSideThatGivesUpStopsTheRead) {
    readertest::ScratchDir dir;
    std::string file;
    for (int k = 0; k < 200000; ++k) file += "1 2 3 4\n";
    const std::u16string path = dir.Write("stop.txt", file);
    for (int after : {0, 1, 5000}) {
        int applied = 0;
        TTextEncoding enc = TTextEncoding::Ansi;
        EXPECT_THROW(ReadTakenLines(path, enc,
                                    [&](const TTakenLine&, std::u16string_view) {
                                        if (applied++ == after) throw std::runtime_error("full");
                                    }),
                     std::runtime_error);
        EXPECT_EQ(applied, after + 1);
    }
}

// Blocks of a few bytes, cut at every place of every kind of line end, give
// the lines of the one-thread read.
TEST(LinePipeline, BlocksOfAnySizeGiveTheSameStore) {
    readertest::ScratchDir dir;
    std::string file = "\xEF\xBB\xBF";
    const char* const eols[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\n"};
    for (int k = 0; k < 600; ++k) {
        file += k % 5 == 0 ? "ch 1 2 3 4 \"t" + std::to_string(k) : std::to_string(k) + " -2 3.5 4";
        file += eols[k % 5];
    }
    file += "7 8 9 10";
    const std::u16string path = dir.Write("small.txt", file);
    const int64_t before = SetPipelineBytes(std::numeric_limits<int64_t>::max());
    TJGdata one;
    ASSERT_TRUE(one.OpenTempFile(path));
    SetPipelineBytes(0);
    for (std::size_t block : {1, 2, 3, 5, 16, 100, 4096}) {
        const std::size_t blockBefore = SetPipelineBlockBytes(block);
        TJGdata two;
        const bool ok = two.OpenTempFile(path);
        SetPipelineBlockBytes(blockBefore);
        ASSERT_TRUE(ok) << block;
        ASSERT_EQ(two.EntN, one.EntN) << block;
        ASSERT_EQ(two.EntLineN, one.EntLineN) << block;
        ASSERT_EQ(two.EntTextN, one.EntTextN) << block;
        EXPECT_TRUE(two.MojiCode) << block;
        for (int32_t i = 0; i < one.EntLineN; ++i)
            ASSERT_EQ(std::memcmp(&two.EntLine[i], &one.EntLine[i], sizeof(TJwwEntLine)), 0)
                << block << " " << i;
        for (int32_t i = 0; i < one.EntTextN; ++i)
            ASSERT_EQ(two.EntText[i].st, one.EntText[i].st) << block << " " << i;
    }
    SetPipelineBytes(before);
    EXPECT_EQ(one.EntLineN, 481);
}

// The store reads a large file on two threads with the same result as on one.
TEST(LinePipeline, StoreReadsTheSameOnOneAndTwoThreads) {
    readertest::ScratchDir dir;
    std::string file = "lc3\nlg2\nly5\n";
    for (int k = 0; k < 30000; ++k) {
        file += k % 7 == 0 ? "pl\n" : (k % 7 == 6 ? "#\n" : "");
        file += std::to_string(k) + ".5 -" + std::to_string(k) + " 3.25 4\n";
        if (k % 11 == 0)
            file += "ci 1 2 3\nch 5 6 1 0 \"a" + std::to_string(k) + "\nlc" +
                    std::to_string(k % 9 + 1) + "\n";
    }
    const std::u16string path = dir.Write("store.txt", file);
    const int64_t before = SetPipelineBytes(0);
    TJGdata two;
    const bool twoOk = two.OpenTempFile(path);
    SetPipelineBytes(std::numeric_limits<int64_t>::max());
    TJGdata one;
    const bool oneOk = one.OpenTempFile(path);
    SetPipelineBytes(before);
    ASSERT_TRUE(twoOk);
    ASSERT_TRUE(oneOk);
    ASSERT_EQ(two.EntN, one.EntN);
    ASSERT_EQ(two.EntLineN, one.EntLineN);
    ASSERT_EQ(two.EntTextN, one.EntTextN);
    for (int32_t i = 0; i < one.EntLineN; ++i)
        ASSERT_EQ(std::memcmp(&two.EntLine[i], &one.EntLine[i], sizeof(TJwwEntLine)), 0) << i;
    for (int32_t i = 0; i < one.EntTextN; ++i) ASSERT_EQ(two.EntText[i].st, one.EntText[i].st);
}

}  // namespace
