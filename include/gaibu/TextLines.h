// TTextLines: a dynamic array of text lines, the writer's output buffer.
//
// A writer appends hundreds of thousands of short lines ("sl 0 0 1000 0")
// and then saves them once. As a string object each, every line would be a
// heap block of its own: a million allocations, and as many pages of fresh
// heap to fault in. Here the characters of all lines live in one block that
// grows in place (the arrays' own address-space reservation, see
// DynArray.h), and an entry is only where its line lies in that block and
// how long it is.
//
// Reading an entry gives a std::u16string_view, valid until the array is
// next changed. Entries are assigned through operator[] as if they were
// strings:
//
//   lines.SetLength(1000);
//   lines[0] = u"lc2";
//   std::u16string_view v = lines[0];   // "lc2"
//   lines[0].clear();
//
// Entries that were never assigned, and new entries after SetLength, are
// empty. A line assigned from another line of the same array (even itself)
// is copied correctly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gaibu/DynArray.h"

class TTextLines {
public:
    // One entry, for reading and assigning in place.
    class TRef {
    public:
        TRef& operator=(std::u16string_view s) {
            a_->Assign(i_, s);
            return *this;
        }
        // Assigns the text of another entry (not the reference itself).
        TRef& operator=(const TRef& o) { return *this = std::u16string_view(o); }
        void clear() { a_->Assign(i_, {}); }

        operator std::u16string_view() const noexcept { return a_->View(i_); }
        std::u16string str() const { return std::u16string(a_->View(i_)); }
        std::size_t size() const noexcept { return a_->View(i_).size(); }
        bool empty() const noexcept { return a_->View(i_).empty(); }

        friend bool operator==(const TRef& a, std::u16string_view b) noexcept {
            return std::u16string_view(a) == b;
        }

        TRef(const TRef&) = default;

    private:
        friend class TTextLines;
        TRef(TTextLines* a, std::size_t i) noexcept : a_(a), i_(i) {}
        TTextLines* a_;
        std::size_t i_;
    };

    TTextLines() = default;
    TTextLines(const TTextLines& o);
    TTextLines(TTextLines&& o) noexcept;
    TTextLines& operator=(const TTextLines& o);
    TTextLines& operator=(TTextLines&& o) noexcept;
    ~TTextLines() = default;

    // Sets the number of entries; kept entries keep their text, new ones
    // are empty. Throws std::bad_alloc when memory runs out.
    void SetLength(std::size_t n);
    // No entries and no storage.
    void clear() noexcept;

    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

    // Entry i (i < size()).
    std::u16string_view operator[](std::size_t i) const noexcept { return View(i); }
    TRef operator[](std::size_t i) noexcept { return TRef(this, i); }

    // Sets entry i (i < size()) to `text`, which may lie in this array.
    // Throws std::bad_alloc when memory runs out; the entry is then as it
    // was.
    void Assign(std::size_t i, std::u16string_view text);

    // Sets entry i (i < size()) to a line of `len` characters that the
    // caller then writes at the answer; `spare` characters past them may be
    // scribbled on as well, for writers that move pieces in fixed sizes.
    // The answer is valid until the array next changes. Throws
    // std::bad_alloc when memory runs out; the entry is then as it was.
    char16_t* Prepare(std::size_t i, std::size_t len, std::size_t spare) {
        // The usual case, a new short line with room after the last one,
        // stays inline; the rest (long lines, growth, packing) does not.
        // An entry never assigned is known to be empty without reading it:
        // a writer's new entries lie in memory not yet touched.
        if (i >= fresh_ && len < kLong && spare <= kShortSpare &&
            len + spare + kHeader <= chars_.size() - used_) {
            return PlaceShort(i, len);
        }
        return PrepareOther(i, len, spare);
    }

    // Characters held by the block, for the curious: live text plus what
    // reassigned lines left behind (reclaimed once it outweighs the rest).
    std::size_t StoredChars() const noexcept { return used_; }

private:
    // An entry in one word: where its text starts in chars_ (high 40 bits)
    // and its length (low 24 bits). A line of kLong characters or more
    // keeps its length in the four characters (64 bits) before its text,
    // and kLong in the entry.
    using TEntry = uint64_t;
    static constexpr uint64_t kLong = (uint64_t{1} << 24) - 1;
    static constexpr int kOffShift = 24;
    static constexpr std::size_t kHeader = 4;

    static std::size_t Off(TEntry e) noexcept { return static_cast<std::size_t>(e >> kOffShift); }
    std::size_t Len(TEntry e) const noexcept {
        const uint64_t n = e & kLong;
        return n != kLong ? static_cast<std::size_t>(n) : LongLen(Off(e));
    }
    std::size_t LongLen(std::size_t off) const noexcept;
    // Characters of chars_ that the entry holds: its text, and the header
    // of a long line.
    std::size_t Owned(TEntry e) const noexcept {
        return Len(e) + ((e & kLong) == kLong ? kHeader : 0);
    }
    static constexpr std::size_t kShortSpare = 1024;
    char16_t* PrepareOther(std::size_t i, std::size_t len, std::size_t spare);
    // Places a line of `len` characters at used_, for entry i; answers where
    // its text goes. Room must have been reserved.
    char16_t* Place(std::size_t i, std::size_t len) noexcept;
    // The same for a line shorter than kLong.
    char16_t* PlaceShort(std::size_t i, std::size_t len) noexcept {
        if (i >= fresh_) fresh_ = i + 1;
        char16_t* const at = chars_.data() + used_;
        entries_[i] = (static_cast<uint64_t>(used_) << kOffShift) | len;
        used_ += len;
        return at;
    }

    std::u16string_view View(std::size_t i) const noexcept {
        const TEntry e = entries_[i];
        return {chars_.data() + Off(e), Len(e)};
    }
    // Makes room for `more` characters after used_; chars_ may move.
    void Reserve(std::size_t more);
    // Packs the live lines together, dropping what reassigned lines left.
    void Compact();

    TDynArray<TEntry> entries_;
    TDynArray<char16_t> chars_;  // its size is the capacity
    std::size_t used_ = 0;       // characters in use from the start of chars_
    std::size_t dead_ = 0;       // of those, the ones no entry owns
    std::size_t fresh_ = 0;      // entries from here on were never assigned (all 0)
};
