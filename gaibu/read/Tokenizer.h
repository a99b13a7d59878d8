// The line tokenizer of the exchange-file reader.
//
// Before the first double quote or equals sign of a line, blanks and tabs
// separate tokens. A double quote there is dropped, an equals sign stays in its
// token, and from that character on the rest of the line, blanks, quotes and
// equals signs included, belongs unchanged to the token being built. That is
// how a text, a font name or a path holding blanks travels in one token.
//
// The count N is the index of the last slot plus one, so a line that ends in
// blanks has one more, empty, token that counts. A line that yields N = 1 with
// an empty token 0 (empty, blanks only, a lone quote) is empty.
//
// There are 400 slots. Tokens beyond the 400th are dropped (N is then 400);
// no command needs more than 357.
//
// The tokenizer copies nothing: a token is a view into the line, except the
// one token per line whose dropped quote sits between two of its characters,
// which is joined in a buffer of the tokenizer. Tokens stay valid until the
// next Split and only as long as the line they came from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace jww::detail {

class TJwwTokenizer {
public:
    static constexpr int32_t kSlots = 400;

    void Split(std::u16string_view line);

    // The token count N (1 ... 400).
    int32_t N() const noexcept { return n_; }
    // The line held no token at all.
    bool Empty() const noexcept { return n_ == 1 && tok_[0].empty(); }
    // Token k; the empty text for a slot at or beyond N.
    std::u16string_view operator[](int32_t k) const noexcept {
        return (k >= 0 && k < n_) ? tok_[static_cast<std::size_t>(k)] : std::u16string_view{};
    }

private:
    void EndPlainPart(std::u16string_view line, std::size_t i, std::size_t from, std::size_t q);

    std::array<std::u16string_view, kSlots> tok_{};
    int32_t n_ = 1;
    std::u16string joined_;  // the token that had a quote dropped from its middle
};

}  // namespace jww::detail
