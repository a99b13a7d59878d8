// Code-page conversion for the texts that cross the file boundary.
//
// Files without a byte-order mark are in the system's ANSI code page
// (util/platform/AnsiCodePage.h): code page 932 on the Japanese systems the
// host program runs on. ASCII takes a fast path; the rest goes through the
// platform's converter. Invalid byte sequences become U+FFFD.
#pragma once

#include <string>
#include <string_view>

// Appends the decoded text to `out`.
void AnsiToUtf16(std::string_view bytes, std::u16string& out);
void Utf8ToUtf16(std::string_view bytes, std::u16string& out);
// Characters that the ANSI code page cannot hold become "?".
void Utf16ToAnsi(std::u16string_view text, std::string& out);
// Lone surrogates become U+FFFD.
void Utf16ToUtf8(std::u16string_view text, std::string& out);

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view bytes);
