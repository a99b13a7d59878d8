// Lines of plain numbers (line segments, circles, arcs, points) and the
// polyline lines are taken from the file's bytes, before decoding and
// tokenizing; every other line goes the general way. Both ways
// must give the same store: the number conversion against TextToReal, and
// whole files read by OpenTempFile against the same lines fed one by one to
// the general line reader.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gaibu/read/ExchangeReader.h"
#include "gaibu/read/LinePipeline.h"
#include "tests/ReaderTestUtil.h"
#include "util/CodePage.h"

using namespace jww::detail;

namespace {

using readertest::A;

// A number as the conversion sees it in a line: between other bytes of the
// line (digits and points among them) that must not count.
double ScanInLine(const std::string& token, const std::string& after, bool& taken) {
    std::string buf = "1.5-2 89" + token + after;
    buf.resize(8 + token.size() + 64, '7');
    double v = -12345.0;
    taken = ScanPlainDecimal(buf.data() + 8, token.size(), v);
    return v;
}

TEST(ScanPlainDecimal, TakesThePlainFormsWithTheValueOfTextToReal) {
    if (!JWW_RAW_LINES) GTEST_SKIP() << "this build takes every line the general way";
    const char* const taken[] = {
        "0", "-0", "9390", "27377.225", "-1787.758", "30628.76", ".5", "-.5", "5.", "-5.",
        "00012.500", "1234567.12345678", "99999999", "0.00000001", "-0.000", "1.0",
        // Up to sixteen digits a side and nineteen in all, as a program writes
        // that writes the shortest text reading back the same double.
        "123456789.5", "1.123456789", "1234567890123456", "2044.268999682111",
        "-11611.535000080949", "0.1234567890123456", "1234567890123456.789", "999999999.9999999999",
        "0.0000000000000001",
        // Past 2^53, where only an exact quotient rounds right: ties to even
        // (2^53 + 1, 2^53 + 3, 2^52 + 0.5, 2^52 + 1.5) and next to them.
        "9007199254740993", "9007199254740995", "9007199254740993.001", "4503599627370496.5",
        "4503599627370497.5", "-4503599627370497.499", "1801439850948198.5", "1801439850948198.6",
        "1844674407370955.161"};
    for (const char* t : taken) {
        bool ok = false;
        const double v = ScanInLine(t, "1.5", ok);
        ASSERT_TRUE(ok) << t;
        const double expected = TextToReal(FromUtf8(t));
        EXPECT_EQ(v, expected) << t;
        EXPECT_EQ(std::signbit(v), std::signbit(expected)) << t;
    }
    // Not plain: left to TextToReal, whatever it makes of them.
    const char* const left[] = {"",
                                "-",
                                ".",
                                "-.",
                                "1.2.3",
                                "1-2",
                                "+1",
                                "1e5",
                                "1E5",
                                " 1",
                                "1 ",
                                "--1",
                                "0x10",
                                "1,5",
                                "\xEF\xBC\x91",
                                "12345678901234567890",    // twenty digits
                                "12345678901234567.5",     // seventeen before the point
                                "0.12345678901234567",     // seventeen after it
                                "1234567890.1234567890"};  // twenty in all
    for (const char* t : left) {
        bool ok = true;
        const double v = ScanInLine(t, "", ok);
        EXPECT_FALSE(ok) << t;
        EXPECT_EQ(v, -12345.0) << t;  // untouched
    }
}

TEST(ScanPlainDecimal, AgreesWithTextToRealOnRandomTexts) {
    if (!JWW_RAW_LINES) GTEST_SKIP() << "this build takes every line the general way";
    std::mt19937_64 rng(418);
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    static const char kChars[] = "0123456789012345678901234567890123456789..--+eE x";
    int takenCount = 0;
    for (int k = 0; k < 300000; ++k) {
        std::string t;
        if (pick(0, 1) == 0) {
            // Mostly plain: sign, digits, point, digits.
            // Often long: up to seventeen digits a side.
            const int most = pick(0, 1) ? 9 : 17;
            if (pick(0, 3) == 0) t += '-';
            for (int d = pick(0, most); d > 0; --d) t += static_cast<char>('0' + pick(0, 9));
            if (pick(0, 2)) t += '.';
            for (int d = pick(0, most); d > 0; --d) t += static_cast<char>('0' + pick(0, 9));
        } else {
            for (int d = pick(0, 18); d > 0; --d) t += kChars[pick(0, sizeof kChars - 2)];
        }
        bool ok = false;
        const double v = ScanInLine(t, std::string(1, kChars[pick(0, sizeof kChars - 2)]), ok);
        if (!ok) continue;
        ++takenCount;
        const double expected = TextToReal(FromUtf8(t));
        ASSERT_EQ(v, expected) << t;
        ASSERT_EQ(std::signbit(v), std::signbit(expected)) << t;
        double fc = 0.0;
        std::from_chars(t.data(), t.data() + t.size(), fc);
        ASSERT_EQ(std::fabs(v), std::fabs(fc)) << t;
    }
    EXPECT_GT(takenCount, 100000);

    // Mantissas past 2^53, with the point anywhere: integers of 16 to 19
    // digits near a power of two (where ties between two doubles lie) and
    // anywhere between.
    for (int k = 0; k < 200000; ++k) {
        const int bits = pick(53, 63);
        uint64_t m = (uint64_t{1} << bits) + static_cast<uint64_t>(pick(-64, 64));
        if (k % 2)
            m = std::uniform_int_distribution<uint64_t>(uint64_t{1} << 53,
                                                        9999999999999999999u)(rng);
        std::string t = std::to_string(m);
        if (t.size() > 19) continue;
        const int fraction = pick(0, std::min<int>(16, static_cast<int>(t.size()) - 1));
        if (fraction > 0) t.insert(t.size() - static_cast<std::size_t>(fraction), ".");
        bool ok = false;
        const double v = ScanInLine(t, "", ok);
        const int whole = static_cast<int>(t.size()) - fraction - (fraction > 0 ? 1 : 0);
        if (whole > 16) continue;  // for from_chars
        ASSERT_TRUE(ok) << t;
        double fc = 0.0;
        std::from_chars(t.data(), t.data() + t.size(), fc);
        ASSERT_EQ(v, fc) << t;
    }
}

// The store's entity part, compared field by field.
void ExpectSameEntities(const TJGdata& a, const TJGdata& b) {
    ASSERT_EQ(a.EntN, b.EntN);
    ASSERT_EQ(a.EntLineN, b.EntLineN);
    ASSERT_EQ(a.EntDimN, b.EntDimN);
    ASSERT_EQ(a.EntCircN, b.EntCircN);
    ASSERT_EQ(a.EntArcN, b.EntArcN);
    ASSERT_EQ(a.EntPntN, b.EntPntN);
    ASSERT_EQ(a.EntMarkN, b.EntMarkN);
    for (int32_t i = 0; i < a.EntN; ++i) {
        ASSERT_EQ(a.EntNo[i].yn, b.EntNo[i].yn) << i;
        ASSERT_EQ(a.EntNo[i].no, b.EntNo[i].no) << i;
    }
    for (int32_t i = 0; i < a.EntLineN; ++i) {
        ASSERT_EQ(std::memcmp(&a.EntLine[i], &b.EntLine[i], sizeof(TJwwEntLine)), 0)
            << "line " << i;
    }
    for (int32_t i = 0; i < a.EntCircN; ++i) {
        ASSERT_EQ(std::memcmp(&a.EntCirc[i], &b.EntCirc[i], sizeof(TJwwEntCircle)), 0)
            << "circle " << i;
    }
    for (int32_t i = 0; i < a.EntArcN; ++i) {
        ASSERT_EQ(std::memcmp(&a.EntArc[i], &b.EntArc[i], sizeof(TJwwEntArc)), 0) << "arc " << i;
    }
    for (int32_t i = 0; i < a.EntPntN; ++i) {
        ASSERT_EQ(std::memcmp(&a.EntPnt[i], &b.EntPnt[i], sizeof(TJwwEntPnt)), 0) << "point " << i;
    }
    ASSERT_EQ(a.EntTextN, b.EntTextN);
    const auto sameText = [](const TJwwEntText& x, const TJwwEntText& y) {
        return std::memcmp(&x.att, &y.att, sizeof x.att) == 0 && x.no == y.no && x.cc == y.cc &&
               x.cn == y.cn && std::memcmp(&x.mw, &y.mw, 7 * sizeof(double)) == 0 && x.fo == y.fo &&
               x.st == y.st;
    };
    for (int32_t i = 0; i < a.EntTextN; ++i) {
        ASSERT_TRUE(sameText(a.EntText[i], b.EntText[i]))
            << "text " << i << " " << ToUtf8(a.EntText[i].st);
    }
    for (int32_t i = 0; i < a.EntDimN; ++i) {
        ASSERT_EQ(std::memcmp(&a.EntDim[i].att, &b.EntDim[i].att, sizeof(TJwwEntAttr)), 0)
            << "dim " << i;
        ASSERT_EQ(std::memcmp(&a.EntDim[i].lin, &b.EntDim[i].lin, sizeof(TJwwEntLine)), 0)
            << "dim " << i;
        ASSERT_TRUE(sameText(a.EntDim[i].txt, b.EntDim[i].txt)) << "dim " << i;
    }
    EXPECT_EQ(std::memcmp(&a.EntSunLine, &b.EntSunLine, sizeof(TJwwEntLine)), 0);
}

// Lines near the plain forms, each with a way to differ from them.
std::string RandomLine(std::mt19937_64& rng) {
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    static const char* const kOther[] = {"pl",   "#",   "msg", "cs 1 2 3 4 \"12.5", "lc3", "z1",
                                         "hhp5", "lg2", "ly4", "ch 1 2 3 4 \"text", "pl ", "# ",
                                         " #",   "p",   "pn2", "lc10 255",          "pt",  "pn",
                                         "pL",   "#p",  "##"};
    if (pick(0, 5) == 0) return kOther[pick(0, 20)];
    std::string line;
    int tokens = pick(0, 9) == 0 ? pick(1, 6) : 4;
    switch (pick(0, 7)) {
        case 0:
            line = "ci";
            tokens = pick(0, 3) ? (pick(0, 1) ? 3 : 7) : pick(1, 9);
            break;
        case 1:
            line = "pt";
            tokens = pick(0, 3) ? 2 : pick(1, 6);
            break;
        case 2:
            if (pick(0, 3) == 0) {
                static const char* const kNear[] = {"ci5", "c", "cii", "PT", "pc", "ic"};
                line = kNear[pick(0, 5)];
            }
            break;
        default: break;
    }
    if (!line.empty()) line += pick(0, 5) ? " " : (pick(0, 1) ? "\t" : "  ");
    if (line.empty() && pick(0, 9) == 0) line += pick(0, 1) ? " " : "\t";
    for (int k = 0; k < tokens; ++k) {
        if (k > 0) line += pick(0, 9) == 0 ? (pick(0, 1) ? "\t" : "  ") : " ";
        switch (pick(0, 19)) {
            case 0: line += "1e3"; break;
            case 1: line += "+7"; break;
            case 2: line += "12345678901.5"; break;
            case 3: line += "x1"; break;
            case 4: line += "\"5"; break;
            case 5: line += "-"; break;
            case 6: line += "=2"; break;
            default: {
                if (pick(0, 3) == 0) line += '-';
                for (int d = pick(1, 6); d > 0; --d) line += static_cast<char>('0' + pick(0, 9));
                if (pick(0, 2)) {
                    line += '.';
                    for (int d = pick(0, 4); d > 0; --d)
                        line += static_cast<char>('0' + pick(0, 9));
                }
            }
        }
    }
    if (pick(0, 19) == 0) line += ' ';
    if (pick(0, 39) == 0) line += std::string(40, '1') + ".5";  // too long to look at whole
    return line;
}

// A number as a program writes it that writes the shortest text reading
// back the same double: often 16 or 17 significant digits.
std::string ShortestRoundTrip(std::mt19937_64& rng) {
    const double v = std::uniform_real_distribution<double>(-40000.0, 40000.0)(rng);
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

// Text lines and long lines near the forms taken from the bytes, in code
// page 932: keywords and near ones, numbers plain and not, long ones, a
// quote with and without a blank before it, Japanese texts, quotes, equals
// signs and bytes that decode to nothing behind it; among them the other
// commands that change what a text takes (style, font, base code,
// attribute bits, dimensions).
std::string RandomTextLine(std::mt19937_64& rng) {
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    static const char* const kOther[] = {"msg",
                                         "cn3",
                                         "cn0 4 5 1 7",
                                         "cn0 2.5",
                                         "cn\"$\x82\x6c\x82\x72 \x96\xbe\x92\xa9",
                                         "cn$Arial",
                                         "cc2",
                                         "z1",
                                         "z4",
                                         "hhp7",
                                         "lc4",
                                         "pl",
                                         "#",
                                         "0 0 100 0",
                                         "hcc 1 2 3 4 5 6 7 8 9 10",
                                         "hcw 1 2 3 4 5 6 7 8 9 10",
                                         "cn12"};
    static const char* const kKeys[] = {"ch", "cv", "cs", "cr",  "co", "cp", "ct",
                                        "ck", "cz", "c2", "cs",  "ch", "cx", "ci",
                                        "cc", "cn", "c",  "chh", "CH", "pt"};
    static const char* const kTexts[] = {"\x8b\x8f\x8a\xd4",
                                         "Room A = 12 m",
                                         "\x83\x5c\x83\x74\x83\x40",
                                         "",
                                         "a \"b\" c",
                                         "\xb7\xaf\xc1\xdd",
                                         "\x87\x40\x87\x55",
                                         "\x81",
                                         "\xff\x80x",
                                         "  lead",
                                         "trail  ",
                                         "\t",
                                         "\xee\xe0\xed\x95",
                                         "12.5",
                                         "=",
                                         "\x82\xa0\x82"};
    if (pick(0, 4) == 0) return kOther[pick(0, 16)];
    if (pick(0, 5) == 0) {
        // A long line of long numbers: a segment, circle, arc or point.
        static const char* const kLong[] = {"", "ci ", "ci ", "pt ", "ci\t", "x "};
        std::string line = kLong[pick(0, 5)];
        const int n = pick(0, 5) ? (line.empty() ? 4 : (line[0] == 'p' ? 2 : (pick(0, 1) ? 3 : 7)))
                                 : pick(1, 8);
        for (int k = 0; k < n; ++k) {
            if (k > 0) line += pick(0, 9) ? " " : "\t ";
            line += pick(0, 2) ? ShortestRoundTrip(rng) : std::to_string(pick(-500, 500));
            if (pick(0, 60) == 0) line += "e1";
        }
        if (pick(0, 30) == 0) line += ' ';
        return line;
    }
    std::string line = kKeys[pick(0, 19)];
    line += pick(0, 9) ? " " : (pick(0, 1) ? "\t" : "  ");
    const int n = pick(0, 9) ? 4 : pick(0, 6);
    for (int k = 0; k < n; ++k) {
        if (k > 0) line += pick(0, 12) ? " " : "\t";
        switch (pick(0, 24)) {
            case 0: line += "1e3"; break;
            case 1: line += "+7"; break;
            case 2: line += "-"; break;
            case 3: line += "x"; break;
            case 4: line += "1.2.3"; break;
            case 5:
            case 6:
            case 7: line += ShortestRoundTrip(rng); break;
            default: line += std::to_string(pick(-20000, 20000)) + (pick(0, 1) ? ".5" : "");
        }
    }
    switch (pick(0, 9)) {
        case 0: break;  // no blank: the quote joins the last number
        case 1: line += "  "; break;
        case 2: line += "\t"; break;
        default: line += ' ';
    }
    if (pick(0, 19)) line += '"';
    line += kTexts[pick(0, 15)];
    if (pick(0, 3) == 0) line += kTexts[pick(0, 15)];
    return line;
}

// Every file read both ways: on one thread, and on two (the size from which
// a file takes two set to nothing).
class PlainLines : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        before_ = SetPipelineBytes(GetParam() ? 0 : std::numeric_limits<int64_t>::max());
    }
    void TearDown() override { SetPipelineBytes(before_); }

private:
    int64_t before_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Threads, PlainLines, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Two" : "One");
                         });

TEST_P(PlainLines, TextAndLongLinesGiveTheStoreOfTheGeneralReader) {
    readertest::ScratchDir dir;
    std::mt19937_64 rng(4180);
    for (int round = 0; round < 6; ++round) {
        const bool utf8 = round % 3 == 2;
        std::string file = utf8 ? "\xEF\xBB\xBF" : "";
        std::vector<std::u16string> lines;
        for (int k = 0; k < 20000; ++k) {
            std::string line = RandomTextLine(rng);
            std::u16string decoded;
            if (utf8) {
                // The same texts as UTF-8.
                AnsiToUtf16(line, decoded);
                line = ToUtf8(decoded);
                decoded.clear();
                Utf8ToUtf16(line, decoded);
            } else {
                AnsiToUtf16(line, decoded);
            }
            lines.push_back(decoded);
            file += line;
            file += round % 2 ? "\n" : "\r\n";
        }
        TJGdata read;
        ASSERT_TRUE(read.OpenTempFile(dir.Write("texts.txt", file)));
        TJGdata fed;
        for (const auto& l : lines) A::ReadTempLine(fed, l);
        ExpectSameEntities(read, fed);
        EXPECT_GT(read.EntTextN, 4000);
        EXPECT_GT(read.EntDimN, 10);
        EXPECT_GT(read.EntLineN, 500);
    }
}

TEST_P(PlainLines, FileReadGivesTheStoreOfTheGeneralReader) {
    readertest::ScratchDir dir;
    std::mt19937_64 rng(932);
    for (int round = 0; round < 8; ++round) {
        std::string file;
        std::vector<std::string> lines;
        for (int k = 0; k < 20000; ++k) {
            lines.push_back(RandomLine(rng));
            file += lines.back();
            file += round % 2 ? "\n" : "\r\n";
        }
        // Lines that cross the file's read pieces, and a last line without
        // a line end.
        lines.push_back("1.5 2.5 3.5 4.5");
        file += lines.back();

        TJGdata read;
        ASSERT_TRUE(read.OpenTempFile(dir.Write("plain.txt", file)));
        TJGdata fed;
        for (const auto& l : lines) A::ReadTempLine(fed, FromUtf8(l));
        ExpectSameEntities(read, fed);
        EXPECT_GT(read.EntLineN, 5000);
    }
}

// A UTF-8 file takes the same way for its plain lines.
TEST_P(PlainLines, Utf8FileAndLinesAroundTheMark) {
    readertest::ScratchDir dir;
    const std::string body =
        "1 2 3 4\r\npl\r\n5 6 7 8\r\n9 10 11 12\r\n#\r\nci 1 2 3\r\n-1.5 .5 5. -0";
    for (const std::string& prefix : {std::string("\xEF\xBB\xBF"), std::string()}) {
        TJGdata d;
        ASSERT_TRUE(d.OpenTempFile(dir.Write("u.txt", prefix + body)));
        EXPECT_EQ(d.MojiCode, !prefix.empty());
        ASSERT_EQ(d.EntLineN, 4);
        EXPECT_EQ(d.EntLine[0].x1, 1.0);
        EXPECT_EQ(d.EntLine[0].CrvNo, 0);
        EXPECT_EQ(d.EntLine[1].CrvNo, 1);
        EXPECT_EQ(d.EntLine[2].CrvNo, 1);
        EXPECT_EQ(d.EntLine[3].x1, -1.5);
        EXPECT_EQ(d.EntLine[3].y1, 0.5);
        EXPECT_EQ(d.EntLine[3].x2, 5.0);
        EXPECT_TRUE(std::signbit(d.EntLine[3].y2));
        EXPECT_EQ(d.EntCircN, 1);
    }
}

}  // namespace
