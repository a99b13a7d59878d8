// The tokenizer's rules applied one code unit at a time into slots that
// grow without limit, as plainly as they read: the reference the tokenizer
// must agree with on any line (its tests and its fuzz target).
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::u16string> ReferenceTokens(std::u16string_view line) {
    std::vector<std::u16string> slots(1);
    bool plain = true;
    for (const char16_t c : line) {
        if (plain && (c == u' ' || c == u'\t')) {
            if (!slots.back().empty()) slots.emplace_back();
        } else if (plain && c == u'"') {
            plain = false;
        } else if (plain && c == u'=') {
            slots.back() += c;
            plain = false;
        } else {
            slots.back() += c;
        }
    }
    return slots;
}
