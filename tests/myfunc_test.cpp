// The small utility routines: number texts, substrings, character classes,
// file existence and deletion, the Escape key and colour packing.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "util/CodePage.h"
#include "util/KeyState.h"
#include "util/MyFunc.h"
#if !defined(_WIN32)
#include "tests/Unprivileged.h"
#endif
#include "tests/TempDir.h"

namespace {

// Prints UTF-16 texts readably in failure messages.
std::string Show(std::u16string_view s) {
    // The quotes show leading and trailing blanks, and an empty text, which would otherwise vanish
    // from the message.
    std::string shown = "\"";
    shown += ToUtf8(s);
    shown += '"';
    return shown;
}

// ---------------------------------------------------------------- TextToInt

struct IntCase {
    std::u16string text;
    // Zero is both a real value and the answer for a rejected text, so a row that expects 0 cannot
    // tell the two apart by itself.
    int32_t expected;
};

// The accepted form is leading blanks, one optional sign, an optional hex prefix ($, x or 0x in
// either case) and then digits up to the very end. Decimal numbers are range-checked, so
// 2147483648 gives 0. Hex digits are taken as a 32-bit pattern instead, so $FFFFFFFF gives -1 and
// $80000000 gives INT32_MIN; only a ninth significant digit is too much.
TEST(TextToInt, Syntax) {
    const IntCase cases[] = {
        {u"", 0},
        {u"0", 0},
        {u"  42", 42},
        {u"42 ", 0},  // nothing may follow the digits
        {u"+7", 7},
        {u"-8", -8},
        {u"007", 7},
        {u"$1F", 31},
        {u"x1f", 31},
        {u"X1F", 31},
        {u"0X10", 16},
        {u"0x10", 16},
        {u"-$10", -16},
        {u"+$10", 16},
        {u"  -0x1a", -26},
        {u"$FFFFFFFF", -1},
        {u"$7FFFFFFF", 2147483647},
        {u"$80000000", INT32_MIN},
        {u"-$80000000", INT32_MIN},  // negating the pattern wraps
        {u"$00000000FF", 255},       // leading zeros are not significant
        {u"$100000000", 0},          // nine significant digits
        {u"2147483647", 2147483647},
        {u"2147483648", 0},
        {u"-2147483648", INT32_MIN},
        {u"-2147483649", 0},
        {u"00000000000000000002147483647", 2147483647},
        {u"99999999999999999999", 0},
        {u"1.0", 0},
        {u"1e3", 0},
        {u"-", 0},
        {u"+", 0},
        {u"$", 0},
        {u"0x", 0},
        {u"x", 0},
        {u"--5", 0},
        {u"- 5", 0},
        {u"$G", 0},
        {u"12a", 0},
        {u"\t5", 0},      // only U+0020 counts as a blank
        {u"\u30005", 0},  // an ideographic space is no blank either
        {u"\uFF15", 0},   // a full-width digit is no digit
        {std::u16string(u"5\0", 2), 0},
        {u"0x0x1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.expected) << Show(c.text);
}

TEST(IntToText, Format) {
    // INT32_MIN is listed because its magnitude, 2147483648, does not fit in int32_t: a conversion
    // that first negates the number would overflow.
    const std::pair<int32_t, std::u16string> cases[] = {{0, u"0"},
                                                        {-8, u"-8"},
                                                        {7, u"7"},
                                                        {2147483647, u"2147483647"},
                                                        {INT32_MIN, u"-2147483648"}};
    for (const auto& [v, text] : cases) {
        EXPECT_EQ(IntToText(v), text);
        // The written text must also be one that TextToInt accepts, down to the lowest value.
        EXPECT_EQ(TextToInt(IntToText(v)), v);
    }
}

// --------------------------------------------------------------- TextToReal

struct RealCase {
    std::u16string text;
    double expected;
};

// Digits may be missing on one side of the point (".5", "5.") but not after an exponent sign or
// letter. Unlike TextToInt, no hex form is taken, and the words inf and nan are refused. As there,
// a rejected text gives zero.
TEST(TextToReal, Syntax) {
    const RealCase cases[] = {
        {u"", 0.0},
        {u" 2.5", 2.5},
        {u"   -2.5", -2.5},
        {u"+3", 3.0},
        {u"-.5", -0.5},
        {u".5", 0.5},
        {u"5.", 5.0},
        {u"5.25", 5.25},
        {u"1e3", 1000.0},
        {u"1E+3", 1000.0},
        {u"1.5E-2", 0.015},
        {u"007.50", 7.5},
        {u"123456.789", 123456.789},
        {u"1,5", 0.0},  // the decimal point is always '.'
        {u"1e", 0.0},
        {u"1e+", 0.0},
        {u"2.5x", 0.0},
        {u"2.5 ", 0.0},
        {u"$10", 0.0},
        {u"0x10", 0.0},
        {u"inf", 0.0},
        {u"INF", 0.0},
        {u"nan", 0.0},
        {u"-", 0.0},
        {u"1.2.3", 0.0},
        {u"1e3.5", 0.0},
        {u"\t1", 0.0},
        {u"+-1", 0.0},
        {u"\uFF11", 0.0},
    };
    // The comparison is exact, not within a tolerance: 1.5E-2 has to become the very double that
    // the literal 0.015 stands for.
    for (const auto& c : cases) EXPECT_EQ(TextToReal(c.text), c.expected) << Show(c.text);
}

// A well-formed number beyond the double range is not an error and does not turn into 0 like a
// malformed one: it becomes an infinity, or a zero that keeps its sign.
TEST(TextToReal, OutOfRangeSaturatesWithoutFailing) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(TextToReal(u"1e400"), inf);
    EXPECT_EQ(TextToReal(u"-1e400"), -inf);
    // The exponent has twenty digits and does not fit in a 64-bit integer, so adding up its digits
    // unchecked would wrap around and could give a small or negative power.
    EXPECT_EQ(TextToReal(u"1e99999999999999999999"), inf);
    // The value is 1e-7 times 1e316, that is 1e309, just above the largest double of about
    // 1.8e308. Neither the digits nor the exponent alone decide the range.
    EXPECT_EQ(TextToReal(u"0.0000001e316"), inf);  // large only after the exponent
    EXPECT_EQ(TextToReal(u"1e-400"), 0.0);
    EXPECT_EQ(TextToReal(u"-1e-400"), 0.0);
    // Since -0.0 == 0.0 holds, the comparison above would pass with the sign lost; only signbit
    // sees it.
    EXPECT_TRUE(std::signbit(TextToReal(u"-1e-400")));
    // This is 1e5 times 1e-405, that is 1e-400, below the smallest subnormal of about 4.9e-324.
    EXPECT_EQ(TextToReal(u"100000e-405"), 0.0);  // small despite many integer digits
    EXPECT_EQ(TextToReal(u"0e999999"), 0.0);     // zero stays zero at any exponent
    EXPECT_EQ(TextToReal(u"1.7976931348623157e308"), std::numeric_limits<double>::max());
    EXPECT_EQ(TextToReal(u"4.9406564584124654e-324"), std::numeric_limits<double>::denorm_min());
}

TEST(TextToReal, LongDigitStrings) {
    // Longer than any buffer kept on the stack for the common short token.
    const std::u16string zeros(300, u'0');
    EXPECT_EQ(TextToReal(zeros + u"1.5"), 1.5);
    // The digit 1 stands at the 301st decimal place, so it is worth 1e-301 and the exponent brings
    // it back to exactly 1.
    EXPECT_EQ(TextToReal(u"0." + zeros + u"1e301"), 1.0);
    EXPECT_EQ(TextToReal(u"1" + zeros), 1e300);
    // The stray letter comes after 301 digits, so the syntax check has to reach the end of a long
    // text too.
    EXPECT_EQ(TextToReal(u"1" + zeros + u"x"), 0.0);
    EXPECT_EQ(TextToReal(u"3.14159265358979323846264338327950288"), 3.141592653589793);
}

TEST(TextToReal, CorrectlyRoundedLikeFromChars) {
    // Short coordinates take a shortcut; long ones and large exponents do
    // not. Both must give the correctly rounded double.
    std::mt19937_64 rng(7);
    // The engine's sequence is fixed by the standard, but the mapping done by
    // uniform_int_distribution is left to the library, so the same seed can produce other texts on
    // another platform.
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    for (int k = 0; k < 200000; ++k) {
        std::string text;
        if (pick(0, 3) == 0) text += '-';
        // With up to twelve digits on each side of the point, a text can have 24 digits, more than
        // the 15 to 17 that a double can hold.
        for (int d = pick(0, 12); d > 0; --d) text += static_cast<char>('0' + pick(0, 9));
        if (pick(0, 1)) {
            text += '.';
            for (int d = pick(0, 12); d > 0; --d) text += static_cast<char>('0' + pick(0, 9));
        }
        // Both digit runs can come out empty, leaving "", "-", "." or "-."; the 7 turns these into
        // numbers, such as "-.7". This has to happen before the exponent is added, because its
        // digits would satisfy the search.
        if (text.find_first_of("0123456789") == std::string::npos) text += '7';
        // Twelve integer digits with e40 stay below 1e52, and the smallest non-zero value is
        // 1e-52, so from_chars never reports an out-of-range result, which the check of res.ec
        // below relies on.
        if (pick(0, 3) == 0) (text += 'e') += std::to_string(pick(-40, 40));
        double expected = 0.0;
        // from_chars takes a leading minus but no plus, which is why the generator writes only
        // '-'.
        const auto res = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(res.ec, std::errc{}) << text;
        const double got = TextToReal(FromUtf8(text));
        ASSERT_EQ(got, expected) << text;
        // "-0" and "0" compare equal as doubles, so the sign is checked by itself.
        ASSERT_EQ(std::signbit(got), std::signbit(expected)) << text;
    }
}

// ---------------------------------------------------------------- RealToText

TEST(RealToText, GeneralFormat) {
    // Values are written with at most fifteen significant digits and no trailing zeros. Fixed
    // notation reaches from 0.0001 up to fifteen integer digits; outside that an E form without
    // plus sign or padding is used. The range is judged after rounding, so 999999999999999.9
    // becomes 1E15. Negative zero loses its sign.
    const std::pair<double, std::u16string> cases[] = {
        {0.0, u"0"},
        {-0.0, u"0"},
        {1.0, u"1"},
        {-2.5, u"-2.5"},
        {7.0, u"7"},
        {0.1, u"0.1"},
        {0.0001, u"0.0001"},
        {-0.00012, u"-0.00012"},
        {0.00001, u"1E-5"},
        {1.5e-5, u"1.5E-5"},
        {123456.789, u"123456.789"},
        {123456789012345.0, u"123456789012345"},  // fifteen digits stay fixed
        {100000000000000.0, u"100000000000000"},
        {1e15, u"1E15"},
        {1.5e20, u"1.5E20"},
        {-1.5e20, u"-1.5E20"},
        {1.23456789012345678e20, u"1.23456789012346E20"},
        {1.0 / 3.0, u"0.333333333333333"},
        {2.0 / 3.0, u"0.666666666666667"},
        {999999999999999.9, u"1E15"},  // rounding to 15 digits carries into a new place
        {0.1 + 0.2, u"0.3"},
        {1e-300, u"1E-300"},
        {1.7976931348623157e308, u"1.79769313486232E308"},
        {std::numeric_limits<double>::infinity(), u"1E309"},
        {-std::numeric_limits<double>::infinity(), u"-1E309"},
        {std::numeric_limits<double>::quiet_NaN(), u"NAN"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(RealToText(v), text) << v;
    // An infinity read back is the same infinity: a file read and written
    // again keeps a coordinate beyond the doubles as it was.
    const double inf = std::numeric_limits<double>::infinity();
    // An infinity is written as 1E309, a number just past the largest double, because TextToReal
    // saturates there but reads the word "inf" as 0.
    EXPECT_EQ(TextToReal(RealToText(inf)), inf);
    EXPECT_EQ(TextToReal(RealToText(-inf)), -inf);
}

TEST(RealToText, ReadsBackAsTheSameTextForRandomValues) {
    // Whatever RealToText writes, TextToReal must read, and the value read
    // must print the same again: the writer and the reader of the command
    // language agree.
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    // Together with the mantissa this spans subnormal values near 1e-320 up to products beyond the
    // largest double.
    std::uniform_int_distribution<int> expo(-320, 308);
    for (int k = 0; k < 20000; ++k) {
        const double v = mant(rng) * std::pow(10.0, expo(rng));
        // A mantissa of 5 with exponent 308 already overflows to infinity; such draws are left to
        // the fixed cases above.
        if (!std::isfinite(v)) continue;
        const std::u16string text = RealToText(v);
        const double back = TextToReal(text);
        // Texts are compared, not values: fifteen digits do not identify a double, so back may
        // differ from v in its last bits, yet it must print the same.
        ASSERT_EQ(RealToText(back), text) << v;
        // Very small values are left out because the tolerance itself has to stay a normal number:
        // 1e-290 times 1e-14 is 1e-304, still above the smallest normal double of about 2.2e-308.
        if (v != 0.0 && std::fabs(v) > 1e-290) {
            // Rounding to fifteen digits changes a value by at most about 5e-15 of its size, so
            // 1e-14 leaves a margin for the binary rounding.
            ASSERT_LE(std::fabs(back - v), std::fabs(v) * 1e-14) << Show(text);
        }
    }
}

// --------------------------------------------------- RoundReal, PointDistance

TEST(RoundReal, ModesAndDigits) {
    struct Case {
        double value;
        int32_t digits, mode;
        double expected;
    };
    // Mode 0 cuts off towards zero. Mode 1 raises the last kept digit when the next digit is not
    // 0, and looks no further: at one digit 0.04 gives 0.1, but 0.004 gives 0. Mode 2 rounds
    // halves away from zero, and the unknown modes 7 and -1 do so here as well. Digit counts of 15
    // and -3 act like 0, so 2.5 becomes 3 in mode 2.
    const Case cases[] = {
        {1.25, 1, 0, 1.2},    {1.25, 1, 1, 1.3},       {1.25, 1, 2, 1.3},  {-1.25, 1, 2, -1.3},
        {-1.25, 1, 0, -1.2},  {1.75, 0, 2, 2.0},       {2.5, 15, 0, 2.0},  {2.5, 15, 2, 3.0},
        {2.5, -3, 2, 3.0},    {1.26, 1, 1, 1.3},       {1.201, 1, 1, 1.2}, {1.25, 1, 7, 1.3},
        {-1.25, 1, -1, -1.3}, {123.456, 2, 0, 123.45}, {0.0, 3, 1, 0.0},   {0.04, 1, 1, 0.1},
        {0.004, 1, 1, 0.0},   {0.04, 1, 2, 0.0},
    };
    // Results such as 1.3 have no exact binary form, so a few units in the last place are allowed.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundReal(c.value, c.digits, c.mode), c.expected)
            << c.value << " digits " << c.digits << " mode " << c.mode;
}

TEST(RoundReal, NonFiniteInputsPassThrough) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RoundReal(inf, 2, 2), inf);
    EXPECT_EQ(RoundReal(-inf, 2, 2), -inf);
    // A NaN is unequal even to itself, so EXPECT_EQ could never pass here.
    EXPECT_TRUE(std::isnan(RoundReal(std::nan(""), 2, 2)));
    // Scaling 1e300 by 1e14 gives 1e314, which a double cannot hold; the value must come back
    // unchanged and not as an infinity.
    EXPECT_EQ(RoundReal(1e300, 14, 2), 1e300);
}

TEST(PointDistance, ExtendedPrecisionAvoidsOverflowAndUnderflow) {
    EXPECT_EQ(PointDistance(0, 0, 3, 4), 5.0);
    EXPECT_EQ(PointDistance(1, 1, -2, -3), 5.0);
    EXPECT_EQ(PointDistance(2, 2, 2, 2), 0.0);
    // The squares of these leave the double range, but not the extended one.
    EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3e200, 4e200), 5e200);
    // Squared as doubles, both differences would become 0, and so would the distance.
    EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3e-200, 4e-200), 5e-200);
}

// ---------------------------------------------------------------- substrings

TEST(Substrings, LengthAndCharAt) {
    EXPECT_EQ(TextLength(u""), 0);
    EXPECT_EQ(TextLength(u"abc"), 3);
    EXPECT_EQ(TextLength(u"\U0001F600"), 2);  // a surrogate pair is two units
    EXPECT_EQ(CharAt(u"abc", 0), u"a");
    EXPECT_EQ(CharAt(u"abc", 2), u"c");
    // Indexes count from 0 in UTF-16 units, so a pair can be split: U+1F600 is D83D DE00, and
    // index 1 is its second half.
    EXPECT_EQ(CharAt(u"\U0001F600", 1), std::u16string(1, char16_t(0xDE00)));
    // Outside the text there is no unit to give.
    EXPECT_EQ(CharAt(u"abc", 3), u"");
    EXPECT_EQ(CharAt(u"abc", -1), u"");
    EXPECT_EQ(CharAt(u"", 0), u"");
    EXPECT_EQ(CharAt(u"abc", INT32_MAX), u"");
    EXPECT_EQ(CharAt(u"abc", INT32_MIN), u"");
}

TEST(Substrings, TextPos) {
    struct Case {
        std::u16string part, text;
        int32_t expected;
    };
    // Positions count from 0 and the first match wins. An empty part is never found, not even in
    // an empty text, whereas std::u16string::find would answer 0.
    const Case cases[] = {
        {u"lg", u"lg1", 0},         {u"1", u"lg1", 2},  {u"", u"abc", -1},
        {u"abc", u"", -1},          {u"x", u"abc", -1}, {u"", u"", -1},
        {u"abcd", u"abc", -1},      {u"b", u"abab", 1}, {u"A", u"abc", -1},  // no case folding
        {u"文字", u"ch \"文字", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextPos(c.part, c.text), c.expected) << Show(c.part) << Show(c.text);
}

TEST(Substrings, TextFromAndTextMid) {
    EXPECT_EQ(TextFrom(u"file=a.txt", 5), u"a.txt");
    EXPECT_EQ(TextFrom(u"abc", 0), u"abc");
    EXPECT_EQ(TextFrom(u"abc", 3), u"");
    EXPECT_EQ(TextFrom(u"abc", 99), u"");
    EXPECT_EQ(TextFrom(u"abc", -2), u"abc");
    // The lowest int32_t has no positive counterpart, so negating it to find an offset would
    // overflow.
    EXPECT_EQ(TextFrom(u"abc", INT32_MIN), u"abc");
    EXPECT_EQ(TextFrom(u"", 0), u"");

    struct Case {
        std::u16string text;
        int32_t start, count;
        std::u16string expected;
    };
    // A negative start is first moved to 0 and the count then applies in full: start -1 with count
    // 2 gives "ab", not "a". With both numbers at INT32_MAX, an end computed as start + count in
    // 32 bits would overflow.
    const Case cases[] = {
        {u"lg1", 2, 1, u"1"},
        {u"abc", 1, 10, u"bc"},
        {u"abc", -1, 2, u"ab"},
        {u"abc", 1, -1, u""},
        {u"abc", 3, 1, u""},
        {u"abc", 0, 0, u""},
        {u"abc", 0, INT32_MAX, u"abc"},
        {u"abc", INT32_MAX, INT32_MAX, u""},
        {u"abc", INT32_MIN, 1, u"a"},
        {u"", 0, 5, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextMid(c.text, c.start, c.count), c.expected)
            << Show(c.text) << " " << c.start << " " << c.count;
}

// --------------------------------------------------------- character classes

TEST(CharacterClasses, RemoveBlanks) {
    // Units up to U+0020 and the ideographic space U+3000 are dropped wherever they stand, not
    // just at the ends.
    EXPECT_EQ(RemoveBlanks(u" \u3000\t\r\n\u0001\u001F  "), u"");
    EXPECT_EQ(RemoveBlanks(u"a b\u3000c"), u"abc");
    EXPECT_EQ(RemoveBlanks(u"a\u00A0b"), u"a\u00A0b");  // a no-break space stays
    // The explicit length is needed because a string built from the bare literal would end at the
    // NUL.
    EXPECT_EQ(RemoveBlanks(std::u16string(u"x\0y", 3)), u"xy");
    EXPECT_EQ(RemoveBlanks(u"!~\u007F"), u"!~\u007F");
    EXPECT_EQ(RemoveBlanks(u""), u"");
}

TEST(CharacterClasses, IsHalfWidth) {
    // The single characters mark the edges of two ranges, U+0020 to U+007E and U+FF61 to U+FF9F. A
    // longer text counts when it sorts between the bounds: "ab" lies between " " and "~", but "~a"
    // sorts after "~" and falls out. The empty text sorts before both ranges.
    const std::pair<std::u16string, bool> cases[] = {
        {u" ", true},
        {u"~", true},
        {u"A", true},
        {u"\u007F", false},
        {u"\u001F", false},
        {u"\uFF61", true},
        {u"\uFF71", true},
        {u"\uFF9F", true},
        {u"\uFFA0", false},
        {u"\uFF60", false},
        {u"\u30A2", false},
        {u"", false},
        // Longer texts compare in ordinal order with the bounds.
        {u"ab", true},
        {u"~a", false},
        {u"\uFF9Fa", false},
        {u"\uFF61a", true},
    };
    for (const auto& [s, expected] : cases) EXPECT_EQ(IsHalfWidth(s), expected) << Show(s);
}

TEST(CharacterClasses, SurrogateKind) {
    const std::pair<std::u16string, int32_t> cases[] = {
        {std::u16string(1, char16_t(0xD83D)), 1},
        {std::u16string(1, char16_t(0xD800)), 1},
        {std::u16string(1, char16_t(0xDBFF)), 1},
        {std::u16string(1, char16_t(0xDE00)), 2},
        {std::u16string(1, char16_t(0xDC00)), 2},
        {std::u16string(1, char16_t(0xDFFF)), 2},
        {u"a", 0},
        {u"\uE000", 0},
        {u"\uD7FF", 0},
        {u"\U0001F600", 1},
        {u"", 0},
    };
    for (const auto& [s, expected] : cases)
        EXPECT_EQ(SurrogateKind(s), expected) << int(s.empty() ? 0 : s[0]);
}

// The result is r + g * 256 + b * 65536 in 32-bit arithmetic, with red in the lowest byte.
TEST(MakeRGB, PacksAndWraps) {
    EXPECT_EQ(MakeRGB(255, 0, 0), 255);
    EXPECT_EQ(MakeRGB(0, 255, 0), 65280);
    EXPECT_EQ(MakeRGB(0, 0, 255), 16711680);
    EXPECT_EQ(MakeRGB(255, 255, 255), 16777215);
    EXPECT_EQ(MakeRGB(1, 2, 3), 1 + 2 * 256 + 3 * 65536);
    // No clamping or masking: components spill into each other and wrap.
    EXPECT_EQ(MakeRGB(256, 0, 0), 256);
    EXPECT_EQ(MakeRGB(-1, 0, 0), -1);
    // 32768 * 65536 is 2^31, one more than int32_t can hold, so it wraps to the lowest value.
    EXPECT_EQ(MakeRGB(0, 0, 32768), INT32_MIN);
    // The exact sum is (2^31 - 1) * 65793. Modulo 2^32 this leaves 2^31 - 65793, which is
    // 0x80000000 - 0x10101 = 0x7FFEFEFF.
    EXPECT_EQ(MakeRGB(INT32_MAX, INT32_MAX, INT32_MAX), static_cast<int32_t>(0x7FFEFEFFu));
}

// --------------------------------------------------------------------- files

class FileRoutines : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the tests share no files.
    void SetUp() override { dir_ = testdir::Make("myfunc_test.").string(); }
    void TearDown() override {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::u16string Name(const std::string& leaf) const { return FromUtf8(dir_ + "/" + leaf); }
    void MakeFile(const std::string& leaf) const {
        // The stream is a temporary, so the file is written and closed when the statement ends;
        // Windows could otherwise refuse to delete it while it is open.
        std::ofstream(testdir::Utf8Path(dir_ + "/" + leaf)) << "x";
    }

    std::string dir_;
};

TEST_F(FileRoutines, ExistFile) {
    MakeFile("plain.txt");
    MakeFile("図面.txt");
    std::filesystem::create_directory(dir_ + "/folder");
#if !defined(_WIN32)  // symbolic links need privileges there
    std::filesystem::create_symlink(dir_ + "/plain.txt", dir_ + "/link");
    // The target is never created; making a link does not check that it exists.
    std::filesystem::create_symlink(dir_ + "/gone", dir_ + "/dangling");
    std::filesystem::create_symlink(dir_ + "/folder", dir_ + "/folderlink");
    EXPECT_TRUE(ExistFile(Name("link")));  // links are followed
    EXPECT_FALSE(ExistFile(Name("dangling")));
    EXPECT_FALSE(ExistFile(Name("folderlink")));
#endif

    EXPECT_TRUE(ExistFile(Name("plain.txt")));
    EXPECT_TRUE(ExistFile(Name("図面.txt")));
    EXPECT_FALSE(ExistFile(Name("folder")));
    EXPECT_FALSE(ExistFile(Name("missing")));
    // Here a plain file stands where a folder is needed, which the system reports differently from
    // a missing name, but the answer must be the same.
    EXPECT_FALSE(ExistFile(Name("plain.txt/x")));
    EXPECT_FALSE(ExistFile(u""));
    // A system call that takes a C string would stop at the NUL and find plain.txt.
    EXPECT_FALSE(ExistFile(Name("plain.txt") + std::u16string(1, u'\0') + u"x"));
}

TEST_F(FileRoutines, RemoveFile) {
    MakeFile("plain.txt");
    MakeFile("図面.txt");
    std::filesystem::create_directory(dir_ + "/folder");

    EXPECT_TRUE(RemoveFile(Name("plain.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/plain.txt"));
    EXPECT_FALSE(RemoveFile(Name("plain.txt")));  // already gone
    EXPECT_TRUE(RemoveFile(Name("図面.txt")));
    // The folder is empty, so std::filesystem::remove would delete it; RemoveFile has to refuse
    // folders itself.
    EXPECT_FALSE(RemoveFile(Name("folder")));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/folder"));
    EXPECT_FALSE(RemoveFile(Name("nofolder/file")));
    EXPECT_FALSE(RemoveFile(u""));
    MakeFile("keep");
    // A name with NUL must not be cut short to the name before it.
    EXPECT_FALSE(RemoveFile(Name("keep") + std::u16string(1, u'\0') + u"x"));
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/keep"));
}

#if !defined(_WIN32)  // POSIX permissions and resource limits
// On POSIX systems deleting a file needs write permission on its folder, not on the file. Mode
// 0555 leaves the folder readable and searchable, so the file can be found but not removed.
TEST_F(FileRoutines, RemoveFileDeniedAccess) {
    std::filesystem::create_directory(dir_ + "/locked");
    std::ofstream(dir_ + "/locked/f") << "x";
    unprivileged::GiveAway(dir_);
    ::chmod((dir_ + "/locked").c_str(), 0555);
    // Permission bits do not stop the superuser: this part runs without rights.
    unprivileged::Run([&] { EXPECT_FALSE(RemoveFile(Name("locked/f"))); });
    ::chmod((dir_ + "/locked").c_str(), 0755);
    // The folder is writable again by now, which TearDown needs in order to delete its content.
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/locked/f"));
}
#endif

// ---------------------------------------------------------------- Escape key

TEST(EscPressed, AsksTheInstalledProbe) {
    // The probe is shared by the whole process, so the one found here is kept and put back at the
    // end.
    const TEscProbe saved = SetEscProbe({});
    EXPECT_FALSE(EscPressed());  // no probe: never held

    bool held = false;
    int asked = 0;
    // The probe refers to the local variables above, so it must be replaced before this test
    // returns.
    SetEscProbe([&] {
        ++asked;
        return held;
    });
    EXPECT_FALSE(EscPressed());
    held = true;
    EXPECT_TRUE(EscPressed());  // asked at the moment of the call, not cached
    EXPECT_EQ(asked, 2);

    // Swapping hands back the previous probe.
    TEscProbe previous = SetEscProbe([] { return false; });
    ASSERT_TRUE(previous);
    // The old probe still sees held as true while the new one answers false, so this check and the
    // next show which of the two is installed.
    EXPECT_TRUE(previous());
    EXPECT_FALSE(EscPressed());

    // A probe that fails counts as "not held" and nothing escapes.
    SetEscProbe([]() -> bool { throw std::runtime_error("no display"); });
    EXPECT_FALSE(EscPressed());

    SetEscProbe(saved);
}

}  // namespace
