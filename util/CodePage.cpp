#include "util/CodePage.h"

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// iconv speaks UTF-16 in bytes; naming the native byte order lets its output
// be copied straight into char16_t units.
constexpr const char* kUtf16Native =
    std::endian::native == std::endian::big ? "UTF-16BE" : "UTF-16LE";

// One conversion descriptor, opened on first use and kept for the life of
// the thread: opening one costs far more than a short conversion.
class TIconv {
public:
    TIconv(const char* to, const char* from) : to_(to), from_(from) {}
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    ~TIconv()
    {
        if (opened_ && cd_ != Invalid()) iconv_close(cd_);
    }

    // The descriptor in its initial shift state, or nullptr when this system
    // has no such conversion.
    iconv_t* Get()
    {
        if (!opened_) {
            cd_ = iconv_open(to_, from_);
            opened_ = true;
        }
        if (cd_ == Invalid()) return nullptr;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return &cd_;
    }

private:
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

    const char* to_;
    const char* from_;
    iconv_t cd_ = Invalid();
    bool opened_ = false;
};

TIconv& FromCp932()
{
    thread_local TIconv conv(kUtf16Native, "CP932");
    return conv;
}

TIconv& ToCp932()
{
    thread_local TIconv conv("CP932", kUtf16Native);
    return conv;
}

constexpr bool IsCp932Lead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr bool IsCp932Trail(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Widens a run of ASCII bytes. Exchange files are mostly ASCII, so this is
// where reading spends its time; sixteen bytes go in one step where the
// processor has the instructions for it.
void AppendAscii(const unsigned char* p, std::size_t len, std::u16string& out)
{
    const std::size_t old = out.size();
    out.resize(old + len);
    char16_t* dst = out.data() + old;
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= len; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; k < len; ++k) dst[k] = p[k];
}

// Length of the run of ASCII bytes at p.
std::size_t AsciiRun(const unsigned char* p, std::size_t n)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    while (i + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

// Decodes a run of whole code page 932 characters through iconv. A byte that
// cannot start a character becomes one U+FFFD; a lead byte with a proper
// trail byte that maps to nothing becomes one U+FFFD for the pair.
void DecodeCp932Run(const unsigned char* p, std::size_t n, std::u16string& out)
{
    iconv_t* cd = FromCp932().Get();
    char16_t buf[256];
    char* in = const_cast<char*>(reinterpret_cast<const char*>(p));
    std::size_t inLeft = n;
    while (inLeft > 0) {
        std::size_t res = static_cast<std::size_t>(-1);
        int err = EILSEQ;
        if (cd) {
            char* outp = reinterpret_cast<char*>(buf);
            std::size_t outLeft = sizeof buf;
            res = iconv(*cd, &in, &inLeft, &outp, &outLeft);
            err = errno;
            out.append(buf, static_cast<std::size_t>(reinterpret_cast<char16_t*>(outp) - buf));
        }
        if (res != static_cast<std::size_t>(-1)) break;
        if (cd && err == E2BIG) continue;
        if (inLeft == 0) break;
        const auto* b = reinterpret_cast<const unsigned char*>(in);
        std::size_t skip = 1;
        if (inLeft >= 2 && IsCp932Lead(b[0]) && IsCp932Trail(b[1])) skip = 2;
        if (!cd && b[0] >= 0xA1 && b[0] <= 0xDF) {
            // Half-width katakana are single bytes; keep them even without
            // a converter.
            out.push_back(static_cast<char16_t>(0xFF61 + (b[0] - 0xA1)));
        } else {
            out.push_back(kReplacement);
        }
        in += skip;
        inLeft -= skip;
        if (cd) iconv(*cd, nullptr, nullptr, nullptr, nullptr);
    }
}

// Encodes a run of non-ASCII UTF-16 units through iconv; what code page 932
// cannot hold becomes "?", one per character (a surrogate pair is one).
void EncodeCp932Run(const char16_t* p, std::size_t n, std::string& out)
{
    iconv_t* cd = ToCp932().Get();
    char buf[512];
    char* in = const_cast<char*>(reinterpret_cast<const char*>(p));
    std::size_t inLeft = n * sizeof(char16_t);
    while (inLeft >= sizeof(char16_t)) {
        std::size_t res = static_cast<std::size_t>(-1);
        int err = EILSEQ;
        if (cd) {
            char* outp = buf;
            std::size_t outLeft = sizeof buf;
            res = iconv(*cd, &in, &inLeft, &outp, &outLeft);
            err = errno;
            out.append(buf, static_cast<std::size_t>(outp - buf));
        }
        if (res != static_cast<std::size_t>(-1)) break;
        if (cd && err == E2BIG) continue;
        if (inLeft < sizeof(char16_t)) break;
        char16_t units[2] = {0, 0};
        std::memcpy(units, in, inLeft >= 4 ? 4 : 2);
        std::size_t skip = 1;
        if (inLeft >= 4 && IsHighSurrogate(units[0]) && IsLowSurrogate(units[1])) skip = 2;
        out.push_back('?');
        in += skip * sizeof(char16_t);
        inLeft -= skip * sizeof(char16_t);
        if (cd) iconv(*cd, nullptr, nullptr, nullptr, nullptr);
    }
}

void AppendUtf8(uint32_t cp, std::string& out)
{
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

void Cp932ToUtf16(std::string_view bytes, std::u16string& out)
{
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
        while (j < n && p[j] >= 0x80) j += (IsCp932Lead(p[j]) && j + 1 < n) ? 2 : 1;
        DecodeCp932Run(p + i, j - i, out);
        i = j;
    }
}

void Utf8ToUtf16(std::string_view bytes, std::u16string& out)
{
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
            if (c == 0xE0) lo = 0xA0;       // no overlong forms
            else if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
            if (c == 0xF0) lo = 0x90;       // no overlong forms
            else if (c == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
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

void Utf16ToCp932(std::u16string_view text, std::string& out)
{
    const char16_t* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        while (i < n && p[i] < 0x80) out.push_back(static_cast<char>(p[i++]));
        if (i >= n) break;
        // Surrogates are above U+007F, so a pair never splits between runs.
        std::size_t j = i;
        while (j < n && p[j] >= 0x80) ++j;
        EncodeCp932Run(p + i, j - i, out);
        i = j;
    }
}

void Utf16ToUtf8(std::u16string_view text, std::string& out)
{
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

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    Utf16ToUtf8(text, out);
    return out;
}

std::u16string FromUtf8(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    Utf8ToUtf16(bytes, out);
    return out;
}
