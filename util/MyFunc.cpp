#include "util/MyFunc.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "util/CodePage.h"
#include "util/RealText.h"
#include "util/platform/Files.h"

namespace {

// Numbers in the exchange file are short tokens; this covers every sensible
// one without touching the heap. Longer texts take a heap buffer.
constexpr std::size_t kStackDigits = 128;

constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

constexpr bool IsHexDigit(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Widens ASCII into a UTF-16 text.
std::u16string Widen(const char* first, const char* last) { return std::u16string(first, last); }

}  // namespace

int32_t TextToInt(std::u16string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && s[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n) return 0;  // a sign or prefix without digits

    // Leading zeros carry no value; after them at most eight hexadecimal or
    // ten decimal digits can still fit in 32 bits.
    while (i < n && s[i] == u'0') ++i;
    char buf[16];
    std::size_t len = 0;
    const std::size_t maxDigits = hex ? 8 : 10;
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (hex ? !IsHexDigit(c) : !IsDigit(c)) return 0;
        if (len == maxDigits) return 0;  // too many significant digits
        buf[len++] = static_cast<char>(c);
    }
    if (len == 0) return 0;  // zeros only

    uint64_t magnitude = 0;
    const auto res = std::from_chars(buf, buf + len, magnitude, hex ? 16 : 10);
    if (res.ec != std::errc{} || res.ptr != buf + len) return 0;

    if (hex) {
        // The digits give a 32-bit pattern; "-" negates it with wrap-around.
        uint32_t bits = static_cast<uint32_t>(magnitude);
        if (negative) bits = 0u - bits;
        return static_cast<int32_t>(bits);
    }
    if (negative) {
        if (magnitude > 2147483648ull) return 0;
        return static_cast<int32_t>(0u - static_cast<uint32_t>(magnitude));
    }
    if (magnitude > 2147483647ull) return 0;
    return static_cast<int32_t>(magnitude);
}

std::u16string IntToText(int32_t v) {
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return Widen(buf, res.ptr);
}

namespace {

// The value of an already validated real text (ASCII, no '+', no blanks).
// `magnitudeExp` is the decimal exponent of the first significant digit,
// used only to tell overflow from underflow.
double ParseValidatedReal(const char* first, const char* last, bool negative,
                          long long magnitudeExp) {
    double value = 0.0;
    const auto res = std::from_chars(first, last, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // The digits are beyond what a double holds; the conversion leaves
        // the value alone, so decide from the size of the number which way.
        value = magnitudeExp > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }
    if (res.ec != std::errc{}) return 0.0;
    return value;
}

}  // namespace

double TextToReal(std::u16string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && s[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    if (i >= n) return 0.0;

    // Validate the syntax and, on the way, gather the digits as an integer
    // mantissa. Up to 19 digits it cannot wrap; longer texts are checked
    // below and go the slow way.
    const std::size_t start = i;
    uint64_t mantissa = 0;
    while (i < n) {
        const unsigned d = static_cast<unsigned>(s[i]) - u'0';
        if (d > 9) break;
        mantissa = mantissa * 10 + d;
        ++i;
    }
    const std::size_t intDigits = i - start;
    std::size_t fracDigits = 0;
    if (i < n && s[i] == u'.') {
        ++i;
        const std::size_t fracStart = i;
        while (i < n) {
            const unsigned d = static_cast<unsigned>(s[i]) - u'0';
            if (d > 9) break;
            mantissa = mantissa * 10 + d;
            ++i;
        }
        fracDigits = i - fracStart;
    }
    long long exponent = 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) {
            expNegative = s[i] == u'-';
            ++i;
        }
        if (i >= n || !IsDigit(s[i])) return 0.0;  // exponent without digits
        while (i < n && IsDigit(s[i])) {
            // Saturate: a huge exponent only needs to stay huge.
            if (exponent < 100000000) exponent = exponent * 10 + (s[i] - u'0');
            ++i;
        }
        if (expNegative) exponent = -exponent;
    }
    if (i != n) return 0.0;                       // anything after the number
    if (intDigits + fracDigits == 0) return 0.0;  // '.', 'e5' and the like: no digits, value 0

    // The usual coordinate: a mantissa up to 2^53 and a power of ten up to
    // 10^22 are both exact doubles, so one multiplication or division gives
    // the correctly rounded value, the same that from_chars would give.
    const long long e10 = exponent - static_cast<long long>(fracDigits);
    if (intDigits + fracDigits <= 19 && mantissa <= (uint64_t{1} << 53) && e10 >= -22 &&
        e10 <= 22) {
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double m = static_cast<double>(mantissa);
        const double v = e10 >= 0 ? m * kPow10[e10] : m / kPow10[-e10];
        return negative ? -v : v;
    }

    // Everything else goes to from_chars as bytes; it applies the sign
    // itself so that "-0" stays negative zero.
    const std::size_t len = (n - start) + (negative ? 1 : 0);
    char stackBuf[kStackDigits];
    std::string heapBuf;
    char* buf = stackBuf;
    if (len > kStackDigits) {
        heapBuf.resize(len);
        buf = heapBuf.data();
    }
    std::size_t k = 0;
    if (negative) buf[k++] = '-';
    for (std::size_t j = start; j < n; ++j) buf[k++] = static_cast<char>(s[j]);

    // Decimal exponent of the first significant digit: positive means the
    // value is large, negative means it is small.
    long long magnitudeExp = 0;
    long long position = 0;
    for (std::size_t j = start; j < n && s[j] != u'e' && s[j] != u'E'; ++j) {
        if (s[j] == u'.') continue;
        if (s[j] != u'0') {
            magnitudeExp = static_cast<long long>(intDigits) - position + exponent;
            break;
        }
        ++position;
    }
    return ParseValidatedReal(buf, buf + k, negative, magnitudeExp);
}

std::u16string RealToText(double v) {
    // The writer's command lines hold the same text: one formatter for both.
    char16_t buf[jww::detail::kMaxRealText];
    return std::u16string(buf, jww::detail::PutReal(buf, v));
}

double RoundReal(double value, int32_t digits, int32_t mode) {
    long double factor = 1.0L;
    if (digits >= 1 && digits <= 14)
        for (int32_t d = 0; d < digits; ++d) factor *= 10.0L;
    const long double addend = mode == 0 ? 0.0L : (mode == 1 ? 0.9L : 0.5L);
    const long double scaled = std::fabs(static_cast<long double>(value)) * factor + addend;
    const double q = static_cast<double>(std::trunc(scaled) / factor);
    return value < 0 ? -q : q;
}

double PointDistance(double x1, double y1, double x2, double y2) {
    const long double dx = static_cast<long double>(x2) - static_cast<long double>(x1);
    const long double dy = static_cast<long double>(y2) - static_cast<long double>(y1);
    return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

int32_t TextLength(std::u16string_view s) {
    constexpr std::size_t kMax = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(s.size() < kMax ? s.size() : kMax);
}

std::u16string CharAt(std::u16string_view s, int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= s.size()) return {};
    return std::u16string(1, s[static_cast<std::size_t>(index)]);
}

int32_t TextPos(std::u16string_view part, std::u16string_view s) {
    if (part.empty() || s.empty()) return -1;
    const std::size_t at = s.find(part);
    if (at == std::u16string_view::npos ||
        at > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return -1;
    return static_cast<int32_t>(at);
}

std::u16string TextFrom(std::u16string_view s, int32_t start) {
    const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
    if (from >= s.size()) return {};
    return std::u16string(s.substr(from));
}

std::u16string TextMid(std::u16string_view s, int32_t start, int32_t count) {
    if (count < 0) return {};
    const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
    if (from >= s.size()) return {};
    return std::u16string(s.substr(from, static_cast<std::size_t>(count)));
}

std::u16string RemoveBlanks(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (const char16_t c : s)
        if (c > u' ' && c != u'\u3000') out.push_back(c);
    return out;
}

bool IsHalfWidth(std::u16string_view s) {
    // An ordinal comparison with the bounds of both ranges; for the single
    // code units that callers pass this is a plain range test.
    constexpr std::u16string_view asciiLo = u" ", asciiHi = u"~";
    constexpr std::u16string_view kanaLo = u"\uFF61", kanaHi = u"\uFF9F";
    return (s >= asciiLo && s <= asciiHi) || (s >= kanaLo && s <= kanaHi);
}

int32_t SurrogateKind(std::u16string_view s) {
    if (s.empty()) return 0;
    const char16_t c = s[0];
    if (c >= 0xD800 && c <= 0xDBFF) return 1;
    if (c >= 0xDC00 && c <= 0xDFFF) return 2;
    return 0;
}

bool ExistFile(std::u16string_view name) { return jww::platform::IsRegularFile(name); }

// The system's deletion refuses folders and reports missing files, denied
// access and files in use.
bool RemoveFile(std::u16string_view name) { return jww::platform::DeleteFileAt(name); }

int32_t MakeRGB(int32_t r, int32_t g, int32_t b) {
    const uint32_t v = static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                       static_cast<uint32_t>(b) * 65536u;
    return static_cast<int32_t>(v);
}
