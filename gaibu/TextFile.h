// Text files as lists of lines, as the exchange file, the result file and the
// window placement file use them.
//
// Loading detects a byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE); without
// one the bytes are code page 932. Lines end at CR LF, LF or CR; the last line
// needs no line end. Invalid byte sequences become U+FFFD; every other
// character, NUL included, is kept. Saving writes CR LF after every line, as
// UTF-8 with a byte-order mark or in code page 932.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Streams the lines of `path` to `onLine`, first to last, without holding the
// whole file in memory. Answers false, calling nothing, when the file cannot
// be opened. `enc`, when given, receives the encoding before the first line.
bool ReadTextLines(const std::u16string& path,
                   const std::function<void(std::u16string_view)>& onLine,
                   TTextEncoding* enc = nullptr);

// Decodes a whole file image (byte-order mark included) the same way.
void DecodeTextLines(std::string_view bytes,
                     const std::function<void(std::u16string_view)>& onLine,
                     TTextEncoding* enc = nullptr);

// Loads every line into `lines` (replacing its content). False when the file
// cannot be opened; `lines` is then empty.
bool LoadTextLines(const std::u16string& path, std::vector<std::u16string>& lines,
                   TTextEncoding* enc = nullptr);

// The bytes of a saved file: a UTF-8 byte-order mark and UTF-8 text when
// `utf8`, else code page 932 (characters it cannot hold become "?"); CR LF
// after every line.
std::string EncodeTextLines(std::span<const std::u16string> lines, bool utf8);

// Writes `bytes` as the whole file `path`, replacing any file of that name.
// The data goes to a temporary file in the same folder that is renamed over
// the target, so a reader never sees a half-written file. A file of that
// name goes as the write starts: on any failure, or when the process is
// killed, no file of that name is left, old or new, and no temporary file
// stays for long (the next write of the name removes what a killed one
// left); the answer is false.
bool WriteFileAtomically(const std::u16string& path, std::string_view bytes);

// EncodeTextLines and WriteFileAtomically in one step.
bool SaveTextLines(const std::u16string& path, std::span<const std::u16string> lines,
                   bool utf8);

// The same, except that a file of that name stays until the new one
// replaces it whole: a reader finds the old bytes or the complete new ones,
// and on any failure (or a kill) the old file stays as it was.
bool ReplaceTextLines(const std::u16string& path, std::span<const std::u16string> lines,
                      bool utf8);
