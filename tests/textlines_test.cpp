// The writer's line array: every entry reads back as last assigned, whatever
// the mix of growth, shrinking, reassignment, lines taken from the array
// itself, in-place building, copies and the packing of left-behind text.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gaibu/TextLines.h"

namespace {

using Model = std::vector<std::u16string>;

void ExpectSame(const TTextLines& a, const Model& m, int step) {
    ASSERT_EQ(a.size(), m.size()) << "step " << step;
    for (std::size_t i = 0; i < m.size(); ++i) {
        ASSERT_EQ(a[i], std::u16string_view(m[i])) << "step " << step << " entry " << i;
    }
}

std::u16string RandomText(std::mt19937_64& rng) {
    // Mostly short lines, some long ones, now and then beyond ASCII.
    const std::size_t n = rng() % 8 == 0 ? rng() % 3000 : rng() % 40;
    std::u16string s(n, u'x');
    for (auto& c : s)
        c = rng() % 50 == 0 ? static_cast<char16_t>(0x3042 + rng() % 80)
                            : static_cast<char16_t>(u' ' + rng() % 95);
    return s;
}

// Random operations against a vector of strings. Seeds differ in the mix,
// so that both the small heap blocks and the large reservations are seen,
// and so is the packing that reclaims text of reassigned lines.
TEST(TextLines, BehavesLikeAnArrayOfStrings) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        std::mt19937_64 rng(seed);
        TTextLines a;
        Model m;
        for (int step = 0; step < 4000; ++step) {
            const auto op = rng() % 100;
            if (op < 5) {  // grow or shrink
                const std::size_t n = rng() % 3 == 0 ? rng() % 50 : rng() % 2500;
                a.SetLength(n);
                m.resize(n);
            } else if (m.empty()) {
                a.SetLength(1000);
                m.resize(1000);
            } else if (op < 55) {  // a new text
                const std::size_t i = rng() % m.size();
                const std::u16string t = RandomText(rng);
                a[i] = t;
                m[i] = t;
            } else if (op < 75) {  // another entry's text, or part of it (maybe itself)
                const std::size_t i = rng() % m.size();
                const std::size_t j = rng() % m.size();
                const std::size_t from = m[j].empty() ? 0 : rng() % m[j].size();
                const std::size_t len = m[j].empty() ? 0 : rng() % (m[j].size() - from + 1);
                const std::u16string_view part = std::u16string_view(a[j]).substr(from, len);
                a[i] = part;
                m[i] = m[j].substr(from, len);
            } else if (op < 85) {  // built in place
                const std::size_t i = rng() % m.size();
                const std::u16string t = RandomText(rng);
                char16_t* p = a.Prepare(i, t.size(), 25);
                // Scribbles on the spare room past the line, as writers may.
                for (std::size_t k = 0; k < t.size() + 25; ++k) p[k] = u'#';
                for (std::size_t k = 0; k < t.size(); ++k) p[k] = t[k];
                m[i] = t;
            } else if (op < 92) {
                const std::size_t i = rng() % m.size();
                a[i].clear();
                m[i].clear();
            } else if (op < 96) {  // one entry to another through the references
                const std::size_t i = rng() % m.size();
                const std::size_t j = rng() % m.size();
                a[i] = a[j];
                m[i] = m[j];
            } else if (op < 98) {
                TTextLines copy(a);
                a = std::move(copy);
            } else {
                TTextLines copy;
                copy = a;
                ExpectSame(copy, m, step);
            }
            if (step % 97 == 0) ExpectSame(a, m, step);
        }
        ExpectSame(a, m, -1);
        a.clear();
        EXPECT_TRUE(a.empty());
    }
}

TEST(TextLines, ReassignedLinesDoNotGrowTheBlockForever) {
    TTextLines a;
    a.SetLength(100);
    const std::u16string longLine(1000, u'z');
    for (int round = 0; round < 2000; ++round) {
        a[static_cast<std::size_t>(round % 100)] =
            longLine + static_cast<char16_t>(u'0' + round % 10);
    }
    // 2000 lines of 1001 characters were assigned; 100 live.
    EXPECT_LE(a.StoredChars(), 4u * 100u * 1001u);
    for (std::size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(a[i].size(), 1001u);
        EXPECT_EQ(a[i].str().back(), static_cast<char16_t>(u'0' + (1900 + i) % 10));
    }
}

TEST(TextLines, NewEntriesAreEmptyAndReferencesCompareAsText) {
    TTextLines a;
    a.SetLength(3);
    a[1] = u"lc2";
    a.SetLength(1000);
    EXPECT_TRUE(a[0].empty());
    EXPECT_TRUE(a[1] == u"lc2");
    EXPECT_EQ(a[1].str(), u"lc2");
    EXPECT_TRUE(a[999].empty());
    a.SetLength(1);
    a.SetLength(2);
    EXPECT_TRUE(a[1].empty());  // a shrunk entry comes back empty
}

// Lines of sixteen million characters and more keep their length apart.
TEST(TextLines, LinesLongerThanTheEntryCanHold) {
    const std::size_t big = (std::size_t{1} << 24) + 3;
    std::u16string line(big, u'a');
    line.back() = u'z';
    TTextLines a;
    a.SetLength(3);
    a[0] = u"before";
    a[1] = line;
    a[2] = u"after";
    EXPECT_EQ(a[1].size(), big);
    EXPECT_EQ(a[1].str(), line);
    EXPECT_EQ(a[2], u"after");

    TTextLines copy(a);
    EXPECT_EQ(copy[1].size(), big);
    EXPECT_EQ(copy[0], u"before");

    a[1] = u"short now";  // in place, still in the long form
    EXPECT_EQ(a[1], u"short now");
    a[0] = a[1];
    EXPECT_EQ(a[0], u"short now");

    char16_t* p = a.Prepare(2, big, 0);
    for (std::size_t k = 0; k < big; ++k) p[k] = u'b';
    EXPECT_EQ(a[2].size(), big);
    EXPECT_EQ(a[2].str().back(), u'b');
    EXPECT_EQ(a[1], u"short now");

    // Enough left behind to have the block packed, long lines and all.
    const std::size_t before = a.StoredChars();
    std::u16string filler(1000, u'f');
    for (int k = 0; k < 40000; ++k) {
        filler[0] = static_cast<char16_t>(u'A' + k % 26);
        a[0] = u"x";    // shrinks in place
        a[0] = filler;  // no longer fits: placed anew
    }
    EXPECT_LT(a.StoredChars(), before + 40000u * 1000u / 2);
    EXPECT_EQ(a[0].str(), filler);
    EXPECT_EQ(a[1], u"short now");
    EXPECT_EQ(a[2].size(), big);
    EXPECT_EQ(a[2].str().find_first_not_of(u'b'), std::u16string::npos);
}

}  // namespace
