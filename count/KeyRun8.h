// The run check of the counting pass's kind walk: eight entries of the
// entity order list against the kind that most of them are, in one step.
//
// It comes twice, as the vector steps of the library do (util/VectorOps.h):
// with SSE2 and portable, one entry at a time. The build takes the SSE2 one
// where the compiler targets it (JWW_SSE2, util/Compiler.h); both are always
// compiled, so that the tests hold the one against the other.
#pragma once

#include <cstdint>
#include <cstring>

#include "util/Compiler.h"

namespace jww::counting {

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

JWW_ALWAYS_INLINE TKeyRun8 KeyRun8(const unsigned char* p, uint32_t key, uint32_t next) {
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

#if JWW_SSE2
namespace sse2 {

// Keys and numbers split into lanes of their own (a deinterleave by
// shuffle), the keyed lanes compared against `next` plus their rank among
// the keyed ones, which is an inclusive prefix sum of the all-ones lanes
// (a log-step shift-and-add scan), negated.
JWW_ALWAYS_INLINE TKeyRun8 KeyRun8(const unsigned char* p, uint32_t key, uint32_t next) {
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
using sse2::KeyRun8;
#else
using portable::KeyRun8;
#endif

}  // namespace jww::counting
