// The few vector steps the hot scans are made of: masks of the bytes or
// UTF-16 code units that are one of a few characters, of the non-ASCII
// bytes, widening bytes to code units and narrowing ASCII code units to
// bytes.
//
// Each step comes twice: with SSE2 (every x86-64 processor has it) and
// portable, one element at a time. The build takes the SSE2 one where the
// compiler targets it (JWW_SSE2, util/Compiler.h); the loops that use them read the same either
// way, and this is the one place that knows which. Both are always compiled, so that the tests hold
// the one against the other.
//
// Masks have bit i for byte or code unit i: the lowest set bit is the first
// match, found with std::countr_zero (the movemask + count-trailing-zeros
// scan), and `bits &= bits - 1` steps to the next one.
//
// Every step is a handful of instructions inside a loop that runs for each
// line: a call would cost more than the step, so each is JWW_ALWAYS_INLINE.
//
// Internal to the library; not installed.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "util/Compiler.h"

namespace jww::detail {

namespace portable {

struct TBytes16 {
    unsigned char b[16];
};

JWW_ALWAYS_INLINE TBytes16 LoadBytes16(const void* p) {
    TBytes16 v;
    std::memcpy(v.b, p, 16);
    return v;
}

// Bytes equal to any of cs.
template <std::same_as<char>... C>
JWW_ALWAYS_INLINE unsigned BytesEqualAny(TBytes16 v, C... cs) {
    unsigned m = 0;
    for (unsigned i = 0; i < 16; ++i) {
        const bool hit = ((v.b[i] == static_cast<unsigned char>(cs)) || ...);
        m |= unsigned{hit} << i;
    }
    return m;
}

// Bytes from lo to hi, both ASCII.
JWW_ALWAYS_INLINE unsigned BytesInRange(TBytes16 v, char lo, char hi) {
    unsigned m = 0;
    for (unsigned i = 0; i < 16; ++i)
        if (v.b[i] >= static_cast<unsigned char>(lo) && v.b[i] <= static_cast<unsigned char>(hi))
            m |= 1u << i;
    return m;
}

// Bytes of 0x80 and above: the first set bit ends the ASCII run.
JWW_ALWAYS_INLINE unsigned BytesNonAscii(TBytes16 v) {
    unsigned m = 0;
    for (unsigned i = 0; i < 16; ++i)
        if (v.b[i] >= 0x80) m |= 1u << i;
    return m;
}

// The 16 bytes at p as 16 code units at d.
JWW_ALWAYS_INLINE void WidenBytes16(const unsigned char* p, char16_t* d) {
    for (std::size_t i = 0; i < 16; ++i) d[i] = p[i];
}

// Code units equal to any of cs, of the 16 at p.
template <std::same_as<char16_t>... C>
JWW_ALWAYS_INLINE unsigned UnitsEqualAny16(const char16_t* p, C... cs) {
    unsigned m = 0;
    for (unsigned i = 0; i < 16; ++i) {
        const bool hit = ((p[i] == cs) || ...);
        m |= unsigned{hit} << i;
    }
    return m;
}

// The same for the 8 code units at p.
template <std::same_as<char16_t>... C>
JWW_ALWAYS_INLINE unsigned UnitsEqualAny8(const char16_t* p, C... cs) {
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
JWW_ALWAYS_INLINE bool NarrowAscii(const char16_t* s, char* d) {
    for (std::size_t i = 0; i < N; ++i)
        if (s[i] >= 0x80) return false;
    for (std::size_t i = 0; i < N; ++i) d[i] = static_cast<char>(s[i]);
    return true;
}
JWW_ALWAYS_INLINE bool NarrowAscii16(const char16_t* s, char* d) { return NarrowAscii<16>(s, d); }
JWW_ALWAYS_INLINE bool NarrowAscii8(const char16_t* s, char* d) { return NarrowAscii<8>(s, d); }

}  // namespace portable

#if JWW_SSE2
namespace sse2 {

struct TBytes16 {
    __m128i v;
};

JWW_ALWAYS_INLINE TBytes16 LoadBytes16(const void* p) {
    return {_mm_loadu_si128(static_cast<const __m128i*>(p))};
}

// Or of all the lane masks, pairwise so that the ors of four compares take
// two steps, not three.
JWW_ALWAYS_INLINE __m128i OrAll(__m128i a) { return a; }
template <class... R>
JWW_ALWAYS_INLINE __m128i OrAll(__m128i a, __m128i b, R... rest) {
    return OrAll(rest..., _mm_or_si128(a, b));
}

template <std::same_as<char>... C>
JWW_ALWAYS_INLINE unsigned BytesEqualAny(TBytes16 v, C... cs) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(OrAll(_mm_cmpeq_epi8(v.v, _mm_set1_epi8(cs))...)));
}

// The compares are signed: bytes of 0x80 and above are negative, below lo.
JWW_ALWAYS_INLINE unsigned BytesInRange(TBytes16 v, char lo, char hi) {
    const __m128i in = _mm_and_si128(_mm_cmpgt_epi8(v.v, _mm_set1_epi8(static_cast<char>(lo - 1))),
                                     _mm_cmplt_epi8(v.v, _mm_set1_epi8(static_cast<char>(hi + 1))));
    return static_cast<unsigned>(_mm_movemask_epi8(in));
}

// movemask takes the high bit of each byte: exactly the non-ASCII ones.
JWW_ALWAYS_INLINE unsigned BytesNonAscii(TBytes16 v) {
    return static_cast<unsigned>(_mm_movemask_epi8(v.v));
}

// Zero extension: each byte interleaved with a zero byte.
JWW_ALWAYS_INLINE void WidenBytes16(const unsigned char* p, char16_t* d) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
}

template <std::same_as<char16_t>... C>
JWW_ALWAYS_INLINE __m128i UnitsEqualAnyLanes(const char16_t* p, C... cs) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return OrAll(_mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(cs)))...);
}

// The two 16-bit lane masks packed into bytes (a lane of all ones saturates
// to a byte of all ones), then one bit per code unit.
template <std::same_as<char16_t>... C>
JWW_ALWAYS_INLINE unsigned UnitsEqualAny16(const char16_t* p, C... cs) {
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_packs_epi16(UnitsEqualAnyLanes(p, cs...), UnitsEqualAnyLanes(p + 8, cs...))));
}

template <std::same_as<char16_t>... C>
JWW_ALWAYS_INLINE unsigned UnitsEqualAny8(const char16_t* p, C... cs) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_packs_epi16(UnitsEqualAnyLanes(p, cs...), _mm_setzero_si128())));
}

// ASCII code units have none of the bits 0xFF80.
JWW_ALWAYS_INLINE bool AllAscii(__m128i units) {
    const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF;
}

// Units below 0x80 pack (with unsigned saturation) to themselves.
JWW_ALWAYS_INLINE bool NarrowAscii16(const char16_t* s, char* d) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
    if (!AllAscii(_mm_or_si128(v0, v1))) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v0, v1));
    return true;
}

JWW_ALWAYS_INLINE bool NarrowAscii8(const char16_t* s, char* d) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    if (!AllAscii(v)) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
    return true;
}

}  // namespace sse2
namespace active = sse2;
#else
namespace active = portable;
#endif

using active::BytesEqualAny;
using active::BytesInRange;
using active::BytesNonAscii;
using active::LoadBytes16;
using active::NarrowAscii16;
using active::NarrowAscii8;
using active::TBytes16;
using active::UnitsEqualAny16;
using active::UnitsEqualAny8;
using active::WidenBytes16;

}  // namespace jww::detail
