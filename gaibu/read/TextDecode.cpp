// Decoding text files into lines (see TextDecode.h): the byte-order mark,
// the line ends and the code page, for files read in pieces.
#include "gaibu/read/TextDecode.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "util/CodePage.h"
#include "util/VectorOps.h"
#include "util/platform/Files.h"

namespace jww::detail {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Position of the first CR or LF at or after i, or n. Lines are short, so
// sixteen (or eight) bytes are looked at in one step.
std::size_t FindLineEnd(const char* p, std::size_t i, std::size_t n) {
    while (i + 16 <= n) {
        const unsigned hits =
            jww::detail::BytesEqualAny(jww::detail::LoadBytes16(p + i), '\r', '\n');
        if (hits) return i + static_cast<std::size_t>(std::countr_zero(hits));
        i += 16;
    }
    // The last few bytes eight at a time: a zero byte in the word xor the
    // character repeated (has-zero-byte test, SWAR).
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kHighs = 0x8080808080808080ull;
        while (i + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            const uint64_t crs = w ^ (kOnes * '\r');
            const uint64_t lfs = w ^ (kOnes * '\n');
            // A zero byte in crs or lfs marks a match. The lowest marked byte
            // is always a true one (false marks only follow a true one).
            const uint64_t hits = ((crs - kOnes) & ~crs & kHighs) | ((lfs - kOnes) & ~lfs & kHighs);
            if (hits) return i + static_cast<std::size_t>(std::countr_zero(hits) >> 3);
            i += 8;
        }
    }
    while (i < n && p[i] != '\r' && p[i] != '\n') ++i;
    return i;
}

// Hands each line to a function, decoded.
class TFunctionSink final : public TLineSink {
public:
    explicit TFunctionSink(const std::function<void(std::u16string_view)>& onLine)
        : onLine_(onLine) {}
    bool RawLine(std::string_view) override { return false; }
    void Line(std::u16string_view line) override { onLine_(line); }

private:
    const std::function<void(std::u16string_view)>& onLine_;
};

// Turns the bytes of a text file, handed over in pieces of any size, into
// lines. The byte-order mark is looked at once the first three bytes are in
// (or the file ended before that).
//
// Feed's bytes allow kRawLineLead bytes before them and kRawLinePadding
// bytes past their end to be read, and a line within them goes to the
// sink's RawLine as it lies there. Short lines that the decoder gathers
// itself are padded for it too.
class TLineDecoder {
public:
    TLineDecoder(TLineSink& sink, TTextEncoding* enc) : sink_(sink), encOut_(enc) {}
    // A decoder for bytes after the byte-order mark, the encoding known.
    TLineDecoder(TLineSink& sink, TTextEncoding known)
        : sink_(sink), encOut_(nullptr), enc_(known), detected_(true) {}

    void Feed(std::string_view bytes) {
        if (!detected_) {
            const std::size_t want = 3 - head_.size();
            const std::size_t take = bytes.size() < want ? bytes.size() : want;
            head_.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (head_.size() < 3) return;
            Detect();
        }
        Process(bytes);
    }

    void Finish() {
        if (!detected_) Detect();
        if (enc_ == TTextEncoding::Utf16LE || enc_ == TTextEncoding::Utf16BE) {
            // A file of odd length ends in half a code unit.
            if (carry_ >= 0) {
                line_.push_back(kReplacement);
                carry_ = -1;
            }
            if (!line_.empty()) EmitLine();
        } else if (!partial_.empty()) {
            EmitPartial();
        }
    }

private:
    void Detect() {
        const std::size_t mark = ByteOrderMark(head_, enc_);
        detected_ = true;
        if (encOut_) *encOut_ = enc_;
        const std::string rest = Padded(std::string_view(head_).substr(mark));
        head_.clear();
        Process(std::string_view(rest).substr(kRawLineLead,
                                              rest.size() - kRawLineLead - kRawLinePadding));
    }

    void Process(std::string_view bytes) {
        if (bytes.empty()) return;
        if (enc_ == TTextEncoding::Utf16LE || enc_ == TTextEncoding::Utf16BE)
            ProcessUtf16(bytes);
        else
            ProcessBytes(bytes);
    }

    // Code page 932 and UTF-8: a line is cut at CR and LF bytes first and
    // decoded afterwards. Neither encoding uses those bytes inside a
    // character, so a cut never splits one.
    void ProcessBytes(std::string_view bytes) {
        const char* p = bytes.data();
        const std::size_t n = bytes.size();
        std::size_t i = 0;
        if (skipLF_) {
            skipLF_ = false;
            if (p[0] == '\n') i = 1;
        }
        while (i < n) {
            std::size_t j = FindLineEnd(p, i, n);
            if (j == n) {
                Gather(p + i, n - i);
                break;
            }
            if (partial_.empty()) {
                EmitBytes(std::string_view(p + i, j - i), true);
            } else {
                Gather(p + i, j - i);
                EmitPartial();
            }
            if (p[j] == '\r') {
                if (j + 1 < n) {
                    if (p[j + 1] == '\n') ++j;
                } else {
                    skipLF_ = true;  // the LF of a CR LF may open the next piece
                }
            }
            i = j + 1;
        }
    }

    // Adds to the line that runs on into the next piece.
    void Gather(const char* p, std::size_t n) {
        if (n > kMaxLineBytes - partial_.size()) TooLong();
        partial_.append(p, n);
    }

    [[noreturn]] static void TooLong() {
        throw std::length_error("line longer than kMaxLineBytes");
    }

    // When `padded`, lineBytes can be read kRawLineLead bytes before its
    // start and kRawLinePadding bytes past its end.
    void EmitBytes(std::string_view lineBytes, bool padded) {
        if (padded && sink_.RawLine(lineBytes)) return;
        line_.clear();
        if (enc_ == TTextEncoding::Utf8)
            Utf8ToUtf16(lineBytes, line_);
        else
            AnsiToUtf16(lineBytes, line_);
        sink_.Line(line_);
    }

    // The line gathered across pieces, padded for RawLine.
    void EmitPartial() {
        const std::size_t n = partial_.size();
        if (n > kRawLinePadding) {
            // Too long for the receiver to take as it is; no copy.
            EmitBytes(partial_, false);
        } else {
            const std::string padded = Padded(partial_);
            EmitBytes(std::string_view(padded).substr(kRawLineLead, n), true);
        }
        partial_.clear();
    }

    static std::string Padded(std::string_view bytes) {
        std::string out(kRawLineLead + bytes.size() + kRawLinePadding, '\0');
        std::memcpy(out.data() + kRawLineLead, bytes.data(), bytes.size());
        return out;
    }

    void ProcessUtf16(std::string_view bytes) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t n = bytes.size();
        std::size_t i = 0;
        if (carry_ >= 0) {
            PutUnit(Unit(static_cast<unsigned char>(carry_), p[0]));
            carry_ = -1;
            i = 1;
        }
        for (; i + 1 < n; i += 2) PutUnit(Unit(p[i], p[i + 1]));
        if (i < n) carry_ = p[i];
    }

    char16_t Unit(unsigned char first, unsigned char second) const {
        return enc_ == TTextEncoding::Utf16LE ? static_cast<char16_t>(first | (second << 8))
                                              : static_cast<char16_t>((first << 8) | second);
    }

    void PutUnit(char16_t u) {
        if (skipLF_) {
            skipLF_ = false;
            if (u == u'\n') return;
        }
        if (u == u'\r') {
            EmitLine();
            skipLF_ = true;
        } else if (u == u'\n') {
            EmitLine();
        } else {
            if (line_.size() >= kMaxLineBytes / 2) TooLong();
            line_.push_back(u);
        }
    }

    void EmitLine() {
        sink_.Line(line_);
        line_.clear();
    }

    TLineSink& sink_;
    TTextEncoding* encOut_;
    TTextEncoding enc_ = TTextEncoding::Ansi;
    bool detected_ = false;
    bool skipLF_ = false;  // a CR ended the last line; an LF right after it belongs to it
    int carry_ = -1;       // UTF-16: the first byte of a unit split between pieces
    std::string head_;     // the first bytes, until the mark is known
    std::string partial_;  // bytes of a line that runs on into the next piece
    std::u16string line_;  // the decoded line, reused from line to line
};

}  // namespace

bool ReadTextLinesTo(const std::u16string& path, TLineSink& sink, TTextEncoding* enc,
                     std::size_t chunkSize) {
    if (chunkSize == 0) chunkSize = 1;
    bool ok = true;
    try {
        jww::platform::TReadFile file;
        if (!file.Open(path)) return false;
        // The padding around the piece lets a line at its start or end be
        // read past its ends; it is zero so that nothing reads unset bytes.
        // Only the bytes that can be read are cleared: a small file touches
        // a page or two of the piece, not all of it.
        std::unique_ptr<char[]> whole(new char[kRawLineLead + chunkSize + kRawLinePadding]);
        std::memset(whole.get(), 0, kRawLineLead);
        char* const buf = whole.get() + kRawLineLead;
        TLineDecoder decoder(sink, enc);
        for (;;) {
            const std::ptrdiff_t got = file.Read(buf, chunkSize);
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0) break;
            std::memset(buf + got, 0, kRawLinePadding);
            decoder.Feed(std::string_view(buf, static_cast<std::size_t>(got)));
        }
        if (ok) decoder.Finish();
    } catch (...) {
        // Out of memory for a huge line, or the receiver gave up.
        ok = false;
    }
    return ok;
}

std::size_t ByteOrderMark(std::string_view head, TTextEncoding& enc) {
    const auto b = [&](std::size_t k) {
        return k < head.size() ? static_cast<unsigned char>(head[k]) : -1;
    };
    if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
        enc = TTextEncoding::Utf8;
        return 3;
    }
    if (b(0) == 0xFF && b(1) == 0xFE) {
        enc = TTextEncoding::Utf16LE;
        return 2;
    }
    if (b(0) == 0xFE && b(1) == 0xFF) {
        enc = TTextEncoding::Utf16BE;
        return 2;
    }
    enc = TTextEncoding::Ansi;
    return 0;
}

void DecodeLineBlock(std::string_view bytes, TTextEncoding enc, TLineSink& sink) {
    TLineDecoder decoder(sink, enc);
    decoder.Feed(bytes);
    decoder.Finish();
}

std::size_t WholeLinesEnd(std::string_view bytes) {
    for (std::size_t i = bytes.size(); i-- > 0;) {
        if (bytes[i] == '\n') return i + 1;
        // A CR ends its line only where the byte after it is known.
        if (bytes[i] == '\r' && i + 1 < bytes.size()) return i + 1;
    }
    return 0;
}

bool ReadTextLines(const std::u16string& path,
                   const std::function<void(std::u16string_view)>& onLine, TTextEncoding* enc) {
    TFunctionSink sink(onLine);
    return ReadTextLinesTo(path, sink, enc, kTextReadChunk);
}

bool LoadTextLines(const std::u16string& path, std::vector<std::u16string>& lines,
                   TTextEncoding* enc) {
    lines.clear();
    const bool ok = ReadTextLines(
        path, [&lines](std::u16string_view line) { lines.emplace_back(line); }, enc);
    if (!ok) lines.clear();
    return ok;
}

}  // namespace jww::detail
