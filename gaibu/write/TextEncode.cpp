// Encoding lines for saved text files (see TextEncode.h).
#include "gaibu/write/TextEncode.h"

#include <cstring>

#include "util/CodePage.h"

namespace jww::detail {

namespace {

// The rest of a line from its first character beyond ASCII on. The
// converters keep no state between calls, so a line may be converted in
// two parts.
void AppendConverted(std::u16string_view rest, bool utf8, std::string& out) {
    if (utf8)
        Utf16ToUtf8(rest, out);
    else
        Utf16ToAnsi(rest, out);
}

}  // namespace

void EncodeLine(std::u16string_view line, bool utf8, std::string& out) {
    const std::size_t at = out.size();
    out.resize(at + line.size() + 2);
    const std::size_t plain = PutAsciiPrefix(line.data(), line.size(), out.data() + at);
    if (plain < line.size()) {
        out.resize(at + plain);
        AppendConverted(line.substr(plain), utf8, out);
        out.append("\r\n");
        return;
    }
    out[at + plain] = '\r';
    out[at + plain + 1] = '\n';
}

// ---- TLinesWriter ----------------------------------------------------------------

TLinesWriter::TLinesWriter(const std::u16string& path, bool utf8, TOldFile old)
    : file_(path, old), utf8_(utf8) {
    try {
        buf_.reset(new char[kWritePiece]);
        if (utf8_) {
            std::memcpy(buf_.get(), "\xEF\xBB\xBF", 3);
            n_ = 3;
        }
    } catch (...) {
        Fail();
    }
}

void TLinesWriter::Fail() noexcept {
    failed_ = true;
    n_ = kWritePiece;  // no room: every line takes the slow way, which refuses it
}

bool TLinesWriter::Flush() {
    if (failed_) return false;
    if (n_ != 0 && !file_.Write(std::string_view(buf_.get(), n_))) {
        Fail();
        return false;
    }
    n_ = 0;
    return true;
}

bool TLinesWriter::AddOther(std::u16string_view line) {
    if (failed_) return false;
    // A line that did not fit: the piece is written first, and a line of
    // plain ASCII goes the quick way after all. Anything else (up to three
    // bytes a unit in UTF-8) goes through a string of its own.
    if (line.size() + 2 > kWritePiece - n_) {
        if (!Flush()) return false;
        if (line.size() + 2 <= kWritePiece && PutAsciiLine(line)) return true;
    }
    try {
        std::string bytes;
        EncodeLine(line, utf8_, bytes);
        if (bytes.size() > kWritePiece - n_ && !Flush()) return false;
        if (bytes.size() > kWritePiece) {
            if (!file_.Write(bytes)) Fail();
            return !failed_;
        }
        std::memcpy(buf_.get() + n_, bytes.data(), bytes.size());
        n_ += bytes.size();
        return true;
    } catch (...) {
        // Out of memory for this line: the file stays unwritten, and with
        // it any file of the target's name.
        Fail();
        return false;
    }
}

bool TLinesWriter::Commit() { return Flush() && file_.Commit(); }

std::string EncodeTextLines(std::span<const std::u16string> lines, bool utf8) {
    try {
        std::size_t estimate = 3;
        for (const auto& line : lines) estimate += line.size() + 2;
        std::string out;
        out.reserve(estimate);
        if (utf8) out.append("\xEF\xBB\xBF");
        for (const auto& line : lines) EncodeLine(line, utf8, out);
        return out;
    } catch (...) {
        return std::string();
    }
}

namespace {

bool WriteTextLines(const std::u16string& path, std::span<const std::u16string> lines, bool utf8,
                    TOldFile old) {
    TLinesWriter out(path, utf8, old);
    for (const auto& line : lines) {
        if (!out.Add(line)) return false;
    }
    return out.Commit();
}

}  // namespace

bool SaveTextLines(const std::u16string& path, std::span<const std::u16string> lines, bool utf8) {
    return WriteTextLines(path, lines, utf8, TOldFile::RemoveAtStart);
}

bool ReplaceTextLines(const std::u16string& path, std::span<const std::u16string> lines,
                      bool utf8) {
    return WriteTextLines(path, lines, utf8, TOldFile::KeepUntilReplaced);
}

}  // namespace jww::detail
