// Private helpers of the command writer (OutputBuffer.cpp, AttrCommands.cpp,
// EntityCommands.cpp): appending a finished line to the output buffer, the
// building of a line of numbers without temporary strings, and the mending
// of line breaks in a caller's text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "gaibu/JwwGaibu.h"
#include "gaibu/NumberText.h"

namespace jwwwriter {

// Makes room for the next line of the output buffer and answers its entry,
// empty. The buffer grows in steps of 1000 entries: when the count becomes
// 1, 1001, 2001 ..., the length becomes count + 999. A count that a caller
// set outside the buffer is brought back inside it first.
inline std::u16string& NewLine(TJGdata& d) {
    if (d.t_MemN < 0 || static_cast<std::size_t>(d.t_MemN) > d.t_Mem.size()) {
        d.t_MemN = static_cast<int32_t>(d.t_Mem.size());
    }
    ++d.t_MemN;
    const auto n = static_cast<std::size_t>(d.t_MemN);
    if (d.t_MemN % 1000 == 1 || n > d.t_Mem.size()) d.t_Mem.SetLength((n + 999) / 1000 * 1000);
    return d.t_Mem[n - 1];
}

// Appends `s` as the next line. The line is taken by value, so a caller may
// pass a line of the buffer itself without it moving under us while the
// buffer grows.
inline void PushLine(TJGdata& d, std::u16string s) { NewLine(d) = std::move(s); }

// The command language has one command per line and no escape: a CR or LF
// inside a caller's text would end the command early and make the rest of
// the text a command of its own. Each becomes a blank.
inline void AppendMended(std::u16string& out, std::u16string_view text) {
    const std::size_t start = out.size();
    out.append(text);
    for (std::size_t i = start; i < out.size(); ++i) {
        if (out[i] == u'\r' || out[i] == u'\n') out[i] = u' ';
    }
}

// A command line of a keyword and numbers, built in a fixed buffer. The
// longest such line ("sl" with eight reals, "cn0" with four values) stays far
// below its size.
class TNumLine {
public:
    explicit TNumLine(std::u16string_view keyword) { Key(keyword); }

    TNumLine& Key(std::u16string_view s) {
        for (char16_t c : s) *p_++ = c;
        return *this;
    }
    // Each number is preceded by one blank, unless it opens the line or
    // Glued() asked for it to follow the keyword directly ("lc5", "lgA").
    TNumLine& Real(double v) {
        Sep();
        p_ = PutRealText(p_, v);
        return *this;
    }
    TNumLine& Int(int32_t v) {
        Sep();
        p_ = PutIntText(p_, v);
        return *this;
    }
    TNumLine& Hex(int32_t v) {
        Sep();
        p_ = PutHexText(p_, v);
        return *this;
    }
    // The next number follows the keyword directly.
    TNumLine& Glued() {
        glued_ = true;
        return *this;
    }

    std::u16string_view View() const { return {buf_, static_cast<std::size_t>(p_ - buf_)}; }
    // The line is built in its own buffer, so it goes straight into the
    // entry of the output buffer.
    void SendTo(TJGdata& d) const { NewLine(d).assign(buf_, static_cast<std::size_t>(p_ - buf_)); }

private:
    void Sep() {
        if (!glued_ && p_ != buf_) *p_++ = u' ';
        glued_ = false;
    }
    char16_t buf_[16 * kMaxNumberText];
    char16_t* p_ = buf_;
    bool glued_ = false;
};

}  // namespace jwwwriter
