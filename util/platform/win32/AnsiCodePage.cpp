// The ANSI code page of Windows (GetACP: 932 on Japanese systems), converted
// by the system's own converters. A run goes through in one call when it is
// valid throughout; otherwise character by character, so that each bad
// character becomes exactly one U+FFFD or "?".
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "util/platform/AnsiCodePage.h"

#include <climits>

namespace jww::platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Trail bytes of the double-byte code pages all lie in 0x40 .. 0xFC; a
// lead byte followed by anything else stands alone, and the byte after it
// starts the next character.
constexpr bool CanTrail(unsigned char b) { return b >= 0x40 && b != 0x7F && b <= 0xFC; }

// The code page and its lead bytes, asked once: the system's settings do
// not change while the program runs, and the reader asks for every byte.
struct TCodePageInfo {
    unsigned acp = ::GetACP();
    bool lead[256] = {};
    TCodePageInfo() {
        if (acp == CP_UTF8) return;
        for (int b = 0x80; b < 256; ++b)
            lead[b] = ::IsDBCSLeadByteEx(acp, static_cast<BYTE>(b)) != 0;
    }
};

const TCodePageInfo& Info() {
    static const TCodePageInfo info;
    return info;
}

// Decodes a piece; false when it holds an invalid sequence.
bool DecodePiece(const unsigned char* p, std::size_t n, std::u16string& out) {
    const auto* s = reinterpret_cast<const char*>(p);
    const int len = static_cast<int>(n);
    const int want = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, s, len, nullptr, 0);
    if (want <= 0) return false;
    const std::size_t old = out.size();
    out.resize(old + static_cast<std::size_t>(want));
    ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, s, len,
                          reinterpret_cast<wchar_t*>(out.data() + old), want);
    return true;
}

// Encodes a piece; false when a character has no form in the code page.
bool EncodePiece(const char16_t* p, std::size_t n, std::string& out) {
    const auto* s = reinterpret_cast<const wchar_t*>(p);
    const int len = static_cast<int>(n);
    const bool utf8 = Info().acp == CP_UTF8;
    // UTF-8 takes neither flags nor a default character; only lone
    // surrogates have no form there.
    if (utf8) {
        for (std::size_t i = 0; i < n; ++i) {
            if (IsHighSurrogate(p[i]) && i + 1 < n && IsLowSurrogate(p[i + 1]))
                ++i;
            else if (IsHighSurrogate(p[i]) || IsLowSurrogate(p[i]))
                return false;
        }
    }
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* used = utf8 ? nullptr : &usedDefault;
    const int want = ::WideCharToMultiByte(CP_ACP, flags, s, len, nullptr, 0, nullptr, used);
    if (want <= 0 || usedDefault) return false;
    const std::size_t old = out.size();
    out.resize(old + static_cast<std::size_t>(want));
    ::WideCharToMultiByte(CP_ACP, flags, s, len, out.data() + old, want, nullptr, nullptr);
    return true;
}

}  // namespace

unsigned AnsiCodePage() { return Info().acp; }

bool IsAnsiLeadByte(unsigned char b) { return Info().lead[b]; }

void DecodeAnsiRun(const unsigned char* p, std::size_t n, std::u16string& out) {
    if (n == 0) return;
    if (n <= INT_MAX && DecodePiece(p, n, out)) return;
    if (Info().acp == CP_UTF8) {
        // The system's UTF-8 decoder puts U+FFFD for what is invalid.
        for (std::size_t i = 0; i < n; i += 1u << 20) {
            const std::size_t len = n - i < (1u << 20) ? n - i : (1u << 20);
            const int want = ::MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(p + i),
                                                   static_cast<int>(len), nullptr, 0);
            if (want <= 0) continue;
            const std::size_t old = out.size();
            out.resize(old + static_cast<std::size_t>(want));
            ::MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(p + i),
                                  static_cast<int>(len),
                                  reinterpret_cast<wchar_t*>(out.data() + old), want);
        }
        return;
    }
    std::size_t i = 0;
    while (i < n) {
        std::size_t len = 1;
        if (IsAnsiLeadByte(p[i]) && i + 1 < n && CanTrail(p[i + 1])) len = 2;
        if (!DecodePiece(p + i, len, out)) out.push_back(kReplacement);
        i += len;
    }
}

void EncodeAnsiRun(const char16_t* p, std::size_t n, std::string& out) {
    if (n == 0) return;
    if (n <= INT_MAX && EncodePiece(p, n, out)) return;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t len =
            (IsHighSurrogate(p[i]) && i + 1 < n && IsLowSurrogate(p[i + 1])) ? 2 : 1;
        if (!EncodePiece(p + i, len, out)) out.push_back('?');
        i += len;
    }
}

}  // namespace jww::platform
