// A file written in pieces, whole or not at all: the result file of a
// million lines goes out this way, and the host must never find a partly
// written or an old file under its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gaibu/write/AtomicFile.h"
#include "tests/ReaderTestUtil.h"
#include "util/CodePage.h"

using namespace jww::detail;

namespace {

namespace fs = std::filesystem;

std::string Content(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Only the target itself may be in the folder afterwards, never a
// temporary file.
std::size_t FilesIn(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
}

TEST(AtomicFile, PiecesMakeTheWholeFileOnlyOnCommit) {
    readertest::ScratchDir dir;
    const fs::path target = dir.Path("out.txt");
    for (const TOldFile old : {TOldFile::RemoveAtStart, TOldFile::KeepUntilReplaced}) {
        dir.Write("out.txt", "old content");
        {
            TAtomicFile f(FromUtf8(target.string()), old);
            ASSERT_TRUE(f.Write("hq\r\n"));
            ASSERT_TRUE(f.Write(std::string(300000, 'x')));
            ASSERT_TRUE(f.Write(""));
            // Until the commit a reader sees no file (a result, which must
            // not be taken for the new one) or the old one.
            if (old == TOldFile::RemoveAtStart)
                EXPECT_FALSE(fs::exists(target));
            else
                EXPECT_EQ(Content(target), "old content");
            ASSERT_TRUE(f.Commit());
        }
        EXPECT_EQ(Content(target), "hq\r\n" + std::string(300000, 'x'));
        EXPECT_EQ(FilesIn(target.parent_path()), 1u);
    }
}

// A file kept until replaced stays as it was when the new one is given up.
TEST(AtomicFile, AbandonedKeepsAFileKeptUntilReplaced) {
    readertest::ScratchDir dir;
    const fs::path target = dir.Path("q418.dat");
    dir.Write("q418.dat", "old content");
    {
        TAtomicFile f(FromUtf8(target.string()), TOldFile::KeepUntilReplaced);
        ASSERT_TRUE(f.Write("half a file"));
    }
    EXPECT_EQ(Content(target), "old content");
    EXPECT_EQ(FilesIn(target.parent_path()), 1u);
}

// Given up before the commit (an error while encoding, say): neither the
// temporary file nor the old file of that name stays.
TEST(AtomicFile, AbandonedLeavesNothingOfThatName) {
    readertest::ScratchDir dir;
    const fs::path target = dir.Path("out.txt");
    dir.Write("out.txt", "old content");
    {
        TAtomicFile f(FromUtf8(target.string()));
        ASSERT_TRUE(f.Write("half a file"));
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(FilesIn(target.parent_path()), 0u);
}

TEST(AtomicFile, UnusableNames) {
    readertest::ScratchDir dir;
    const struct {
        std::u16string name;
    } cases[] = {{u""},
                 {std::u16string(u"a\0b", 3)},
                 {FromUtf8(dir.Path("missing/out.txt").string())},
                 {FromUtf8(dir.Path("").string())}};
    for (const auto& c : cases) {
        TAtomicFile f(c.name);
        EXPECT_FALSE(f.Write("x"));
        EXPECT_FALSE(f.Commit());
    }
    EXPECT_EQ(FilesIn(dir.Path("")), 0u);
}

}  // namespace
