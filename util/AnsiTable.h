// The ANSI code page through tables filled from the platform's converter.
//
// A file of many texts would call the converter for every run of Japanese
// characters, line after line; each call costs about as much as reading a
// whole line of coordinates. The tables ask the converter once for each
// character they meet (a single byte or a lead byte with its trail byte
// when decoding, a UTF-16 unit when encoding) and keep its answer, so that
// they answer exactly what the converter answers, U+FFFD and "?" included.
//
// They serve code pages whose characters are one byte or a lead byte and
// one more: code page 932, the other double-byte code pages of East Asia
// and the single-byte ones. Any other ANSI code page (UTF-8 as the system's
// code page, for one) goes to the converter run by run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace jww::detail {

// Whether the tables serve this code page.
bool AnsiTableServes(unsigned codePage);

// As jww::platform::DecodeAnsiRun and EncodeAnsiRun, with the same
// arguments and results, through the tables where they serve the ANSI code
// page.
void DecodeAnsiRunCached(const unsigned char* p, std::size_t n, std::u16string& out);
// Appends the decoding of a whole text, ASCII included, as AnsiToUtf16
// gives it; false, appending nothing, when the tables do not serve the
// ANSI code page.
bool DecodeAnsiCached(std::string_view bytes, std::u16string& out);
void EncodeAnsiRunCached(const char16_t* p, std::size_t n, std::string& out);

}  // namespace jww::detail
