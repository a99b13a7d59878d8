// The one formatter of real numbers (see RealText.h): the rounding to 15
// significant digits and the layout of what the six-decimal shortcut turns
// away.
#include "util/RealText.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "util/Compiler.h"

using jww::detail::kTriples;
using jww::detail::PutWord;

namespace {

// The significant digits of a finite non-zero value and its decimal exponent
// E, the value being 0.d1d2d3... x 10^E.
struct TDigits {
    // The fifteen digits, '0' past the n significant ones, and room past
    // them for moves of sixteen units.
    char16_t d[32] = {};
    int n = 0;  // number of digits, 1 .. 15, no trailing zeros
    int e = 0;  // E
    bool neg = false;
};

// Splits the scientific text of to_chars ("-1.25e+05", "1e-05") into digits
// and exponent, dropping trailing zeros of the digit string.
void SplitScientific(const char* s, const char* end, TDigits& t) {
    t.neg = false;
    t.n = 0;
    if (s < end && *s == '-') {
        t.neg = true;
        ++s;
    }
    while (s < end && *s != 'e') {
        if (*s != '.' && t.n < 15) t.d[t.n++] = static_cast<char16_t>(*s);
        ++s;
    }
    for (int i = t.n; i < 15; ++i) t.d[i] = u'0';
    while (t.n > 1 && t.d[t.n - 1] == u'0') --t.n;
    int ex = 0;
    bool exNeg = false;
    if (s < end) ++s;  // 'e'
    if (s < end && (*s == '+' || *s == '-')) {
        exNeg = *s == '-';
        ++s;
    }
    for (; s < end; ++s) ex = ex * 10 + (*s - '0');
    t.e = (exNeg ? -ex : ex) + 1;
}

// 5^k for k = 0 .. 27, all below 2^63.
constexpr std::array<uint64_t, 28> kPow5 = [] {
    std::array<uint64_t, 28> t{};
    uint64_t p = 1;
    for (auto& x : t) {
        x = p;
        p *= 5;
    }
    return t;
}();

#if JWW_HAS_UINT128
using jww::detail::TUInt128;
#endif

constexpr uint64_t kE14 = 100000000000000ULL;   // 10^14
constexpr uint64_t kE15 = 1000000000000000ULL;  // 10^15

// The rounding of a (finite, from 1e-13 to below 1e15) to 15 significant
// digits, by exact integer arithmetic: with a = M x 2^E, the value
// a x 10^k = M x 5^k x 2^(E+k) is held whole in 128 bits for k <= 27, so
// the digits and the rounding (half to even, as to_chars rounds the exact
// binary value) are exact. Answers q, 10^14 <= q < 10^15, and e with
// a ~ q x 10^(e-14); false outside that range, for the general path.
bool Round15Exact(double a, uint64_t& q, int& e) {
#if !JWW_HAS_UINT128
    (void)a;
    (void)q;
    (void)e;
    return false;
#else
    const auto bits = std::bit_cast<uint64_t>(a);
    const auto be = static_cast<int>(bits >> 52) & 0x7FF;
    if (be == 0 || be == 0x7FF) return false;  // subnormal or not finite
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int e2 = be - 1075;  // a = m x 2^e2
    // log10(2) ~ 78913 / 2^18: a first guess, off by at most one.
    e = ((be - 1023) * 78913) >> 18;
    for (int tries = 0; tries < 3; ++tries) {
        const int k = 14 - e;
        if (k < 0 || k > 27) return false;
        const TUInt128 p = static_cast<TUInt128>(m) * kPow5[static_cast<std::size_t>(k)];
        const int s = e2 + k;
        TUInt128 whole = 0;
        TUInt128 rest = 0;
        TUInt128 half = 0;
        if (s >= 0) {
            if (s >= 64 || (p >> (127 - s)) != 0) {  // far above 10^15
                ++e;
                continue;
            }
            whole = p << s;
        } else if (-s >= 127) {
            whole = 0;  // far below 10^14
        } else {
            whole = p >> -s;
            rest = p & ((static_cast<TUInt128>(1) << -s) - 1);
            half = static_cast<TUInt128>(1) << (-s - 1);
        }
        if (whole >= kE15) {
            ++e;
            continue;
        }
        if (whole < kE14) {
            --e;
            continue;
        }
        q = static_cast<uint64_t>(whole);
        if (rest > half || (rest == half && half != 0 && (q & 1) != 0)) ++q;
        if (q == kE15) {
            q = kE14;
            ++e;
        }
        return true;
    }
    return false;
#endif
}

// Rounds v to 15 significant digits, correctly, as RealToText does.
void Round15(double v, TDigits& t) {
    uint64_t q = 0;
    int e = 0;
    if (Round15Exact(std::fabs(v), q, e)) {
        t.neg = v < 0;
        // Fifteen digits, three at a time.
        const auto hi = static_cast<uint32_t>(q / 1000000000u);  // 6 digits
        const auto lo = static_cast<uint32_t>(q % 1000000000u);  // 9 digits
        PutWord(t.d, kTriples[hi / 1000u]);
        PutWord(t.d + 3, kTriples[hi % 1000u]);
        PutWord(t.d + 6, kTriples[lo / 1000000u]);
        PutWord(t.d + 9, kTriples[lo / 1000u % 1000u]);
        PutWord(t.d + 12, kTriples[lo % 1000u]);
        t.n = 15;
        while (t.n > 1 && t.d[t.n - 1] == u'0') --t.n;
        t.e = e + 1;
        return;
    }
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    SplitScientific(buf, r.ptr, t);
}

char16_t* PutAscii(char16_t* p, const char* s) {
    while (*s) *p++ = static_cast<char16_t>(*s++);
    return p;
}

// The digits of the exponent of E notation, at most 324.
char16_t* PutExponent(char16_t* p, int ex) {
    if (ex >= 100) *p++ = static_cast<char16_t>(u'0' + ex / 100);
    if (ex >= 10) *p++ = static_cast<char16_t>(u'0' + ex / 10 % 10);
    *p++ = static_cast<char16_t>(u'0' + ex % 10);
    return p;
}

}  // namespace

char16_t* jww::detail::PutOtherReal(char16_t* p, double v) {
    if (v == 0.0) {  // -0 as well
        *p++ = u'0';
        return p;
    }
    if (std::isnan(v)) return PutAscii(p, "NAN");
    // An infinity as a number beyond the doubles, which reads back as the
    // same infinity: a file read and written again keeps its values, where
    // a word such as "INF" would read back as 0.
    if (std::isinf(v)) return PutAscii(p, v < 0 ? "-1E309" : "1E309");

    TDigits t{};
    Round15(v, t);
    if (t.neg) *p++ = u'-';
    if (t.e >= 1 && t.e <= 15) {
        // Digits before the point and after it, each moved whole. At most 24
        // units are written: sixteen decimals' room only when the whole part
        // is short, eight otherwise (there are no more then).
        std::memcpy(p, t.d, 16 * sizeof(char16_t));
        p += t.e;
        if (t.n <= t.e) return p;
        *p++ = u'.';
        std::memcpy(p, t.d + t.e, (t.e <= 6 ? 16 : 8) * sizeof(char16_t));
        return p + (t.n - t.e);
    }
    if (t.e >= -3 && t.e <= 0) {
        *p++ = u'0';
        *p++ = u'.';
        for (int i = t.e; i < 0; ++i) *p++ = u'0';
        for (int i = 0; i < t.n; ++i) *p++ = t.d[i];
        return p;
    }
    *p++ = t.d[0];
    if (t.n > 1) {
        *p++ = u'.';
        for (int i = 1; i < t.n; ++i) *p++ = t.d[i];
    }
    *p++ = u'E';
    int ex = t.e - 1;
    if (ex < 0) {
        *p++ = u'-';
        ex = -ex;
    }
    return PutExponent(p, ex);
}
