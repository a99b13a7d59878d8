// The few vector steps the hot scans are made of: masks of the bytes or
// UTF-16 code units that are one of a few characters, of the non-ASCII
// bytes, widening bytes to code units and narrowing ASCII code units to
// bytes, and the run check of the counting pass.
//
// Each step comes twice: with SSE2 (every x86-64 processor has it) and
// portable, one element at a time. The build takes the SSE2 one where the
// compiler targets it; the loops that use them read the same either way,
// and this is the one place that knows which. Both are always compiled, so
// that the tests hold the one against the other.
//
// Masks have bit i for byte or code unit i: the lowest set bit is the first
// match, found with std::countr_zero (the movemask + count-trailing-zeros
// scan), and `bits &= bits - 1` steps to the next one.
//
// Internal to the library; not installed.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define JWW_VECTOR_SSE2 1
#else
#define JWW_VECTOR_SSE2 0
#endif

// Every step is a handful of instructions inside a loop that runs for each
// line: a call would cost more than the step.
#if defined(__GNUC__)
#define JWW_VECTOR_INLINE inline __attribute__((always_inline))
#else
#define JWW_VECTOR_INLINE inline
#endif

namespace jww::detail {

// Eight 8-byte entries, each a 32-bit key (the low half) and a 32-bit
// number (the high half), against one key: which entries have it, how
// many, and whether their numbers run on from `next` one by one.
struct TKeyRun8 {
    uint32_t keyed = 0;   // bit j: entry j has the key
    uint32_t count = 0;   // entries with the key
    uint32_t broken = 0;  // not 0: an entry with the key holds another number than
                          // `next` plus the count of entries with the key before it
};

namespace portable {

struct TBytes16 {
    unsigned char b[16];
};

JWW_VECTOR_INLINE TBytes16 LoadBytes16(const void* p) {
    TBytes16 v;
    std::memcpy(v.b, p, 16);
    return v;
}

// Bytes equal to any of cs.
template <std::same_as<char>... C>
JWW_VECTOR_INLINE unsigned BytesEqualAny(TBytes16 v, C... cs) {
    unsigned m = 0;
    for (unsigned i = 0; i < 16; ++i) {
        const bool hit = ((v.b[i] == static_cast<unsigned char>(cs)) || ...);
        m |= unsigned{hit} << i;
    }
    return m;
}

// Bytes from lo to hi, both ASCII.
JWW_VECTOR_INLINE unsigned BytesInRange(TBytes16 v, char lo, char hi) {
    unsigned m = 0;
    for (unsigned i = 0; i < 16; ++i)
        if (v.b[i] >= static_cast<unsigned char>(lo) && v.b[i] <= static_cast<unsigned char>(hi))
            m |= 1u << i;
    return m;
}

// Bytes of 0x80 and above: the first set bit ends the ASCII run.
JWW_VECTOR_INLINE unsigned BytesNonAscii(TBytes16 v) {
    unsigned m = 0;
    for (unsigned i = 0; i < 16; ++i)
        if (v.b[i] >= 0x80) m |= 1u << i;
    return m;
}

// The 16 bytes at p as 16 code units at d.
JWW_VECTOR_INLINE void WidenBytes16(const unsigned char* p, char16_t* d) {
    for (std::size_t i = 0; i < 16; ++i) d[i] = p[i];
}

// Code units equal to any of cs, of the 16 at p.
template <std::same_as<char16_t>... C>
JWW_VECTOR_INLINE unsigned UnitsEqualAny16(const char16_t* p, C... cs) {
    unsigned m = 0;
    for (unsigned i = 0; i < 16; ++i) {
        const bool hit = ((p[i] == cs) || ...);
        m |= unsigned{hit} << i;
    }
    return m;
}

// The same for the 8 code units at p.
template <std::same_as<char16_t>... C>
JWW_VECTOR_INLINE unsigned UnitsEqualAny8(const char16_t* p, C... cs) {
    unsigned m = 0;
    for (unsigned i = 0; i < 8; ++i) {
        const bool hit = ((p[i] == cs) || ...);
        m |= unsigned{hit} << i;
    }
    return m;
}

// When the N code units at s are all ASCII, writes them as N bytes at d and
// answers true; otherwise writes nothing.
template <std::size_t N>
JWW_VECTOR_INLINE bool NarrowAscii(const char16_t* s, char* d) {
    for (std::size_t i = 0; i < N; ++i)
        if (s[i] >= 0x80) return false;
    for (std::size_t i = 0; i < N; ++i) d[i] = static_cast<char>(s[i]);
    return true;
}
JWW_VECTOR_INLINE bool NarrowAscii16(const char16_t* s, char* d) { return NarrowAscii<16>(s, d); }
JWW_VECTOR_INLINE bool NarrowAscii8(const char16_t* s, char* d) { return NarrowAscii<8>(s, d); }

JWW_VECTOR_INLINE TKeyRun8 KeyRun8(const unsigned char* p, uint32_t key, uint32_t next) {
    TKeyRun8 r;
    for (uint32_t j = 0; j < 8; ++j) {
        uint64_t e;
        std::memcpy(&e, p + j * 8, 8);
        if (static_cast<uint32_t>(e) != key) continue;
        r.keyed |= 1u << j;
        r.broken |= static_cast<uint32_t>(e >> 32) ^ (next + r.count);
        ++r.count;
    }
    return r;
}

}  // namespace portable

#if JWW_VECTOR_SSE2
namespace sse2 {

struct TBytes16 {
    __m128i v;
};

JWW_VECTOR_INLINE TBytes16 LoadBytes16(const void* p) {
    return {_mm_loadu_si128(static_cast<const __m128i*>(p))};
}

// Or of all the lane masks, pairwise so that the ors of four compares take
// two steps, not three.
JWW_VECTOR_INLINE __m128i OrAll(__m128i a) { return a; }
template <class... R>
JWW_VECTOR_INLINE __m128i OrAll(__m128i a, __m128i b, R... rest) {
    return OrAll(rest..., _mm_or_si128(a, b));
}

template <std::same_as<char>... C>
JWW_VECTOR_INLINE unsigned BytesEqualAny(TBytes16 v, C... cs) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(OrAll(_mm_cmpeq_epi8(v.v, _mm_set1_epi8(cs))...)));
}

// The compares are signed: bytes of 0x80 and above are negative, below lo.
JWW_VECTOR_INLINE unsigned BytesInRange(TBytes16 v, char lo, char hi) {
    const __m128i in = _mm_and_si128(_mm_cmpgt_epi8(v.v, _mm_set1_epi8(static_cast<char>(lo - 1))),
                                     _mm_cmplt_epi8(v.v, _mm_set1_epi8(static_cast<char>(hi + 1))));
    return static_cast<unsigned>(_mm_movemask_epi8(in));
}

// movemask takes the high bit of each byte: exactly the non-ASCII ones.
JWW_VECTOR_INLINE unsigned BytesNonAscii(TBytes16 v) {
    return static_cast<unsigned>(_mm_movemask_epi8(v.v));
}

// Zero extension: each byte interleaved with a zero byte.
JWW_VECTOR_INLINE void WidenBytes16(const unsigned char* p, char16_t* d) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
}

template <std::same_as<char16_t>... C>
JWW_VECTOR_INLINE __m128i UnitsEqualAnyLanes(const char16_t* p, C... cs) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return OrAll(_mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(cs)))...);
}

// The two 16-bit lane masks packed into bytes (a lane of all ones saturates
// to a byte of all ones), then one bit per code unit.
template <std::same_as<char16_t>... C>
JWW_VECTOR_INLINE unsigned UnitsEqualAny16(const char16_t* p, C... cs) {
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_packs_epi16(UnitsEqualAnyLanes(p, cs...), UnitsEqualAnyLanes(p + 8, cs...))));
}

template <std::same_as<char16_t>... C>
JWW_VECTOR_INLINE unsigned UnitsEqualAny8(const char16_t* p, C... cs) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_packs_epi16(UnitsEqualAnyLanes(p, cs...), _mm_setzero_si128())));
}

// ASCII code units have none of the bits 0xFF80.
JWW_VECTOR_INLINE bool AllAscii(__m128i units) {
    const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF;
}

// Units below 0x80 pack (with unsigned saturation) to themselves.
JWW_VECTOR_INLINE bool NarrowAscii16(const char16_t* s, char* d) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
    if (!AllAscii(_mm_or_si128(v0, v1))) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v0, v1));
    return true;
}

JWW_VECTOR_INLINE bool NarrowAscii8(const char16_t* s, char* d) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if (!AllAscii(v)) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
    return true;
}

// Keys and numbers split into lanes of their own (a deinterleave by
// shuffle), the keyed lanes compared against `next` plus their rank among
// the keyed ones, which is an inclusive prefix sum of the all-ones lanes
// (a log-step shift-and-add scan), negated.
JWW_VECTOR_INLINE TKeyRun8 KeyRun8(const unsigned char* p, uint32_t key, uint32_t next) {
    const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(p));
    const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(p + 16));
    const __m128 c = _mm_loadu_ps(reinterpret_cast<const float*>(p + 32));
    const __m128 d = _mm_loadu_ps(reinterpret_cast<const float*>(p + 48));
    // Keys and numbers of entries 0..3 and 4..7.
    const __m128i y0 = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i n0 = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i y1 = _mm_castps_si128(_mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i n1 = _mm_castps_si128(_mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i keys = _mm_set1_epi32(static_cast<int32_t>(key));
    const __m128i l0 = _mm_cmpeq_epi32(y0, keys);  // all ones in keyed lanes
    const __m128i l1 = _mm_cmpeq_epi32(y1, keys);
    TKeyRun8 r;
    r.keyed = static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(l0)) |
                                    _mm_movemask_ps(_mm_castsi128_ps(l1)) << 4);
    // Keyed entries before and up to each lane, negated (lanes hold -1).
    __m128i p0 = _mm_add_epi32(l0, _mm_slli_si128(l0, 4));
    p0 = _mm_add_epi32(p0, _mm_slli_si128(p0, 8));
    __m128i p1 = _mm_add_epi32(l1, _mm_slli_si128(l1, 4));
    p1 = _mm_add_epi32(p1, _mm_slli_si128(p1, 8));
    p1 = _mm_add_epi32(p1, _mm_shuffle_epi32(p0, 0xFF));
    const __m128i first = _mm_set1_epi32(static_cast<int32_t>(next));
    const __m128i e0 = _mm_add_epi32(first, _mm_sub_epi32(l0, p0));
    const __m128i e1 = _mm_add_epi32(first, _mm_sub_epi32(l1, p1));
    const __m128i wrong = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi32(n0, e0), l0),
                                       _mm_andnot_si128(_mm_cmpeq_epi32(n1, e1), l1));
    r.broken = static_cast<uint32_t>(_mm_movemask_epi8(wrong));
    // p1's last lane is minus the count.
    r.count = 0u - static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(p1, 0xFF)));
    return r;
}

}  // namespace sse2
namespace active = sse2;
#else
namespace active = portable;
#endif

using active::BytesEqualAny;
using active::BytesInRange;
using active::BytesNonAscii;
using active::KeyRun8;
using active::LoadBytes16;
using active::NarrowAscii16;
using active::NarrowAscii8;
using active::TBytes16;
using active::UnitsEqualAny16;
using active::UnitsEqualAny8;
using active::WidenBytes16;

}  // namespace jww::detail
