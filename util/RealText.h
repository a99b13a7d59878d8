// Private to the library: the one formatter of real numbers. RealToText
// (util/MyFunc.h) and the number text of the writer's command lines
// (gaibu/write/NumberText.h) both write through it, so that a value written
// into a command line has the same text as anywhere else in the system.
//
// The form: 15 significant digits, rounded correctly, without trailing
// zeros; fixed notation for decimal exponents -3 .. 15 and "E" notation
// otherwise; "." as the decimal point whatever the locale ("0.1", "100",
// "0.0001", "1E-5", "1E15", "-1.5E20"). Zero of either sign is "0", and
// infinities give "1E309" and "-1E309", NaN "NAN".
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "util/Compiler.h"

namespace jww::detail {

// The longest text PutReal writes: "-1.23456789012345E-308". A caller's
// buffer needs this room even for a short text, which is written in whole
// words and may be scribbled on past its end.
inline constexpr std::size_t kMaxRealText = 24;

// The three digits of 0 .. 999 as three code units in one word, the first
// in the lowest bits.
constexpr std::array<uint64_t, 1000> kTriples = [] {
    std::array<uint64_t, 1000> t{};
    for (uint64_t i = 0; i < 1000; ++i) {
        t[i] = (u'0' + i / 100) | (uint64_t{u'0' + i / 10 % 10} << 16) |
               (uint64_t{u'0' + i % 10} << 32);
    }
    return t;
}();

// Trailing zeros of the three digits of 0 .. 999 (3 for 0).
constexpr std::array<uint8_t, 1000> kTripleZeros = [] {
    std::array<uint8_t, 1000> t{};
    for (int i = 0; i < 1000; ++i) {
        t[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i == 0         ? 3
                                                              : i % 100 == 0 ? 2
                                                              : i % 10 == 0  ? 1
                                                                             : 0);
    }
    return t;
}();

// Four code units at p, the first from the low end of w.
inline void PutWord(char16_t* p, uint64_t w) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &w, sizeof w);
    } else {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<char16_t>(w >> (16 * i));
    }
}

// Values from 0.0001 to below 1e9 with at most six decimals, the bulk of what
// drawings hold, written straight in fixed notation. m = |v| x 10^6 is then a
// whole number below 10^15, so the decimal m / 10^6 has at most 15
// significant digits. When it reads back as v (the division rounds exactly)
// it is the rounding of v to 15 digits: every decimal of 15 significant
// digits reads back as a double of its own, so no other one lies as close
// to v. Answers nullptr for every other value.
//
// Coordinates differ in sign, length and decimals from one to the next, so
// the digits are formed without a branch on any of these: the integer part
// (up to four digits, the usual case) and the point with six decimals are
// put together in machine words, three digits at a time from a table,
// stored whole, and the end is then set to where the number really ends;
// what lies beyond is scribbled on (at most 24 units from p in all).
JWW_ALWAYS_INLINE char16_t* PutSixDecimals(char16_t* p, double v) {
    const double a = std::fabs(v);
    if (!(a >= 1e-4 && a < 1e9)) return nullptr;
    // a x 10^6 to the nearest whole number, in double: below 2^52, adding
    // and taking away 2^52 leaves no fraction. It is ready for the test
    // sooner than a conversion to an integer and back would be.
    const double md = (a * 1e6 + 0x1p52) - 0x1p52;
    if (md / 1e6 != a) return nullptr;
    const auto m = static_cast<uint64_t>(md);
    const auto ip = static_cast<uint32_t>(m / 1000000u);
    const auto frac = static_cast<uint32_t>(m - uint64_t{ip} * 1000000u);

    *p = u'-';
    p += v < 0;
    int n;
    if (ip < 10000u) {
        n = 1 + (ip >= 10u) + (ip >= 100u) + (ip >= 1000u);
        const uint64_t digits = (u'0' + ip / 1000u) | (kTriples[ip % 1000u] << 16);
        PutWord(p, digits >> (16 * (4 - n)));  // leading zeros shifted out
    } else {
        char16_t tmp[12];
        PutWord(tmp, kTriples[ip / 1000000u]);
        PutWord(tmp + 3, kTriples[ip / 1000u % 1000u]);
        PutWord(tmp + 6, kTriples[ip % 1000u]);
        n = 5 + (ip >= 100000u) + (ip >= 1000000u) + (ip >= 10000000u) + (ip >= 100000000u);
        std::memcpy(p, tmp + 9 - n, static_cast<std::size_t>(n) * sizeof(char16_t));
    }
    p += n;

    // ".d1d2d3" and "d4d5d6": the point and six decimals in two words.
    const uint32_t hi = frac / 1000u, lo = frac % 1000u;
    PutWord(p, u'.' | (kTriples[hi] << 16));
    PutWord(p + 4, kTriples[lo]);
    const int zeros = lo != 0u ? kTripleZeros[lo] : 3 + kTripleZeros[hi];
    return p + (frac != 0u ? 7 - zeros : 0);
}

// PutReal for what PutSixDecimals turns away: the rounding to 15 digits in
// general, zero and the non-finite values.
char16_t* PutOtherReal(char16_t* p, double v);

// Writes the text of v at p, which has room for kMaxRealText units, and
// answers its end. Inline, so that the usual value costs no call.
JWW_ALWAYS_INLINE char16_t* PutReal(char16_t* p, double v) {
    // The usual value first: its range test turns away 0, NAN and INF too.
    char16_t* const end = PutSixDecimals(p, v);
    return end != nullptr ? end : PutOtherReal(p, v);
}

}  // namespace jww::detail
