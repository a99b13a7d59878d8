// The writer's output buffer and the result file.
//
// Command lines collect in t_Mem, one line per entry, until SaveTempFile
// writes them out for the host program to take back. The result file is
// written whole or not at all: the host must never read half a file or a
// stale one from an earlier run.
#include <algorithm>
#include <cstddef>
#include <string>

#include "gaibu/JwwGaibu.h"
#include "gaibu/write/TextEncode.h"
#include "gaibu/write/Writer.h"

using namespace jww::detail;

void TJGdata::SendMem(std::u16string_view s) { jww::detail::PushLine(*this, s); }

void TJGdata::S_Comment(const std::u16string& s) {
    std::u16string line;
    line.reserve(2 + s.size());
    line += u"h#";
    jww::detail::AppendMended(line, s);
    jww::detail::PushLine(*this, line);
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
    TLinesWriter out(fn, MojiCode);
    if (n == 0) {
        // A view of known length: the line is read sixteen units at a time,
        // and a literal measured at run time would leave GCC unsure of it.
        static constexpr std::u16string_view kEmptyResult = u"hq";
        if (!out.Add(kEmptyResult)) return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!out.Add(t_Mem[i])) return false;
    }
    return out.Commit();
}
