// The text form of numbers in the command lines that the writer builds.
//
// Three forms, the same ones the reader takes back:
//   - decimal integers: "-" before negative values, no leading zeros ("0",
//     "-8", "-2147483648");
//   - hexadecimal integers (layer groups and layers only): upper-case digits,
//     no prefix, no leading zeros; a negative value gives the eight digits of
//     its 32-bit two's complement ("0", "F", "1A", "FFFFFFFF");
//   - reals: the text of RealToText (util/MyFunc.h), written by the same
//     formatter (util/RealText.h): 15 significant digits, fixed notation for
//     decimal exponents -3 .. 15 and "E" notation otherwise, "." as the
//     decimal point whatever the locale ("0.1", "100", "0.0001", "1E-5",
//     "1E15", "-1.5E20"). Infinities give "1E309" and "-1E309" (read
//     back as the same), NaN "NAN".
//
// The Put* functions write into a caller's buffer and answer the end of what
// they wrote, so that a command line of numbers is built without a single
// temporary string; the Append* functions append to a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "util/RealText.h"

namespace jww::detail {

// The longest text any of the three forms writes: "-1.23456789012345E-308".
inline constexpr std::size_t kMaxNumberText = jww::detail::kMaxRealText;

// Each writes at most kMaxNumberText code units at `p` and answers the end.
char16_t* PutIntText(char16_t* p, int32_t v);
char16_t* PutHexText(char16_t* p, int32_t v);
char16_t* PutRealText(char16_t* p, double v);

void AppendIntText(std::u16string& out, int32_t v);
void AppendHexText(std::u16string& out, int32_t v);
void AppendRealText(std::u16string& out, double v);

}  // namespace jww::detail
