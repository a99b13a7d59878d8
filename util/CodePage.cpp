#include "util/CodePage.h"

#include "util/AnsiTable.h"
#include "util/VectorOps.h"
#include "util/platform/AnsiCodePage.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Widens a run of ASCII bytes. Exchange files are mostly ASCII, so this is
// where reading spends its time; sixteen bytes go in one step where the
// processor has the instructions for it.
void AppendAscii(const unsigned char* p, std::size_t len, std::u16string& out) {
    const std::size_t old = out.size();
    out.resize(old + len);
    char16_t* dst = out.data() + old;
    std::size_t k = 0;
    for (; k + 16 <= len; k += 16) jww::detail::WidenBytes16(p + k, dst + k);
    for (; k < len; ++k) dst[k] = p[k];
}

// Length of the run of ASCII bytes at p.
std::size_t AsciiRun(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const unsigned high = jww::detail::BytesNonAscii(jww::detail::LoadBytes16(p + i));
        if (high != 0) return i + static_cast<std::size_t>(std::countr_zero(high));
    }
    // The rest eight bytes at a time: a high bit in any byte of the word
    // (SWAR high-bit test).
    while (i + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

void AppendUtf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

void AnsiToUtf16(std::string_view bytes, std::u16string& out) {
    if (jww::detail::DecodeAnsiCached(bytes, out)) return;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t ascii = AsciiRun(p + i, n - i);
        if (ascii > 0) {
            AppendAscii(p + i, ascii, out);
            i += ascii;
            if (i >= n) break;
        }
        // A run of whole characters up to the next ASCII character. A trail
        // byte may lie in the ASCII range, so a lead byte always takes the
        // byte after it into the run.
        std::size_t j = i;
        while (j < n && p[j] >= 0x80)
            j += (jww::platform::IsAnsiLeadByte(p[j]) && j + 1 < n) ? 2 : 1;
        jww::detail::DecodeAnsiRunCached(p + i, j - i, out);
        i = j;
    }
}

void Utf8ToUtf16(std::string_view bytes, std::u16string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t ascii = AsciiRun(p + i, n - i);
        if (ascii > 0) {
            AppendAscii(p + i, ascii, out);
            i += ascii;
            if (i >= n) break;
        }
        const unsigned char c = p[i];
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0Fu;
            if (c == 0xE0)
                lo = 0xA0;  // no overlong forms
            else if (c == 0xED)
                hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
            if (c == 0xF0)
                lo = 0x90;  // no overlong forms
            else if (c == 0xF4)
                hi = 0x8F;  // nothing beyond U+10FFFF
        } else {
            out.push_back(kReplacement);  // a stray continuation or invalid byte
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; a sequence broken off
        // early becomes one U+FFFD and decoding resumes at the breaking byte.
        std::size_t k = 1;
        for (; k < len && i + k < n; ++k) {
            const unsigned char t = p[i + k];
            if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) break;
            cp = (cp << 6) | (t & 0x3Fu);
        }
        if (k < len) {
            out.push_back(kReplacement);
            i += k;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
}

void Utf16ToAnsi(std::u16string_view text, std::string& out) {
    const char16_t* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        while (i < n && p[i] < 0x80) out.push_back(static_cast<char>(p[i++]));
        if (i >= n) break;
        // Surrogates are above U+007F, so a pair never splits between runs.
        std::size_t j = i;
        while (j < n && p[j] >= 0x80) ++j;
        jww::detail::EncodeAnsiRunCached(p + i, j - i, out);
        i = j;
    }
}

void Utf16ToUtf8(std::u16string_view text, std::string& out) {
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
            const uint32_t cp = 0x10000u + ((static_cast<uint32_t>(c) - 0xD800u) << 10) +
                                (static_cast<uint32_t>(text[i + 1]) - 0xDC00u);
            AppendUtf8(cp, out);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            AppendUtf8(kReplacement, out);
        } else {
            AppendUtf8(c, out);
        }
    }
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    Utf16ToUtf8(text, out);
    return out;
}

std::u16string FromUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    Utf8ToUtf16(bytes, out);
    return out;
}
