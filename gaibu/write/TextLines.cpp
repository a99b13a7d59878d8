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

TTextLines::TTextLines(const TTextLines& o) : entries_(o.entries_), fresh_(o.fresh_) {
    // The copy holds only the live lines, packed.
    std::size_t live = 0;
    for (const TEntry e : entries_) live += o.Owned(e);
    if (live != 0) chars_.SetLength(live);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::u16string_view line = o.View(i);
        char16_t* at = Place(i, line.size());
        if (!line.empty()) std::memcpy(at, line.data(), line.size() * sizeof(char16_t));
    }
}

TTextLines::TTextLines(TTextLines&& o) noexcept
    : entries_(std::move(o.entries_)),
      chars_(std::move(o.chars_)),
      used_(std::exchange(o.used_, 0)),
      dead_(std::exchange(o.dead_, 0)),
      fresh_(std::exchange(o.fresh_, 0)) {}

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
        fresh_ = std::exchange(o.fresh_, 0);
    }
    return *this;
}

void TTextLines::SetLength(std::size_t n) {
    if (n == 0) {
        clear();
        return;
    }
    for (std::size_t i = n; i < entries_.size(); ++i) dead_ += Owned(entries_[i]);
    // New entries are zero-filled: empty lines at offset 0.
    entries_.SetLength(n);
    if (fresh_ > n) fresh_ = n;
}

void TTextLines::clear() noexcept {
    entries_.clear();
    chars_.clear();
    used_ = 0;
    dead_ = 0;
    fresh_ = 0;
}

std::size_t TTextLines::LongLen(std::size_t off) const noexcept {
    uint64_t n = 0;
    std::memcpy(&n, chars_.data() + off - kHeader, sizeof n);
    return static_cast<std::size_t>(n);
}

char16_t* TTextLines::Place(std::size_t i, std::size_t len) noexcept {
    if (len < kLong) return PlaceShort(i, len);
    if (i >= fresh_) fresh_ = i + 1;
    char16_t* at = chars_.data() + used_;
    const uint64_t n = len;
    std::memcpy(at, &n, sizeof n);
    used_ += kHeader;
    entries_[i] = (static_cast<uint64_t>(used_) << kOffShift) | kLong;
    used_ += len;
    return at + kHeader;
}

void TTextLines::Reserve(std::size_t more) {
    const std::size_t cap = chars_.size();
    more += kHeader;  // room for the header of a long line, whatever comes
    if (more <= cap - used_) return;
    // Offsets must fit the entry's 40 bits.
    if (more > (std::size_t{1} << 40) - used_) throw std::bad_alloc();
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
    if (n > 0xFFFFFFFFu) return;
    std::size_t owning = 0;
    for (std::size_t i = 0; i < n; ++i) owning += Len(entries_[i]) != 0;
    TDynArray<uint32_t> order;
    if (owning != 0) order.SetLength(owning);
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (Len(entries_[i]) != 0) order[k++] = static_cast<uint32_t>(i);
    }
    std::sort(order.begin(), order.end(),
              [this](uint32_t a, uint32_t b) { return Off(entries_[a]) < Off(entries_[b]); });
    used_ = 0;
    for (uint32_t i : order) {
        const TEntry e = entries_[i];
        const std::size_t len = Len(e);
        // Place() writes the header of a long line before its text; the
        // text is moved first, as the header may land on it.
        const std::size_t from = Off(e);
        const std::size_t to = used_ + (len < kLong ? 0 : kHeader);
        if (from != to)
            std::memmove(chars_.data() + to, chars_.data() + from, len * sizeof(char16_t));
        Place(i, len);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (Len(entries_[i]) == 0) entries_[i] = 0;
    }
    dead_ = 0;
}

void TTextLines::Assign(std::size_t i, std::u16string_view text) {
    const TEntry e = entries_[i];
    const std::size_t len = Len(e);
    if (text.size() <= len) {
        // In place; memmove, as the text may be (part of) this very line.
        char16_t* at = chars_.data() + Off(e);
        if (!text.empty()) std::memmove(at, text.data(), text.size() * sizeof(char16_t));
        if ((e & kLong) == kLong) {
            const uint64_t n = text.size();
            std::memcpy(at - kHeader, &n, sizeof n);
        } else {
            entries_[i] = (e & ~kLong) | text.size();
        }
        dead_ += len - text.size();
        return;
    }

    // The text may lie in this block, which may move or be packed below:
    // hold on to its offset instead of its address.
    const bool inside = Within(text.data(), chars_.data(), used_);
    const std::size_t from = inside ? static_cast<std::size_t>(text.data() - chars_.data()) : 0;
    if (!inside && dead_ > kCompactFrom && dead_ > used_ - dead_) Compact();

    Reserve(text.size());
    const std::size_t owned = Owned(entries_[i]);
    const char16_t* src = inside ? chars_.data() + from : text.data();
    char16_t* at = chars_.data() + used_ + (text.size() < kLong ? 0 : kHeader);
    std::memcpy(at, src, text.size() * sizeof(char16_t));
    Place(i, text.size());
    dead_ += owned;
}

char16_t* TTextLines::PrepareOther(std::size_t i, std::size_t len, std::size_t spare) {
    if (spare > ~std::size_t{0} / 8 - len) throw std::bad_alloc();
    if (dead_ > kCompactFrom && dead_ > used_ - dead_) Compact();
    Reserve(len + spare);
    dead_ += Owned(entries_[i]);
    return Place(i, len);
}
