// The system's ANSI code page: the encoding of exchange and result files
// written without a byte-order mark.
//
// The host program runs on Japanese systems, where that is code page 932.
// On Windows it is whatever the system is set to (GetACP); elsewhere it is
// 932, converted by the C library's iconv. Callers hand over runs of bytes
// or units beyond ASCII; ASCII is theirs to take the fast way.
#pragma once

#include <cstddef>
#include <string>

namespace jww::platform {

// The number of the ANSI code page (932, 1252, 65001 ...).
unsigned AnsiCodePage();

// Whether `b` starts a two-byte character in the ANSI code page. A lead
// byte always takes the byte after it, whatever that byte is.
bool IsAnsiLeadByte(unsigned char b);

// Appends the decoding of `n` bytes that form whole characters (a run cut
// after a lead byte is cut only at the end). A byte that cannot start a
// character becomes one U+FFFD; a lead byte and its trail byte that map to
// nothing become one U+FFFD for the pair.
void DecodeAnsiRun(const unsigned char* p, std::size_t n, std::u16string& out);

// Appends the encoding of `n` UTF-16 units; each character that the code
// page cannot hold (a surrogate pair is one, a lone surrogate another)
// becomes one "?". No best-fit substitutes: a character is written as
// itself or as "?".
void EncodeAnsiRun(const char16_t* p, std::size_t n, std::string& out);

}  // namespace jww::platform
