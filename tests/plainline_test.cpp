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
#include <random>
#include <string>
#include <vector>

#include "gaibu/ReaderDetail.h"
#include "tests/ReaderTestUtil.h"
#include "util/CodePage.h"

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
    const char* const taken[] = {"0",         "-0",       "9390",     "27377.225", "-1787.758", "30628.76",
                                 ".5",        "-.5",      "5.",       "-5.",       "00012.500", "1234567.12345678",
                                 "99999999",  "0.00000001", "-0.000",  "1.0"};
    for (const char* t : taken) {
        bool ok = false;
        const double v = ScanInLine(t, "1.5", ok);
        ASSERT_TRUE(ok) << t;
        const double expected = TextToReal(FromUtf8(t));
        EXPECT_EQ(v, expected) << t;
        EXPECT_EQ(std::signbit(v), std::signbit(expected)) << t;
    }
    // Not plain: left to TextToReal, whatever it makes of them.
    const char* const left[] = {"",        "-",          ".",        "-.",       "1.2.3",    "1-2",     "+1",
                                "1e5",     "1E5",        " 1",       "1 ",       "123456789.5", "1.123456789",
                                "--1",     "12345678901234567", "0x10", "1,5",     "\xEF\xBC\x91"};
    for (const char* t : left) {
        bool ok = true;
        const double v = ScanInLine(t, "", ok);
        EXPECT_FALSE(ok) << t;
        EXPECT_EQ(v, -12345.0) << t;  // untouched
    }
}

TEST(ScanPlainDecimal, AgreesWithTextToRealOnRandomTexts) {
    std::mt19937_64 rng(418);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const char kChars[] = "0123456789012345678901234567890123456789..--+eE x";
    int takenCount = 0;
    for (int k = 0; k < 300000; ++k) {
        std::string t;
        if (pick(0, 1) == 0) {
            // Mostly plain: sign, digits, point, digits.
            if (pick(0, 3) == 0) t += '-';
            for (int d = pick(0, 9); d > 0; --d) t += static_cast<char>('0' + pick(0, 9));
            if (pick(0, 2)) t += '.';
            for (int d = pick(0, 9); d > 0; --d) t += static_cast<char>('0' + pick(0, 9));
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
        ASSERT_EQ(std::memcmp(&a.EntLine[i], &b.EntLine[i], sizeof(TJwwEntLine)), 0) << "line " << i;
    }
    for (int32_t i = 0; i < a.EntCircN; ++i) {
        ASSERT_EQ(std::memcmp(&a.EntCirc[i], &b.EntCirc[i], sizeof(TJwwEntCircle)), 0) << "circle " << i;
    }
    for (int32_t i = 0; i < a.EntArcN; ++i) {
        ASSERT_EQ(std::memcmp(&a.EntArc[i], &b.EntArc[i], sizeof(TJwwEntArc)), 0) << "arc " << i;
    }
    for (int32_t i = 0; i < a.EntPntN; ++i) {
        ASSERT_EQ(std::memcmp(&a.EntPnt[i], &b.EntPnt[i], sizeof(TJwwEntPnt)), 0) << "point " << i;
    }
    for (int32_t i = 0; i < a.EntDimN; ++i) {
        ASSERT_EQ(std::memcmp(&a.EntDim[i].lin, &b.EntDim[i].lin, sizeof(TJwwEntLine)), 0) << "dim " << i;
        ASSERT_EQ(a.EntDim[i].txt.st, b.EntDim[i].txt.st) << "dim " << i;
    }
    EXPECT_EQ(std::memcmp(&a.EntSunLine, &b.EntSunLine, sizeof(TJwwEntLine)), 0);
}

// Lines near the plain forms, each with a way to differ from them.
std::string RandomLine(std::mt19937_64& rng) {
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const char* const kOther[] = {"pl", "#", "msg", "cs 1 2 3 4 \"12.5", "lc3", "z1", "hhp5", "lg2",
                                         "ly4", "ch 1 2 3 4 \"text", "pl ", "# ", " #", "p", "pn2", "lc10 255",
                                         "pt", "pn", "pL", "#p", "##"};
    if (pick(0, 5) == 0) return kOther[pick(0, 20)];
    std::string line;
    int tokens = pick(0, 9) == 0 ? pick(1, 6) : 4;
    switch (pick(0, 7)) {
        case 0: line = "ci"; tokens = pick(0, 3) ? (pick(0, 1) ? 3 : 7) : pick(1, 9); break;
        case 1: line = "pt"; tokens = pick(0, 3) ? 2 : pick(1, 6); break;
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
                    for (int d = pick(0, 4); d > 0; --d) line += static_cast<char>('0' + pick(0, 9));
                }
            }
        }
    }
    if (pick(0, 19) == 0) line += ' ';
    if (pick(0, 39) == 0) line += std::string(40, '1') + ".5";  // too long to look at whole
    return line;
}

TEST(PlainLines, FileReadGivesTheStoreOfTheGeneralReader) {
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
TEST(PlainLines, Utf8FileAndLinesAroundTheMark) {
    readertest::ScratchDir dir;
    const std::string body = "1 2 3 4\r\npl\r\n5 6 7 8\r\n9 10 11 12\r\n#\r\nci 1 2 3\r\n-1.5 .5 5. -0";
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
