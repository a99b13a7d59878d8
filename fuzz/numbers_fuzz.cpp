// The number routines on any text and any double.
//
//   - TextToInt and TextToReal against a plain reading of their syntax: an
//     invalid text gives 0, a valid one its value (TextToReal the correctly
//     rounded one);
//   - IntToText reads back with TextToInt as the same integer;
//   - RealToText: its text reads back with TextToReal as the value rounded
//     to 15 significant digits, and that value is written as the same text
//     again; the number text of the writer is the same text.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "gaibu/write/NumberText.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"

using namespace jww::detail;

namespace {

bool Digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool HexDigit(char16_t c) {
    return Digit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The integer syntax read plainly; nullopt for an invalid text.
std::optional<int32_t> RefInt(std::u16string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
    bool hex = false;
    if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i == s.size()) return std::nullopt;
    uint64_t v = 0;
    int significant = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (hex ? !HexDigit(c) : !Digit(c)) return std::nullopt;
        const unsigned d = Digit(c) ? c - u'0' : (c | 0x20) - u'a' + 10;
        if (v == 0 && d == 0) continue;
        if (++significant > (hex ? 8 : 10)) return std::nullopt;
        v = v * (hex ? 16 : 10) + d;
    }
    if (hex) {
        uint32_t bits = static_cast<uint32_t>(v);
        if (neg) bits = 0u - bits;
        return static_cast<int32_t>(bits);
    }
    const int64_t signedV = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    if (signedV < INT32_MIN || signedV > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(signedV);
}

// Whether a text is a real number of the syntax; its bytes from the sign on
// for from_chars.
std::optional<std::string> RefRealText(std::u16string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    std::string out;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-') out += '-';
        ++i;
    }
    if (i == s.size()) return std::nullopt;
    std::size_t digits = 0;
    for (; i < s.size() && Digit(s[i]); ++i, ++digits) out += static_cast<char>(s[i]);
    if (i < s.size() && s[i] == u'.') {
        out += '.';
        for (++i; i < s.size() && Digit(s[i]); ++i, ++digits) out += static_cast<char>(s[i]);
    }
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        out += 'e';
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) out += static_cast<char>(s[i++]);
        if (i == s.size() || !Digit(s[i])) return std::nullopt;
        for (; i < s.size() && Digit(s[i]); ++i) out += static_cast<char>(s[i]);
    }
    if (i != s.size()) return std::nullopt;
    if (digits == 0) return std::nullopt;
    return out;
}

bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

void CheckText(std::u16string_view s) {
    const std::string shown = ToUtf8(std::u16string(s));

    const int32_t i = TextToInt(s);
    const std::optional<int32_t> ri = RefInt(s);
    FUZZ_CHECK(i == ri.value_or(0), "TextToInt of '" + shown + "'");

    const double r = TextToReal(s);
    const std::optional<std::string> rt = RefRealText(s);
    if (!rt) {
        FUZZ_CHECK(SameBits(r, 0.0), "TextToReal of the invalid '" + shown + "' is 0");
    } else {
        double want = 0;
        // from_chars takes no "+" in the exponent's place of a sign only;
        // the text was built without a leading "+".
        const auto res = std::from_chars(rt->data(), rt->data() + rt->size(), want);
        FUZZ_CHECK(res.ptr == rt->data() + rt->size(), "reference reading of '" + shown + "'");
        // Beyond the range of a double the answer is the implementer's.
        if (res.ec == std::errc{}) FUZZ_CHECK(SameBits(r, want), "TextToReal of '" + shown + "'");
    }
    if (ri) FUZZ_CHECK(TextToInt(IntToText(*ri)) == *ri, "IntToText reads back");
}

void CheckReal(double v) {
    const std::u16string t = RealToText(v);
    const std::string shown = ToUtf8(t);
    std::u16string viaWriter;
    AppendRealText(viaWriter, v);
    FUZZ_CHECK(viaWriter == t, "the writer's number text is RealToText's: " + shown);
    if (std::isinf(v)) FUZZ_CHECK(TextToReal(t) == v, "an infinity reads back: " + shown);
    if (!std::isfinite(v)) return;

    // The value rounded to 15 significant digits, as a double.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", v);
    double rounded = 0;
    if (std::from_chars(buf, buf + std::strlen(buf), rounded).ec != std::errc{}) {
        // Rounded to 15 digits the value leaves the range of a double
        // (1.79769313486232E308 is beyond the largest): what reading that
        // text gives is the implementer's choice.
        return;
    }

    const double back = TextToReal(t);
    if (v == 0) {
        FUZZ_CHECK(t == u"0", "zero is written 0");
        return;
    }
    FUZZ_CHECK(back == rounded,
               "RealToText of " + std::string(buf) + " reads back as its 15 digits: " + shown);
    FUZZ_CHECK(RealToText(back) == t, "the value read back is written the same: " + shown);
    FUZZ_CHECK(t.size() <= kMaxNumberText, "number text length: " + shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The input as a text, one byte a code unit; bytes from 0x80 up stand
    // for code units that are not ASCII, the full-width digits among them.
    std::u16string s;
    s.reserve(size);
    for (std::size_t k = 0; k < size; ++k)
        s += data[k] < 0x80 ? static_cast<char16_t>(data[k])
                            : static_cast<char16_t>(0xFF00 + data[k] - 0x80);
    CheckText(s);

    // Every eight bytes as a double, and the value the text gave.
    for (std::size_t k = 0; k + 8 <= size; k += 8) {
        uint64_t bits;
        std::memcpy(&bits, data + k, 8);
        CheckReal(std::bit_cast<double>(bits));
    }
    CheckReal(TextToReal(s));
    return 0;
}
