// Which entities each band of rows draws, worked out once per picture.
//
// The buffer is drawn in bands of rows, one for each thread. Every entity
// is looked at once, on all processors, for the rows it may touch on the
// picture, and filed with each band it reaches, in drawing order (the kinds
// in their order, each kind's records in theirs); a band then draws only
// what it was given. The threads take bands one after another until none
// is left.
//
// Why not more bands, each small enough for a processor's nearer cache, or
// two a thread, so that a thread whose band holds less takes another:
// every band an entity reaches costs it the setting up of its shape again,
// and on a picture of a million entities that costs more than the cache
// saves (measured: bands of 64 rows took 1.5 times as long as 270), and
// more than the balance saves (two bands a thread took 15 % more processor
// time than one, fitted or zoomed in, in the same time on 15 processors).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "picture/View.h"

namespace picture {

// The kinds in the order they are drawn: areas first, so that they cover no
// line; texts and the small symbols last.
inline constexpr std::array<int32_t, 15> kDrawOrder{9, 10, 11, 12, 13, 14, 15, 1,
                                                    2, 3,  7,  4,  8,  5,  6};
// The place of a kind in the drawing order, 0 .. 14; 15 for no kind.
int32_t DrawRank(int32_t kind);

struct TShapeContext;

struct TPlanOptions {
    int32_t threads = 1;
    double marginPx = 0;  // beyond an entity's outline (widest line)
    // When given, an entity's margin is its own line's half width and a
    // little, instead of marginPx: most lines are one pixel wide, and a
    // margin of the widest filed them with two bands as often as with one.
    const TShapeContext* shapes = nullptr;
    int32_t widen = 0;  // pixels every line is widened by (the highlight)
    double minTextPx = 0;
};

class TBandPlan {
public:
    static constexpr int32_t kMinBandRows = 32;
    static constexpr std::size_t kPartEntries = 1024;  // given entries filed by one thread

    // Every record of the store (entries == null) or the given entries of
    // the order list, in drawing order, for the bands of `area`'s rows (the
    // whole picture when it is empty); only what reaches `area` is filed.
    void Plan(const TJGdata& jg, const TView& view, const std::vector<int32_t>* entries,
              const TPlanOptions& o, TPixelArea area = {});
    const TPixelArea& Area() const { return area_; }

    int32_t Bands() const { return bands_; }
    int32_t Threads() const { return threads_; }
    int32_t Rows0(int32_t band) const { return area_.y0 + band * rows_; }
    int32_t Rows1(int32_t band) const { return std::min(area_.y1, area_.y0 + (band + 1) * rows_); }

    // f(kind, records) for band b, in drawing order: `records` a vector of
    // record numbers of that kind.
    template <class F>
    void ForEach(int32_t band, F&& f) const {
        for (std::size_t r = 0; r < kDrawOrder.size(); ++r) {
            for (int32_t t = 0; t < threads_; ++t) {
                const std::vector<uint32_t>& bin = Bin(t, band, r);
                if (!bin.empty()) f(kDrawOrder[r], bin);
            }
        }
    }
    // The same, last first (the caller takes each vector from its end).
    template <class F>
    void ForEachBack(int32_t band, F&& f) const {
        for (std::size_t r = kDrawOrder.size(); r-- > 0;) {
            for (int32_t t = threads_; t-- > 0;) {
                const std::vector<uint32_t>& bin = Bin(t, band, r);
                if (!bin.empty()) f(kDrawOrder[r], bin);
            }
        }
    }
    // The records filed with band b, of every kind.
    std::size_t Filed(int32_t band) const {
        std::size_t n = 0;
        for (int32_t t = 0; t < threads_; ++t)
            for (std::size_t r = 0; r < kDrawOrder.size(); ++r) n += Bin(t, band, r).size();
        return n;
    }
    std::size_t MemoryBytes() const;

    // Runs f(band) for every band on `threads` threads (the calling one
    // among them), each thread taking the next band left.
    static void RunBands(int32_t bands, int32_t threads, const std::function<void(int32_t)>& f);
    // Runs f(part) for parts 0 .. parts-1, each on a thread of its own (the
    // calling one and threads kept from one call to the next); what a part
    // throws is thrown on once every part is done.
    static void RunParts(int32_t parts, const std::function<void(int32_t)>& f);

private:
    std::vector<uint32_t>& Bin(int32_t t, int32_t band, std::size_t rank) {
        return bins_[(static_cast<std::size_t>(t) * static_cast<std::size_t>(bands_) +
                      static_cast<std::size_t>(band)) *
                         kDrawOrder.size() +
                     rank];
    }
    const std::vector<uint32_t>& Bin(int32_t t, int32_t band, std::size_t rank) const {
        return const_cast<TBandPlan*>(this)->Bin(t, band, rank);
    }

    int32_t bands_ = 0, threads_ = 1, rows_ = kMinBandRows;
    TPixelArea area_;
    std::vector<std::vector<uint32_t>> bins_;  // thread x band x rank: record numbers
};

}  // namespace picture
