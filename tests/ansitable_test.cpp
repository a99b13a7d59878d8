// The tables behind the ANSI code page answer exactly what the platform's
// converter answers: for every byte, every two bytes and every UTF-16 unit,
// and for long runs of them, U+FFFD for bytes that decode to nothing and
// "?" for what the code page cannot hold included.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "util/AnsiTable.h"
#include "util/CodePage.h"
#include "util/platform/AnsiCodePage.h"

namespace {

std::u16string Cached(const std::string& b) {
    std::u16string out = u"x";  // appended to what is there
    jww::detail::DecodeAnsiRunCached(reinterpret_cast<const unsigned char*>(b.data()), b.size(),
                                     out);
    return out;
}

std::u16string Converted(const std::string& b) {
    std::u16string out = u"x";
    jww::platform::DecodeAnsiRun(reinterpret_cast<const unsigned char*>(b.data()), b.size(), out);
    return out;
}

std::string Cached(const std::u16string& u) {
    std::string out = "x";
    jww::detail::EncodeAnsiRunCached(u.data(), u.size(), out);
    return out;
}

std::string Converted(const std::u16string& u) {
    std::string out = "x";
    jww::platform::EncodeAnsiRun(u.data(), u.size(), out);
    return out;
}

TEST(AnsiTable, ServesCodePage932AndNotUtf8) {
    EXPECT_TRUE(jww::detail::AnsiTableServes(932));
    EXPECT_TRUE(jww::detail::AnsiTableServes(1252));
    EXPECT_FALSE(jww::detail::AnsiTableServes(65001));
    EXPECT_FALSE(jww::detail::AnsiTableServes(54936));
}

TEST(AnsiTable, EveryByteAndEveryTwoBytesDecodeAsTheConverterDecodes) {
    int differ = 0;
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        if (Cached(one) != Converted(one)) ++differ;
        for (int b = 0; b < 256; ++b) {
            const std::string two{static_cast<char>(a), static_cast<char>(b)};
            if (Cached(two) != Converted(two)) {
                ADD_FAILURE() << std::hex << a << " " << b;
                if (++differ > 10) return;
            }
        }
    }
    EXPECT_EQ(differ, 0);
    // A few known answers, so that both cannot be wrong together unseen.
    EXPECT_EQ(Cached(std::string("\x83\x53")), u"xゴ");
    EXPECT_EQ(Cached(std::string("\xb1")), u"xｱ");
    EXPECT_EQ(Cached(std::string("\x81\x20")), u"x\uFFFD ");  // a lead byte before a blank
    EXPECT_EQ(Cached(std::string("\x81")), u"x\uFFFD");       // a lead byte at the end
}

TEST(AnsiTable, EveryUnitEncodesAsTheConverterEncodes) {
    int differ = 0;
    for (int c = 0; c < 65536; ++c) {
        const std::u16string one(1, static_cast<char16_t>(c));
        if (Cached(one) != Converted(one)) {
            ADD_FAILURE() << std::hex << c;
            if (++differ > 10) return;
        }
    }
    EXPECT_EQ(Cached(std::u16string(u"ゴ")), "x\x83\x53");
    EXPECT_EQ(Cached(std::u16string(u"\u00e9")), "x?");      // not in the code page
    EXPECT_EQ(Cached(std::u16string(u"\U0001F600")), "x?");  // a surrogate pair is one character
    EXPECT_EQ(Cached(std::u16string(u"\xd800")), "x?");      // a lone surrogate another
}

TEST(AnsiTable, LongRunsAsTheConverterGivesThem) {
    std::mt19937_64 rng(932);
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    for (int k = 0; k < 20000; ++k) {
        std::string b;
        for (int n = pick(1, 40); n > 0; --n) {
            // Mostly lead bytes, their trail bytes and half-width katakana;
            // now and then a run of ASCII, as long as a line of numbers.
            switch (pick(0, 5)) {
                case 0: b += static_cast<char>(pick(0, 255)); break;
                case 1: b += static_cast<char>(pick(0xA1, 0xDF)); break;
                case 2:
                    for (int r = pick(1, 20); r > 0; --r) b += static_cast<char>(pick(0x20, 0x7E));
                    break;
                default:
                    b += static_cast<char>(pick(0, 1) ? pick(0x81, 0x9F) : pick(0xE0, 0xFC));
                    b += static_cast<char>(pick(0x40, 0xFC));
            }
        }
        ASSERT_EQ(Cached(b), Converted(b)) << k;
        // The whole conversion, ASCII included.
        std::u16string whole, reference;
        AnsiToUtf16(b, whole);
        jww::platform::DecodeAnsiRun(reinterpret_cast<const unsigned char*>(b.data()), b.size(),
                                     reference);
        ASSERT_EQ(whole, reference) << k;

        std::u16string u;
        for (int n = pick(1, 30); n > 0; --n) {
            switch (pick(0, 5)) {
                case 0: u += static_cast<char16_t>(pick(0, 0xFFFF)); break;
                case 1: u += static_cast<char16_t>(pick(0xD800, 0xDFFF)); break;
                case 2: u += u"\U0002000B"; break;
                default: u += static_cast<char16_t>(pick(0x3000, 0x9FFF));
            }
        }
        ASSERT_EQ(Cached(u), Converted(u)) << k;
    }
}

}  // namespace
