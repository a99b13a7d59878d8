// The text form of numbers in written command lines.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "tests/CaseName.h"
#include "gaibu/write/NumberText.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"

using namespace jww::detail;

namespace {

// AppendRealText appends, so the string starts empty and holds this one number alone. Converting
// from UTF-16 to UTF-8 lets the cases state their expected text as plain char literals.
std::string Real(double v) {
    std::u16string s;
    AppendRealText(s, v);
    return ToUtf8(s);
}

// The expected text is also the source of the test's name, through the generator passed with the
// cases.
struct RealCase {
    double v;
    const char* text;
};

class RealTextTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealTextTest, WritesTheGeneralFormat) { EXPECT_EQ(Real(GetParam().v), GetParam().text); }

constexpr double kInf = std::numeric_limits<double>::infinity();

// Fixed notation reaches down to 0.0001 and up to fifteen integer digits; 0.00001 and 1e15 already
// take an exponent, written without a plus sign or leading zeros. Negative zero loses its sign.
// Infinity gives 1E309, just beyond the largest double at about 1.8E308. Googletest needs unique
// names within a suite, and texts such as 0 and 1E15 occur more than once, so the index goes to
// CaseName along with the text.
INSTANTIATE_TEST_SUITE_P(
    Examples, RealTextTest,
    ::testing::Values(
        RealCase{0.0, "0"}, RealCase{-0.0, "0"}, RealCase{1.0, "1"}, RealCase{7.0, "7"},
        RealCase{100.0, "100"}, RealCase{0.1, "0.1"}, RealCase{-2.5, "-2.5"},
        RealCase{1.0 / 3.0, "0.333333333333333"}, RealCase{123456.789, "123456.789"},
        RealCase{0.0001, "0.0001"}, RealCase{-0.00012, "-0.00012"}, RealCase{0.00001, "1E-5"},
        RealCase{1.5e-5, "1.5E-5"}, RealCase{1e15, "1E15"}, RealCase{1.5e20, "1.5E20"},
        RealCase{-1e-100, "-1E-100"}, RealCase{123456789012345.0, "123456789012345"},
        RealCase{999999999999999.0, "999999999999999"},
        // Rounding to 15 digits can carry into a new exponent.
        RealCase{999999999999999.9, "1E15"}, RealCase{0.1 + 0.2, "0.3"},
        // Exact halves at the fifteenth digit go to the even digit.
        RealCase{123456789012344.5, "123456789012344"},
        RealCase{123456789012345.5, "123456789012346"},
        RealCase{-123456789012344.5, "-123456789012344"}, RealCase{1000000000000005.0, "1E15"},
        RealCase{1000000000000015.0, "1.00000000000002E15"},
        RealCase{123456789012345678901.0, "1.23456789012346E20"},
        RealCase{std::numeric_limits<double>::max(), "1.79769313486232E308"},
        RealCase{std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        // Around the edges of the six-decimal shortcut.
        RealCase{0.000001, "1E-6"}, RealCase{-0.0000015, "-1.5E-6"}, RealCase{0.0000001, "1E-7"},
        RealCase{999999999.999999, "999999999.999999"},
        RealCase{123456789.1234567, "123456789.123457"}, RealCase{1000000000.5, "1000000000.5"},
        RealCase{0.1234567, "0.1234567"}, RealCase{1234.5, "1234.5"},
        RealCase{-500000.001, "-500000.001"}, RealCase{kInf, "1E309"}, RealCase{-kInf, "-1E309"},
        RealCase{std::numeric_limits<double>::quiet_NaN(), "NAN"}),
    [](const auto& p) { return testname::CaseName(p.index, std::string_view(p.param.text)); });

// The fast path must give exactly the text of RealToText, which the rest of
// the system uses; these are the values where shortcuts tend to go wrong:
// long and short digit strings, ties at the fifteenth digit, the edges of
// fixed notation, subnormals and arbitrary bit patterns.
TEST(RealTextAgreement, SameTextAsRealToText) {
    // The fixed seed repeats the same values on each run with the same standard library, so a
    // mismatch can be reproduced.
    std::mt19937_64 rng(418);
    std::vector<double> values = {1000000000000005.0,
                                  1000000000000015.0,
                                  0.001,
                                  0.000999999999999999,
                                  9.99999999999999e-4,
                                  1e16,
                                  9.999999999999999e14,
                                  5e-324,
                                  2.2250738585072014e-308,
                                  2.2250738585072009e-308};
    std::uniform_int_distribution<int64_t> ints(-100000000, 100000000);
    // The divisor runs from 1 to 1000000: 12345678 with three places becomes 12345.678.
    std::uniform_int_distribution<int> places(0, 6);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exps(-30, 30);
    for (int i = 0; i < 200000; ++i) {
        // Each kind gets 50000 turns. The last adds three values per turn, so the list ends with
        // at most 300010 entries.
        switch (i % 4) {
            case 0:  // coordinates with a few decimals, as drawings have them
                values.push_back(static_cast<double>(ints(rng)) / std::pow(10.0, places(rng)));
                break;
            case 1:  // computed values with full digit strings
                values.push_back(unit(rng) * std::pow(10.0, exps(rng)));
                break;
            case 2: {  // any bit pattern, subnormals included
                const double v = std::bit_cast<double>(rng());
                // A pattern with all exponent bits set is an infinity or NaN and is dropped, so
                // only finite values are compared.
                if (std::isfinite(v)) values.push_back(v);
                break;
            }
            default:  // ties at the fifteenth digit: 16-digit integers, halves
                // The mask also turns a negative draw into 0 to 65535. Odd multiples of 5 end in 5
                // and are ties: 3 gives 1000000000000015, which rounds to 1.00000000000002E15.
                // Even multiples end in 0 and are exact at fifteen digits. All of them stay below
                // 2^53, so the conversion to double loses nothing.
                values.push_back(
                    static_cast<double>(1000000000000000LL + (ints(rng) & 0xFFFF) * 5));
                values.push_back(static_cast<double>(100000000000000LL + (ints(rng) & 0xFFFFF)) +
                                 0.5);
                // These straddle the change to sixteen digits: an offset of 9 gives
                // 999999999999999.5, whose tie goes to the even side and carries to 1E15.
                values.push_back(static_cast<double>(999999999999990LL + (ints(rng) & 0xF)) + 0.5);
                break;
        }
    }
    int mismatches = 0;
    for (double v : values) {
        std::u16string s;
        AppendRealText(s, v);
        // The count rises only when the texts differ, and just the first five are printed.
        // ADD_FAILURE does not end the test, so the check after the loop still reports the full
        // number.
        if (s != RealToText(v) && ++mismatches <= 5) {
            ADD_FAILURE() << "value " << v << ": " << ToUtf8(s) << " vs " << ToUtf8(RealToText(v));
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(RealTextAgreement, ReadsBackToTheSameFifteenDigits) {
    for (double v : {0.1, 1.0 / 3.0, -123.456, 1e-5, 6.02214076e23, 1e15, 42.0}) {
        std::u16string s;
        AppendRealText(s, v);
        const double back = TextToReal(s);
        // Rounding to fifteen digits moves a value by at most 5e-15 of its size, so the tolerance
        // is twice that and exact equality would be too strict. For 1/3 the text is about 3.3e-16
        // off, against 3.3e-15 allowed. The fabs keeps the tolerance positive for -123.456.
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << ToUtf8(s);
    }
}

struct IntCase {
    int32_t v;
    const char* dec;
    const char* hex;
};

class IntTextTest : public ::testing::TestWithParam<IntCase> {};

// Hexadecimal shows the 32-bit two's complement pattern without padding: -8 is 2^32 - 8, or
// FFFFFFF8, while 26 is just 1A. The decimal text must also equal that of IntToText.
TEST_P(IntTextTest, DecimalAndHexadecimal) {
    std::u16string dec, hex;
    AppendIntText(dec, GetParam().v);
    AppendHexText(hex, GetParam().v);
    EXPECT_EQ(ToUtf8(dec), GetParam().dec);
    EXPECT_EQ(ToUtf8(hex), GetParam().hex);
    EXPECT_EQ(dec, IntToText(GetParam().v));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, IntTextTest,
    ::testing::Values(IntCase{0, "0", "0"}, IntCase{15, "15", "F"}, IntCase{26, "26", "1A"},
                      IntCase{255, "255", "FF"}, IntCase{-8, "-8", "FFFFFFF8"},
                      IntCase{-1, "-1", "FFFFFFFF"}, IntCase{2147483647, "2147483647", "7FFFFFFF"},
                      IntCase{std::numeric_limits<int32_t>::min(), "-2147483648", "80000000"}),
    [](const auto& p) { return testname::CaseName(p.index, std::string_view(p.param.dec)); });

// No separator is added between the pieces: 5, then 10 as A, then 0.5 follow the existing lc
// directly.
TEST(NumberText, AppendsWithoutTouchingWhatIsThere) {
    std::u16string s = u"lc";
    AppendIntText(s, 5);
    AppendHexText(s, 10);
    AppendRealText(s, 0.5);
    EXPECT_EQ(s, u"lc5A0.5");
}

TEST(NumberText, LongestTextsFitTheBound) {
    // Each Put function returns the position after its last character, so subtracting the start
    // gives the length. The first value needs 22 characters, as -1.23456789012346E-308: sign,
    // point, fifteen digits and a three-digit negative exponent. The second needs 21 in fixed
    // notation, where leading zeros add to the digits, and the smallest int32_t needs 11.
    char16_t buf[kMaxNumberText];
    EXPECT_LE(static_cast<std::size_t>(PutRealText(buf, -1.2345678901234567e-308) - buf),
              kMaxNumberText);
    EXPECT_LE(static_cast<std::size_t>(PutRealText(buf, -0.00012345678901234567) - buf),
              kMaxNumberText);
    EXPECT_LE(static_cast<std::size_t>(PutIntText(buf, std::numeric_limits<int32_t>::min()) - buf),
              kMaxNumberText);
}

}  // namespace
