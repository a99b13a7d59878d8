// The window placement file and the placement applied from it, as both
// windows of q418 use them: the file's name beside the executable, what is
// read from it (defaults, missing and bad lines, any encoding), its exact
// bytes, a file that cannot be written, and the nearest visible placement.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "count/Placement.h"
#include "tests/ReaderTestUtil.h"
#include "util/CodePage.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR, LF and the mark as they lie on disk, which the exact comparisons below
// need. A file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The placement functions are called with UTF-16 names, so the path's narrow text is taken as
// UTF-8 and converted.
std::u16string U(const fs::path& p) { return FromUtf8(p.string()); }

}  // namespace

// Only a dot in the last part of the path starts an ending: q418 in /opt/q.d/ gets .dat added,
// while a.b.c loses just its .c and becomes a.b.dat. Backslash and drive colon end the folder in
// the Windows rows only.
TEST(Placement, FolderAndDatFileOfTheExecutable) {
    const struct {
        const char16_t* exe;
        const char16_t* folder;
        const char16_t* dat;
    } cases[] = {
        {u"/opt/q/q418", u"/opt/q/", u"/opt/q/q418.dat"},
        {u"/opt/q/count.exe", u"/opt/q/", u"/opt/q/count.dat"},
        {u"/opt/q.d/q418", u"/opt/q.d/", u"/opt/q.d/q418.dat"},
        {u"/opt/q/a.b.c", u"/opt/q/", u"/opt/q/a.b.dat"},
        {u"q418", u"", u"q418.dat"},
        {u"/opt/q/名前.bin", u"/opt/q/", u"/opt/q/名前.dat"},
#ifdef _WIN32
        {u"C:\\Tools\\count.exe", u"C:\\Tools\\", u"C:\\Tools\\count.dat"},
        {u"C:\\a.d\\q418", u"C:\\a.d\\", u"C:\\a.d\\q418.dat"},
        {u"C:q418.exe", u"C:", u"C:q418.dat"},
#endif
    };
    for (const auto& t : cases) {
        // The folder keeps its last separator, so a file name can be joined straight to it; a bare
        // name gives an empty folder.
        EXPECT_EQ(FolderOf(t.exe), std::u16string(t.folder));
        EXPECT_EQ(DatFileOf(t.exe), std::u16string(t.dat));
    }
}

// The lines stand for left, top, width and height in that order. A line that is absent keeps its
// default, while one that is present but unreadable gives 0, so a short file and a damaged one end
// differently.
TEST(Placement, WhatIsRead) {
    readertest::ScratchDir dir;
    // In the row with blanks, " 120" is read as 120 but "120 " gives 0, so a blank may lead but
    // not trail; $1F4 is 500 and $12C is 300. In the extremes row 2147483648 is one past the
    // 32-bit range and gives 0 instead of wrapping or stopping at the limit.
    const struct {
        const char* what;
        // Tells a missing file from an empty one, as both rows have no bytes.
        bool file;
        std::string bytes;
        TPlacement want;
    } cases[] = {
        {"no file: defaults", false, "", {50, 50, 550, 320}},
        {"an empty file: defaults", true, "", {50, 50, 550, 320}},
        {"two lines", true, "100\r\n200\r\n", {100, 200, 550, 320}},
        {"not a number gives 0", true, "abc\r\n60\r\n400\r\n300\r\n", {0, 60, 400, 300}},
        {"empty lines give 0", true, "\r\n\r\n", {0, 0, 550, 320}},
        {"blanks and hex, as numbers are read", true, " 120\n120 \n$1F4\n$12C", {120, 0, 500, 300}},
        {"UTF-8 mark",
         true,
         "\xEF\xBB\xBF"
         "1\r\n2\r\n3\r\n4\r\n",
         {1, 2, 3, 4}},
        {"UTF-16 with its mark, lone CRs",
         true,
         readertest::Utf16Bytes(u"70\r80\r500\r300", false),
         {70, 80, 500, 300}},
        {"UTF-16 big-endian",
         true,
         readertest::Utf16Bytes(u"-8\n-8\n1296\n1040\n", true),
         {-8, -8, 1296, 1040}},
        {"no mark, LF only, extra lines", true, "10\n20\n500\n300\n999\nxyz\n", {10, 20, 500, 300}},
        {"extremes",
         true,
         "2147483647\r\n-2147483648\r\n2147483648\r\n-0\r\n",
         {INT32_MAX, INT32_MIN, 0, 0}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        const fs::path dat = dir.Path("q418.dat");
        // Each row starts without the file of the row before, so a row with no file stays true
        // wherever it stands in the table. Removing a file that is not there is no error.
        fs::remove(dat);
        if (t.file) dir.Write("q418.dat", t.bytes);
        const TPlacement p = ReadPlacement(U(dat));
        EXPECT_EQ(p.left, t.want.left);
        EXPECT_EQ(p.top, t.want.top);
        EXPECT_EQ(p.width, t.want.width);
        EXPECT_EQ(p.height, t.want.height);
    }
    // A folder of that name is no placement file.
    fs::remove(dir.Path("q418.dat"));
    // The last row's file had to go first, since a folder cannot be made while a file holds its
    // name.
    fs::create_directory(dir.Path("q418.dat"));
    const TPlacement p = ReadPlacement(U(dir.Path("q418.dat")));
    EXPECT_EQ(p.left, 50);
    EXPECT_EQ(p.height, 320);
}

TEST(Placement, WrittenBytesAndRoundTrip) {
    readertest::ScratchDir dir;
    const fs::path dat = dir.Path("q418.dat");
    WritePlacement(U(dat), TPlacement{});
    // A default TPlacement holds the same four numbers that reading falls back to. The literal is
    // split after the mark because a hex escape runs on over following hex digits, and \xBF50
    // would be a single escape.
    EXPECT_EQ(ReadBytes(dat), std::string("\xEF\xBB\xBF"
                                          "50\r\n50\r\n550\r\n320\r\n"));

    // An existing, longer file is replaced whole.
    dir.Write("q418.dat", "1000000\r\n2000000\r\n3000000\r\n4000000\r\n5\r\n6\r\n");
    // The limits of the 32-bit range and a negative left go out unchanged: writing does not clamp,
    // fitting to the screens is left to UsablePlacement.
    const TPlacement p{-8, INT32_MIN, 1296, INT32_MAX};
    WritePlacement(U(dat), p);
    // The old text has 42 bytes and the new one 38, so a file overwritten without being cut would
    // show four stray bytes here.
    EXPECT_EQ(ReadBytes(dat), std::string("\xEF\xBB\xBF"
                                          "-8\r\n-2147483648\r\n1296\r\n2147483647\r\n"));
    const TPlacement q = ReadPlacement(U(dat));
    EXPECT_EQ(q.left, p.left);
    EXPECT_EQ(q.top, p.top);
    EXPECT_EQ(q.width, p.width);
    EXPECT_EQ(q.height, p.height);
}

// Both writes fail without an exception reaching the caller; the test looks only at what is on
// disk afterwards.
TEST(Placement, AFileThatCannotBeWrittenLeavesNothing) {
    readertest::ScratchDir dir;
    // A folder in the way of the file: it stays, and nothing lands beside it.
    fs::create_directory(dir.Path("q418.dat"));
    WritePlacement(U(dir.Path("q418.dat")), TPlacement{});
    EXPECT_TRUE(fs::is_directory(dir.Path("q418.dat")));
    // The one entry is the folder itself. A temporary file left behind by the failed write would
    // make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("")), fs::directory_iterator{}), 1);
    // A folder that does not exist: no file anywhere.
    WritePlacement(U(dir.Path("missing/q418.dat")), TPlacement{});
    // The missing parent folder is not created for the file's sake.
    EXPECT_FALSE(fs::exists(dir.Path("missing")));
}

// Size is settled first, then position. A side more than 64 pixels over the desktop shrinks to the
// desktop itself, so 1344 stays on a 1280 screen but 1345 becomes 1280. The window then stays put
// if at least 160 by 120 pixels show: left 1120 leaves 1280 - 1120 = 160. Otherwise it moves the
// least way to lie inside, as 1121 goes to 1280 - 550 = 730.
TEST(Placement, NearestUsablePlacement) {
    const std::vector<TScreenRect> one{{0, 0, 1280, 1024}};
    // The second screen begins where the first ends, so the desktop spans 1280 + 1920 = 3200
    // pixels. That is the width the 9000 wide window gets, and a window far to the right stops at
    // 3200 - 550 = 2650.
    const std::vector<TScreenRect> two{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    const struct {
        const char* what;
        int64_t x, y, w, h;
        // With an empty list, or only screens of no size, there is nothing to move towards: the
        // position is kept and just the size limits apply.
        std::vector<TScreenRect> screens;
        TScreenRect want;
    } cases[] = {
        {"on screen", 50, 50, 550, 320, one, {50, 50, 550, 320}},
        {"partly off, enough shows", 1000, 900, 550, 320, one, {1000, 900, 550, 320}},
        {"maximised frame", -8, -8, 1296, 1040, one, {-8, -8, 1296, 1040}},
        {"just off to the right", 1200, 50, 550, 320, one, {730, 50, 550, 320}},
        {"far off to the left", -90000, 500, 550, 320, one, {0, 500, 550, 320}},
        {"far below", 100, 90000, 550, 320, one, {100, 704, 550, 320}},
        {"on the second screen", 2000, 100, 550, 320, two, {2000, 100, 550, 320}},
        {"right of the second screen", 5000, 100, 550, 320, two, {2650, 100, 550, 320}},
        {"too small", 50, 50, 0, 0, one, {50, 50, kMinOuterWidth, kMinOuterHeight}},
        {"wider than both screens", 0, 0, 9000, 300, two, {0, 0, 3200, 300}},
        {"no screens: minimum only", 10, 10, 5, 5, {}, {10, 10, kMinOuterWidth, kMinOuterHeight}},
        {"no screens: huge",
         10,
         10,
         INT32_MAX,
         INT32_MAX,
         {},
         {10, 10, kMaxOuterSize, kMaxOuterSize}},
        {"empty screens are no screens",
         10,
         10,
         5,
         5,
         {{0, 0, 0, 0}},
         {10, 10, kMinOuterWidth, kMinOuterHeight}},
        {"extremes",
         INT32_MAX,
         INT32_MIN,
         INT32_MAX,
         INT32_MIN,
         one,
         {0, 0, 1280, kMinOuterHeight}},
        {"far too tall", 100, 100, 550, 5000, one, {100, 100, 550, 1024}},
        // Exactly the usable part on screen stays; one pixel less moves, on
        // each of the four sides.
        {"right edge, just usable", 1120, 50, 550, 320, one, {1120, 50, 550, 320}},
        {"right edge, a pixel short", 1121, 50, 550, 320, one, {730, 50, 550, 320}},
        {"left edge, just usable", -390, 50, 550, 320, one, {-390, 50, 550, 320}},
        {"left edge, a pixel short", -391, 50, 550, 320, one, {0, 50, 550, 320}},
        {"bottom edge, just usable", 100, 904, 550, 320, one, {100, 904, 550, 320}},
        {"bottom edge, a pixel short", 100, 905, 550, 320, one, {100, 704, 550, 320}},
        {"top edge, just usable", 100, -200, 550, 320, one, {100, -200, 550, 320}},
        {"top edge, a pixel short", 100, -201, 550, 320, one, {100, 0, 550, 320}},
        // A frame up to 64 pixels larger than the desktop keeps its size.
        {"widest kept", -32, 0, 1344, 320, one, {-32, 0, 1344, 320}},
        {"a pixel wider", -32, 0, 1345, 320, one, {-32, 0, 1280, 320}},
        {"tallest kept", 0, -32, 550, 1088, one, {0, -32, 550, 1088}},
        {"a pixel taller", 0, -32, 550, 1089, one, {0, -32, 550, 1024}},
        {"smallest kept", 50, 50, kMinOuterWidth, kMinOuterHeight, one,
         {50, 50, kMinOuterWidth, kMinOuterHeight}},
    };
    for (const auto& t : cases) {
        const TScreenRect got = UsablePlacement(t.x, t.y, t.w, t.h, t.screens);
        EXPECT_EQ(got, t.want) << t.what << ": got " << got.left << "," << got.top << " "
                               << got.width << "x" << got.height;
    }
}
