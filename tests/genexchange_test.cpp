// The generator of large exchange files: the benchmark figures mean
// something only if the store read from a generated file holds exactly the
// entities asked for, of the kinds the generator reports, and if a seed
// always gives the same file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "gaibu/JwwGaibu.h"
#include "util/CodePage.h"

// The generator is built only with the benchmarks; compiling it in here lets
// this test run in every build, the sanitizer build included.
#include "bench/GenExchange.cpp"

namespace {

namespace fs = std::filesystem;

class GenExchange : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "gen_exchange_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entities << " entities, seed " << c.seed);
        const std::string path = (dir_ / "gen.txt").string();
        TGenCounts g;
        ASSERT_TRUE(WriteExchangeFile(path, c.entities, c.seed, &g));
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
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << i;
            ++crlf;
        } else if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << i;
        }
    }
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
    for (int32_t k = 0; k < d.EntTextN; ++k)
        for (char16_t c : d.EntText[static_cast<std::size_t>(k)].st)
            if (c >= 0x3000 && c != 0xFFFD) { ++japanese; break; }
    EXPECT_GT(japanese, 0);
    for (int32_t k = 0; k < d.EntTextN; ++k)
        ASSERT_EQ(d.EntText[static_cast<std::size_t>(k)].st.find(u'\uFFFD'), std::u16string::npos);
    EXPECT_EQ(d.CurFont, u"ＭＳ ゴシック");
}

TEST_F(GenExchange, TheSameSeedGivesTheSameFile) {
    EXPECT_EQ(GenerateExchange(5000, 3), GenerateExchange(5000, 3));
    EXPECT_NE(GenerateExchange(5000, 3), GenerateExchange(5000, 4));
}

TEST_F(GenExchange, AFileThatCannotBeWrittenIsFalse) {
    EXPECT_FALSE(WriteExchangeFile((dir_ / "no" / "such" / "gen.txt").string(), 10, 1));
}

}  // namespace
