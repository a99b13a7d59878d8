// Internal to the library and its tests: the text-file reader with a chosen
// read size, so that lines and marks crossing a read boundary can be tested
// with small files; and the receiver of lines that the exchange-file reader
// uses to take lines of plain bytes before they are decoded.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "gaibu/TextFile.h"
#include "util/platform/Files.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// ReadTextLines with reads of `chunkSize` bytes (at least 1).
bool ReadTextLinesChunked(const std::u16string& path,
                          const std::function<void(std::u16string_view)>& onLine,
                          TTextEncoding* enc, std::size_t chunkSize);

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

// What a save does with the file of the target's name that is there.
enum class TOldFile {
    // Removed as the save starts, and no file of the name is left when it
    // fails or is killed: for a result file, which a host that found the
    // old one would apply a second time.
    RemoveAtStart,
    // Kept until the new file replaces it whole; a save that fails or is
    // killed leaves it as it was.
    KeepUntilReplaced,
};

// A file written whole or not at all, in pieces: they go to a temporary
// file in the same folder, which Commit renames over the target. When a
// piece cannot be written, Commit fails or the object goes away without a
// Commit, the temporary file is removed and the old file of the target's
// name is treated as `old` says; a name that is empty or holds NUL names
// nothing, and nothing is removed then.
//
// The temporary file is named "." + the target's name + "." + the process
// number + "." + six random letters or digits. A save removes such files of
// its target that a process no longer running left behind (a save killed
// before it could clean up), so that they do not pile up.
class TAtomicFile {
public:
    explicit TAtomicFile(const std::u16string& path, TOldFile old = TOldFile::RemoveAtStart);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    bool Write(std::string_view bytes);
    bool Commit();

private:
    void Abandon() noexcept;

    void RemoveStaleTemps(const std::u16string& dir, const std::u16string& prefix) noexcept;

    std::u16string target_;
    std::u16string temp_;
    jww::platform::TWriteFile file_;
    bool committed_ = false;
    TOldFile old_ = TOldFile::RemoveAtStart;
};

// Writes the leading plain-ASCII code units of [s, s + n) as bytes at `d`
// and answers how many there were. Most lines are keywords and numbers,
// whose bytes are their code units in both encodings: they skip the
// converters, sixteen units at a step.
inline std::size_t PutAsciiPrefix(const char16_t* s, std::size_t n, char* d)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        const __m128i any = _mm_and_si128(_mm_or_si128(v0, v1), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, zero)) != 0xFFFF) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(v0, v1));
        i += 16;
    }
    auto eight = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF) return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + at), _mm_packus_epi16(v, v));
        return true;
    };
    if (i + 8 <= n && eight(i)) i += 8;
    // The last few units of a line of eight or more: the eight that end it,
    // overlapping what is done already, instead of one unit at a time.
    if (i < n && n >= 8 && i + 8 > n && eight(n - 8)) i = n;
#endif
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
