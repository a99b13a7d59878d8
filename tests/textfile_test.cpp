// Text files as lists of lines: encodings, line ends, reading in pieces,
// saving, and the writer that never leaves a half-written file.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "gaibu/read/TextDecode.h"
#include "gaibu/write/AtomicFile.h"
#include "gaibu/write/TextEncode.h"
#include "util/CodePage.h"
#if !defined(_WIN32)
#include "tests/Unprivileged.h"
#endif
#include "tests/TempDir.h"

using namespace jww::detail;

namespace {

using Lines = std::vector<std::u16string>;
using TOnLine = std::function<void(std::u16string_view)>;

// Hands each line to a function, decoded.
class TFunctionSink final : public TLineSink {
public:
    // The function is held by reference and not copied, so it has to outlive the sink. Both
    // helpers below keep the sink as a local and use it up before they return.
    explicit TFunctionSink(const TOnLine& onLine) : onLine_(onLine) {}
    // Returning false declines the undecoded bytes, so that the line arrives through Line as
    // UTF-16. The tests thereby go through the decoder for each line.
    bool RawLine(std::string_view) override { return false; }
    void Line(std::u16string_view line) override { onLine_(line); }

private:
    const TOnLine& onLine_;
};

// ReadTextLines with reads of `chunkSize` bytes.
bool ReadTextLinesChunked(const std::u16string& path, const TOnLine& onLine, TTextEncoding* enc,
                          std::size_t chunkSize) {
    TFunctionSink sink(onLine);
    return ReadTextLinesTo(path, sink, enc, chunkSize);
}

// Decodes a whole file image, byte-order mark included, as the reader does
// a block: the mark first, then the lines after it, with the bytes around
// them that may be read.
void DecodeTextLines(std::string_view bytes, const TOnLine& onLine, TTextEncoding* enc) {
    TTextEncoding found{};
    // substr shortens itself to what is there, so files of fewer than three bytes, even empty
    // ones, need no case of their own. The result is the mark's length: 3 for UTF-8, 2 for UTF-16
    // and 0 without a mark.
    const std::size_t mark = ByteOrderMark(bytes.substr(0, 3), found);
    if (enc) *enc = found;
    const std::string_view body = bytes.substr(mark);
    // The decoder may read a little before and after the text it is given, so the body is copied
    // between two runs of zero bytes. Passing the caller's view directly would let it read outside
    // that memory.
    std::string area(kRawLineLead, '\0');
    area.append(body);
    area.append(kRawLinePadding, '\0');
    TFunctionSink sink(onLine);
    // The view covers the body alone; the bytes around it can be read but are not part of any
    // line. area has to live until the call returns, since the view points into it.
    DecodeLineBlock(std::string_view(area).substr(kRawLineLead, body.size()), found, sink);
}

// Makes lines comparable and readable in a failure message: printable ASCII stays, other units
// become hexadecimal. "a" followed by U+FFFD shows as "{ [a<FFFD>] }". No lines at all give "{ }"
// and one empty line gives "{ [] }", so the two cannot be confused.
std::string Show(const Lines& lines) {
    std::string s = "{";
    for (const auto& l : lines) {
        s += " [";
        for (const char16_t u : l) {
            if (u >= 0x20 && u < 0x7F) {
                s += static_cast<char>(u);
            } else {
                char buf[12];
                std::snprintf(buf, sizeof buf, "<%04X>", static_cast<unsigned>(u));
                s += buf;
            }
        }
        s += "]";
    }
    return s + " }";
}

// A folder of its own for a test, removed with its contents when the test ends, also when an
// ASSERT leaves it early.
class TempDir {
public:
    TempDir() { path_ = testdir::Make("textfile_test.").string(); }
    ~TempDir() {
        std::error_code ec;
        // A folder whose owner may not write to it cannot be emptied, so the rights come back
        // first. The overloads with an error code keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& leaf) const { return path_ + "/" + leaf; }
    // The functions under test take UTF-16 names, whereas the helpers here that check the disk
    // take the UTF-8 ones from File.
    std::u16string Name(const std::string& leaf) const { return FromUtf8(File(leaf)); }
    // Everything in the folder, so that left-over temporary files show.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(testdir::Utf8Name(e.path().filename()));
        // The order in which a folder is listed is unspecified, and the tests compare the names as
        // a sequence.
        std::sort(names.begin(), names.end());
        return names;
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void WriteBytes(const std::string& path, std::string_view bytes) {
    // Binary mode matters on Windows, where text mode would turn each LF into CR LF and spoil the
    // line ends under test.
    std::ofstream out(testdir::Utf8Path(path), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(testdir::Utf8Path(path), std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a test that expects empty content
    // also has to check that the file exists.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::u16string U(std::initializer_list<char16_t> units) { return std::u16string(units); }

// A byte string from a literal, embedded NUL bytes included.
template <std::size_t N>
std::string B(const char (&s)[N]) {
    // N counts the literal's closing NUL, which is dropped. Going through a plain char pointer
    // would stop at the first NUL, and UTF-16 text is full of them.
    return std::string(s, N - 1);
}

const std::string kBom8 = "\xEF\xBB\xBF";
const std::string kBomLE = "\xFF\xFE";
const std::string kBomBE = "\xFE\xFF";

// One file image with the lines and the encoding that must come out of it. It serves both the
// decoder alone and the reader with different piece sizes.
struct DecodeCase {
    const char* name;
    std::string bytes;
    Lines lines;
    // Without a mark at the start the answer is Ansi, even when the bytes would be valid UTF-8.
    TTextEncoding enc;
};

// Some literals are split in two because a hexadecimal escape takes in all the hex digits after
// it: "\xFF" followed directly by "b" would be read as a single escape. Where NUL bytes occur, the
// length is given or taken by B.
const DecodeCase kDecodeCases[] = {
    // Line ends.
    {"CR LF", "a\r\nb\r\n", {u"a", u"b"}, TTextEncoding::Ansi},
    {"LF", "a\nb\n", {u"a", u"b"}, TTextEncoding::Ansi},
    {"CR", "a\rb\r", {u"a", u"b"}, TTextEncoding::Ansi},
    {"mixed", "a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}, TTextEncoding::Ansi},
    {"CR CR LF is two line ends", "a\r\r\nb", {u"a", u"", u"b"}, TTextEncoding::Ansi},
    {"LF CR is two line ends", "a\n\rb", {u"a", u"", u"b"}, TTextEncoding::Ansi},
    {"empty lines", "\r\n\r\n", {u"", u""}, TTextEncoding::Ansi},
    {"a lone line end", "\n", {u""}, TTextEncoding::Ansi},
    {"no final line end", "lc5\r\n0 0 100 0", {u"lc5", u"0 0 100 0"}, TTextEncoding::Ansi},
    {"empty file", "", {}, TTextEncoding::Ansi},
    {"one byte", "x", {u"x"}, TTextEncoding::Ansi},
    {"NUL inside a line",
     std::string("a\0b\r\n\0", 6),
     {std::u16string(u"a\0b", 3), std::u16string(u"\0", 1)},
     TTextEncoding::Ansi},
    // Code page 932 without a mark.
    {"code page 932",
     "\x83\x53\x83\x56\x83\x62\x83\x4E\r\n\x95\x5C",
     {u"ゴシック", u"表"},
     TTextEncoding::Ansi},
    {"code page 932 bad lead",
     "\x81"
     " A\r\n",
     {U({0xFFFD, ' ', 'A'})},
     TTextEncoding::Ansi},
    {"code page 932 lead before a line end", "\x83\r\nA", {U({0xFFFD}), u"A"}, TTextEncoding::Ansi},
    {"UTF-8 without a mark is code page 932", "\xC3\xA9", {u"\uFF83\uFF69"}, TTextEncoding::Ansi},
    {"a mark not at the start is text",
     "a\r\n\xEF\xBB\xBF",
     {u"a", U({0xFFFD, 0xFF7F})},
     TTextEncoding::Ansi},
    {"half a UTF-8 mark", "\xEF\xBB", {U({0xFFFD})}, TTextEncoding::Ansi},
    // UTF-8 with a mark.
    {"UTF-8 mark only", kBom8, {}, TTextEncoding::Utf8},
    {"UTF-8 mark and a line end", kBom8 + "\r\n", {u""}, TTextEncoding::Utf8},
    {"UTF-8",
     kBom8 + "ch 0 0 1 0 \"\xE6\x96\x87\xE5\xAD\x97\r\n\xF0\x9F\x98\x80",
     {u"ch 0 0 1 0 \"文字", u"\U0001F600"},
     TTextEncoding::Utf8},
    {"UTF-8 invalid bytes",
     kBom8 + "a\xFF"
             "b\xC3\nc\xE6\x96",
     {U({'a', 0xFFFD, 'b', 0xFFFD}), U({'c', 0xFFFD})},
     TTextEncoding::Utf8},
    {"UTF-8 mark twice", kBom8 + kBom8 + "x", {u"\uFEFFx"}, TTextEncoding::Utf8},
    // UTF-16.
    {"UTF-16 LE mark only", kBomLE, {}, TTextEncoding::Utf16LE},
    {"UTF-16 BE mark only", kBomBE, {}, TTextEncoding::Utf16BE},
    {"UTF-16 LE", kBomLE + std::string("a\0\r\0\n\0b\0", 8), {u"a", u"b"}, TTextEncoding::Utf16LE},
    {"UTF-16 BE", kBomBE + std::string("\0a\0\r\0b\0\n", 8), {u"a", u"b"}, TTextEncoding::Utf16BE},
    {"UTF-16 LE japanese and a pair",
     kBomLE + B("\xB4\x30\x3D\xD8\x00\xDE"),
     {u"ゴ\U0001F600"},
     TTextEncoding::Utf16LE},
    {"UTF-16 line end bytes inside units",
     kBomLE + "\x0D\x30\x0A\x4E",
     {u"\u300D\u4E0A"},
     TTextEncoding::Utf16LE},
    {"UTF-16 NUL unit",
     kBomLE + std::string("\0\0x\0", 4),
     {std::u16string(u"\0x", 2)},
     TTextEncoding::Utf16LE},
    {"UTF-16 LE odd length", kBomLE + B("a\0b"), {U({'a', 0xFFFD})}, TTextEncoding::Utf16LE},
    {"UTF-16 BE odd length after a line end",
     kBomBE + std::string("\0a\0\nz", 5),
     {u"a", U({0xFFFD})},
     TTextEncoding::Utf16BE},
    {"UTF-16 mark and one byte", kBomLE + "x", {U({0xFFFD})}, TTextEncoding::Utf16LE},
    {"UTF-16 lone surrogate kept",
     kBomLE + B("\x3D\xD8x\0"),
     {U({0xD83D, 'x'})},
     TTextEncoding::Utf16LE},
};

Lines Decode(std::string_view bytes, TTextEncoding* enc) {
    Lines lines;
    DecodeTextLines(
        bytes, [&](std::u16string_view l) { lines.emplace_back(l); }, enc);
    return lines;
}

TEST(DecodeTextLines, EncodingsAndLineEnds) {
    for (const auto& c : kDecodeCases) {
        // The variable starts with an encoding other than the expected one, so a decoder that
        // never sets it fails the test.
        TTextEncoding enc =
            TTextEncoding::Utf16BE == c.enc ? TTextEncoding::Ansi : TTextEncoding::Utf16BE;
        const Lines lines = Decode(c.bytes, &enc);
        // Comparing the printed forms makes a failure readable where the text holds control
        // characters or unpaired surrogates.
        EXPECT_EQ(Show(lines), Show(c.lines)) << c.name;
        EXPECT_EQ(enc, c.enc) << c.name;
    }
}

TEST(ReadTextLines, SameLinesWhateverTheReadSize) {
    // Reading in small pieces puts every mark, CR LF pair, multi-byte
    // character and UTF-16 unit across a boundary somewhere.
    TempDir dir;
    for (const auto& c : kDecodeCases) {
        WriteBytes(dir.File("f.txt"), c.bytes);
        // A piece of one byte splits everything that can be split, marks included; the largest one
        // takes each of these files whole.
        for (const std::size_t chunk : {1, 2, 3, 4, 5, 7, 1 << 20}) {
            Lines lines;
            TTextEncoding enc =
                TTextEncoding::Utf16BE == c.enc ? TTextEncoding::Ansi : TTextEncoding::Utf16BE;
            // An ASSERT, because after a failed read the comparisons for this size would say
            // nothing.
            ASSERT_TRUE(ReadTextLinesChunked(
                dir.Name("f.txt"), [&](std::u16string_view l) { lines.emplace_back(l); }, &enc,
                chunk));
            EXPECT_EQ(Show(lines), Show(c.lines)) << c.name << ", read size " << chunk;
            EXPECT_EQ(enc, c.enc) << c.name << ", read size " << chunk;
        }
    }
}

TEST(ReadTextLines, CrAtTheEndOfOnePieceAndLfAtTheStartOfTheNext) {
    TempDir dir;
    // With pieces of four bytes the CR is the last byte of the first piece.
    WriteBytes(dir.File("f.txt"), "abc\r\ndef\r\n\r\nx");
    Lines lines;
    // The pieces are "abc\r", "\ndef", "\r\n\r\n" and "x". If the reader forgot the CR at the end
    // of the first, the LF would count as another line end and an empty line would follow "abc".
    // The null pointer shows that the encoding need not be asked for.
    ASSERT_TRUE(ReadTextLinesChunked(
        dir.Name("f.txt"), [&](std::u16string_view l) { lines.emplace_back(l); }, nullptr, 4));
    EXPECT_EQ(lines, (Lines{u"abc", u"def", u"", u"x"}));
}

TEST(ReadTextLines, LinesLongerThanAPiece) {
    TempDir dir;
    // Three lines of about 2.5 MiB of double-byte text each, longer than the
    // default read size, in code page 932 and in UTF-8.
    std::string sjis, utf8 = kBom8;
    std::u16string longLine;
    for (int k = 0; k < 1300000; ++k) {
        sjis += "\x83\x53";
        utf8 += "\xE3\x82\xB4";
        longLine += u'ゴ';
    }
    const std::string sjisFile = sjis + "\r\n" + sjis + "\r" + sjis;
    // The second copy is taken without its first three bytes, the mark; left in, it would decode
    // to U+FEFF and the second line would not match.
    const std::string utf8File = utf8 + "\n" + utf8.substr(3) + "\r\nend";
    for (const auto& [leaf, bytes, last] :
         {std::tuple{"a.txt", sjisFile, longLine},
          std::tuple{"b.txt", utf8File, std::u16string(u"end")}}) {
        WriteBytes(dir.File(leaf), bytes);
        Lines lines;
        ASSERT_TRUE(
            ReadTextLines(dir.Name(leaf), [&](std::u16string_view l) { lines.emplace_back(l); }));
        // Stops here when the count is wrong, as the three lines are indexed next.
        ASSERT_EQ(lines.size(), 3u) << leaf;
        // EXPECT_TRUE with == keeps a failure from printing more than a million characters, which
        // EXPECT_EQ would do.
        EXPECT_TRUE(lines[0] == longLine) << leaf;
        EXPECT_TRUE(lines[1] == longLine) << leaf;
        EXPECT_TRUE(lines[2] == last) << leaf;
    }
}

TEST(ReadTextLines, FilesThatCannotBeOpened) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    // This file exists so that the last name below has something to hit: cut at its NUL it would
    // open "real", and the read would wrongly succeed.
    WriteBytes(dir.File("real"), "x\r\n");
    const std::u16string names[] = {
        u"",
        dir.Name("missing"),
        dir.Name("folder"),
        dir.Name("nofolder/x"),
        dir.Name("real") + std::u16string(1, u'\0') + u"junk",
    };
    for (const auto& name : names) {
        int calls = 0;
        TTextEncoding enc = TTextEncoding::Utf16BE;
        // A failed open must be told apart from an empty file, which succeeds with no lines. So
        // the result is false, the receiver is not called and the encoding keeps its old value.
        EXPECT_FALSE(ReadTextLines(
            name, [&](std::u16string_view) { ++calls; }, &enc))
            << ToUtf8(name);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(enc, TTextEncoding::Utf16BE);  // not touched

        // The list starts with a line in it because a failed load has to empty it; otherwise a
        // caller could take old lines for the file's.
        Lines lines{u"old"};
        EXPECT_FALSE(LoadTextLines(name, lines));
        EXPECT_TRUE(lines.empty());
    }
}

TEST(ReadTextLines, AReceiverThatThrowsEndsTheReadQuietly) {
    TempDir dir;
    WriteBytes(dir.File("f.txt"), "a\r\nb\r\nc\r\n");
    int calls = 0;
    const auto throwing = [&](std::u16string_view) {
        // Thrown on the second of three lines, so that one line has been delivered before and one
        // is still waiting.
        if (++calls == 2) throw std::runtime_error("stop");
    };
    // The exception must not reach the caller; it turns into a plain false.
    EXPECT_FALSE(ReadTextLines(dir.Name("f.txt"), throwing));
    // Two calls and not three: reading stops at the throw instead of going on with the next line.
    EXPECT_EQ(calls, 2);
}

TEST(LoadTextLines, CollectsLinesAndReportsTheEncoding) {
    TempDir dir;
    WriteBytes(dir.File("テスト.dat"), kBom8 + "50\r\n50\r\n550\r\n320\r\n");
    // The old entry must be replaced, not added to, when the load succeeds.
    Lines lines{u"stale"};
    TTextEncoding enc = TTextEncoding::Ansi;
    ASSERT_TRUE(LoadTextLines(dir.Name("テスト.dat"), lines, &enc));
    EXPECT_EQ(lines, (Lines{u"50", u"50", u"550", u"320"}));
    EXPECT_EQ(enc, TTextEncoding::Utf8);
}

// ------------------------------------------------------------------- saving

TEST(EncodeTextLines, Bytes) {
    const Lines placement{u"50", u"50", u"550", u"320"};
    // CR LF follows every line, the last one included, and the mark comes before the first line.
    EXPECT_EQ(EncodeTextLines(placement, true), kBom8 + "50\r\n50\r\n550\r\n320\r\n");
    EXPECT_EQ(EncodeTextLines(Lines{u"hq"}, false), "hq\r\n");
    // One empty line is a line end and no lines are no bytes, so the two stay different in the
    // file.
    EXPECT_EQ(EncodeTextLines(Lines{u""}, false), "\r\n");
    EXPECT_EQ(EncodeTextLines(Lines{}, false), "");
    EXPECT_EQ(EncodeTextLines(Lines{}, true), kBom8);
    const Lines text{u"mf <ＭＳ ゴシック>", u"ch \"a\U0001F600\u00E9"};
    // Characters that code page 932 does not have become "?". The emoji is two UTF-16 units but
    // one character, so it gives one mark and the accented letter the other.
    EXPECT_EQ(EncodeTextLines(text, false),
              "mf <\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E>\r\nch \"a??\r\n");
    EXPECT_EQ(
        EncodeTextLines(text, true),
        kBom8 +
            "mf <\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF>\r\n"
            "ch \"a\xF0\x9F\x98\x80\xC3\xA9\r\n");
    // NUL is an ordinary character.
    EXPECT_EQ(EncodeTextLines(Lines{std::u16string(u"a\0b", 3)}, false),
              std::string("a\0b\r\n", 5));
}

TEST(SaveTextLines, RoundTripsThroughLoad) {
    TempDir dir;
    // All of these characters exist in code page 932, half-width katakana and NUL included, so
    // both encodings must bring back the same lines.
    const Lines lines{u"lc5", u"", u"ch 0 0 1 0 \"文字 ｱｲｳ", std::u16string(u"n\0l", 3), u"end"};
    for (const bool utf8 : {true, false}) {
        ASSERT_TRUE(SaveTextLines(dir.Name("out.txt"), lines, utf8));
        Lines back;
        TTextEncoding enc{};
        ASSERT_TRUE(LoadTextLines(dir.Name("out.txt"), back, &enc));
        EXPECT_EQ(Show(back), Show(lines)) << utf8;
        // The encoding is recognised by the mark alone, which is written for UTF-8 and not for the
        // code page.
        EXPECT_EQ(enc, utf8 ? TTextEncoding::Utf8 : TTextEncoding::Ansi);
    }
    // The second save went over the first, and no temporary file is left from either.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"});
}

// A large file is written a piece at a time; lines of every kind land on
// the piece boundaries: plain ones, ones beyond ASCII, empty ones and ones
// longer than a whole piece. The bytes must be those of each line through
// the converters.
TEST(SaveTextLines, PiecesJoinToTheWholeFile) {
    TempDir dir;
    // The fixed seed gives the same lines on each run, so a failure can be repeated.
    std::mt19937 rng(418);
    Lines lines;
    std::size_t units = 0;
    while (units < 3u << 20) {
        // Of a hundred values, 0 and 1 give a very long line, 2 to 4 an empty one, 5 to 19 a short
        // one with a character beyond ASCII, and the rest plain ASCII.
        const auto kind = static_cast<unsigned>(rng() % 100);
        std::u16string line;
        if (kind < 2) {
            line.assign(300000 + rng() % 5000, u'L');  // longer than a piece
            if (kind == 1) line[rng() % line.size()] = u'字';
        } else if (kind < 5) {
            line.clear();
        } else {
            line.assign(rng() % 60, u'0');
            // 95 values from the space give 0x20 to 0x7E, the printable ASCII characters, so no
            // line end can get into a line.
            for (auto& c : line) c = static_cast<char16_t>(u' ' + rng() % 95);
            // The kanji takes two bytes in code page 932 and the half-width kana one, while both
            // take three in UTF-8, so the byte positions shift differently in the two encodings.
            if (kind < 20 && !line.empty()) line[rng() % line.size()] = kind % 2 ? u'文' : u'ｱ';
        }
        units += line.size() + 2;
        lines.push_back(std::move(line));
    }
    for (const bool utf8 : {true, false}) {
        // Each line through the converters alone, with no shortcut for ASCII.
        std::string plain = utf8 ? "\xEF\xBB\xBF" : "";
        // The converters add to the end of plain, so the expected file grows line by line behind
        // the mark.
        for (const auto& line : lines) {
            if (utf8)
                Utf16ToUtf8(line, plain);
            else
                Utf16ToAnsi(line, plain);
            plain += "\r\n";
        }
        // The encoder that returns the whole text and the file that is written piece by piece are
        // each held against the same bytes. The size of the text is why == is used inside
        // EXPECT_TRUE.
        EXPECT_TRUE(EncodeTextLines(lines, utf8) == plain) << utf8;
        ASSERT_TRUE(SaveTextLines(dir.Name("big.txt"), lines, utf8));
        EXPECT_TRUE(ReadBytes(dir.File("big.txt")) == plain) << utf8;
    }
}

TEST(WriteFileAtomically, ReplacesAnExistingFile) {
    TempDir dir;
    WriteBytes(dir.File("result.txt"), "old content that is longer than the new one\r\n");
    // The new content is shorter than the old, so writing over the old bytes without cutting the
    // file would leave its tail behind.
    ASSERT_TRUE(WriteFileAtomically(dir.Name("result.txt"), "hq\r\n"));
    EXPECT_EQ(ReadBytes(dir.File("result.txt")), "hq\r\n");
    // Empty content makes an empty file; it does not remove the one that is there, as the folder's
    // listing below confirms.
    ASSERT_TRUE(WriteFileAtomically(dir.Name("result.txt"), ""));
    EXPECT_EQ(ReadBytes(dir.File("result.txt")), "");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"result.txt"});

    // A relative name lands in the current folder.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const bool ok = WriteFileAtomically(u"relative.txt", "x");
    // The current folder belongs to the whole process, so it is put back before the result is
    // asserted. An ASSERT in between would leave the process in a folder that is about to be
    // deleted.
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadBytes(dir.File("relative.txt")), "x");

    // A long name still finds room for its temporary file.
    const std::string longName(250, 'n');
    // Common file systems allow names of 255 bytes, so a name of 250 leaves five: a temporary name
    // made by adding a longer ending to it would be refused.
    ASSERT_TRUE(WriteFileAtomically(dir.Name(longName), "y"));
    EXPECT_EQ(ReadBytes(dir.File(longName)), "y");
    EXPECT_EQ(dir.Entries().size(), 3u);
}

TEST(WriteFileAtomically, FailuresLeaveNothingBehind) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    // The file inside shows whether the folder was replaced or emptied, which the folder's
    // existence alone would not.
    WriteBytes(dir.File("folder/inner"), "keep");

    EXPECT_FALSE(WriteFileAtomically(dir.Name("missing/result.txt"), "hq\r\n"));
    // A missing parent folder is an error and is not created on the way.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));

    // A folder in the way at the target name is neither replaced nor
    // emptied.
    EXPECT_FALSE(WriteFileAtomically(dir.Name("folder"), "hq\r\n"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
    EXPECT_EQ(ReadBytes(dir.File("folder/inner")), "keep");

    // A name that ends in a slash has no file name part, and the empty name has nothing at all.
    EXPECT_FALSE(WriteFileAtomically(dir.Name("folder/"), "hq\r\n"));
    EXPECT_FALSE(WriteFileAtomically(u"", "hq\r\n"));
    // Cut at the NUL this name would be "a", and a file of that name would turn up in the listing
    // at the end.
    EXPECT_FALSE(WriteFileAtomically(dir.Name("a") + std::u16string(1, u'\0') + u"b", "x"));
    EXPECT_FALSE(SaveTextLines(dir.Name("missing/result.txt"), Lines{u"hq"}, true));

    // Holds for all the failed calls above together: neither a result nor a temporary file was
    // left in the folder.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"folder"});
}

#if !defined(_WIN32)  // POSIX permissions and resource limits
TEST(WriteFileAtomically, ReadOnlyFolder) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("ro"));
    unprivileged::GiveAway(dir.File(""));
    ::chmod(dir.File("ro").c_str(), 0555);
    // Permission bits do not stop the superuser: the write runs without rights.
    unprivileged::Run(
        [&] { EXPECT_FALSE(WriteFileAtomically(dir.Name("ro/result.txt"), "hq\r\n")); });
    ::chmod(dir.File("ro").c_str(), 0755);
    // Checked after the rights are back. Not even a temporary file may have been made in the
    // folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("ro")));
}
#endif

#if !defined(_WIN32)  // POSIX permissions and resource limits
TEST(WriteFileAtomically, AWriteThatFailsRemovesTheOldFile) {
    // A file size limit makes the write fail part way, as a full disk
    // would. The old file must not stay behind to be taken for the result.
    TempDir dir;
    WriteBytes(dir.File("result.txt"), "stale result\r\n");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. With it ignored, the
    // write returns an error that the code under test can handle.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise the soft limit
    // again without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 100000 bytes pass the limit of 4096, so the failure comes after some have been written. The
    // result is kept for later because the limit applies to the whole process and has to be lifted
    // before anything else writes a file.
    const bool ok = WriteFileAtomically(dir.Name("result.txt"), std::string(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    // An empty folder means that both the old file and the partly written temporary one are gone.
    EXPECT_TRUE(dir.Entries().empty());
}
#endif

}  // namespace
