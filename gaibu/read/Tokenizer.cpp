// The line tokenizer; see Tokenizer.h for the rules.
//
// Only four code units mean anything to the tokenizer: blank, tab, double
// quote and equals sign. Everything between two of them is copied nowhere: a
// token in the plain part of a line is the run of code units between two
// separators, so it is a view into the line. The scan therefore only looks
// for those four code units (eight or sixteen at a time where the processor
// allows) and acts at each one it finds:
//   - a blank or tab closes the current slot if it holds anything;
//   - a quote ends the plain part; the slot gets what it held plus the rest
//     of the line after the quote;
//   - an equals sign ends the plain part; the slot gets what it held plus the
//     equals sign and the rest of the line.
// A character outside the Basic Multilingual Plane is never split, because
// neither of its two code units can be one of the four.
#include "gaibu/read/Tokenizer.h"

#include <bit>

#include "util/Compiler.h"
#include "util/VectorOps.h"

namespace jww::detail {

// A quote or an equals sign at q ends the plain part of the line: the rest of
// the line belongs to slot i, which began at `from`.
void TJwwTokenizer::EndPlainPart(std::u16string_view line, std::size_t i, std::size_t from,
                                 std::size_t q) {
    if (line[q] == u'"') {
        // The quote is dropped; the rest of the line joins the current slot.
        if (q > from) {
            joined_.assign(line.substr(from, q - from));
            joined_.append(line.substr(q + 1));
            tok_[i] = joined_;
        } else {
            tok_[i] = line.substr(q + 1);
        }
    } else {
        // The equals sign stays, and the rest of the line with it.
        tok_[i] = line.substr(from);
    }
    n_ = static_cast<int32_t>(i + 1);
}

void TJwwTokenizer::Split(std::u16string_view line) {
    const char16_t* const p = line.data();
    const std::size_t len = line.size();
    std::size_t i = 0;     // current slot
    std::size_t from = 0;  // the current slot's token begins here; empty while from == position

    // Acts at the separator, quote or equals sign at q; true when the line is
    // done. Blanks are by far the most common, so they come first and inline.
    auto at = [&](std::size_t q) JWW_LAMBDA_ALWAYS_INLINE -> bool {
        const char16_t c = p[q];
        if (c == u' ' || c == u'\t') {
            if (q > from) {
                tok_[i] = line.substr(from, q - from);
                if (++i == static_cast<std::size_t>(kSlots)) {
                    // The slot table is full: what follows is dropped.
                    n_ = kSlots;
                    return true;
                }
            }
            from = q + 1;
            return false;
        }
        EndPlainPart(line, i, from, q);
        return true;
    };

    // A mask of the four code units among sixteen (then eight), acted on
    // lowest bit first (movemask + count-trailing-zeros scan; `bits &= bits
    // - 1` clears the lowest set bit).
    std::size_t k = 0;
    for (; k + 16 <= len; k += 16) {
        auto bits = jww::detail::UnitsEqualAny16(p + k, u' ', u'\t', u'"', u'=');
        while (bits) {
            const std::size_t q = k + static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            if (at(q)) return;
        }
    }
    if (k + 8 <= len) {
        auto bits = jww::detail::UnitsEqualAny8(p + k, u' ', u'\t', u'"', u'=');
        while (bits) {
            const std::size_t q = k + static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            if (at(q)) return;
        }
        k += 8;
    }
    for (; k < len; ++k) {
        const char16_t c = p[k];
        if ((c == u' ' || c == u'\t' || c == u'"' || c == u'=') && at(k)) return;
    }
    tok_[i] = len > from ? line.substr(from) : std::u16string_view{};
    n_ = static_cast<int32_t>(i + 1);
}

}  // namespace jww::detail
