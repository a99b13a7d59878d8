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
    // Written whole or not at all (a temporary file renamed over the target);
    // on any failure no file of that name is left, not even an older one. An
    // empty buffer gives the file of the single line "hq".
    const std::size_t n = t_MemN > 0 ? std::min(static_cast<std::size_t>(t_MemN), t_Mem.size()) : 0;
    static const std::u16string kEmpty[1] = {u"hq"};
    const std::span<const std::u16string> lines =
        n == 0 ? std::span<const std::u16string>(kEmpty) : std::span<const std::u16string>(t_Mem.data(), n);
    return SaveTextLines(fn, lines, MojiCode);
}
