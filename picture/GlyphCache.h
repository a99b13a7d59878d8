// Every glyph the picture has asked its source for, kept by character and
// em size, so that the platform draws a glyph once per size and never once
// a frame. Read from every drawing thread at once: each thread looks in a
// small table of its own first (in its scratch), which answers nearly
// every time, then in the shared one under a lock, which a glyph not met
// before keeps while the source draws it. (A plain mutex: MinGW's
// reader-writer lock let two writers in at once, and two calls into GDI's
// one device context spoilt each other's glyphs.)
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "picture/GlyphRaster.h"
#include "picture/Glyphs.h"

namespace picture {

class TGlyphCache {
public:
    explicit TGlyphCache(std::shared_ptr<TGlyphSource> source);
    TGlyphCache(const TGlyphCache&) = delete;
    TGlyphCache& operator=(const TGlyphCache&) = delete;

    // The glyph of `ch` at `emPx`, nullptr when there is none to draw.
    // Valid until the next Trim. Any thread.
    const TPaddedGlyph* Get(char32_t ch, int32_t emPx);
    // Between frames: forgets every glyph once they hold more than the cap.
    void Trim();
    std::size_t MemoryBytes() const;

    // The em a text `heightPx` high is drawn from: its own size up to 48
    // pixels, then a step of a quarter octave, 256 at most (the picture
    // scales from there).
    static int32_t EmFor(double heightPx);
    static constexpr std::size_t kCapBytes = std::size_t{8} << 20;

private:
    std::shared_ptr<TGlyphSource> source_;
    mutable std::mutex lock_;
    std::unordered_map<uint64_t, std::unique_ptr<TPaddedGlyph>> glyphs_;  // null: none to draw
    std::atomic<std::size_t> bytes_{0};
    // Names this cache and its contents: a thread's own table holds the
    // generation it was filled from.
    std::atomic<uint64_t> generation_;
};

}  // namespace picture
