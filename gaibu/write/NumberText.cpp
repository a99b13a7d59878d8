// The text form of numbers in written command lines (see NumberText.h).
#include "gaibu/write/NumberText.h"

#include <cstdint>

#include "util/RealText.h"

namespace jww::detail {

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

char16_t* PutRealText(char16_t* p, double v) { return jww::detail::PutReal(p, v); }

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

}  // namespace jww::detail
