// The line tokenizer; see Tokenizer.h for the rules.
//
// Only the current slot ever grows, and in the plain part of a line a token
// is a run of code units between separators, so each token is a view into the
// line. The verbatim remainder after a quote or an equals sign runs to the end
// of the line, which ends the scan at once. A character outside the Basic
// Multilingual Plane is never split, because neither of its two code units
// can be a separator, a quote or an equals sign.
#include "gaibu/Tokenizer.h"

void TJwwTokenizer::Split(std::u16string_view line) {
    const char16_t* const p = line.data();
    const std::size_t len = line.size();
    std::size_t i = 0;       // current slot
    std::size_t start = 0;   // where the current slot's token begins in the line
    bool open = false;       // the current slot holds at least one code unit

    for (std::size_t k = 0; k < len; ++k) {
        const char16_t c = p[k];
        // Everything above '"' except '=' is an ordinary character: digits,
        // letters, '.', '-' and every non-ASCII code unit.
        if (c > u'"' && c != u'=') {
            if (!open) {
                start = k;
                open = true;
            }
            continue;
        }
        if (c == u' ' || c == u'\t') {
            if (open) {
                tok_[i] = line.substr(start, k - start);
                open = false;
                if (i + 1 == static_cast<std::size_t>(kSlots)) {
                    // The slot table is full: what follows is dropped.
                    n_ = kSlots;
                    return;
                }
                ++i;
            }
            continue;
        }
        if (c == u'"') {
            // The quote is dropped; the rest of the line joins the current slot.
            if (open) {
                joined_.assign(p + start, k - start);
                joined_.append(p + k + 1, len - k - 1);
                tok_[i] = joined_;
            } else {
                tok_[i] = line.substr(k + 1);
            }
            n_ = static_cast<int32_t>(i + 1);
            return;
        }
        if (c == u'=') {
            // The equals sign stays, and the rest of the line with it.
            if (!open) start = k;
            tok_[i] = line.substr(start);
            n_ = static_cast<int32_t>(i + 1);
            return;
        }
        // Control characters other than the tab are ordinary characters.
        if (!open) {
            start = k;
            open = true;
        }
    }
    tok_[i] = open ? line.substr(start) : std::u16string_view{};
    n_ = static_cast<int32_t>(i + 1);
}
