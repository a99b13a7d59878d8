// Stores read one after the other in one process, as a batch tool or a
// fuzzer reads them: the memory a store gives back is kept for the next
// one, and nothing of what it held may show in that next store, neither in
// its records nor in the room past them that the store's arrays hold as new
// entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/gen/GenExchange.h"
#include "gaibu/DynArray.h"
#include "gaibu/JwwFields.h"
#include "gaibu/JwwKinds.h"
#include "tests/ReaderTestUtil.h"

namespace {

// Compares every field of two records, doubles bit for bit; `where` names
// the record in a failure.
struct TSameFields {
    const std::string& where;

    void operator()(const char* name, int32_t a, int32_t b) const {
        EXPECT_EQ(a, b) << where << "." << name;
    }
    void operator()(const char* name, bool a, bool b) const {
        EXPECT_EQ(a, b) << where << "." << name;
    }
    void operator()(const char* name, double a, double b) const {
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
            << where << "." << name << ": " << a << " " << b;
    }
    void operator()(const char* name, const std::u16string& a, const std::u16string& b) const {
        EXPECT_TRUE(a == b) << where << "." << name;
    }
    void operator()(const char* name, const TJwwEntNo& a, const TJwwEntNo& b) const {
        EXPECT_TRUE(a.yn == b.yn && a.no == b.no) << where << name;
    }
    template <jww::FieldRecord R>
    void operator()(const char* name, const R& a, const R& b) const {
        const std::string inner = where + "." + name;
        jww::VisitFields(TSameFields{inner}, a, b);
    }
};

// Every entry of two arrays up to their lengths, not only the counted ones:
// the entries past the count are the ones a reader fills next.
template <class T>
void ExpectSameArray(const TDynArray<T>& a, const TDynArray<T>& b, const std::string& name) {
    ASSERT_EQ(a.size(), b.size()) << name;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string where = name + "[" + std::to_string(i) + "]";
        if constexpr (jww::FieldRecord<T>) {
            jww::VisitFields(TSameFields{where}, a[i], b[i]);
        } else {
            TSameFields{where}("", a[i], b[i]);
        }
        if (::testing::Test::HasFailure()) return;  // one entry tells enough
    }
}

void ExpectSameStore(const TJGdata& a, const TJGdata& b) {
    ExpectSameArray(a.EntNo, b.EntNo, "EntNo");
    jww::ForEachKind(a, [&](auto kind, const auto& arrA, int32_t nA) {
        const auto yn = static_cast<int32_t>(kind.value);
        jww::VisitKind(b, yn, [&](auto, const auto& arrB, int32_t nB) {
            if constexpr (std::is_same_v<decltype(arrA), decltype(arrB)>) {
                EXPECT_EQ(nA, nB) << jww::KindArrayName(yn);
                ExpectSameArray(arrA, arrB, std::string(jww::KindArrayName(yn)));
            }
        });
    });
    ExpectSameArray(a.IPoints, b.IPoints, "IPoints");
    ExpectSameArray(a.LayName, b.LayName, "LayName");
    ExpectSameArray(a.LayStat, b.LayStat, "LayStat");
}

// Where the store's arrays are, to tell that a block was used again.
std::set<const void*> Blocks(const TJGdata& d) {
    std::set<const void*> out{d.EntNo.data()};
    jww::ForEachKind(d, [&](auto, const auto& arr, int32_t) { out.insert(arr.data()); });
    out.erase(nullptr);
    return out;
}

// Takes every kept block that a store could be given, so that the store
// read meanwhile has fresh memory only. More than the process ever keeps.
std::vector<jww::detail::TArrayBlock> TakeKeptBlocks() {
    std::vector<jww::detail::TArrayBlock> held;
    for (int i = 0; i < 16; ++i) held.push_back(jww::detail::NewBlock(jww::detail::kMapBytes));
    return held;
}

// A mixed drawing large enough that its arrays have blocks of their own,
// which are the blocks kept for the next store.
std::string Drawing(int64_t entities, uint64_t seed) {
    return GenerateExchange(entities, seed, TGenMix::kVaried);
}

TEST(StoreReuse, AStoreReadAfterAnotherHoldsNothingOfIt) {
    readertest::ScratchDir dir;
    const std::u16string first = dir.Write("first.txt", Drawing(9000, 1));
    const std::u16string second = dir.Write("second.txt", Drawing(3500, 2));

    // What is before the memory was given back: what the second file reads
    // as in fresh memory.
    enum class TBefore { AnotherStore, Scribbles };
    for (const TBefore before : {TBefore::AnotherStore, TBefore::Scribbles}) {
        SCOPED_TRACE(before == TBefore::AnotherStore ? "after another store" : "after scribbles");
        std::vector<jww::detail::TArrayBlock> held = TakeKeptBlocks();
        auto fresh = std::make_unique<TJGdata>();
        ASSERT_TRUE(fresh->OpenTempFile(second));
        ASSERT_GT(fresh->EntLineN, 0);

        std::set<const void*> given;  // the blocks given back before the second read
        for (auto& b : held) {
            if (before == TBefore::Scribbles) {
                std::memset(b.p, 0x5A, b.usable);
                given.insert(b.p);
            }
            jww::detail::FreeBlock(b);
        }
        if (before == TBefore::AnotherStore) {
            // A larger drawing of other values, in every kind the second
            // one has, read and freed.
            auto other = std::make_unique<TJGdata>();
            ASSERT_TRUE(other->OpenTempFile(first));
            ASSERT_GT(other->EntLineN, fresh->EntLineN);
            given = Blocks(*other);
        }

        auto again = std::make_unique<TJGdata>();
        ASSERT_TRUE(again->OpenTempFile(second));
        ExpectSameStore(*fresh, *again);

        // Else the case tests nothing: the second read must have been given
        // at least one of those blocks.
        bool reused = false;
        for (const void* p : Blocks(*again)) reused = reused || given.count(p) != 0;
        EXPECT_TRUE(reused) << "no block given back was used again";
    }
}

// The same one level down, for an array whose very first length takes a
// kept block (the store's plain records reach one only by growing, which
// takes fresh memory; a copied store or a longer first step would take a
// kept one): every entry reads as new, whatever the block held.
TEST(StoreReuse, AnArrayGivenAKeptBlockStartsAsNew) {
    constexpr std::size_t kEntries = 3000;  // well past kMapBytes for either record
    static_assert(kEntries * sizeof(TJwwEntLine) >= jww::detail::kMapBytes);
    std::vector<jww::detail::TArrayBlock> held = TakeKeptBlocks();
    for (auto& b : held) {
        std::memset(b.p, 0x5A, b.usable);
        jww::detail::FreeBlock(b);
    }
    {
        TDynArray<TJwwEntLine> lines;
        lines.SetLength(kEntries);
        static const TJwwEntLine zero{};
        for (std::size_t i = 0; i < kEntries; ++i)
            ASSERT_EQ(std::memcmp(&lines[i], &zero, sizeof zero), 0) << "entry " << i;
        // Shrunk and grown again, the entries come back as new too.
        std::memset(static_cast<void*>(lines.data()), 0x5A, kEntries * sizeof(TJwwEntLine));
        lines.SetLength(10);
        lines.SetLength(kEntries);
        for (std::size_t i = 10; i < kEntries; ++i)
            ASSERT_EQ(std::memcmp(&lines[i], &zero, sizeof zero), 0) << "entry " << i;
    }
    TDynArray<TJwwEntText> texts;
    texts.SetLength(kEntries);
    static const TJwwEntText kNew{};
    for (std::size_t i = 0; i < kEntries; ++i) {
        const std::string where = "EntText[" + std::to_string(i) + "]";
        jww::VisitFields(TSameFields{where}, texts[i], kNew);
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
