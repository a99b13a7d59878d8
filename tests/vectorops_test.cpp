// The vector steps of the hot scans, each implementation against a plain
// loop, at every offset within 16 bytes and with the characters that are
// easy to get wrong: bytes of 0x80 and above, code units that share a low
// byte with a separator.
// The scans that use them are tested through the tokenizer, the decoder
// and the number tests; this holds the portable side too, which the build
// does not use here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>

#include "util/VectorOps.h"

namespace {

namespace jd = jww::detail;

// The steps as the scans call them, for one implementation.
#define JWW_OPS(Name, ns)                                                                    \
    struct Name {                                                                            \
        static unsigned LineEnds(const unsigned char* p) {                                   \
            return ns::BytesEqualAny(ns::LoadBytes16(p), '\r', '\n');                        \
        }                                                                                    \
        static unsigned Points(const unsigned char* p) {                                     \
            return ns::BytesEqualAny(ns::LoadBytes16(p), '.');                               \
        }                                                                                    \
        static unsigned Digits(const unsigned char* p) {                                     \
            return ns::BytesInRange(ns::LoadBytes16(p), '0', '9');                           \
        }                                                                                    \
        static unsigned NonAscii(const unsigned char* p) {                                   \
            return ns::BytesNonAscii(ns::LoadBytes16(p));                                    \
        }                                                                                    \
        static void Widen(const unsigned char* p, char16_t* d) { ns::WidenBytes16(p, d); }   \
        static unsigned Separators16(const char16_t* p) {                                    \
            return ns::UnitsEqualAny16(p, u' ', u'\t', u'"', u'=');                          \
        }                                                                                    \
        static unsigned Separators8(const char16_t* p) {                                     \
            return ns::UnitsEqualAny8(p, u' ', u'\t', u'"', u'=');                           \
        }                                                                                    \
        static bool Narrow16(const char16_t* s, char* d) { return ns::NarrowAscii16(s, d); } \
        static bool Narrow8(const char16_t* s, char* d) { return ns::NarrowAscii8(s, d); }   \
    }

JWW_OPS(Portable, jd::portable);
#if JWW_SSE2
// Built only where JWW_SSE2 is set. The type list below has to follow the same condition, because
// Sse2 does not exist otherwise.
JWW_OPS(Sse2, jd::sse2);
using Implementations = ::testing::Types<Portable, Sse2>;
#else
using Implementations = ::testing::Types<Portable>;
#endif

// Holds no state. The fixture only carries the implementation, which the test bodies reach as
// TypeParam, so each test runs once per entry in Implementations.
template <class Ops>
class VectorOpsTest : public ::testing::Test {};
TYPED_TEST_SUITE(VectorOpsTest, Implementations);

// The size counts elements, not bytes. A caller may pass sizeof only for an alphabet of single
// bytes; the char16_t ones need std::size, or the index would run past their end.
template <class T, std::size_t N>
void Fill(T (&buf)[N], const T* alphabet, std::size_t size, std::mt19937& rng) {
    for (T& x : buf) x = alphabet[rng() % size];
}

// Bit i where pred holds for element i of the n at p.
template <class T, class Pred>
unsigned MaskOf(const T* p, std::size_t n, Pred pred) {
    // The plain loop the vector masks are held against. Bit 0 stands for the first element: for
    // the bytes `.5.` and a test for the point the result is binary 101, or 5. An unsigned of 32
    // bits has room for the 16 elements used at most.
    unsigned m = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (pred(p[i])) m |= 1u << i;
    return m;
}

TYPED_TEST(VectorOpsTest, ByteMasks) {
    // `/` and `:` lie just outside the range `0` to `9`, so a bound that is off by one shows. 0x8D
    // and 0xAE are the carriage return and the point with the top bit set, and must not match
    // either.
    static const unsigned char kAlphabet[] = {'\r', '\n', ' ', '\t', '.',  '-',  '/',  '0',  '5',
                                              '9',  ':',  'a', 0,    0x7F, 0x80, 0x8D, 0xAE, 0xFF};
    std::mt19937 rng(1);
    // The last offset, 15, reads up to byte 30, so 40 bytes leave room for a full load at each
    // offset.
    unsigned char buf[40];
    for (int round = 0; round < 200; ++round) {
        Fill(buf, kAlphabet, sizeof kAlphabet, rng);
        // Sixteen consecutive offsets meet each alignment to 16 bytes once, wherever the compiler
        // places the buffer.
        for (std::size_t at = 0; at < 16; ++at) {
            const unsigned char* p = buf + at;
            SCOPED_TRACE(at);
            EXPECT_EQ(TypeParam::LineEnds(p),
                      MaskOf(p, 16, [](unsigned char c) { return c == '\r' || c == '\n'; }));
            EXPECT_EQ(TypeParam::Points(p),
                      MaskOf(p, 16, [](unsigned char c) { return c == '.'; }));
            EXPECT_EQ(TypeParam::Digits(p),
                      MaskOf(p, 16, [](unsigned char c) { return c >= '0' && c <= '9'; }));
            EXPECT_EQ(TypeParam::NonAscii(p),
                      MaskOf(p, 16, [](unsigned char c) { return c >= 0x80; }));
        }
    }
}

TYPED_TEST(VectorOpsTest, WidenBytes) {
    std::mt19937 rng(2);
    unsigned char buf[32];
    // The cast keeps the low eight bits, so values of 0x80 and above occur as well. These must
    // widen with a zero high byte: 0x80 becomes 0x0080, where sign extension would give 0xFF80.
    for (unsigned char& c : buf) c = static_cast<unsigned char>(rng());
    for (std::size_t at = 0; at < 16; ++at) {
        // The output starts at index 1, 2 or 3 and takes 16 units, so it ends at index 18 at the
        // latest and fits in 20. Shifting the start also varies the alignment of the destination.
        char16_t out[20] = {};
        TypeParam::Widen(buf + at, out + 1 + at % 3);
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ(out[1 + at % 3 + i], buf[at + i]) << at << ' ' << i;
        // A unit in front of the output, which a write that begins too early would change.
        EXPECT_EQ(out[0], 0);
    }
}

TYPED_TEST(VectorOpsTest, SeparatorMasks) {
    // 0x0120, 0x2009, 0x2022 and 0xFF3D end in the byte of a separator.
    static const char16_t kAlphabet[] = {u' ',   u'\t',  u'"',   u'=',   u'a',   0x7F,   0x80,
                                         0x0120, 0x2009, 0x2022, 0xFF3D, 0x3000, 0xD83D, 0xDE00};
    std::mt19937 rng(3);
    char16_t buf[40];
    const auto sep = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'"' || c == u'='; };
    for (int round = 0; round < 200; ++round) {
        Fill(buf, kAlphabet, std::size(kAlphabet), rng);
        for (std::size_t at = 0; at < 16; ++at) {
            SCOPED_TRACE(at);
            // The mask has one bit per code unit, not per byte: a separator in the tenth unit sets
            // bit 9 alone.
            EXPECT_EQ(TypeParam::Separators16(buf + at), MaskOf(buf + at, 16, sep));
            // The whole mask is compared, so bits 8 to 15 must be zero even when a separator
            // stands in the eight units that follow.
            EXPECT_EQ(TypeParam::Separators8(buf + at), MaskOf(buf + at, 8, sep));
        }
    }
}

// Narrowing is all or nothing. If each unit is below 0x80 the call returns true and writes n
// characters; one unit of 0x80 or more makes it return false and leave the output as it was.
TYPED_TEST(VectorOpsTest, NarrowAscii) {
    // Mostly ASCII, so that whole blocks of it come up.
    static const char16_t kAlphabet[] = {u'a', u'Z', u'0',  u' ',   0,     0x7F, u'a',
                                         u'5', u'.', u'-',  u'x',   u'q',  u'7', u'b',
                                         0x80, 0xFF, 0x100, 0x3042, 0xFF41};
    std::mt19937 rng(4);
    char16_t buf[40];
    int taken16 = 0;
    for (int round = 0; round < 400; ++round) {
        Fill(buf, kAlphabet, std::size(kAlphabet), rng);
        for (std::size_t at = 0; at < 16; ++at) {
            SCOPED_TRACE(at);
            for (const std::size_t n : {std::size_t{8}, std::size_t{16}}) {
                char out[24];
                // `#` is not in the alphabet, so a stray write cannot go unnoticed by happening to
                // store the same character.
                std::memset(out, '#', sizeof out);
                const bool ascii = MaskOf(buf + at, n, [](char16_t c) { return c >= 0x80; }) == 0;
                // Writing from index 1 leaves a marker on both sides; with n of 16 the far one is
                // at index 17, inside the 24 characters.
                const bool took = n == 16 ? TypeParam::Narrow16(buf + at, out + 1)
                                          : TypeParam::Narrow8(buf + at, out + 1);
                ASSERT_EQ(took, ascii) << n;
                // Adds 1 only for a block of 16 that was accepted.
                taken16 += took && n == 16;
                for (std::size_t i = 0; i < n; ++i)
                    EXPECT_EQ(out[1 + i], ascii ? static_cast<char>(buf[at + i]) : '#')
                        << n << ' ' << i;
                EXPECT_EQ(out[0], '#');
                // With n of 8 this is index 9, which catches an 8-unit step that stores a full 16
                // bytes.
                EXPECT_EQ(out[1 + n], '#');
            }
        }
    }
    // Makes sure the random data held at least one block of 16 that was all ASCII. Without one,
    // the copying path of Narrow16 would never have been compared.
    EXPECT_GT(taken16, 0);
}

}  // namespace
