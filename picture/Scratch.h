// Memory a drawing thread reuses from one piece of work to the next: the
// cover bits of a band and the edges and rows of a filled polygon.
//
// Why not thread_local vectors: under MinGW's GCC, a thread_local object
// with a destructor may be freed by the emulated thread-local storage
// before its destructor runs when its thread ends, which frees it twice and
// corrupts the heap; the picture's threads end when a second picture draws
// at the same time, and at the program's end. So the scratch lives in a
// pool the process owns, and each part of the work (TBandPlan::RunParts)
// leases one for its span: the thread keeps only a plain pointer to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture {

struct TPolygonEdge {
    double x0, y0, x1, y1;
};

struct TPaddedGlyph;
// A glyph a thread looked up last under a key (0: none yet).
struct TGlyphFront {
    uint64_t key = 0;  // the cache's key + 1
    const TPaddedGlyph* glyph = nullptr;
};

// A coverage below full that waits for what lies under it: in a band drawn
// last first, the pixel below is drawn after it.
struct TDeferredBlend {
    uint32_t* at;
    uint32_t colour;
    uint32_t alpha;  // 1 .. 254
};

struct TScratch {
    std::vector<uint64_t> cover;      // a band's bit a pixel
    std::vector<TPolygonEdge> edges;  // a filled polygon's edges
    std::vector<double> xs;           // where a row crosses them
    std::vector<uint8_t> flips;       // rows where the edges left of the picture change
    std::vector<TDeferredBlend> deferred;
    // The glyphs this thread met last, for the cache of the generation named.
    static constexpr int kGlyphBits = 10;
    static constexpr std::size_t kGlyphFront = std::size_t{1} << kGlyphBits;
    std::vector<TGlyphFront> glyphFront;
    uint64_t glyphGeneration = 0;
};

// The calling thread's scratch: the one its part of the work leased, or,
// outside any part, one the thread keeps until the program ends.
TScratch& CurrentScratch();

// Leases a scratch for the calling thread for its lifetime, the one it had
// before (if any) back afterwards: what each part of the work runs under.
class TScratchLease {
public:
    TScratchLease();
    ~TScratchLease();
    TScratchLease(const TScratchLease&) = delete;
    TScratchLease& operator=(const TScratchLease&) = delete;

private:
    TScratch* mine_;
    TScratch* before_;
};

}  // namespace picture
