// The text form of numbers in written command lines (see NumberText.h).
#include "gaibu/NumberText.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace {

// The significant digits of a finite non-zero value and its decimal exponent
// E, the value being 0.d1d2d3... x 10^E.
struct TDigits {
    char d[20] = {};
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
        if (*s != '.' && t.n < static_cast<int>(sizeof t.d)) t.d[t.n++] = *s;
        ++s;
    }
    while (t.n > 1 && t.d[t.n - 1] == '0') --t.n;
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

// Rounds v to 15 significant digits, correctly, as RealToText does.
void Round15(double v, TDigits& t) {
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    SplitScientific(buf, r.ptr, t);
}

char16_t* PutAscii(char16_t* p, const char* s) {
    while (*s) *p++ = static_cast<char16_t>(*s++);
    return p;
}

// The digit pairs "00" .. "99": two digits per division halve the work.
constexpr std::array<char16_t, 200> kPairs = [] {
    std::array<char16_t, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[static_cast<std::size_t>(2 * i)] = static_cast<char16_t>(u'0' + i / 10);
        t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char16_t>(u'0' + i % 10);
    }
    return t;
}();

inline void PutPair(char16_t* p, uint32_t v) {
    p[0] = kPairs[2 * v];
    p[1] = kPairs[2 * v + 1];
}

// A whole number below 10^9 without leading zeros.
char16_t* PutBelowBillion(char16_t* p, uint32_t v) {
    char16_t tmp[10];
    char16_t* const end = tmp + 10;
    char16_t* b = end;
    while (v >= 100u) {
        b -= 2;
        PutPair(b, v % 100u);
        v /= 100u;
    }
    if (v >= 10u) {
        b -= 2;
        PutPair(b, v);
    } else {
        *--b = static_cast<char16_t>(u'0' + v);
    }
    while (b < end) *p++ = *b++;
    return p;
}

// Values from 0.0001 to below 1e9 with at most six decimals, the bulk of what
// drawings hold, written straight in fixed notation. m = |v| x 10^6 is then a
// whole number below 10^15, so the decimal m / 10^6 has at most 15
// significant digits. When it reads back as v (the division rounds exactly)
// it is the rounding of v to 15 digits: every decimal of 15 significant
// digits reads back as a double of its own, so no other one lies as close
// to v. Answers nullptr for every other value.
char16_t* PutSixDecimals(char16_t* p, double v) {
    const double a = std::fabs(v);
    if (!(a >= 1e-4 && a < 1e9)) return nullptr;
    const auto m = static_cast<int64_t>(a * 1e6 + 0.5);
    if (static_cast<double>(m) / 1e6 != a) return nullptr;
    if (v < 0) *p++ = u'-';
    p = PutBelowBillion(p, static_cast<uint32_t>(m / 1000000));
    const auto frac = static_cast<uint32_t>(m % 1000000);
    if (frac != 0u) {
        *p++ = u'.';
        PutPair(p, frac / 10000u);
        PutPair(p + 2, frac / 100u % 100u);
        PutPair(p + 4, frac % 100u);
        int places = 6;
        while (p[places - 1] == u'0') --places;  // frac is not 0: a digit stays
        p += places;
    }
    return p;
}

}  // namespace

char16_t* PutIntText(char16_t* p, int32_t v) {
    // Work on the magnitude as unsigned, so that -2147483648 needs no care.
    uint32_t m = static_cast<uint32_t>(v);
    if (v < 0) {
        *p++ = u'-';
        m = 0u - m;
    }
    char16_t tmp[10];
    int k = 0;
    do {
        tmp[k++] = static_cast<char16_t>(u'0' + m % 10u);
        m /= 10u;
    } while (m != 0u);
    while (k > 0) *p++ = tmp[--k];
    return p;
}

char16_t* PutHexText(char16_t* p, int32_t v) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    uint32_t m = static_cast<uint32_t>(v);  // two's complement for negatives
    char16_t tmp[8];
    int k = 0;
    do {
        tmp[k++] = kHex[m & 0xFu];
        m >>= 4;
    } while (m != 0u);
    while (k > 0) *p++ = tmp[--k];
    return p;
}

char16_t* PutRealText(char16_t* p, double v) {
    if (v == 0.0) {  // -0 as well
        *p++ = u'0';
        return p;
    }
    if (std::isnan(v)) return PutAscii(p, "NAN");
    if (std::isinf(v)) return PutAscii(p, v < 0 ? "-INF" : "INF");
    if (char16_t* q = PutSixDecimals(p, v)) return q;

    TDigits t{};
    Round15(v, t);
    if (t.neg) *p++ = u'-';
    if (t.e >= -3 && t.e <= 15) {
        if (t.e <= 0) {
            *p++ = u'0';
            *p++ = u'.';
            for (int i = t.e; i < 0; ++i) *p++ = u'0';
            for (int i = 0; i < t.n; ++i) *p++ = static_cast<char16_t>(t.d[i]);
        } else {
            for (int i = 0; i < t.e; ++i) *p++ = static_cast<char16_t>(i < t.n ? t.d[i] : '0');
            if (t.n > t.e) {
                *p++ = u'.';
                for (int i = t.e; i < t.n; ++i) *p++ = static_cast<char16_t>(t.d[i]);
            }
        }
        return p;
    }
    *p++ = static_cast<char16_t>(t.d[0]);
    if (t.n > 1) {
        *p++ = u'.';
        for (int i = 1; i < t.n; ++i) *p++ = static_cast<char16_t>(t.d[i]);
    }
    *p++ = u'E';
    int ex = t.e - 1;
    if (ex < 0) {
        *p++ = u'-';
        ex = -ex;
    }
    return PutIntText(p, ex);
}

void AppendIntText(std::u16string& out, int32_t v) {
    char16_t buf[kMaxNumberText];
    out.append(buf, PutIntText(buf, v));
}

void AppendHexText(std::u16string& out, int32_t v) {
    char16_t buf[kMaxNumberText];
    out.append(buf, PutHexText(buf, v));
}

void AppendRealText(std::u16string& out, double v) {
    char16_t buf[kMaxNumberText];
    out.append(buf, PutRealText(buf, v));
}
