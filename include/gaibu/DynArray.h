// TDynArray: the store's growable arrays.
//
// Its length is the length that the store sets (count + 999 in steps of
// 1000; a store read in parts keeps the longest length a part gave it),
// observable with size(); only the first `count` entries of an entity array
// are valid. New entries are zero-filled (numbers 0, Booleans false,
// strings empty).
//
// Where the entries live (TArrayBlock below, gaibu/store/ArrayBlock.cpp): a small
// array is an ordinary heap block. A larger one (a store of a million lines
// holds tens of megabytes) is a range of address space of its own, reserved
// far beyond its length and made usable part by part, in huge pages once it
// passes two megabytes. It grows where it stands: a million strings are
// never moved and a block of lines is never copied or remapped as it grows.
// Fresh memory of that kind is zero already, so new entries of plain
// records cost no fill either. Only an array that outgrows even its
// reservation moves, to a reservation eight times larger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace jww::detail {

// The raw memory under one array.
struct TArrayBlock {
    void* p = nullptr;
    std::size_t usable = 0;    // bytes that may be written now
    std::size_t reserved = 0;  // address space held; 0 for a heap block
    // Bytes from this offset on have never been written since the kernel
    // handed them out, so they read as zero. A heap block knows nothing of
    // its content: there it is `usable`.
    std::size_t clean = 0;

    bool Mapped() const noexcept { return reserved != 0; }
};

// Arrays of at least this many bytes get a reservation of their own.
inline constexpr std::size_t kMapBytes = std::size_t{128} << 10;

// A new block of at least `bytes` bytes (> 0). Throws std::bad_alloc.
TArrayBlock NewBlock(std::size_t bytes);
// Makes a mapped block usable for at least `bytes` bytes without moving it;
// false when its reservation is too small (or it is a heap block).
bool ExtendBlock(TArrayBlock& b, std::size_t bytes) noexcept;
// Grows a block of plain bytes to at least `bytes`, keeping its first
// `keep` bytes; it may move. Throws std::bad_alloc when it cannot; `b` then
// still holds those bytes.
void ResizeBlock(TArrayBlock& b, std::size_t keep, std::size_t bytes);
void FreeBlock(TArrayBlock& b) noexcept;

}  // namespace jww::detail

template <class T, bool Plain = std::is_trivially_copyable_v<T>>
class TDynArray;

// Plain records: kept and moved as bytes.
template <class T>
class TDynArray<T, true> {
public:
    TDynArray() = default;
    TDynArray(const TDynArray& o) { CopyFrom(o); }
    TDynArray(TDynArray&& o) noexcept : b_(std::exchange(o.b_, {})), n_(std::exchange(o.n_, 0)) {}
    TDynArray& operator=(const TDynArray& o) {
        if (this != &o) {
            clear();
            CopyFrom(o);
        }
        return *this;
    }
    TDynArray& operator=(TDynArray&& o) noexcept {
        if (this != &o) {
            clear();
            b_ = std::exchange(o.b_, {});
            n_ = std::exchange(o.n_, 0);
        }
        return *this;
    }
    ~TDynArray() { jww::detail::FreeBlock(b_); }

    // Sets the length; kept entries stay, new ones are zero-filled.
    void SetLength(std::size_t n) {
        if (n == n_) return;
        if (n == 0) {
            clear();
            return;
        }
        if (n > MaxLength()) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes > b_.usable) {
            if (!b_.p)
                b_ = jww::detail::NewBlock(bytes);
            else if (!jww::detail::ExtendBlock(b_, bytes))
                jww::detail::ResizeBlock(b_, n_ * sizeof(T), bytes);
        }
        if (n > n_) {
            // Only entries that held something once need the fill.
            const std::size_t from = n_ * sizeof(T);
            if (from < b_.clean) {
                const std::size_t to = bytes < b_.clean ? bytes : b_.clean;
                std::memset(static_cast<char*>(b_.p) + from, 0, to - from);
            }
            if (bytes > b_.clean) b_.clean = bytes;
        }
        n_ = n;
    }
    void clear() noexcept {
        jww::detail::FreeBlock(b_);
        n_ = 0;
    }
    // Sets the first n entries (at most the length) back to new ones, in
    // place: the length and the memory stay.
    void ResetFirst(std::size_t n) noexcept {
        if (n > n_) n = n_;
        if (n != 0) std::memset(b_.p, 0, n * sizeof(T));
    }

    std::size_t size() const noexcept { return n_; }
    bool empty() const noexcept { return n_ == 0; }
    T* data() noexcept { return static_cast<T*>(b_.p); }
    const T* data() const noexcept { return static_cast<const T*>(b_.p); }
    T& operator[](std::size_t i) noexcept { return data()[i]; }
    const T& operator[](std::size_t i) const noexcept { return data()[i]; }
    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + n_; }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + n_; }

private:
    static constexpr std::size_t MaxLength() { return ~std::size_t{0} / 2 / sizeof(T); }

    void CopyFrom(const TDynArray& o) {
        if (o.n_ == 0) return;
        b_ = jww::detail::NewBlock(o.n_ * sizeof(T));
        std::memcpy(b_.p, o.b_.p, o.n_ * sizeof(T));
        if (b_.clean < o.n_ * sizeof(T)) b_.clean = o.n_ * sizeof(T);
        n_ = o.n_;
    }

    jww::detail::TArrayBlock b_;
    std::size_t n_ = 0;  // entries; n_ * sizeof(T) never exceeds b_.usable
};

// Records that own strings: each entry is constructed, moved and destroyed
// as an object. They move only when a heap block becomes too small or a
// reservation is outgrown.
template <class T>
class TDynArray<T, false> {
public:
    TDynArray() = default;
    TDynArray(const TDynArray& o) { CopyFrom(o); }
    TDynArray(TDynArray&& o) noexcept : b_(std::exchange(o.b_, {})), n_(std::exchange(o.n_, 0)) {}
    TDynArray& operator=(const TDynArray& o) {
        if (this != &o) {
            TDynArray copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    TDynArray& operator=(TDynArray&& o) noexcept {
        if (this != &o) {
            clear();
            b_ = std::exchange(o.b_, {});
            n_ = std::exchange(o.n_, 0);
        }
        return *this;
    }
    ~TDynArray() { clear(); }

    // Sets the length; kept entries stay, new ones are value-initialised.
    void SetLength(std::size_t n) {
        if (n == n_) return;
        if (n == 0) {
            clear();
            return;
        }
        if (n < n_) {
            std::destroy(data() + n, data() + n_);
            n_ = n;
            return;
        }
        if (n > MaxLength()) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes > b_.usable && !jww::detail::ExtendBlock(b_, bytes)) {
            // A heap block that outgrows itself takes twice its length
            // ahead, so that steps of a thousand do not move it every time.
            const std::size_t want =
                n_ != 0 && bytes < 2 * n_ * sizeof(T) ? 2 * n_ * sizeof(T) : bytes;
            MoveTo(jww::detail::NewBlock(want));
        }
        for (; n_ < n; ++n_) ::new (static_cast<void*>(data() + n_)) T();
    }
    void clear() noexcept {
        std::destroy(data(), data() + n_);
        n_ = 0;
        jww::detail::FreeBlock(b_);
    }
    // Sets the first n entries (at most the length) back to new ones, in
    // place: the length and the memory stay.
    void ResetFirst(std::size_t n) noexcept {
        static_assert(std::is_nothrow_default_constructible_v<T>);
        if (n > n_) n = n_;
        for (std::size_t i = 0; i < n; ++i) {
            std::destroy_at(data() + i);
            ::new (static_cast<void*>(data() + i)) T();
        }
    }

    std::size_t size() const noexcept { return n_; }
    bool empty() const noexcept { return n_ == 0; }
    T* data() noexcept { return static_cast<T*>(b_.p); }
    const T* data() const noexcept { return static_cast<const T*>(b_.p); }
    T& operator[](std::size_t i) noexcept { return data()[i]; }
    const T& operator[](std::size_t i) const noexcept { return data()[i]; }
    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + n_; }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + n_; }

private:
    static_assert(std::is_nothrow_move_constructible_v<T>);
    static constexpr std::size_t MaxLength() { return ~std::size_t{0} / 2 / sizeof(T); }

    // Moves the entries into `nb` (usable for at least n_ entries).
    void MoveTo(jww::detail::TArrayBlock nb) noexcept {
        T* to = static_cast<T*>(nb.p);
        for (std::size_t i = 0; i < n_; ++i) {
            ::new (static_cast<void*>(to + i)) T(std::move(data()[i]));
            data()[i].~T();
        }
        jww::detail::FreeBlock(b_);
        b_ = nb;
    }

    void CopyFrom(const TDynArray& o) {
        if (o.n_ == 0) return;
        b_ = jww::detail::NewBlock(o.n_ * sizeof(T));
        try {
            for (; n_ < o.n_; ++n_) ::new (static_cast<void*>(data() + n_)) T(o.data()[n_]);
        } catch (...) {
            clear();
            throw;
        }
    }

    jww::detail::TArrayBlock b_;
    std::size_t n_ = 0;  // constructed entries; n_ * sizeof(T) never exceeds b_.usable
};
