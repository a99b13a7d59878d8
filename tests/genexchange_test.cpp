// The generator of large exchange files: the benchmark figures mean
// something only if the store read from a generated file holds exactly the
// entities asked for, of the kinds the generator reports, and if a seed
// always gives the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gaibu/JwwGaibu.h"
#include "util/CodePage.h"
#include "bench/gen/GenExchange.h"
#include "picture/Picture.h"
#include "picture/TextLayout.h"
#include "picture/View.h"
#include "tests/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Writes generated exchange files into a folder made anew for each test, reads them back through
// TJGdata::OpenTempFile, and compares the store with the TGenCounts the generator filled in. Other
// checks look at the generated text itself, without a file. Both ways rest on the same entity
// count, seed and mix giving the same text, since counts from one call are held against text from
// another.
class GenExchange : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testdir::Make("gen_exchange_"); }
    void TearDown() override {
        // With an error code, a folder that cannot be removed does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(GenExchange, TheStoreHoldsExactlyTheEntitiesReported) {
    const struct {
        int64_t entities;
        uint64_t seed;
    } cases[] = {{0, 1}, {1, 1}, {2, 5}, {7, 1}, {999, 2}, {1000, 3}, {1001, 4}, {20000, 1}};
    for (const TGenMix mix : {TGenMix::kPlain, TGenMix::kVaried, TGenMix::kTexts})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.entities << " entities, seed " << c.seed
                                            << ", mix " << static_cast<int>(mix));
            const std::string path = (dir_ / "gen.txt").string();
            TGenCounts g;
            ASSERT_TRUE(WriteExchangeFile(path, c.entities, c.seed, &g, mix));
            EXPECT_EQ(static_cast<int64_t>(fs::file_size(path)), g.bytes);

            TJGdata d;
            ASSERT_TRUE(d.OpenTempFile(FromUtf8(path)));
            EXPECT_EQ(d.EntN, c.entities);
            EXPECT_EQ(d.EntLineN, g.lines);
            EXPECT_EQ(d.EntCircN, g.circles);
            EXPECT_EQ(d.EntArcN, g.arcs);
            EXPECT_EQ(d.EntTextN, g.texts);
            EXPECT_EQ(d.EntPntN, g.points);
            EXPECT_EQ(g.lines + g.circles + g.arcs + g.texts + g.points, c.entities);
            EXPECT_FALSE(d.MojiCode);  // code page 932, no byte-order mark
        }
}

TEST_F(GenExchange, LooksLikeALargeDrawing) {
    const std::string bytes = GenerateExchange(20000, 1);
    // CR LF after every line and nowhere else
    std::size_t crlf = 0;
    // Each LF must follow a CR and each CR must precede an LF, so `crlf` ends as the number of
    // whole pairs. The index tests keep a break at either end of the text from reading outside it.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << i;
            ++crlf;
        } else if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << i;
        }
    }
    // The sink drops the text, as only the counts are wanted.
    TGenCounts g = GenerateExchange(20000, 1, [](std::string_view) {});
    EXPECT_EQ(static_cast<int64_t>(crlf), g.fileLines);
    // about 38 bytes an entity, as the host writes a large drawing
    EXPECT_GT(bytes.size(), 20000u * 34);
    EXPECT_LT(bytes.size(), 20000u * 42);
    // mostly line segments, the other kinds all present
    EXPECT_GT(g.lines, 20000 * 8 / 10);
    EXPECT_GT(g.circles, 0);
    EXPECT_GT(g.arcs, 0);
    EXPECT_GT(g.texts, 0);
    EXPECT_GT(g.points, 0);

    const std::string path = (dir_ / "gen.txt").string();
    ASSERT_TRUE(WriteExchangeFile(path, 20000, 1));
    TJGdata d;
    ASSERT_TRUE(d.OpenTempFile(FromUtf8(path)));
    int japanese = 0;
    // Counts texts, not characters: the break leaves a text at its first match. U+FFFD, the
    // replacement character, lies above 0x3000 and would otherwise pass for Japanese.
    for (int32_t k = 0; k < d.EntTextN; ++k)
        for (char16_t c : d.EntText[static_cast<std::size_t>(k)].st)
            if (c >= 0x3000 && c != 0xFFFD) {
                ++japanese;
                break;
            }
    EXPECT_GT(japanese, 0);
    for (int32_t k = 0; k < d.EntTextN; ++k)
        ASSERT_EQ(d.EntText[static_cast<std::size_t>(k)].st.find(u'\uFFFD'), std::u16string::npos);
    EXPECT_EQ(d.CurFont, u"ＭＳ ゴシック");
}

TEST_F(GenExchange, TheVariedMix) {
    constexpr int64_t n = 50000;
    const std::string bytes = GenerateExchange(n, 1, TGenMix::kVaried);
    const TGenCounts g = GenerateExchange(
        n, 1, [](std::string_view) {}, TGenMix::kVaried);
    // about 70% lines, 15% circles and arcs, 10% texts, 5% points
    auto share = [](int64_t k) { return static_cast<double>(k) / n; };
    EXPECT_NEAR(share(g.lines), 0.70, 0.02);
    EXPECT_NEAR(share(g.circles + g.arcs), 0.15, 0.02);
    EXPECT_NEAR(share(g.texts), 0.10, 0.02);
    EXPECT_NEAR(share(g.points), 0.05, 0.02);

    // an attribute change every dozen entities
    std::size_t changes = 0, longNumbers = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        // Must stop the test: npos + 2 would wrap to 1, and the loop would never end.
        ASSERT_NE(end, std::string::npos);
        const std::string_view line(bytes.data() + at, end - at);
        if (line.starts_with("lc") || line.starts_with("lt") || line.starts_with("ly")) ++changes;
        // numbers of 16 or 17 significant digits
        std::size_t digits = 0;
        // A point does not end a run of digits, but any other character does: "-12.5 300" gives
        // runs of 3 and 3.
        for (char c : line) {
            if (c >= '0' && c <= '9') {
                ++digits;
            } else if (c != '.') {
                if (digits >= 16) ++longNumbers;
                digits = 0;
            }
        }
        // A number that ends the line has no character after it to close its run.
        if (digits >= 16) ++longNumbers;
        at = end + 2;
    }
    // For 50000 entities that is about 4167 changes, give or take 500.
    EXPECT_NEAR(static_cast<double>(changes) / n, 1.0 / 12, 0.01);
    EXPECT_GT(longNumbers, static_cast<std::size_t>(n / 20));

    // The texts read back with their Japanese notes and nothing undecodable.
    const std::string path = (dir_ / "varied.txt").string();
    ASSERT_TRUE(WriteExchangeFile(path, n, 1, nullptr, TGenMix::kVaried));
    TJGdata d;
    ASSERT_TRUE(d.OpenTempFile(FromUtf8(path)));
    ASSERT_EQ(d.EntTextN, g.texts);
    int japanese = 0;
    for (int32_t k = 0; k < d.EntTextN; ++k) {
        const std::u16string& st = d.EntText[static_cast<std::size_t>(k)].st;
        ASSERT_EQ(st.find(u'\uFFFD'), std::u16string::npos) << k;
        // U+FFFD was ruled out just above, so the plain comparison is enough here.
        if (std::any_of(st.begin(), st.end(), [](char16_t c) { return c >= 0x3000; })) ++japanese;
    }
    EXPECT_GT(japanese, d.EntTextN * 9 / 10);
}

// One entity in ten a text of 2 to 15 characters, Japanese and Latin
// mixed, every one tall enough at the fitted view of 1920 x 1080 to be
// drawn as text (the picture draws a text under 6 pixels as a box). A
// million entities reach a little further than this many (their polylines
// wander further), hence the margin.
TEST_F(GenExchange, TheTextMix) {
    constexpr int64_t n = 100000;
    const std::string path = (dir_ / "texts.txt").string();
    TGenCounts g;
    ASSERT_TRUE(WriteExchangeFile(path, n, 1, &g, TGenMix::kTexts));
    EXPECT_NEAR(static_cast<double>(g.texts) / n, 0.10, 0.01);
    TJGdata d;
    ASSERT_TRUE(d.OpenTempFile(FromUtf8(path)));
    ASSERT_EQ(d.EntTextN, g.texts);
    const picture::TPicture pic(d);
    const picture::TView fit = picture::FitView(pic.Extent(), 1920, 1080);
    int32_t both = 0;
    double lowest = 1e9;
    for (int32_t k = 0; k < d.EntTextN; ++k) {
        const TJwwEntText& t = d.EntText[static_cast<std::size_t>(k)];
        ASSERT_EQ(t.st.find(u'\uFFFD'), std::u16string::npos) << k;
        const int32_t chars = picture::MeasureText(t.st).chars;
        ASSERT_GE(chars, 2) << k;
        ASSERT_LE(chars, 15) << k;
        const bool japanese =
            std::any_of(t.st.begin(), t.st.end(), [](char16_t c) { return c >= 0x3000; });
        const bool latin = std::any_of(t.st.begin(), t.st.end(), [](char16_t c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        });
        both += japanese && latin ? 1 : 0;
        const picture::TTextPlace p = picture::PlaceText(d, t);
        ASSERT_TRUE(p.valid) << k;
        lowest = std::min(lowest, p.height * fit.scale);
    }
    EXPECT_GT(both, d.EntTextN / 2);
    EXPECT_GE(lowest, 8.0);
    EXPECT_LE(lowest, 12.0);
}

TEST_F(GenExchange, TheSameSeedGivesTheSameFile) {
    EXPECT_EQ(GenerateExchange(5000, 3), GenerateExchange(5000, 3));
    EXPECT_NE(GenerateExchange(5000, 3), GenerateExchange(5000, 4));
    EXPECT_EQ(GenerateExchange(5000, 3, TGenMix::kVaried),
              GenerateExchange(5000, 3, TGenMix::kVaried));
    EXPECT_NE(GenerateExchange(5000, 3, TGenMix::kVaried), GenerateExchange(5000, 3));
    EXPECT_EQ(GenerateExchange(5000, 3, TGenMix::kTexts),
              GenerateExchange(5000, 3, TGenMix::kTexts));
    EXPECT_NE(GenerateExchange(5000, 3, TGenMix::kTexts), GenerateExchange(5000, 3));
}

TEST_F(GenExchange, MixNames) {
    for (TGenMix m : {TGenMix::kPlain, TGenMix::kVaried, TGenMix::kTexts}) {
        TGenMix back = TGenMix::kPlain;
        ASSERT_TRUE(GenMixOfName(GenMixName(m), back));
        EXPECT_EQ(back, m);
    }
    TGenMix m = TGenMix::kVaried;
    EXPECT_FALSE(GenMixOfName("", m));
    EXPECT_FALSE(GenMixOfName("text", m));
    EXPECT_EQ(m, TGenMix::kVaried);
}

TEST_F(GenExchange, AFileThatCannotBeWrittenIsFalse) {
    // The parent folders do not exist, so the open fails whatever rights the test runs with.
    EXPECT_FALSE(WriteExchangeFile((dir_ / "no" / "such" / "gen.txt").string(), 10, 1));
}

}  // namespace
