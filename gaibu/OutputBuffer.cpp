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
#include "gaibu/TextFile.h"
#include "gaibu/WriterDetail.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace {

// The bytes of the result file in one buffer, as EncodeTextLines gives them
// (a byte-order mark and UTF-8, or code page 932; CR LF after every line).
// A result of a million lines is tens of megabytes of fresh memory, and
// filling that page by page costs more than encoding into it, so a large
// buffer asks for huge pages before it is filled. It is reserved for the
// most bytes the lines can take (a code unit gives at most three bytes of
// UTF-8 or two of code page 932), so it never moves while it fills; pages
// that stay untouched cost address space only.
std::string AssembleResult(std::span<const std::u16string> lines, bool utf8) {
    std::size_t units = 0;
    for (const auto& line : lines) units += line.size();
    const std::size_t ascii = 3 + units + 2 * lines.size();
    const std::size_t most = 3 + units * (utf8 ? 3 : 2) + 2 * lines.size();
    std::string out;
    try {
        out.reserve(most);
    } catch (const std::bad_alloc&) {
        out.reserve(ascii);  // where address space is scarce: grow if need be
    }
#if defined(MADV_HUGEPAGE)
    if (out.capacity() >= (std::size_t{2} << 20)) {
        const auto from = reinterpret_cast<std::uintptr_t>(out.data()) & ~std::uintptr_t{4095};
        ::madvise(reinterpret_cast<void*>(from),
                  reinterpret_cast<std::uintptr_t>(out.data() + out.capacity()) - from, MADV_HUGEPAGE);
    }
#endif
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
    }
    return out;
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
        // The whole file is assembled in memory and written in one piece;
        // an empty buffer gives the file of the single line "hq".
        std::string bytes;
        const std::size_t n =
            t_MemN > 0 ? std::min(static_cast<std::size_t>(t_MemN), t_Mem.size()) : 0;
        if (n == 0) {
            static const std::u16string kEmpty[1] = {u"hq"};
            bytes = AssembleResult(kEmpty, MojiCode);
        } else {
            bytes = AssembleResult(std::span<const std::u16string>(t_Mem.data(), n), MojiCode);
        }
        if (WriteFileAtomically(fn, bytes)) return true;
    } catch (...) {
        // Out of memory while assembling: nothing was written; fall through.
    }
    // A file that could not be written is not left behind, not even an older
    // one of the same name.
    if (ExistFile(fn)) RemoveFile(fn);
    return false;
}
