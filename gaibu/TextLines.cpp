// The writer's output buffer as one block of characters (see TextLines.h).
#include "gaibu/TextLines.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <new>
#include <utility>

namespace {

// The block starts at this many characters and doubles up to kStepChars;
// from then on it grows by kStepChars (two megabytes, one huge page).
constexpr std::size_t kFirstChars = 2048;
constexpr std::size_t kStepChars = std::size_t{1} << 20;

// What reassigned lines left behind is reclaimed once it outweighs the live
// text, and only in blocks big enough for it to matter.
constexpr std::size_t kCompactFrom = std::size_t{1} << 16;

// Whether `p` points into [b, b + n), by address and without comparing
// pointers into different objects.
bool Within(const char16_t* p, const char16_t* b, std::size_t n) noexcept {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const auto lo = reinterpret_cast<std::uintptr_t>(b);
    return b != nullptr && a >= lo && a - lo < n * sizeof(char16_t);
}

}  // namespace

TTextLines::TTextLines(const TTextLines& o) : entries_(o.entries_) {
    // The copy holds only the live text, packed.
    std::size_t live = 0;
    for (const TEntry& e : entries_) live += e.len;
    if (live != 0) chars_.SetLength(live);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        TEntry& e = entries_[i];
        if (e.len != 0) std::memcpy(chars_.data() + used_, o.chars_.data() + e.off, e.len * sizeof(char16_t));
        e = {used_, e.len, e.len};
        used_ += e.len;
    }
}

TTextLines::TTextLines(TTextLines&& o) noexcept
    : entries_(std::move(o.entries_)),
      chars_(std::move(o.chars_)),
      used_(std::exchange(o.used_, 0)),
      dead_(std::exchange(o.dead_, 0)) {}

TTextLines& TTextLines::operator=(const TTextLines& o) {
    if (this != &o) {
        TTextLines copy(o);
        *this = std::move(copy);
    }
    return *this;
}

TTextLines& TTextLines::operator=(TTextLines&& o) noexcept {
    if (this != &o) {
        entries_ = std::move(o.entries_);
        chars_ = std::move(o.chars_);
        used_ = std::exchange(o.used_, 0);
        dead_ = std::exchange(o.dead_, 0);
    }
    return *this;
}

void TTextLines::SetLength(std::size_t n) {
    if (n == 0) {
        clear();
        return;
    }
    for (std::size_t i = n; i < entries_.size(); ++i) dead_ += entries_[i].cap;
    // New entries are zero-filled: empty lines at offset 0 with no room.
    entries_.SetLength(n);
}

void TTextLines::clear() noexcept {
    entries_.clear();
    chars_.clear();
    used_ = 0;
    dead_ = 0;
}

void TTextLines::Reserve(std::size_t more) {
    const std::size_t cap = chars_.size();
    if (more <= cap - used_) return;
    if (more > ~std::size_t{0} / 4 - used_) throw std::bad_alloc();
    const std::size_t need = used_ + more;
    // A small block doubles, as heap blocks must. A large one lies in a
    // reservation of its own and grows where it stands, a huge page at a
    // time: doubling it would only fault in memory no line ever uses.
    const std::size_t want = cap < kStepChars ? std::max({cap * 2, kFirstChars, need})
                                              : (need + kStepChars - 1) / kStepChars * kStepChars;
    chars_.SetLength(want);
}

void TTextLines::Compact() {
    // Lines are packed in the order of their positions in the block, so
    // each moves towards the start or stays: one pass in place.
    const std::size_t n = entries_.size();
    TDynArray<uint32_t> order;
    std::size_t owning = 0;
    for (std::size_t i = 0; i < n; ++i) owning += entries_[i].cap != 0;
    if (owning > 0xFFFFFFFFu) return;
    if (owning != 0) order.SetLength(owning);
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].cap != 0) order[k++] = static_cast<uint32_t>(i);
    }
    std::sort(order.begin(), order.end(),
              [this](uint32_t a, uint32_t b) { return entries_[a].off < entries_[b].off; });
    std::size_t to = 0;
    for (uint32_t i : order) {
        TEntry& e = entries_[i];
        if (e.len != 0 && e.off != to) {
            std::memmove(chars_.data() + to, chars_.data() + e.off, e.len * sizeof(char16_t));
        }
        e = {to, e.len, e.len};
        to += e.len;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].cap == 0) entries_[i].off = 0;
    }
    used_ = to;
    dead_ = 0;
}

void TTextLines::Assign(std::size_t i, std::u16string_view text) {
    TEntry& e = entries_[i];
    if (text.size() <= e.cap) {
        // In place; memmove, as the text may be (part of) this very line.
        if (!text.empty()) std::memmove(chars_.data() + e.off, text.data(), text.size() * sizeof(char16_t));
        e.len = static_cast<uint32_t>(text.size());
        return;
    }
    if (text.size() > 0xFFFFFFFFu) throw std::bad_alloc();

    // The text may lie in this block, which may move or be packed below:
    // hold on to its offset instead of its address.
    const bool inside = Within(text.data(), chars_.data(), used_);
    const std::size_t from = inside ? static_cast<std::size_t>(text.data() - chars_.data()) : 0;
    if (!inside && dead_ > kCompactFrom && dead_ > used_ - dead_) Compact();

    Reserve(text.size());
    const char16_t* src = inside ? chars_.data() + from : text.data();
    std::memcpy(chars_.data() + used_, src, text.size() * sizeof(char16_t));
    TEntry& f = entries_[i];
    dead_ += f.cap;
    f = {used_, static_cast<uint32_t>(text.size()), static_cast<uint32_t>(text.size())};
    used_ += text.size();
}

char16_t* TTextLines::Prepare(std::size_t i, std::size_t len, std::size_t spare) {
    if (len > 0xFFFFFFFFu || spare > ~std::size_t{0} / 8 - len) throw std::bad_alloc();
    if (dead_ > kCompactFrom && dead_ > used_ - dead_) Compact();
    Reserve(len + spare);
    TEntry& e = entries_[i];
    dead_ += e.cap;
    e = {used_, static_cast<uint32_t>(len), static_cast<uint32_t>(len)};
    char16_t* const at = chars_.data() + used_;
    used_ += len;
    return at;
}
