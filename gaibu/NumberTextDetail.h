// Private to the library: the number text of the usual coordinate, inline,
// for the writer's lines of numbers (see NumberText.h for the forms).
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jwwnumber {

// The digit pairs "00" .. "99": two digits per division halve the work.
constexpr std::array<char16_t, 200> kPairs = [] {
    std::array<char16_t, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[static_cast<std::size_t>(2 * i)] = static_cast<char16_t>(u'0' + i / 10);
        t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char16_t>(u'0' + i % 10);
    }
    return t;
}();

// Trailing zeros of the two digits of 0 .. 99 (2 for 0).
constexpr std::array<uint8_t, 100> kPairZeros = [] {
    std::array<uint8_t, 100> t{};
    for (int i = 0; i < 100; ++i) t[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i == 0 ? 2 : i % 10 == 0 ? 1 : 0);
    return t;
}();

inline void PutPair(char16_t* p, uint32_t v) {
    p[0] = kPairs[2 * v];
    p[1] = kPairs[2 * v + 1];
}

// The two digits of 0 .. 99 as two code units in one word, the first in
// the low half.
constexpr std::array<uint32_t, 100> kPairWords = [] {
    std::array<uint32_t, 100> t{};
    for (uint32_t i = 0; i < 100; ++i) t[i] = (u'0' + i / 10) | (uint32_t{u'0' + i % 10} << 16);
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
// put together in machine words, stored whole, and the end is then set to
// where the number really ends; what lies beyond is scribbled on.
[[gnu::always_inline]] inline char16_t* PutSixDecimals(char16_t* p, double v) {
    const double a = std::fabs(v);
    if (!(a >= 1e-4 && a < 1e9)) return nullptr;
    // a x 10^6 to the nearest whole number, in double: below 2^52, adding
    // and taking away 2^52 leaves no fraction. It is ready for the test
    // sooner than a conversion to an integer and back would be.
    const double md = (a * 1e6 + 0x1p52) - 0x1p52;
    if (md / 1e6 != a) return nullptr;
    const auto m = static_cast<int64_t>(md);
    const auto ip = static_cast<uint32_t>(m / 1000000);
    const auto frac = static_cast<uint32_t>(m % 1000000);

    *p = u'-';
    p += v < 0;
    int n;
    if (ip < 10000u) {
        n = 1 + (ip >= 10u) + (ip >= 100u) + (ip >= 1000u);
        const uint64_t digits = kPairWords[ip / 100u] | (uint64_t{kPairWords[ip % 100u]} << 32);
        PutWord(p, digits >> (16 * (4 - n)));  // leading zeros shifted out
    } else {
        char16_t tmp[9];
        tmp[0] = static_cast<char16_t>(u'0' + ip / 100000000u);
        const uint32_t r = ip % 100000000u;
        PutPair(tmp + 1, r / 1000000u);
        PutPair(tmp + 3, r / 10000u % 100u);
        PutPair(tmp + 5, r / 100u % 100u);
        PutPair(tmp + 7, r % 100u);
        n = 5 + (ip >= 100000u) + (ip >= 1000000u) + (ip >= 10000000u) + (ip >= 100000000u);
        std::memcpy(p, tmp + 9 - n, static_cast<std::size_t>(n) * sizeof(char16_t));
    }
    p += n;

    const uint32_t d12 = kPairWords[frac / 10000u];
    const uint32_t d34 = kPairWords[frac / 100u % 100u];
    const uint32_t d56 = kPairWords[frac % 100u];
    // ".d1d2d3" and "d4d5d6": the point and six decimals in two words.
    PutWord(p, u'.' | (uint64_t{d12} << 16) | (uint64_t{d34 & 0xFFFFu} << 48));
    PutWord(p + 4, (d34 >> 16) | (uint64_t{d56} << 16));
    const uint32_t p2 = frac / 100u % 100u, p3 = frac % 100u;
    const int zeros = p3 != 0u ? kPairZeros[p3] : p2 != 0u ? 2 + kPairZeros[p2] : 4 + kPairZeros[frac / 10000u];
    return p + (frac != 0u ? 7 - zeros : 0);
}

// PutRealText for what PutSixDecimals turns away.
char16_t* PutOtherRealText(char16_t* p, double v);

}  // namespace jwwnumber
