// Names of parameterized test cases made from their own texts, so that a
// failing case reads as "Entity/PolylineClose.ByCommand/3_lt2" rather than
// as an index or the bytes of its parameter. GoogleTest allows only letters,
// digits and underscores: a blank becomes "_", a minus sign "m", a point
// "p", and any other character "x" and its code in hexadecimal. The case's
// index comes first, so two cases of the same text stay apart.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace testname {

template <class Char>
std::string CaseName(std::size_t index, std::basic_string_view<Char> text) {
    std::string s = std::to_string(index) + "_";
    for (Char ch : text) {
        const auto c = static_cast<unsigned long>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            s += static_cast<char>(c);
        } else if (c == ' ') {
            s += '_';
        } else if (c == '-') {
            s += 'm';
        } else if (c == '.') {
            s += 'p';
        } else {
            char hex[16];
            std::snprintf(hex, sizeof hex, "x%lX", c);
            s += hex;
        }
    }
    return s;
}

inline std::string CaseName(std::size_t index, std::u16string_view text) {
    return CaseName<char16_t>(index, text);
}
inline std::string CaseName(std::size_t index, std::string_view text) {
    return CaseName<char>(index, text);
}

}  // namespace testname
