// What the hot paths ask of the compiler beyond standard C++, in one place:
// an inlining that must happen, a hint to read memory ahead, 128-bit
// integers, and which vector instructions the build may use. Each is
// spelled for GCC and clang, for MSVC where it has a spelling of its own,
// and has a fallback for any other compiler that gives the same results,
// only more slowly: no forced inlining, no hint, and the general path where
// 128-bit integers or SSE2 are missing. Bit scans are std::countr_zero.
//
// Defining JWW_PORTABLE_ONLY (-DJWW_PORTABLE_ONLY=1) makes GCC and clang
// take the fallbacks too, so that a build checks them as another compiler
// would build them.
//
// Internal to the library; not installed.
#pragma once

#if (defined(__GNUC__) || defined(__clang__)) && !defined(JWW_PORTABLE_ONLY)
#define JWW_GNU_COMPILER 1
#else
#define JWW_GNU_COMPILER 0
#endif
#if defined(_MSC_VER) && !defined(__clang__) && !defined(JWW_PORTABLE_ONLY)
#define JWW_MS_COMPILER 1
#else
#define JWW_MS_COMPILER 0
#endif

// JWW_ALWAYS_INLINE stands for `inline` where a call would cost more than
// the few instructions of the body (a step of a loop that runs for every
// line or entity); JWW_LAMBDA_ALWAYS_INLINE goes after a lambda's
// parameters. JWW_NOINLINE keeps a rare path out of the loop that calls it.
#if JWW_GNU_COMPILER
#define JWW_ALWAYS_INLINE inline __attribute__((always_inline))
#define JWW_LAMBDA_ALWAYS_INLINE __attribute__((always_inline))
#define JWW_NOINLINE __attribute__((noinline))
#elif JWW_MS_COMPILER
#define JWW_ALWAYS_INLINE __forceinline
#define JWW_LAMBDA_ALWAYS_INLINE
#define JWW_NOINLINE __declspec(noinline)
#else
#define JWW_ALWAYS_INLINE inline
#define JWW_LAMBDA_ALWAYS_INLINE
#define JWW_NOINLINE
#endif

// SSE2, which every x86-64 processor has: GCC and clang say when they
// target it, MSVC targets it on x64 always.
#if !defined(JWW_PORTABLE_ONLY) && (defined(__SSE2__) || (JWW_MS_COMPILER && defined(_M_X64)))
#define JWW_SSE2 1
#include <emmintrin.h>
#else
#define JWW_SSE2 0
#endif

// 64-bit little-endian words, as the byte masks of the plain-line path
// read them.
#if defined(__x86_64__) || defined(_M_X64)
#define JWW_X86_64 1
#else
#define JWW_X86_64 0
#endif

// Unsigned 128-bit integers, where the compiler has them (GCC and clang on
// 64-bit targets); without them the code that needs them takes its general
// path.
#if JWW_GNU_COMPILER && defined(__SIZEOF_INT128__)
#define JWW_HAS_UINT128 1
namespace jww::detail {
__extension__ typedef unsigned __int128 TUInt128;
}  // namespace jww::detail
#else
#define JWW_HAS_UINT128 0
#endif

#if JWW_MS_COMPILER && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

namespace jww::detail {

// Asks for the cache line at p to be read into the nearest cache, for a
// read soon after. A hint only: it reads nothing and faults nowhere, so p
// may lie past the end of an array.
JWW_ALWAYS_INLINE void PrefetchRead(const void* p) noexcept {
#if JWW_GNU_COMPILER
    __builtin_prefetch(p);
#elif JWW_MS_COMPILER && (defined(_M_X64) || defined(_M_IX86))
    _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#else
    (void)p;
#endif
}

}  // namespace jww::detail
