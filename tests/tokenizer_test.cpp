// The line tokenizer: blanks and tabs separate tokens until the first double
// quote (dropped) or equals sign (kept); from there the rest of the line is
// one verbatim token. N counts an empty last slot after trailing blanks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gaibu/read/Tokenizer.h"
#include "tests/ReferenceTokenizer.h"

using namespace jww::detail;

namespace {

// Reads slots 0 to N() - 1, so an empty slot after trailing blanks shows up as an empty string.
// The strings are copies, so the result stays valid when the tokenizer splits another line.
std::vector<std::u16string> Tokens(const TJwwTokenizer& t) {
    std::vector<std::u16string> v;
    for (int32_t k = 0; k < t.N(); ++k) v.emplace_back(t[k]);
    return v;
}

struct TokCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as gtest requires.
    const char* name;
    // A string with its own length, not a pointer, so that a line may contain a NUL:
    // ControlCharsAreOrdinary passes 7 units with the NUL as the fourth.
    std::u16string line;
    std::vector<std::u16string> tokens;  // N is their number
};

class TokenizerTable : public ::testing::TestWithParam<TokCase> {};

TEST_P(TokenizerTable, SplitsAsTheLanguageSays) {
    const TokCase& c = GetParam();
    TJwwTokenizer t;
    t.Split(c.line);
    EXPECT_EQ(t.N(), static_cast<int32_t>(c.tokens.size()));
    EXPECT_EQ(Tokens(t), c.tokens);
}

// Where a quote falls decides whether it opens a slot. In `1 0"Room` no blank comes before it, so
// the tail joins the slot already begun and gives `0Room`. In `0 "Room` the blank has already
// opened a new slot, which the tail then fills.
const TokCase kTokCases[] = {
    {"Simple", u"hk 0", {u"hk", u"0"}},
    {"LeadingRunAndTrailingBlanks", u"   lg1    2  ", {u"lg1", u"2", u""}},
    {"QuoteDroppedRestVerbatim",
     u"ch 10 20 1 0 \"Room A = 12 m",
     {u"ch", u"10", u"20", u"1", u"0", u"Room A = 12 m"}},
    {"QuoteWithoutBlankJoinsSlot", u"ch 10 20 1 0\"Room", {u"ch", u"10", u"20", u"1", u"0Room"}},
    {"EqualsKeepsPath", u"file=C:\\Data\\Site plan 1", {u"file=C:\\Data\\Site plan 1"}},
    {"QuoteInsideKeyword", u"cn\"$ＭＳ ゴシック", {u"cn$ＭＳ ゴシック"}},
    {"SecondQuoteIsVerbatim", u"x \"a\" b", {u"x", u"a\" b"}},
    {"TabSeparates", u"hk\t0", {u"hk", u"0"}},
    {"BlanksOnlyIsEmpty", u"     ", {u""}},
    {"EmptyLine", u"", {u""}},
    {"LoneQuoteIsEmpty", u"\"", {u""}},
    {"BlankInFullWidthTextSeparates", u"あい うえ", {u"あい", u"うえ"}},
    {"IdeographicSpaceDoesNot", u"あい\u3000うえ", {u"あい\u3000うえ"}},
    {"TrailingBlankCounts", u"ci 0 0 5 ", {u"ci", u"0", u"0", u"5", u""}},
    {"TwoBlanksSameAsOne", u"a  b", {u"a", u"b"}},
    {"EqualsEndsPlainPart", u"a=b c", {u"a=b c"}},
    {"EqualsAfterBlankStartsToken", u"a =b c", {u"a", u"=b c"}},
    {"QuoteFirstMakesAllSlot0", u"\"ch 1 2 3 4 x", {u"ch 1 2 3 4 x"}},
    {"QuoteAfterTrailingBlankGivesEmptyToken",
     u"ch 0 0 1 0 \"",
     {u"ch", u"0", u"0", u"1", u"0", u""}},
    {"SurrogatePairStaysWhole",
     u"a\U0001F600 b\U0001F600\"\U0001F600 c",
     {u"a\U0001F600", u"b\U0001F600\U0001F600 c"}},
    {"ControlCharsAreOrdinary",
     std::u16string(u"a\u0001b\u0000c d", 7),
     {std::u16string(u"a\u0001b\u0000c", 5), u"d"}},
    {"CrInsideIsOrdinary", u"a\rb c", {u"a\rb", u"c"}},
};

INSTANTIATE_TEST_SUITE_P(Lines, TokenizerTable, ::testing::ValuesIn(kTokCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The rules as plainly as they read, cut to the tokenizer's 400 slots.
std::vector<std::u16string> Reference(std::u16string_view line) {
    // The reference splits without a limit, so the cut is made here. Slots past the 400th are
    // dropped whole, not joined to the last one. The size check matters because resize would pad a
    // shorter list with empty strings.
    std::vector<std::u16string> slots = ReferenceTokens(line);
    if (slots.size() > 400) slots.resize(400);
    return slots;
}

TEST(Tokenizer, AgreesWithTheRulesOnRandomLines) {
    // Blanks are three of the sixteen entries, so lines break up often. The two surrogate halves
    // are drawn separately and so also occur unpaired, and `!` and `#` are the direct neighbours
    // of the quote in ASCII.
    const char16_t alphabet[] = {u' ', u' ', u' ',  u'\t',     u'"',      u'=',      u'1', u'.',
                                 u'a', u'-', u'\0', u'\u3000', u'\xD83D', u'\xDE00', u'!', u'#'};
    std::mt19937 rng(7);
    // One tokenizer serves all rounds, so text left over from an earlier, longer line would show
    // up as a mismatch.
    TJwwTokenizer t;
    for (int round = 0; round < 20000; ++round) {
        // Lengths run from 0 to 89, so the empty line is drawn too.
        std::u16string line(rng() % 90, u'x');
        // Mostly ordinary text, with the characters that matter here and there.
        for (char16_t& c : line)
            if (rng() % 3 == 0) c = alphabet[rng() % std::size(alphabet)];
        t.Split(line);
        ASSERT_EQ(Tokens(t), Reference(line)) << round;
    }
    // Lines long enough to fill all 400 slots.
    for (int round = 0; round < 200; ++round) {
        std::u16string line;
        while (line.size() < 900 + rng() % 400) line += (rng() % 2) ? u"1 " : u"a";
        if (round % 3 == 0) line += u" \"q r";
        t.Split(line);
        ASSERT_EQ(Tokens(t), Reference(line)) << round;
    }
}

TEST(Tokenizer, EmptyOnlyWhenNoToken) {
    TJwwTokenizer t;
    // Each of these still has N() of 1 with one empty slot, so Empty() cannot be replaced by a
    // test for N() == 0.
    for (const char16_t* line : {u"", u"   ", u"\t", u"\""}) {
        t.Split(line);
        EXPECT_TRUE(t.Empty());
    }
    // `a ` has an empty second slot and still counts as not empty; a lone `=` is kept as text,
    // unlike a lone quote.
    for (const char16_t* line : {u"a", u" a", u"=", u"\"a", u"a "}) {
        t.Split(line);
        EXPECT_FALSE(t.Empty());
    }
}

TEST(Tokenizer, SlotsOfAnEarlierLineDoNotLeakIntoALaterOne) {
    TJwwTokenizer t;
    t.Split(u"a b c d e f g");
    t.Split(u"x y");
    EXPECT_EQ(t.N(), 2);
    // Slots 2 and 6 held `c` and `g` after the first Split. Reading past N() must give empty text,
    // as must the indexes -1 and 400 below, which lie outside the 400 slots.
    EXPECT_EQ(t[2], u"");
    EXPECT_EQ(t[6], u"");
    EXPECT_EQ(t[-1], u"");
    EXPECT_EQ(t[399], u"");
    EXPECT_EQ(t[400], u"");
}

TEST(Tokenizer, KeepsAtMost400Tokens) {
    struct Case {
        int tokens;
        const char16_t* tail;
        int32_t n;
        const char16_t* last;
    };
    // In the last row the quote comes long after the slots are full, so its text must not be
    // appended to slot 399, which stays `t399`.
    const Case cases[] = {
        {399, u"", 399, u"t398"},
        {399, u" ", 400, u""},  // the empty slot after a trailing blank still fits
        {400, u"", 400, u"t399"},
        {400, u" ", 400, u"t399"},  // a 401st (empty) slot is dropped
        {401, u"", 400, u"t399"},
        {10000, u" \"tail text", 400, u"t399"},
    };
    for (const Case& c : cases) {
        std::u16string line;
        for (int k = 0; k < c.tokens; ++k) {
            // Blanks go between tokens only, so the tail alone decides whether the line ends in an
            // empty slot.
            if (k) line += u' ';
            line += u't';
            for (char ch : std::to_string(k)) line += static_cast<char16_t>(ch);
        }
        line += c.tail;
        TJwwTokenizer t;
        t.Split(line);
        EXPECT_EQ(t.N(), c.n) << c.tokens;
        EXPECT_EQ(t[c.n - 1], c.last) << c.tokens;
        EXPECT_EQ(t[0], u"t0");
    }
}

TEST(Tokenizer, FourHundredthTokenKeepsItsSurrogatePair) {
    std::u16string line;
    // Fills slots 0 to 398, so the four code units of the two pairs land in the last slot, where a
    // cut by units could split a pair. The word after them would be the 401st token and is
    // dropped.
    for (int k = 0; k < 399; ++k) line += u"x ";
    line += u"\U0001F600\U0001F600 more";
    TJwwTokenizer t;
    t.Split(line);
    ASSERT_EQ(t.N(), 400);
    EXPECT_EQ(t[399], u"\U0001F600\U0001F600");
}

}  // namespace
