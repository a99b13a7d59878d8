// The ANSI code page on systems without one: code page 932, in which the
// host program writes its files, converted by iconv.
#include "util/platform/AnsiCodePage.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>

namespace jww::platform {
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
    ~TIconv() {
        if (opened_ && cd_ != Invalid()) iconv_close(cd_);
    }

    // The descriptor in its initial shift state, or nullptr when this system
    // has no such conversion.
    iconv_t* Get() {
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

TIconv& FromCp932() {
    thread_local TIconv conv(kUtf16Native, "CP932");
    return conv;
}

TIconv& ToCp932() {
    thread_local TIconv conv("CP932", kUtf16Native);
    return conv;
}

constexpr bool IsCp932Trail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

unsigned AnsiCodePage() { return 932; }

bool IsAnsiLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

void DecodeAnsiRun(const unsigned char* p, std::size_t n, std::u16string& out) {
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
        if (inLeft >= 2 && IsAnsiLeadByte(b[0]) && IsCp932Trail(b[1])) skip = 2;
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

void EncodeAnsiRun(const char16_t* p, std::size_t n, std::string& out) {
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

}  // namespace jww::platform
