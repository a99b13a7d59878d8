// Text files read as lists of lines: the exchange file and the window
// placement file.
//
// Loading detects a byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE); without
// one the bytes are code page 932. Lines end at CR LF, LF or CR; the last line
// needs no line end. Invalid byte sequences become U+FFFD; every other
// character, NUL included, is kept.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace jww::detail {

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Streams the lines of `path` to `onLine`, first to last, without holding the
// whole file in memory. Answers false, calling nothing, when the file cannot
// be opened. `enc`, when given, receives the encoding before the first line.
bool ReadTextLines(const std::u16string& path,
                   const std::function<void(std::u16string_view)>& onLine,
                   TTextEncoding* enc = nullptr);

// Loads every line into `lines` (replacing its content). False when the file
// cannot be opened; `lines` is then empty.
bool LoadTextLines(const std::u16string& path, std::vector<std::u16string>& lines,
                   TTextEncoding* enc = nullptr);

// Bytes that can be read before the start and past the end of a line
// handed to RawLine. Their values mean nothing.
inline constexpr std::size_t kRawLineLead = 16;
inline constexpr std::size_t kRawLinePadding = 64;

// Receives the lines of a file, first to last.
class TLineSink {
public:
    virtual ~TLineSink() = default;
    // A line of a code page 932 or UTF-8 file as its bytes, before it is
    // decoded. Answers true when it took the line; false to receive it
    // decoded through Line. Lines of UTF-16 files never come this way.
    // kRawLineLead bytes before it and kRawLinePadding bytes after its end
    // can be read. A line longer than kRawLinePadding bytes that crosses a
    // read boundary is not offered, only decoded.
    virtual bool RawLine(std::string_view bytes) = 0;
    virtual void Line(std::u16string_view line) = 0;
};

// ReadTextLines into a sink, with reads of `chunkSize` bytes (at least 1).
bool ReadTextLinesTo(const std::u16string& path, TLineSink& sink, TTextEncoding* enc,
                     std::size_t chunkSize);

// The encoding the first bytes of a file (three, or all of a shorter file)
// give, and the length of its byte-order mark; code page 932 without one.
std::size_t ByteOrderMark(std::string_view head, TTextEncoding& enc);
// Hands the lines of `bytes` to the sink, RawLine first, as ReadTextLinesTo
// would: bytes of a file in `enc` that follow its byte-order mark, begin a
// line and end one (or end the file), with kRawLineLead bytes before them
// and kRawLinePadding bytes past their end that can be read. (The reader's
// threads hand over code page 932 and UTF-8 only.)
void DecodeLineBlock(std::string_view bytes, TTextEncoding enc, TLineSink& sink);
// Where the last whole line of `bytes` ends, its line end included: after
// the last LF, or after the last CR that the byte after it shows to end a
// line on its own; 0 when no line ends there. Bytes cut there split no CR LF.
std::size_t WholeLinesEnd(std::string_view bytes);

// The read size of ReadTextLines: files are read in pieces, so that even
// the largest exchange file never sits in memory as a whole. A quarter
// megabyte stays in the processor's cache between the read and the
// decoding, and costs few fresh pages.
inline constexpr std::size_t kTextReadChunk = std::size_t{256} << 10;

// The longest line a file may hold: a longer one makes the read fail. No
// command needs a fraction of it (the longest, "hrgb" with 356 values, is a
// few kilobytes); the bound keeps the memory a read takes within about five
// times it, whatever the file (a sparse file of gigabytes of NUL bytes is
// one such line).
inline constexpr std::size_t kMaxLineBytes = std::size_t{128} << 20;

}  // namespace jww::detail
