// The writer's output buffer and the result file.
//
// Command lines collect in t_Mem, one line per entry, until SaveTempFile
// writes them out for the host program to take back. The result file is
// written whole or not at all: the host must never read half a file or a
// stale one from an earlier run.
#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include "gaibu/JwwGaibu.h"
#include "gaibu/TextFile.h"
#include "gaibu/WriterDetail.h"
#include "util/MyFunc.h"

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
        // The whole file is assembled in memory and written in one piece.
        // An empty buffer still gives a file, of the single line "hq", so
        // that the host can tell "nothing to do" from "nothing written".
        std::string bytes;
        const std::size_t n =
            t_MemN > 0 ? std::min(static_cast<std::size_t>(t_MemN), t_Mem.size()) : 0;
        if (n == 0) {
            static const std::u16string kEmpty[1] = {u"hq"};
            bytes = EncodeTextLines(std::span<const std::u16string>(kEmpty), MojiCode);
        } else {
            bytes = EncodeTextLines(std::span<const std::u16string>(t_Mem.data(), n), MojiCode);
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
