// Code page 932 and UTF-8 conversion of the texts that cross the file
// boundary.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <iconv.h>
#endif

#include <string>
#include <vector>

#include "util/CodePage.h"

namespace {

// Lets results be compared as readable text, "\x83\x53" as "83 53 ". The loop variable is unsigned
// because a plain char of 0x80 or more may be negative and would index before the digits.
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (const unsigned char b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
        s += ' ';
    }
    return s;
}

// Four digits per unit, highest first, so NULs, lone surrogates and U+FFFD can be told apart in a
// failure message.
std::string HexUnits(std::u16string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (const char16_t u : text) {
        for (int shift = 12; shift >= 0; shift -= 4) s += digits[(u >> shift) & 15];
        s += ' ';
    }
    return s;
}

std::u16string Units(std::initializer_list<char16_t> units) { return std::u16string(units); }

struct DecodeCase {
    const char* name;
    // A literal converted to std::string ends at its first NUL, so rows with a NUL pass the length
    // as well. Some literals are split in two because a \x escape swallows every hex digit after
    // it: "\x80a" would be one escape.
    std::string bytes;
    std::u16string expected;
};

// The converter appends, so a fresh string gives the result of these bytes alone. EncodeCp932 does
// the same for the other direction.
std::u16string DecodeCp932(std::string_view bytes) {
    std::u16string out;
    AnsiToUtf16(bytes, out);
    return out;
}

std::string EncodeCp932(std::u16string_view text) {
    std::string out;
    Utf16ToAnsi(text, out);
    return out;
}

#if !defined(_WIN32)  // the C library's converters
// Only opens and closes the converters, so that a system without them fails here by name and not
// just through wrong texts in the other tests.
TEST(CodePage, SystemHasTheConversionsUsed) {
    for (const char* name : {"CP932", "UTF-16LE", "UTF-16BE"}) {
        const iconv_t cd = iconv_open("UTF-8", name);
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << name;
        iconv_close(cd);
    }
}
#endif

TEST(AnsiToUtf16, Decodes) {
    // How much one U+FFFD covers depends on the second byte. In 81 20 the blank cannot be a trail
    // byte, so only the lead is replaced and the blank is read again. 85 40 is well formed but
    // unassigned, and both bytes together give one U+FFFD.
    const DecodeCase cases[] = {
        {"empty", "", u""},
        {"ascii", "lc5 0 0 100 0", u"lc5 0 0 100 0"},
        {"backslash and tilde stay ASCII", "\x5C\x7E", u"\\~"},
        {"gothic in katakana", "\x83\x53\x83\x56\x83\x62\x83\x4E", u"ゴシック"},
        {"font name", "<\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E>", u"<ＭＳ ゴシック>"},
        // A trail byte in the ASCII range belongs to its lead byte.
        {"trail byte 5C", "\x95\x5C\x83\x5C", u"表ソ"},
        {"trail byte 40 after ascii", "a\x81\x40z", u"a\u3000z"},
        {"half-width katakana", "\xB1\xDF\xA1", u"\uFF71\uFF9F\uFF61"},
        {"mixed line", "ch 0 0 1 0 \"\x95\xB6\x8E\x9A", u"ch 0 0 1 0 \"文字"},
        {"NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
#if !defined(_WIN32)
        // Bytes that start no character: one U+FFFD each, then go on.
        // (Windows' own tables give some of them characters of their own,
        // each version its own way.)
        {"invalid single bytes",
         "\x80"
         "a\xA0"
         "b\xFD\xFE\xFF",
         Units({0xFFFD, 'a', 0xFFFD, 'b', 0xFFFD, 0xFFFD, 0xFFFD})},
#endif
        {"lead byte at the end", "ab\x83", Units({'a', 'b', 0xFFFD})},
        {"lead byte with a bad trail", "\x81\x20x", Units({0xFFFD, ' ', 'x'})},
        {"lead byte before a lead byte at the end", "\x83\x83", u"\u30E3"},
        {"unassigned pair is one bad sequence", "\x85\x40z", Units({0xFFFD, 'z'})},
        {"bad trail then a full character", "\x81\x7F\x83\x53", Units({0xFFFD, 0x007F, 0x30B4})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexUnits(DecodeCp932(c.bytes)), HexUnits(c.expected)) << c.name;
    }
}

// Both decoders are called on the same string, so a converter that cleared or overwrote its output
// would lose the x or the first katakana.
TEST(AnsiToUtf16, AppendsToWhatIsThere) {
    std::u16string out = u"x";
    AnsiToUtf16("\x83\x53", out);
    Utf8ToUtf16("\xE3\x82\xB7", out);
    EXPECT_EQ(out, u"xゴシ");
}

TEST(AnsiToUtf16, LongRunsOfDoubleByteCharacters) {
    // Longer than any conversion buffer, with a bad sequence in the middle.
    std::string bytes;
    std::u16string expected;
    for (int k = 0; k < 3000; ++k) {
        bytes += "\x82\xA0";  // あ
        expected += u'あ';
        // The bad pair falls between good ones, so the 1499 characters after it also show that
        // decoding picks up at the right byte and does not slip by one.
        if (k == 1500) {
            bytes += "\x85\x40";  // a pair that names no character
            expected += char16_t(0xFFFD);
        }
    }
    EXPECT_EQ(DecodeCp932(bytes), expected);
}

TEST(Utf16ToAnsi, EncodesAndReplacesWithQuestionMarks) {
    struct Case {
        const char* name;
        std::u16string text;
        std::string expected;
    };
    // One question mark stands for one character, not one unit: the pair D83D DE00 gives a single
    // mark. In the lone surrogate row DE00 comes before D83D, which is no pair, so they give two.
    const Case cases[] = {
        {"ascii", u"hq", "hq"},
        {"japanese", u"<ＭＳ ゴシック>", "<\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E>"},
        {"half-width katakana", u"\uFF71", "\xB1"},
        {"NUL kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"not in the code page", u"a\u00E9b\u4E02c", "a?b?c"},
        {"surrogate pair is one character", u"x\U0001F600y", "x?y"},
        {"lone surrogates", Units({'a', 0xD83D, 'b', 0xDE00, 0xD83D}), "a?b??"},
        {"replacement character", u"\uFFFD", "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex(EncodeCp932(c.text)), Hex(c.expected)) << c.name;
}

// Each round is three units, one of them a character and two a surrogate pair, and must give the
// three bytes 95 B6 3F. Over 6000 units, a pair cut apart at a buffer's end would show as a second
// question mark.
TEST(Utf16ToAnsi, LongRunsWithGaps) {
    std::u16string text;
    std::string expected;
    for (int k = 0; k < 2000; ++k) {
        text += u"文\U0001F600";
        expected += "\x95\xB6?";
    }
    EXPECT_EQ(EncodeCp932(text), expected);
}

TEST(Cp932, EveryDecodedCharacterEncodesBackToItself) {
    // Every double-byte code and every single byte: what decodes to a real
    // character must survive a round trip through Unicode.
    int checked = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        // A trail of -1 stands for the lead byte on its own. Two bytes may also decode to two
        // characters, such as half-width katakana before ASCII; these are checked as well.
        for (int trail = -1; trail <= 0xFF; ++trail) {
            std::string bytes(1, static_cast<char>(lead));
            if (trail >= 0) bytes += static_cast<char>(trail);
            const std::u16string text = DecodeCp932(bytes);
            if (text.find(char16_t(0xFFFD)) != std::u16string::npos) continue;
            // The texts are compared and not the bytes, since code page 932 has characters with
            // more than one code and encoding can return only one of them.
            const std::u16string again = DecodeCp932(EncodeCp932(text));
            ASSERT_EQ(HexUnits(again), HexUnits(text)) << Hex(bytes);
            ++checked;
        }
    }
    // Guards against a loop that passes because nearly everything was skipped as undecodable.
    EXPECT_GT(checked, 7000);
}

TEST(Utf8ToUtf16, Decodes) {
    // A sequence that starts validly and breaks off gives one U+FFFD, so F0 9F 98 z becomes U+FFFD
    // and z. Where the second byte is already impossible after its lead, as in E0 80 80 or ED A0
    // 80, each byte gives its own.
    const DecodeCase cases[] = {
        {"empty", "", u""},
        {"ascii longer than a word", "0123456789abcdefghij", u"0123456789abcdefghij"},
        {"two, three and four bytes", "\xC3\xA9\xE6\x96\x87\xF0\x9F\x98\x80", u"é文\U0001F600"},
        {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"stray continuation",
         "a\x80"
         "b",
         Units({'a', 0xFFFD, 'b'})},
        {"bytes never used", "\xC0\xC1\xF5\xFF", Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},
        {"overlong two bytes", "\xC0\x80", Units({0xFFFD, 0xFFFD})},
        {"overlong three bytes", "\xE0\x80\x80", Units({0xFFFD, 0xFFFD, 0xFFFD})},
        {"encoded surrogate", "\xED\xA0\x80", Units({0xFFFD, 0xFFFD, 0xFFFD})},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},
        // A sequence broken off counts once; decoding resumes at the
        // byte that broke it.
        {"truncated at the end", "ab\xE6\x96", Units({'a', 'b', 0xFFFD})},
        {"truncated by ascii", "\xF0\x9F\x98z", Units({0xFFFD, 'z'})},
        {"truncated by a new lead", "\xE6\xE6\x96\x87", Units({0xFFFD, 0x6587})},
    };
    for (const auto& c : cases) {
        std::u16string out;
        Utf8ToUtf16(c.bytes, out);
        EXPECT_EQ(HexUnits(out), HexUnits(c.expected)) << c.name;
    }
}

TEST(Utf16ToUtf8, EncodesAndReplacesLoneSurrogates) {
    struct Case {
        std::u16string text;
        std::string expected;
    };
    // In D83D D83D DE00 the first unit has no partner and becomes EF BF BD, but the second must
    // still be joined with DE00 to make F0 9F 98 80.
    const Case cases[] = {
        {u"", ""},
        {u"a\u00E9\u6587\U0001F600", "a\xC3\xA9\xE6\x96\x87\xF0\x9F\x98\x80"},
        {Units({0xD83D}), "\xEF\xBF\xBD"},
        {Units({0xDE00, 'a'}),
         "\xEF\xBF\xBD"
         "a"},
        {Units({0xD83D, 0xD83D, 0xDE00}), "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {std::u16string(u"\0", 1), std::string("\0", 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex(ToUtf8(c.text)), Hex(c.expected)) << HexUnits(c.text);
}

TEST(Utf8, EveryCodePointSurvivesARoundTrip) {
    std::u16string all;
    for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        // Surrogates are no characters of their own; they would come back as U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        if (cp < 0x10000) {
            all += static_cast<char16_t>(cp);
        } else {
            // Splits the code point into a surrogate pair. For U+1F600 the rest is 0xF600: its
            // upper bits 0x3D give D83D, its lower ten bits 0x200 give DE00.
            all += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            all += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on failure, over two
    // million units each.
    EXPECT_TRUE(FromUtf8(ToUtf8(all)) == all);
}

}  // namespace
