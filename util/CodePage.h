// Code-page conversion for the texts that cross the file boundary.
//
// The host program writes its files on Japanese systems, so the ANSI code page
// of this platform is Windows code page 932. ASCII takes a fast path; the
// rest goes through iconv. Invalid byte sequences become U+FFFD.
#pragma once

#include <string>
#include <string_view>

// Appends the decoded text to `out`.
void Cp932ToUtf16(std::string_view bytes, std::u16string& out);
void Utf8ToUtf16(std::string_view bytes, std::u16string& out);
// Characters that code page 932 cannot hold become "?".
void Utf16ToCp932(std::u16string_view text, std::string& out);
// Lone surrogates become U+FFFD.
void Utf16ToUtf8(std::u16string_view text, std::string& out);

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view bytes);
