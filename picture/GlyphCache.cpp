/*
 * Hands out padded glyph images by character and pixel size, rendering each when it is first asked
 * for. Get looks in the current scratch's table without the lock, then in the shared map under it.
 * A generation number ties those tables to the map's present contents. Trim empties the map once
 * its counted bytes pass the cap, which ends every pointer Get has returned, so none may still be
 * in use.
 */
#include "picture/GlyphCache.h"

#include <array>
#include <cmath>
#include <mutex>

#include "picture/Scratch.h"

namespace picture {

namespace {

// One counter for all caches: no two share a number, so a table filled from one is not read as
// another's.
std::atomic<uint64_t> gGenerations{1};

// The size has the low 16 bits to itself, which EmFor's 1 to 256 fit.
uint64_t KeyOf(char32_t ch, int32_t emPx) {
    return uint64_t{ch} << 16 | static_cast<uint32_t>(emPx);
}

}  // namespace

TGlyphCache::TGlyphCache(std::shared_ptr<TGlyphSource> source)
    : source_(std::move(source)), generation_(gGenerations.fetch_add(1)) {}

// Above 48 the sizes go in quarter-octave steps, so that zooming makes few of them: 100 gives k =
// 4 and so 96. NaN fails the first test and gives 1.
int32_t TGlyphCache::EmFor(double heightPx) {
    if (!(heightPx >= 1)) return 1;
    if (heightPx <= 48) return static_cast<int32_t>(heightPx + 0.5);
    if (!(heightPx < 256)) return 256;
    // 48 * 2^(k/4), the nearest step.
    const double k = std::nearbyint(4 * std::log2(heightPx / 48));
    return std::min(256, static_cast<int32_t>(48 * std::exp2(k / 4) + 0.5));
}

const TPaddedGlyph* TGlyphCache::Get(char32_t ch, int32_t emPx) {
    const uint64_t key = KeyOf(ch, emPx);
    TScratch& s = CurrentScratch();
    const uint64_t gen = generation_.load(std::memory_order_acquire);
    if (s.glyphGeneration != gen) {
        s.glyphFront.assign(TScratch::kGlyphFront, TGlyphFront{});
        s.glyphGeneration = gen;
    }
    TGlyphFront& front = s.glyphFront[(key * 0x9E3779B97F4A7C15ull) >> (64 - TScratch::kGlyphBits)];
    if (front.key == key + 1) return front.glyph;
    const TPaddedGlyph* found = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = glyphs_.find(key);
        if (it == glyphs_.end()) {
            TGlyph g;
            const bool drawn = source_ != nullptr && source_->Render(ch, emPx, g) && g.width > 0 &&
                               g.height > 0 && g.width <= 4 * 256 && g.height <= 256 &&
                               g.advance > 0 && g.advance <= 4 * 256 &&
                               g.coverage.size() == static_cast<std::size_t>(g.width) *
                                                        static_cast<std::size_t>(g.height);
            std::unique_ptr<TPaddedGlyph> kept;
            // A glyph that fails the checks is kept as null, so it is not rendered again until a
            // Trim.
            if (drawn) kept = std::make_unique<TPaddedGlyph>(Padded(g));
            bytes_.fetch_add(64 + (kept ? kept->cells.capacity() + sizeof(TPaddedGlyph) : 0),
                             std::memory_order_relaxed);
            it = glyphs_.emplace(key, std::move(kept)).first;
        }
        found = it->second.get();
    }
    front.key = key + 1;
    front.glyph = found;
    return found;
}

void TGlyphCache::Trim() {
    if (bytes_.load(std::memory_order_relaxed) <= kCapBytes) return;
    std::lock_guard<std::mutex> hold(lock_);
    glyphs_.clear();
    bytes_.store(0, std::memory_order_relaxed);
    generation_.store(gGenerations.fetch_add(1), std::memory_order_release);
}

std::size_t TGlyphCache::MemoryBytes() const { return bytes_.load(std::memory_order_relaxed); }

}  // namespace picture
