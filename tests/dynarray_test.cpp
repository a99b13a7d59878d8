// The store's arrays: lengths, zero-filled new entries and kept entries,
// for small arrays on the heap and large ones in address space of their own,
// across the change from one to the other and after shrinking.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "gaibu/store/ArrayBlockTuning.h"
#include "gaibu/DynArray.h"
#include "gaibu/JwwRecords.h"

namespace {

// Lengths that cross every change of block: a heap block, the small-page
// start of a reservation, then whole huge pages.
constexpr std::size_t kSteps[] = {1, 999, 1000, 2000, 5000, 40000, 100000, 250000};

bool AllZero(const TJwwEntLine& l) {
    static const TJwwEntLine zero{};
    return std::memcmp(&l, &zero, sizeof l) == 0;
}

TJwwEntLine Marked(std::size_t i) {
    TJwwEntLine l{};
    l.att.Lay = static_cast<int32_t>(i);
    l.CrvNo = static_cast<int32_t>(i % 977);
    l.x1 = static_cast<double>(i);
    return l;
}

TEST(DynArrayPlain, GrowsKeepingEntriesAndZeroFillingNewOnes) {
    TDynArray<TJwwEntLine> a;
    std::size_t filled = 0;
    for (std::size_t n : kSteps) {
        a.SetLength(n);
        ASSERT_EQ(a.size(), n);
        for (std::size_t i = 0; i < filled; ++i) {
            ASSERT_EQ(a[i].att.Lay, static_cast<int32_t>(i)) << n;
            ASSERT_EQ(a[i].x1, static_cast<double>(i)) << n;
        }
        for (std::size_t i = filled; i < n; ++i) ASSERT_TRUE(AllZero(a[i])) << n << " " << i;
        for (std::size_t i = filled; i < n; ++i) a[i] = Marked(i);
        filled = n;
    }
}

// Shrinking and growing again must not bring back what the cut entries
// held, wherever the block lives.
TEST(DynArrayPlain, EntriesCutOffComeBackZero) {
    for (std::size_t big : {std::size_t{500}, std::size_t{20000}, std::size_t{200000}}) {
        TDynArray<TJwwEntLine> a;
        a.SetLength(big);
        for (std::size_t i = 0; i < big; ++i) a[i] = Marked(i + 1);
        a.SetLength(big / 3);
        a.SetLength(big + 1000);
        for (std::size_t i = 0; i < big / 3; ++i)
            ASSERT_EQ(a[i].att.Lay, static_cast<int32_t>(i + 1));
        for (std::size_t i = big / 3; i < big + 1000; ++i)
            ASSERT_TRUE(AllZero(a[i])) << big << " " << i;
    }
}

TEST(DynArrayPlain, ClearCopyAndMove) {
    TDynArray<TJwwEntNo> a;
    a.SetLength(300000);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = TJwwEntNo{static_cast<int32_t>(i % 15 + 1), static_cast<int32_t>(i)};

    TDynArray<TJwwEntNo> copy(a);
    ASSERT_EQ(copy.size(), a.size());
    EXPECT_EQ(std::memcmp(copy.data(), a.data(), a.size() * sizeof(TJwwEntNo)), 0);
    // A copy is a block of its own: growing it leaves the original alone
    // and fills with zeros.
    copy.SetLength(400000);
    EXPECT_EQ(copy[300000].yn, 0);
    EXPECT_EQ(a.size(), 300000u);

    TDynArray<TJwwEntNo> moved(std::move(a));
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(moved[299999].no, 299999);
    a = std::move(moved);
    EXPECT_EQ(a[12345].no, 12345);

    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.data(), nullptr);
    a.SetLength(10);
    for (const auto& e : a) EXPECT_EQ(e.yn, 0);
}

// Strings longer than the short-string buffer live on the heap; one that
// fits keeps its characters inside the object. Both must survive every
// move of the block.
std::u16string TextOf(std::size_t i) {
    return i % 2 ? std::u16string(u"通り芯") + std::u16string(i % 40, u'x')
                 : std::u16string(1, char16_t(u'A' + i % 26));
}

TEST(DynArrayStrings, GrowsKeepingStringsAndAddsEmptyOnes) {
    TDynArray<std::u16string> a;
    std::size_t filled = 0;
    for (std::size_t n : kSteps) {
        a.SetLength(n);
        ASSERT_EQ(a.size(), n);
        for (std::size_t i = 0; i < filled; ++i) ASSERT_EQ(a[i], TextOf(i)) << n << " " << i;
        for (std::size_t i = filled; i < n; ++i) ASSERT_TRUE(a[i].empty()) << n << " " << i;
        for (std::size_t i = filled; i < n; ++i) a[i] = TextOf(i);
        filled = n;
    }
    a.SetLength(7);
    a.SetLength(50000);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(a[i], TextOf(i));
    for (std::size_t i = 7; i < 50000; ++i) ASSERT_TRUE(a[i].empty()) << i;
}

TEST(DynArrayStrings, RecordsWithStringsCopyAndMove) {
    TDynArray<TJwwEntText> a;
    a.SetLength(3000);
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i].no = static_cast<int32_t>(i);
        a[i].st = TextOf(i);
        a[i].fo = u"ＭＳ ゴシック";
    }
    TDynArray<TJwwEntText> copy = a;
    a[5].st = u"changed";
    ASSERT_EQ(copy.size(), 3000u);
    EXPECT_EQ(copy[5].st, TextOf(5));
    EXPECT_EQ(copy[2999].no, 2999);
    EXPECT_EQ(copy[2999].fo, u"ＭＳ ゴシック");

    TDynArray<TJwwEntText> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved[1234].st, TextOf(1234));
    moved = a;
    EXPECT_EQ(moved[5].st, u"changed");
    moved.clear();
    EXPECT_EQ(moved.size(), 0u);
    EXPECT_EQ(a[2998].st, TextOf(2998));
}

}  // namespace

namespace {

// An array that outgrows its reservation moves to a larger one: plain
// records by remapping their pages, strings one by one.
class DynArrayOutgrown : public ::testing::Test {
protected:
    void SetUp() override { before_ = jww::detail::SetLeastReservation(std::size_t{2} << 20); }
    void TearDown() override { jww::detail::SetLeastReservation(before_); }
    std::size_t before_ = 0;
};

TEST_F(DynArrayOutgrown, PlainRecordsMoveWithTheirContent) {
    TDynArray<TJwwEntLine> a;
    std::size_t filled = 0;
    // 64-byte records: 2 MB hold 32768 of them, so this outgrows a 2 MB
    // reservation (8 times the first need) and then the next one.
    for (std::size_t n = 1000; n <= 600000; n += n / 2) {
        a.SetLength(n);
        for (std::size_t i = 0; i < filled; ++i)
            ASSERT_EQ(a[i].att.Lay, static_cast<int32_t>(i)) << n;
        for (std::size_t i = filled; i < n; ++i) ASSERT_TRUE(AllZero(a[i])) << n << " " << i;
        for (std::size_t i = filled; i < n; ++i) a[i] = Marked(i);
        filled = n;
    }
    a.SetLength(10);
    a.SetLength(filled);
    for (std::size_t i = 10; i < filled; ++i) ASSERT_TRUE(AllZero(a[i])) << i;
}

// Entries cut off and regained read as zero also when regaining them
// outgrows the reservation, so that the array moves, its cut-off tail with it.
TEST_F(DynArrayOutgrown, EntriesCutOffComeBackZeroWhenTheArrayMoves) {
    for (std::size_t keep : {std::size_t{1}, std::size_t{10}, std::size_t{30000}}) {
        TDynArray<TJwwEntLine> a;
        // 40000 records of 64 bytes: a reservation of 8 times that, 20 MB.
        const std::size_t big = 40000;
        a.SetLength(big);
        for (std::size_t i = 0; i < big; ++i) a[i] = Marked(i + 1);
        const TJwwEntLine* before = a.data();
        a.SetLength(keep);
        const std::size_t grown = 400000;  // 25.6 MB: past the reservation
        a.SetLength(grown);
        EXPECT_NE(a.data(), before) << keep;  // it moved
        for (std::size_t i = 0; i < keep; ++i)
            ASSERT_EQ(a[i].att.Lay, static_cast<int32_t>(i + 1)) << keep;
        for (std::size_t i = keep; i < grown; ++i) ASSERT_TRUE(AllZero(a[i])) << keep << " " << i;
    }
}

TEST_F(DynArrayOutgrown, StringsMoveWithTheirContent) {
    TDynArray<std::u16string> a;
    std::size_t filled = 0;
    for (std::size_t n = 1000; n <= 400000; n += n / 2) {
        a.SetLength(n);
        for (std::size_t i = 0; i < filled; ++i) ASSERT_EQ(a[i], TextOf(i)) << n << " " << i;
        for (std::size_t i = filled; i < n; ++i) a[i] = TextOf(i);
        filled = n;
    }
}

}  // namespace
