// Private helpers of the command writer (OutputBuffer.cpp, WriteAttrCommands.cpp,
// WriteEntityCommands.cpp): appending a finished line to the output buffer, the
// building of a line of numbers without temporary strings, and the mending
// of line breaks in a caller's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "gaibu/JwwGaibu.h"
#include "gaibu/write/NumberText.h"
#include "util/Compiler.h"
#include "util/RealText.h"

namespace jww::detail {

// Makes room for the next line of the output buffer and answers its entry,
// empty. The buffer grows in steps of 1000 entries: when the count becomes
// 1, 1001, 2001 ..., the length becomes count + 999. A count that a caller
// set outside the buffer is brought back inside it first.
inline std::size_t NewLine(TJGdata& d) {
    if (d.t_MemN < 0 || static_cast<std::size_t>(d.t_MemN) > d.t_Mem.size()) {
        d.t_MemN = static_cast<int32_t>(d.t_Mem.size());
    }
    ++d.t_MemN;
    const auto n = static_cast<std::size_t>(d.t_MemN);
    if (d.t_MemN % 1000 == 1 || n > d.t_Mem.size()) d.t_Mem.SetLength((n + 999) / 1000 * 1000);
    return n - 1;
}

// Appends `s` as the next line. `s` may be a line of the buffer itself.
inline void PushLine(TJGdata& d, std::u16string_view s) { d.t_Mem.Assign(NewLine(d), s); }

// The command language has one command per line and no escape: a CR or LF
// inside a caller's text would end the command early and make the rest of
// the text a command of its own. Each becomes a blank: PutMended writes
// `text` so at `out`, which has room for it.
inline void PutMended(char16_t* out, std::u16string_view text) {
    for (char16_t c : text) *out++ = c == u'\r' || c == u'\n' ? u' ' : c;
}

// The same, appended to a string.
inline void AppendMended(std::u16string& out, std::u16string_view text) {
    const std::size_t start = out.size();
    out.resize(start + text.size());
    PutMended(out.data() + start, text);
}

// A command line of a keyword and numbers.
//
// Each number is formed in a slot of its own, and the slots are joined only
// when the line is sent. Formed one after the other in one buffer, each
// number would have to wait for the length of the one before it to know
// where it starts; apart, the numbers of a line are formed side by side.
// A line holds at most kMaxNumbers numbers ("sl" with eight reals, "sc" with
// seven and an integer, "ci" with seven, ...).
class TNumLine {
public:
    static constexpr std::size_t kMaxNumbers = 12;
    static constexpr std::size_t kMaxKey = 8;

    explicit TNumLine(std::u16string_view keyword) {
        keyLen_ = keyword.size() < kMaxKey ? keyword.size() : kMaxKey;
        size_ = keyLen_;
        for (std::size_t i = 0; i < keyLen_; ++i) key_[i] = keyword[i];
        for (std::size_t i = keyLen_; i < kMaxKey; ++i) key_[i] = u' ';
    }

    // Each number is preceded by one blank, unless it opens the line or
    // Glued() asked for it to follow the keyword directly ("lc5", "lgA").
    // Inline, so that a line's numbers are formed side by side with their
    // slots known where the line is built.
    // The two halves of jww::detail::PutReal are called here one by one:
    // so the compiler keeps the slot in the register it started in, one
    // instruction a number less than through PutReal itself.
    JWW_ALWAYS_INLINE TNumLine& Real(double v) {
        if (char16_t* s = Slot()) {
            char16_t* const end = jww::detail::PutSixDecimals(s + 1, v);
            Close(end != nullptr ? end : jww::detail::PutOtherReal(s + 1, v));
        }
        return *this;
    }
    TNumLine& Int(int32_t v) {
        if (char16_t* s = Slot()) Close(PutIntText(s + 1, v));
        return *this;
    }
    TNumLine& Hex(int32_t v) {
        if (char16_t* s = Slot()) Close(PutHexText(s + 1, v));
        return *this;
    }
    // The next number follows the keyword directly.
    TNumLine& Glued() {
        glued_ = true;
        return *this;
    }

    // The length of the whole line.
    std::size_t Size() const { return size_; }
    // Writes the whole line at `out`, which must have room for Size() + kSlot
    // characters: the pieces are moved in fixed sizes, and what lies past
    // the line's end is scribbled on.
    void JoinTo(char16_t* out) const {
        std::memcpy(out, key_, sizeof key_);
        char16_t* p = out + keyLen_;
        for (std::size_t k = 0; k < n_; ++k) {
            // Most numbers are short: sixteen units move in two steps.
            const char16_t* from = slots_[k] + from_[k];
            const std::size_t len = len_[k] - from_[k];
            if (len <= 16) {
                std::memcpy(p, from, 16 * sizeof(char16_t));
            } else {
                std::memcpy(p, from, sizeof slots_[k] - sizeof(char16_t));
            }
            p += len;
        }
    }
    void SendTo(TJGdata& d) const {
        const std::size_t at = NewLine(d);
        JoinTo(d.t_Mem.Prepare(at, Size(), kSlot));
    }

    // Slot size: a blank and the longest number text.
    static constexpr std::size_t kSlot = 1 + kMaxNumberText;

private:
    // The slot of the next number with its separator written, or nullptr
    // when the line is full (no writer line comes near that).
    JWW_ALWAYS_INLINE char16_t* Slot() {
        if (n_ == kMaxNumbers) return nullptr;
        char16_t* s = slots_[n_];
        s[0] = u' ';
        // No blank before a number glued to the keyword or opening a line
        // that has no keyword.
        from_[n_] = (glued_ || (n_ == 0 && keyLen_ == 0)) ? 1 : 0;
        glued_ = false;
        return s;
    }
    JWW_ALWAYS_INLINE void Close(const char16_t* end) {
        len_[n_] = static_cast<uint8_t>(end - slots_[n_]);
        size_ += len_[n_] - from_[n_];
        ++n_;
    }

    char16_t key_[kMaxKey];
    std::size_t keyLen_ = 0;
    char16_t slots_[kMaxNumbers][kSlot];
    uint8_t len_[kMaxNumbers];   // slot characters used, the blank included
    uint8_t from_[kMaxNumbers];  // 1 when the blank is left out
    std::size_t n_ = 0;
    std::size_t size_ = 0;  // of the whole line
    bool glued_ = false;
};

}  // namespace jww::detail
