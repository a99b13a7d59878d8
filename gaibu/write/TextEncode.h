// Lines saved as text files: the result file and the window placement
// file. Saving writes CR LF after every line, as UTF-8 with a byte-order mark
// or in code page 932.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "gaibu/write/AtomicFile.h"
#include "util/VectorOps.h"

namespace jww::detail {

// Writes the leading plain-ASCII code units of [s, s + n) as bytes at `d`
// and answers how many there were. Most lines are keywords and numbers,
// whose bytes are their code units in both encodings: they skip the
// converters, sixteen units at a step.
inline std::size_t PutAsciiPrefix(const char16_t* s, std::size_t n, char* d) {
    std::size_t i = 0;
    while (i + 16 <= n && jww::detail::NarrowAscii16(s + i, d + i)) i += 16;
    if (i + 8 <= n && jww::detail::NarrowAscii8(s + i, d + i)) i += 8;
    // The last few units of a line of eight or more: the eight that end it,
    // overlapping what is done already, instead of one unit at a time
    // (overlapping tail block).
    if (i < n && n >= 8 && i + 8 > n && jww::detail::NarrowAscii8(s + n - 8, d + n - 8)) i = n;
    for (; i < n && s[i] < 0x80; ++i) d[i] = static_cast<char>(s[i]);
    return i;
}

// Appends one line and its CR LF as a saved file holds it.
void EncodeLine(std::u16string_view line, bool utf8, std::string& out);

// Saved files are encoded and written a piece at a time: a result of a
// million lines is tens of megabytes, and fresh memory to hold it whole
// costs more than encoding it.
inline constexpr std::size_t kWritePiece = std::size_t{256} << 10;

// Lines saved as a file, whole or not at all (a TAtomicFile): a UTF-8
// byte-order mark first when `utf8`, then each line and CR LF, encoded into
// a piece that is written when full. Add answers false once anything has
// failed; Commit answers whether the file was written. Without a Commit,
// nothing is left.
class TLinesWriter {
public:
    TLinesWriter(const std::u16string& path, bool utf8, TOldFile old = TOldFile::RemoveAtStart);
    TLinesWriter(const TLinesWriter&) = delete;
    TLinesWriter& operator=(const TLinesWriter&) = delete;

    bool Add(std::u16string_view line) {
        // The usual line, plain ASCII with room in the piece, stays here.
        if (line.size() + 2 <= kWritePiece - n_ && PutAsciiLine(line)) return true;
        return AddOther(line);
    }
    bool Commit();

private:
    // Appends a line of plain ASCII that fits, or answers false.
    bool PutAsciiLine(std::u16string_view line) {
        char* const d = buf_.get() + n_;
        const std::size_t plain = PutAsciiPrefix(line.data(), line.size(), d);
        if (plain != line.size()) return false;
        d[plain] = '\r';
        d[plain + 1] = '\n';
        n_ += plain + 2;
        return true;
    }
    bool AddOther(std::u16string_view line);
    bool Flush();
    void Fail() noexcept;

    TAtomicFile file_;
    std::unique_ptr<char[]> buf_;
    std::size_t n_ = 0;  // bytes in buf_; kWritePiece once anything failed
    bool utf8_;
    bool failed_ = false;
};

// The bytes of a saved file: a UTF-8 byte-order mark and UTF-8 text when
// `utf8`, else code page 932 (characters it cannot hold become "?"); CR LF
// after every line.
std::string EncodeTextLines(std::span<const std::u16string> lines, bool utf8);

// EncodeTextLines and WriteFileAtomically in one step.
bool SaveTextLines(const std::u16string& path, std::span<const std::u16string> lines, bool utf8);

// The same, except that a file of that name stays until the new one
// replaces it whole: a reader finds the old bytes or the complete new ones,
// and on any failure (or a kill) the old file stays as it was.
bool ReplaceTextLines(const std::u16string& path, std::span<const std::u16string> lines, bool utf8);

}  // namespace jww::detail
