// TDynArray: the store's growable arrays.
//
// Its length is the length that the store sets (count + 999 in steps of
// 1000), observable with size(); only the first `count` entries of an entity
// array are valid. New entries are zero-filled (numbers 0, Booleans false,
// strings empty).
//
// Records that are plain bytes grow with realloc, which moves large blocks by
// remapping pages instead of copying them, so a store of a million lines
// neither copies it a thousand times nor holds two copies at once. A large
// block reserves twice its size ahead and asks for huge pages (below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

template <class T, bool Plain = std::is_trivially_copyable_v<T>>
class TDynArray;

// Plain records: one realloc'ed block.
template <class T>
class TDynArray<T, true> {
public:
    TDynArray() = default;
    TDynArray(const TDynArray& o) { CopyFrom(o); }
    TDynArray(TDynArray&& o) noexcept
        : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)), cap_(std::exchange(o.cap_, 0)) {}
    TDynArray& operator=(const TDynArray& o) {
        if (this != &o) { clear(); CopyFrom(o); }
        return *this;
    }
    TDynArray& operator=(TDynArray&& o) noexcept {
        if (this != &o) {
            clear();
            p_ = std::exchange(o.p_, nullptr);
            n_ = std::exchange(o.n_, 0);
            cap_ = std::exchange(o.cap_, 0);
        }
        return *this;
    }
    ~TDynArray() { std::free(p_); }

    // Sets the length; kept entries stay, new ones are zero-filled.
    void SetLength(std::size_t n) {
        if (n == n_) return;
        if (n == 0) { clear(); return; }
        if (n > cap_) Reserve(n);
        if (n > n_) std::memset(static_cast<void*>(p_ + n_), 0, (n - n_) * sizeof(T));
        n_ = n;
    }
    void clear() noexcept { std::free(p_); p_ = nullptr; n_ = 0; cap_ = 0; }

    std::size_t size() const noexcept { return n_; }
    bool empty() const noexcept { return n_ == 0; }
    T* data() noexcept { return p_; }
    const T* data() const noexcept { return p_; }
    T& operator[](std::size_t i) noexcept { return p_[i]; }
    const T& operator[](std::size_t i) const noexcept { return p_[i]; }
    T* begin() noexcept { return p_; }
    T* end() noexcept { return p_ + n_; }
    const T* begin() const noexcept { return p_; }
    const T* end() const noexcept { return p_ + n_; }

private:
    // Touching fresh memory page by page costs more than filling it, and a
    // block that grows by its newest thousand entries at a time never spans a
    // whole huge page at its end. So a block of some size reserves twice its
    // size ahead (realloc inside the heap copies, and would copy a block of a
    // few hundred kilobytes again and again), and a large one asks for huge
    // pages. The reserve costs address space, not memory, until the length
    // reaches it.
    static constexpr std::size_t kAheadBytes = std::size_t{256} << 10;
    static constexpr std::size_t kHugeBytes = std::size_t{2} << 20;
    void Reserve(std::size_t n) {
        std::size_t c = n;
        if (n * sizeof(T) >= kAheadBytes && c < 2 * cap_) c = 2 * cap_;
        void* q = std::realloc(p_, c * sizeof(T));
        if (!q) throw std::bad_alloc();
        p_ = static_cast<T*>(q);
        cap_ = c;
#if defined(MADV_HUGEPAGE)
        if (c * sizeof(T) >= kHugeBytes) {
            const auto from = reinterpret_cast<std::uintptr_t>(p_) & ~std::uintptr_t{4095};
            ::madvise(reinterpret_cast<void*>(from), reinterpret_cast<std::uintptr_t>(p_ + c) - from,
                      MADV_HUGEPAGE);
        }
#endif
    }

    void CopyFrom(const TDynArray& o) {
        if (o.n_ == 0) return;
        p_ = static_cast<T*>(std::malloc(o.n_ * sizeof(T)));
        if (!p_) throw std::bad_alloc();
        std::memcpy(static_cast<void*>(p_), o.p_, o.n_ * sizeof(T));
        n_ = o.n_;
        cap_ = o.n_;
    }
    T* p_ = nullptr;
    std::size_t n_ = 0;
    std::size_t cap_ = 0;  // entries the block holds; the length n_ never exceeds it
};

// Records that own strings: a vector underneath.
template <class T>
class TDynArray<T, false> {
public:
    void SetLength(std::size_t n) {
        if (n == 0) { clear(); return; }
        if (n > v_.capacity()) Grow(n > 2 * v_.size() ? n : 2 * v_.size());
        v_.resize(n);
    }
    void clear() noexcept { std::vector<T>().swap(v_); }

    std::size_t size() const noexcept { return v_.size(); }
    bool empty() const noexcept { return v_.empty(); }
    T* data() noexcept { return v_.data(); }
    const T* data() const noexcept { return v_.data(); }
    T& operator[](std::size_t i) noexcept { return v_[i]; }
    const T& operator[](std::size_t i) const noexcept { return v_[i]; }
    T* begin() noexcept { return v_.data(); }
    T* end() noexcept { return v_.data() + v_.size(); }
    const T* begin() const noexcept { return v_.data(); }
    const T* end() const noexcept { return v_.data() + v_.size(); }

private:
    // As for plain records, a large block asks for huge pages, and does so
    // before the entries move in: the writer's million lines would otherwise
    // touch every new block page by page.
    void Grow(std::size_t c) {
        if (c * sizeof(T) < (std::size_t{2} << 20)) { v_.reserve(c); return; }
        std::vector<T> nv;
        nv.reserve(c);
#if defined(MADV_HUGEPAGE)
        const auto from = reinterpret_cast<std::uintptr_t>(nv.data()) & ~std::uintptr_t{4095};
        ::madvise(reinterpret_cast<void*>(from), reinterpret_cast<std::uintptr_t>(nv.data() + c) - from,
                  MADV_HUGEPAGE);
#endif
        nv.insert(nv.end(), std::make_move_iterator(v_.begin()), std::make_move_iterator(v_.end()));
        v_.swap(nv);
    }
    std::vector<T> v_;
};
