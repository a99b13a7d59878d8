// The run check of the counting pass, each implementation against the
// entries read one by one: keys that differ from the kind only above its
// low bits, numbers that break the run, and runs that wrap past 2^32.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "count/KeyRun8.h"

namespace {

namespace jc = jww::counting;

#define JWW_KEYRUN(Name, ns)                                                              \
    struct Name {                                                                         \
        static jc::TKeyRun8 KeyRun(const unsigned char* p, uint32_t key, uint32_t next) { \
            return ns::KeyRun8(p, key, next);                                             \
        }                                                                                 \
    }

JWW_KEYRUN(Portable, jc::portable);
#if JWW_SSE2
JWW_KEYRUN(Sse2, jc::sse2);
using Implementations = ::testing::Types<Portable, Sse2>;
#else
using Implementations = ::testing::Types<Portable>;
#endif

template <class Ops>
class KeyRun8Test : public ::testing::Test {};
TYPED_TEST_SUITE(KeyRun8Test, Implementations);

TYPED_TEST(KeyRun8Test, KeyRun) {
    constexpr uint32_t kKey = 1;
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        const uint32_t next = round % 3 == 0 ? 0xFFFFFFFCu + static_cast<uint32_t>(rng() % 4)
                                             : static_cast<uint32_t>(rng());
        unsigned char blk[64];
        uint32_t keyed = 0, count = 0;
        bool broken = false;
        for (uint32_t j = 0; j < 8; ++j) {
            // The key, another kind, or the key with a bit above the kind.
            const uint32_t pick = rng() % 8;
            const uint32_t key = pick < 5 ? kKey : pick < 7 ? 2 + pick : kKey | 0x100;
            // Mostly the number that continues the run.
            uint32_t number = next + count + (rng() % 16 == 0 ? 1 : 0);
            if (key != kKey) number = static_cast<uint32_t>(rng());
            const uint64_t e = key | uint64_t{number} << 32;
            std::memcpy(blk + j * 8, &e, 8);
            if (key == kKey) {
                keyed |= 1u << j;
                broken |= number != next + count;
                ++count;
            }
        }
        const jc::TKeyRun8 r = TypeParam::KeyRun(blk, kKey, next);
        ASSERT_EQ(r.keyed, keyed) << round;
        ASSERT_EQ(r.count, count) << round;
        ASSERT_EQ(r.broken != 0, broken) << round;
    }
}

}  // namespace
