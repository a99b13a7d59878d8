// The picture of a store: every entity drawn from its record into a 32-bit
// pixel buffer, texts included (their glyphs from the platform, through
// Glyphs.h), the chosen entities highlighted on top of the others dimmed,
// and the entity under a pixel. Free of any toolkit: the Qt window shows the buffer as a
// QImage, the Win32 window as a DIB section, and `gaibu render` writes SVG
// from the same records (SvgWriter).
//
// How it stays fast for a million entities:
// - the buffer is drawn in bands of rows, one thread each, every band
//   walking the entities and drawing only its rows;
// - a picture of the whole drawing walks the kinds' records front to back;
//   a closer view asks a spatial index (a packed R-tree over the
//   entities' bounds) for what it shows, and so does the hit test;
// - the picture without highlight is kept: changing the highlight dims a
//   copy of it and draws only the highlighted entities again;
// - level of detail: a curve takes as many pieces as its size on the
//   picture needs, a shape smaller than a pixel is still one pixel, and a
//   text below a few pixels is its box; a glyph is drawn by the platform
//   once per size and kept.
//
// Drawing order: solids first, then lines, circles and arcs, dimensions,
// texts, block references, points and marks, each kind in the order of its
// records; highlighted entities after all of them, and the entry stepped
// to last of all, framed in a colour of its own.
//
// The store must outlive the picture and stay unchanged while it is used
// (Invalidate after a change); one thread uses a picture at a time.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "picture/Glyphs.h"
#include "picture/SpatialIndex.h"
#include "picture/Style.h"
#include "picture/View.h"

namespace picture {

class TBandPlan;
class TGlyphCache;
struct TPixelArea;

struct TDrawOptions {
    bool plain = false;    // every line thin and solid, whatever its type and width
    double minTextPx = 6;  // smaller texts are drawn as their box, larger ones by their glyphs
    int32_t marked = -1;   // an entry to mark (the one stepped to), -1 none
    int32_t threads = 0;   // bands drawn at once; 0: one per processor
    // For tests: one flag per entry of the order list, set when the entry
    // wrote a pixel of the picture without highlight. Sized by Draw.
    std::vector<uint8_t>* drawn = nullptr;
};

class TPicture {
public:
    explicit TPicture(const TJGdata& jg);
    ~TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    const TJGdata& Store() const { return jg_; }
    // The rectangle of every entity with finite coordinates.
    const TRect& Extent() const { return extent_; }
    // Forget what was computed from the store, after the store changed.
    void Invalidate();

    // The entries to highlight (order-list indices, as SelectEntities gives
    // them; others are ignored): they are drawn in the highlight colour over
    // everything else dimmed, even when there are none (a count of 0).
    void SetHighlight(std::vector<int32_t> entries);
    // Back to the picture without highlight.
    void ClearHighlight();
    bool Highlighting() const { return highlighting_; }
    const std::vector<int32_t>& Highlighted() const { return highlight_; }
    bool IsHighlighted(int32_t m) const;

    // Draws the view into `pixels` (view.width x view.height, `stride`
    // pixels from a row to the next), its texts included.
    void Draw(const TView& view, const TDrawOptions& options, TPixel* pixels, int32_t stride);

    // Where the glyphs of the texts come from: the platform's Japanese face,
    // which a window gives; the picture's own (OwnGlyphs.h) until then.
    // Forgets the kept picture.
    void SetGlyphSource(std::shared_ptr<TGlyphSource> source);
    // Bytes held for the glyphs met so far.
    std::size_t GlyphMemoryBytes() const;

    // The entry drawn at picture point (px, py), or within `tolerancePx` of
    // it: of those that cover the point's pixel the one drawn on top (a
    // highlighted one over the rest); else the nearest, the one drawn later
    // when two are as near; -1 for none.
    int32_t HitTest(const TView& view, double px, double py, double tolerancePx = 3,
                    bool plain = false);

    // The drawing rectangle of entry m (empty when it has no place).
    TRect Bounds(int32_t m) const;
    // The entries that may draw into `view`, ascending, found through the
    // index as a picture of the view finds them (every entry when the view
    // shows the whole drawing): what an SVG of the view needs to hold.
    std::vector<int32_t> EntriesShown(const TView& view);

    // The spatial index is built when a view first needs it; this builds it
    // ahead of time.
    void BuildIndex();
    // Bytes held for the index, the highlight and the entries' places.
    std::size_t IndexMemoryBytes() const;

private:
    struct TBase;
    void RenderBase(const TView& view, const TDrawOptions& o);
    bool Scroll(const TView& view, const TDrawOptions& o);
    void DrawArea(const TView& view, const TDrawOptions& o, const std::vector<int32_t>* entries,
                  TPixelArea area);
    void DrawApart(const TView& view, const TDrawOptions& o,
                   const std::array<const std::vector<int32_t>*, 2>& entries,
                   const std::array<TPixelArea, 2>& areas);
    void EnsureEntryMap();
    void EnsureEntryMap(uint32_t kinds);  // bit k: kind k
    bool ShowsAll(const TView& view) const;
    std::vector<int32_t> Visible(const TView& view, int32_t threads);
    void Collect(const TView& view, const std::array<TPixelArea, 2>& areas,
                 std::vector<int32_t>* shown, std::array<std::vector<int32_t>, 2>* strips,
                 int32_t threads);

    const TJGdata& jg_;
    TStyle style_;
    TRect extent_;
    bool highlighting_ = false;
    std::vector<int32_t> highlight_;
    std::vector<uint64_t> highlightBits_;
    // Entry of every record, kind by kind.
    std::vector<std::vector<int32_t>> entryOf_;
    bool entryMapBuilt_ = false;
    uint32_t entryKinds_ = 0;  // bit k: the records of kind k are mapped
    // Shapes of the drawing, and apart from them the symbols of a fixed size
    // on the picture (points, marks, block markers), which are looked for
    // further out from the pointer than the rest.
    TSpatialIndex index_;
    TSpatialIndex symbolIndex_;
    double symbolReachPx_ = 48;  // pixels the largest symbol reaches from its point
    bool indexBuilt_ = false;
    std::array<std::vector<uint64_t>, 3> marks_;  // a bit an entry, all clear between queries
    std::unique_ptr<TBase> base_;
    std::unique_ptr<TBandPlan> overPlan_;  // the highlighted entries' bands
    std::unique_ptr<TGlyphCache> glyphs_;
};

}  // namespace picture
