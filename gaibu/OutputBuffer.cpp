// The writer's output buffer and the result file.
//
// Command lines collect in t_Mem, one line per entry, until SaveTempFile
// writes them out for the host program to take back. The result file is
// written whole or not at all: the host must never read half a file or a
// stale one from an earlier run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <utility>

#include "gaibu/JwwGaibu.h"
#include "gaibu/TextFileDetail.h"
#include "gaibu/WriterDetail.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"

namespace {

// The result file is encoded and written a piece at a time: a result of a
// million lines is tens of megabytes, and fresh memory to hold it whole
// costs more than encoding it.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

// Writes the bytes of the result file as EncodeTextLines gives them (a
// byte-order mark and UTF-8, or code page 932; CR LF after every line) to
// `file`, a piece at a time.
bool WriteResult(TAtomicFile& file, std::span<const std::u16string> lines, bool utf8) {
    std::string out;
    out.reserve(kPieceBytes + kPieceBytes / 4);
    if (utf8) out += "\xEF\xBB\xBF";
    for (const auto& line : lines) {
        // Most lines are keywords and numbers: plain ASCII, whose bytes are
        // the code units in both encodings.
        const std::size_t at = out.size();
        out.resize(at + line.size());
        char* q = out.data() + at;
        std::size_t i = 0;
        for (; i < line.size() && line[i] < 0x80; ++i) q[i] = static_cast<char>(line[i]);
        if (i < line.size()) {
            out.resize(at);
            if (utf8) {
                Utf16ToUtf8(line, out);
            } else {
                Utf16ToCp932(line, out);
            }
        }
        out += "\r\n";
        if (out.size() >= kPieceBytes) {
            if (!file.Write(out)) return false;
            out.clear();
        }
    }
    return file.Write(out);
}

}  // namespace

void TJGdata::SendMem(const std::u16string& s) { jwwwriter::PushLine(*this, s); }

void TJGdata::S_Comment(const std::u16string& s) {
    std::u16string line;
    line.reserve(2 + s.size());
    line += u"h#";
    jwwwriter::AppendMended(line, s);
    jwwwriter::PushLine(*this, std::move(line));
}

void TJGdata::StopJwwGaibu() {
    t_MemN = 0;
    t_Mem.clear();
}

bool TJGdata::SaveTempFile(const std::u16string& fn) {
    try {
        // The file goes to a temporary file that replaces the result file
        // only once it is complete; an empty buffer gives the file of the
        // single line "hq".
        TAtomicFile file(fn);
        const std::size_t n =
            t_MemN > 0 ? std::min(static_cast<std::size_t>(t_MemN), t_Mem.size()) : 0;
        static const std::u16string kEmpty[1] = {u"hq"};
        const std::span<const std::u16string> lines =
            n == 0 ? std::span<const std::u16string>(kEmpty) : std::span<const std::u16string>(t_Mem.data(), n);
        if (WriteResult(file, lines, MojiCode) && file.Commit()) return true;
    } catch (...) {
        // Out of memory while encoding: the file was abandoned; fall through.
    }
    // A file that could not be written is not left behind, not even an older
    // one of the same name.
    if (ExistFile(fn)) RemoveFile(fn);
    return false;
}
