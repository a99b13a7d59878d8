#include "picture/Picture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <utility>

#include "picture/BandPlan.h"
#include "picture/Bounds.h"
#include "picture/EntityShapes.h"
#include "picture/GlyphCache.h"
#include "picture/GlyphRaster.h"
#include "picture/OwnGlyphs.h"
#include "picture/Records.h"
#include "picture/Scratch.h"
#include "picture/TextLayout.h"
#include "util/Compiler.h"
#include "util/platform/Processors.h"

#if JWW_SSE2
#include <emmintrin.h>
#endif

namespace picture {

namespace {

int32_t KindOf(const TJGdata& jg, int32_t m) { return jg.EntNo[static_cast<std::size_t>(m)].yn; }

// Points, marks and block markers: drawn at a fixed size on the picture.
bool IsSymbol(int32_t kind) { return kind == 5 || kind == 6 || kind == 8; }

// Draws shapes into one band.
struct TRasterOut {
    static constexpr bool kOutlineFills = true;
    const TBand& band;
    TBox near;  // the band's rows and columns with room for the widest line
    TBox fill;  // the whole picture with room: fills are traced the same in every band
    TGlyphCache* glyphs = nullptr;
    double minTextPx = 6;
    TPixel force = 0;  // a colour for everything (the highlight); 0 keeps each its own
    int32_t widen = 0;
    bool wrote = false;

    TPen Adjust(TPen p) const {
        if (force != 0) p.colour = force;
        p.width += widen;
        return p;
    }
    TPixel Adjust(TPixel c) const { return force != 0 ? force : c; }

    void Seg(const TPen& pen, double x0, double y0, double x1, double y1, double dashAt) {
        // Rows first: most segments of a full picture lie in another band;
        // then columns, as the strip a moved view draws is a few wide.
        if ((y0 < near.y0 && y1 < near.y0) || (y0 > near.y1 && y1 > near.y1)) return;
        if ((x0 < near.x0 && x1 < near.x0) || (x0 > near.x1 && x1 > near.x1)) return;
        wrote |= DrawSegment(band, x0, y0, x1, y1, Adjust(pen), dashAt);
    }
    void Arc(const TPen& pen, const TEllipse& e, double t0, double sweep) {
        const double r = e.MaxRadius();
        if (!(e.cy + r >= near.y0 && e.cy - r <= near.y1 && e.cx + r >= near.x0 &&
              e.cx - r <= near.x1))
            return;
        const TPen p = Adjust(pen);
        TraceArc(e, t0, sweep, near,
                 [&](double x0, double y0, double x1, double y1, bool in, double along) {
                     if (!in || (y0 < near.y0 && y1 < near.y0) || (y0 > near.y1 && y1 > near.y1) ||
                         (x0 < near.x0 && x1 < near.x0) || (x0 > near.x1 && x1 > near.x1))
                         return;
                     wrote |= DrawSegment(band, x0, y0, x1, y1, p, along);
                 });
    }
    void Fill(TPixel c, const TPoint* pts, const int32_t* rings, int32_t ringCount) {
        wrote |= FillPolygon(band, pts, rings, ringCount, Adjust(c));
    }
    void Dot(TPixel c, double x, double y, int32_t size) {
        wrote |= DrawDot(band, x, y, size + (force != 0 ? kHighlightDotGrow : 0), Adjust(c));
    }
    void Symbol(double, double, double) {}
    bool Listed(double heightPx) const { return glyphs != nullptr && heightPx >= minTextPx; }
    // A text's characters, each glyph in its cell. Highlighted, a text that
    // shows no glyph at all is a dot at its start, so that it can be found.
    void Letters(const TLetters& t, std::u16string_view s, TPixel colour) {
        const TPixel c = Adjust(colour);
        const int32_t em = TGlyphCache::EmFor(t.heightPx);
        const double ux = t.ey, uy = -t.ex;  // up the characters
        const double h = t.heightPx;
        bool shown = false;
        // Cells that lie on one another (a spacing below zero) are drawn as
        // far as their boxes would cover the picture eight times (a text's
        // own cells, turned, take two or three): the work stays bounded by
        // the pixels, and is the same in every band.
        const double width = band.width, height = band.height;
        double budget = 8 * width * height + 4096;
        ForEachCell(s, t.charWidthPx, t.spacingPx, [&](char32_t cp, double at, double cell) {
            if (at + cell > t.maxLengthPx) return;
            TGlyphPlace g;
            g.x = t.x + t.ex * at + ux * h;
            g.y = t.y + t.ey * at + uy * h;
            g.ex = t.ex;
            g.ey = t.ey;
            g.cellPx = cell;
            g.heightPx = h;
            g.crisp = h < kCrispTextPx;
            // The cell's box on the picture, and how much of the picture it takes.
            const double ax = t.ex * cell, ay = t.ey * cell, dx = -t.ey * h, dy = t.ex * h;
            const double x0 = g.x + std::min(0.0, ax) + std::min(0.0, dx);
            const double x1 = g.x + std::max(0.0, ax) + std::max(0.0, dx);
            const double y0 = g.y + std::min(0.0, ay) + std::min(0.0, dy);
            const double y1 = g.y + std::max(0.0, ay) + std::max(0.0, dy);
            const double onPicture = std::max(0.0, std::min(x1, width) - std::max(x0, 0.0)) *
                                     std::max(0.0, std::min(y1, height) - std::max(y0, 0.0));
            if (onPicture > 0) {
                if (budget <= 0) return;
                budget -= onPicture;
            }
            const bool inBand = onPicture > 0 && y1 + 1 >= band.y0 && y0 - 1 <= band.y1 &&
                                x1 + 1 >= band.x0 && x0 - 1 <= band.x1;
            if (!inBand && (force == 0 || shown)) return;
            const TPaddedGlyph* glyph = glyphs->Get(cp, em);
            if (glyph == nullptr) return;
            shown = true;
            if (inBand) wrote |= DrawGlyph(band, *glyph, g, c);
        });
        if (force != 0 && !shown) Dot(colour, t.x, t.y, kPointPx);
    }
    bool FirstKeeps() const { return band.cover != nullptr; }
    void TextBox(const TPen& pen, const TPoint (&q)[4]) {
        for (int i = 0; i < 4; ++i) Seg(pen, q[i].x, q[i].y, q[(i + 1) % 4].x, q[(i + 1) % 4].y, 0);
    }
    TBox FillBox() const { return fill; }
};

double SegmentDistance(double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    // Not std::hypot, which guards against what cannot matter here (a
    // distance too large to square is no hit) at several times the cost.
    const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Even-odd: whether (px, py) lies inside the rings.
bool Inside(double px, double py, const TPoint* pts, const int32_t* rings, int32_t ringCount) {
    bool in = false;
    const TPoint* p = pts;
    for (int32_t r = 0; r < ringCount; ++r) {
        const int32_t n = rings[r];
        for (int32_t i = 0, j = n - 1; i < n; j = i++) {
            if ((p[i].y > py) != (p[j].y > py) &&
                px < (p[j].x - p[i].x) * (py - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                in = !in;
        }
        p += n;
    }
    return in;
}

// Measures how near the shapes come to a picture point.
struct THitOut {
    static constexpr bool kOutlineFills = true;
    double px, py;
    TBox near;
    double best = std::numeric_limits<double>::infinity();

    void Take(double d) {
        if (d == d) best = std::min(best, std::max(0.0, d));
    }
    void Seg(const TPen& pen, double x0, double y0, double x1, double y1, double) {
        Take(SegmentDistance(px, py, x0, y0, x1, y1) - (pen.width - 1) * 0.5);
    }
    void Arc(const TPen& pen, const TEllipse& e, double t0, double sweep) {
        TraceArc(e, t0, sweep, near,
                 [&](double x0, double y0, double x1, double y1, bool in, double) {
                     if (in) Seg(pen, x0, y0, x1, y1, 0);
                 });
    }
    void Fill(TPixel, const TPoint* pts, const int32_t* rings, int32_t ringCount) {
        if (Inside(px, py, pts, rings, ringCount)) Take(0);
    }
    void Dot(TPixel, double x, double y, int32_t size) {
        // The dot's square of pixels, as DrawDot lays it.
        const double x0 = std::floor(x) - (size - 1) / 2, y0 = std::floor(y) - (size - 1) / 2;
        const double dx = std::max({x0 - px, 0.0, px - (x0 + size)});
        const double dy = std::max({y0 - py, 0.0, py - (y0 + size)});
        Take(std::sqrt(dx * dx + dy * dy));
    }
    void Symbol(double x, double y, double half) {
        const double dx = std::max(std::fabs(px - x) - half, 0.0);
        const double dy = std::max(std::fabs(py - y) - half, 0.0);
        Take(std::sqrt(dx * dx + dy * dy));
    }
    bool Listed(double) const { return false; }
    void TextBox(const TPen& pen, const TPoint (&q)[4]) {
        const int32_t n = 4;
        Fill(0, q, &n, 1);
        for (int i = 0; i < 4; ++i) Seg(pen, q[i].x, q[i].y, q[(i + 1) % 4].x, q[(i + 1) % 4].y, 0);
    }
    TBox FillBox() const { return near; }
};

int32_t BandCount(const TDrawOptions& o) {
    if (o.threads > 0) return o.threads;
    const unsigned n = jww::platform::UsableProcessors();
    return n == 0 ? 1 : static_cast<int32_t>(std::min(n, 64u));
}

TBand BandOf(TPixel* pixels, int32_t stride, const TView& v, int32_t y0, int32_t y1) {
    TBand b;
    b.pixels = pixels;
    b.stride = stride;
    b.width = v.width;
    b.height = v.height;
    b.y0 = y0;
    b.y1 = y1;
    b.x0 = 0;
    b.x1 = v.width;
    return b;
}

TRasterOut OutFor(const TBand& b, const TDrawOptions& o, TGlyphCache* glyphs) {
    const double m = kMaxWidthPx + kHighlightWiden + 4.0;
    TRasterOut out{
        b, {b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m}, {-m, -m, b.width + m, b.height + m}};
    out.glyphs = glyphs;
    out.minTextPx = o.minTextPx;
    return out;
}

// Draws entry m (of kind `kind`, record `rec`) through `out`; answers
// whether it wrote a pixel.
template <class Rec>
bool DrawRecord(const TShapeContext& c, TRasterOut& out, int32_t kind, const Rec& rec) {
    out.wrote = false;
    TShapeOf<TRasterOut>{c, out}(kind, rec);
    return out.wrote;
}

// Which tiles of a band (64 pixels wide, 8 rows high) every pixel of is
// taken already, looked at again every so many entities. In a band drawn
// last entity first under a cover, an entity whose pixels all lie in taken
// tiles would write nothing: a picture of a million entities covers its
// middle many times over, and most entities there are passed over at the
// cost of a few bit tests. Lines, circles and arcs are so tested, by the
// rectangle their outline may reach.
class TTaken {
public:
    explicit TTaken(const TBand& b)
        : b_(b),
          tileRows_((b.y1 - b.y0 + 7) / 8),
          words_(b.coverWords),
          full_(static_cast<std::size_t>(tileRows_) * words_, 0),
          every_(std::max<int64_t>(kEvery, static_cast<int64_t>(full_.size()) / 2)) {}

    bool Hides(const TView& v, const TJwwEntLine& e) {
        return Hidden(std::min(v.ToX(e.x1), v.ToX(e.x2)), std::min(v.ToY(e.y1), v.ToY(e.y2)),
                      std::max(v.ToX(e.x1), v.ToX(e.x2)), std::max(v.ToY(e.y1), v.ToY(e.y2)));
    }
    bool Hides(const TView& v, const TJwwEntCircle& e) { return Round(v, e.cx, e.cy, e.cr, 1); }
    bool Hides(const TView& v, const TJwwEntArc& e) { return Round(v, e.cx, e.cy, e.cr, e.he); }
    template <class Rec>
    bool Hides(const TView&, const Rec&) {
        return false;
    }

private:
    // Entities between looks at the cover: 512, or half the band's tiles
    // where it has more. A look reads the 8 rows of every tile not yet
    // taken, and a tall band (one or two threads) has thousands: looked at
    // every 512 entities, they cost a fifth of a fitted million's picture.
    static constexpr int64_t kEvery = 512;
    static constexpr double kReach = kMaxWidthPx / 2.0 + kHighlightWiden + 2;

    bool Round(const TView& v, double cx, double cy, double r, double he) {
        const double reach = std::fabs(r) * std::max(1.0, std::fabs(he)) * v.scale;
        const double x = v.ToX(cx), y = v.ToY(cy);
        return Hidden(x - reach, y - reach, x + reach, y + reach);
    }

    // Whether every tile the rectangle (grown by the widest line) meets
    // within the band is taken.
    bool Hidden(double x0, double y0, double x1, double y1) {
        if (++since_ >= every_) Refresh();
        if (!(x0 - kReach >= b_.x0 && x1 + kReach < b_.x1 && y0 == y0 && y1 == y1)) return false;
        const double top = std::max(y0 - kReach, static_cast<double>(b_.y0));
        const double bottom = std::min(y1 + kReach, static_cast<double>(b_.y1 - 1));
        if (top > bottom) return false;
        const int32_t r0 = (static_cast<int32_t>(top) - b_.y0) / 8;
        const int32_t r1 = (static_cast<int32_t>(bottom) - b_.y0) / 8;
        const auto w0 = static_cast<std::size_t>(static_cast<int32_t>(x0 - kReach)) / 64;
        const auto w1 = static_cast<std::size_t>(static_cast<int32_t>(x1 + kReach)) / 64;
        for (int32_t r = r0; r <= r1; ++r) {
            const uint8_t* row = full_.data() + static_cast<std::size_t>(r) * words_;
            for (std::size_t w = w0; w <= w1; ++w)
                if (row[w] == 0) return false;
        }
        return true;
    }

    void Refresh() {
        since_ = 0;
        const int32_t rows = b_.y1 - b_.y0;
        for (int32_t t = 0; t < tileRows_; ++t) {
            uint8_t* full = full_.data() + static_cast<std::size_t>(t) * words_;
            const int32_t r1 = std::min(t * 8 + 8, rows);
            for (std::size_t w = 0; w < words_; ++w) {
                if (full[w] != 0) continue;  // bits are only ever set: taken stays taken
                uint64_t all = ~uint64_t{0};
                for (int32_t r = t * 8; r < r1; ++r)
                    all &= b_.cover[static_cast<std::size_t>(r) * words_ + w];
                full[w] = all == ~uint64_t{0} ? 1 : 0;
            }
        }
    }

    const TBand& b_;
    int32_t tileRows_;
    std::size_t words_;
    std::vector<uint8_t> full_;
    int64_t every_;
    int64_t since_ = 0;
};

// The row `from` dimmed into `to` (n pixels), as Dimmed does it: four
// pixels at a time where the processor has SSE2, each channel in 16 bits.
void DimRow(TPixel* to, const TPixel* from, int32_t n) {
    int32_t x = 0;
#if JWW_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i factor = _mm_set1_epi16(77);
    const __m128i white = _mm_set1_epi32(0x00B3B3B3);
    const __m128i alpha = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), factor), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), factor), 8);
        const __m128i d = _mm_add_epi32(_mm_packus_epi16(lo, hi), white);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_or_si128(d, alpha));
    }
#endif
    for (; x < n; ++x) to[x] = Dimmed(from[x]);
}

// Whether a band of `filed` entities over `columns` and `rows` of pixels is
// crowded enough for a cover to pay: there most pixels are written many
// times over, and whole entities fall under what is drawn.
bool Crowded(std::size_t filed, int32_t columns, int32_t rows) {
    constexpr double k = 8;  // pixels an entity; measured: 4 to 16 alike
    return static_cast<double>(filed) * k >= static_cast<double>(columns) * rows;
}

// Records looked ahead of the one drawn.
constexpr std::size_t kAhead = 12;

// An area of at most so many pixels is drawn by runs of entities
// (DrawApart), each run at least so many entities.
constexpr int64_t kApartPixels = int64_t{1} << 17;
constexpr std::size_t kApartEntries = 256;
// Whether an area is small so (an empty one too).
bool Small(const TPixelArea& a) {
    return a.Empty() || static_cast<int64_t>(a.x1 - a.x0) * (a.y1 - a.y0) <= kApartPixels;
}

// A hint that `p` is read soon; nothing where the compiler has no word for it.
inline void Prefetch(const void* p) { jww::detail::PrefetchRead(p); }

void Mark(std::vector<uint8_t>* drawn, int32_t m) {
    if (drawn != nullptr && m >= 0 && static_cast<std::size_t>(m) < drawn->size())
        std::atomic_ref<uint8_t>((*drawn)[static_cast<std::size_t>(m)])
            .store(1, std::memory_order_relaxed);
}

}  // namespace

// The picture without highlight, kept for the next Draw of the same view.
struct TPicture::TBase {
    bool valid = false;
    TView view;
    bool plain = false;
    double minTextPx = 0;
    std::vector<TPixel> pixels;
    std::vector<TPixel> moved;  // for a view moved by whole pixels: where they are moved to
    TBandPlan plan;
    std::array<std::vector<int32_t>, 2> apartOrder;  // small areas' entries in drawing order
    std::vector<std::vector<TPixel>> apart;  // and a buffer of the area's for each run of them
    std::vector<std::vector<TDeferredBlend>> apartDeferred;  // and the blends it left waiting
    bool all = true;
    std::vector<int32_t> visible;  // when not all: the entries shown, in drawing order

    bool Same(const TView& v, const TDrawOptions& o) const {
        return valid && v.cx == view.cx && v.cy == view.cy && v.scale == view.scale &&
               v.width == view.width && v.height == view.height && o.plain == plain &&
               o.minTextPx == minTextPx;
    }
};

TPicture::TPicture(const TJGdata& jg)
    : jg_(jg),
      style_(jg),
      base_(std::make_unique<TBase>()),
      overPlan_(std::make_unique<TBandPlan>()),
      glyphs_(std::make_unique<TGlyphCache>(std::make_shared<TOwnGlyphs>())) {
    extent_ = StoreExtent(jg_);
}

void TPicture::SetGlyphSource(std::shared_ptr<TGlyphSource> source) {
    glyphs_ = std::make_unique<TGlyphCache>(std::move(source));
    base_->valid = false;
}

std::size_t TPicture::GlyphMemoryBytes() const { return glyphs_->MemoryBytes(); }

TPicture::~TPicture() = default;

void TPicture::Invalidate() {
    style_ = TStyle(jg_);
    extent_ = StoreExtent(jg_);
    entryOf_.clear();
    entryMapBuilt_ = false;
    entryKinds_ = 0;
    index_ = TSpatialIndex();
    symbolIndex_ = TSpatialIndex();
    indexBuilt_ = false;
    base_->valid = false;
    if (highlighting_) SetHighlight(highlight_);
}

void TPicture::ClearHighlight() {
    highlighting_ = false;
    highlight_.clear();
    highlightBits_.clear();
}

void TPicture::SetHighlight(std::vector<int32_t> entries) {
    const int32_t n = std::max(jg_.EntN, 0);
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [n](int32_t m) { return m < 0 || m >= n; }),
        entries.end());
    highlighting_ = true;
    highlight_ = std::move(entries);
    highlightBits_.assign((static_cast<std::size_t>(n) + 63) / 64, 0);
    for (int32_t m : highlight_)
        highlightBits_[static_cast<std::size_t>(m) / 64] |= uint64_t{1} << (m % 64);
}

bool TPicture::IsHighlighted(int32_t m) const {
    if (m < 0 || static_cast<std::size_t>(m) / 64 >= highlightBits_.size()) return false;
    return (highlightBits_[static_cast<std::size_t>(m) / 64] >> (m % 64) & 1) != 0;
}

TRect TPicture::Bounds(int32_t m) const { return EntryBounds(jg_, m); }

void TPicture::EnsureEntryMap() { EnsureEntryMap(0xFFFEu); }

void TPicture::EnsureEntryMap(uint32_t kinds) {
    kinds &= 0xFFFEu & ~entryKinds_;  // kinds 1..15 not mapped yet
    if (kinds == 0) return;
    if (entryOf_.size() != 16) entryOf_.assign(16, {});
    for (int32_t kind = 1; kind <= 15; ++kind) {
        if ((kinds >> kind & 1) == 0) continue;
        jww::VisitKind(jg_, kind, [&](auto, const auto& arr, int32_t count) {
            const std::size_t n =
                count < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), arr.size());
            entryOf_[static_cast<std::size_t>(kind)].assign(n, -1);
        });
    }
    const int32_t n = std::min<int32_t>(jg_.EntN, static_cast<int32_t>(jg_.EntNo.size()));
    for (int32_t m = 0; m < n; ++m) {
        const TJwwEntNo e = jg_.EntNo[static_cast<std::size_t>(m)];
        if (e.yn < 1 || e.yn > 15 || (kinds >> e.yn & 1) == 0) continue;
        auto& v = entryOf_[static_cast<std::size_t>(e.yn)];
        if (e.no >= 0 && static_cast<std::size_t>(e.no) < v.size())
            v[static_cast<std::size_t>(e.no)] = m;
    }
    entryKinds_ |= kinds;
    entryMapBuilt_ = entryKinds_ == 0xFFFEu;
}

void TPicture::BuildIndex() {
    if (indexBuilt_) return;
    const int32_t n =
        std::min<int32_t>(std::max(jg_.EntN, 0), static_cast<int32_t>(jg_.EntNo.size()));
    std::vector<TSpatialIndex::TItem> items(static_cast<std::size_t>(n));
    // The bounds of the entries, on every processor.
    const int32_t parts = BandCount(TDrawOptions{});
    TBandPlan::RunParts(parts, [&](int32_t part) {
        const int32_t from = static_cast<int32_t>(int64_t{n} * part / parts);
        const int32_t to = static_cast<int32_t>(int64_t{n} * (part + 1) / parts);
        for (int32_t m = from; m < to; ++m) {
            TSpatialIndex::TItem& it = items[static_cast<std::size_t>(m)];
            it.id = m;
            VisitEntry(jg_, m, [&](int32_t, const auto& rec) {
                it.box = BoundsOf(jg_, rec);
                using R = std::decay_t<decltype(rec)>;
                if constexpr (std::is_same_v<R, TJwwEntLine>)
                    it.diagonal = (rec.x1 <= rec.x2) == (rec.y1 <= rec.y2)
                                      ? TSpatialIndex::kRising
                                      : TSpatialIndex::kFalling;
                if constexpr (std::is_same_v<R, TJwwEntCircle>) it.diagonal = TSpatialIndex::kRound;
                if constexpr (std::is_same_v<R, TJwwEntArc>)
                    if (std::fabs(rec.he) == 1) it.diagonal = TSpatialIndex::kRound;
            });
        }
    });
    std::vector<TSpatialIndex::TItem> symbols;
    auto symbol = [this](const TSpatialIndex::TItem& it) { return IsSymbol(KindOf(jg_, it.id)); };
    std::copy_if(items.begin(), items.end(), std::back_inserter(symbols), symbol);
    // How far from its point the largest symbol reaches: most drawings
    // hold no mark of the largest size, and the hit test looks for symbols
    // no further out than that.
    double reach = kBlockPx / 2.0 + kHighlightWiden + 3;
    for (int32_t i = 0; i < jg_.EntMarkN && static_cast<std::size_t>(i) < jg_.EntMark.size(); ++i) {
        double size = kMarkPx * std::fabs(jg_.EntMark[static_cast<std::size_t>(i)].bai);
        if (!std::isfinite(size) || size == 0) size = kMarkPx;
        reach = std::max(reach, std::clamp(size, 3.0, 64.0) * 0.5 * 1.4143 + kHighlightWiden + 3);
    }
    symbolReachPx_ = std::min(reach, kSymbolReachPx);
    items.erase(std::remove_if(items.begin(), items.end(), symbol), items.end());
    index_.Build(items);
    symbolIndex_.Build(symbols);
    indexBuilt_ = true;
}

std::size_t TPicture::IndexMemoryBytes() const {
    std::size_t bytes = index_.MemoryBytes() + symbolIndex_.MemoryBytes() +
                        highlight_.capacity() * sizeof(int32_t) +
                        highlightBits_.capacity() * sizeof(uint64_t);
    for (const auto& v : entryOf_) bytes += v.capacity() * sizeof(int32_t);
    for (const auto& v : marks_) bytes += v.capacity() * sizeof(uint64_t);
    if (!base_->all) bytes += base_->visible.capacity() * sizeof(int32_t);
    return bytes;
}

bool TPicture::ShowsAll(const TView& view) const {
    if (extent_.Empty()) return true;
    const TRect s = view.Shown();
    return s.x0 <= extent_.x0 && s.x1 >= extent_.x1 && s.y0 <= extent_.y0 && s.y1 >= extent_.y1;
}

std::vector<int32_t> TPicture::EntriesShown(const TView& view) {
    if (ShowsAll(view)) {
        std::vector<int32_t> all(static_cast<std::size_t>(std::max(jg_.EntN, 0)));
        for (std::size_t m = 0; m < all.size(); ++m) all[m] = static_cast<int32_t>(m);
        return all;
    }
    return Visible(view, BandCount(TDrawOptions{}));
}

std::vector<int32_t> TPicture::Visible(const TView& view, int32_t threads) {
    std::vector<int32_t> out;
    Collect(view, {}, &out, nullptr, threads);
    return out;
}

void TPicture::Collect(const TView& view, const std::array<TPixelArea, 2>& areas,
                       std::vector<int32_t>* shown, std::array<std::vector<int32_t>, 2>* strips,
                       int32_t threads) {
    BuildIndex();
    // Marked in bitmaps kept from one call to the next, read back in the
    // order of the list (and cleared as they are read).
    const std::size_t words = (static_cast<std::size_t>(std::max(jg_.EntN, 0)) + 63) / 64;
    for (auto& bits : marks_)
        if (bits.size() != words) bits.assign(words, 0);
    auto mark = [](std::vector<uint64_t>& bits, int32_t m) {
        bits[static_cast<std::size_t>(m) / 64] |= uint64_t{1} << (m % 64);
    };
    auto markShared = [](std::vector<uint64_t>& bits, int32_t m) {
        std::atomic_ref<uint64_t>(bits[static_cast<std::size_t>(m) / 64])
            .fetch_or(uint64_t{1} << (m % 64), std::memory_order_relaxed);
    };
    // The strips as drawing rectangles, as far out as a shape of the
    // drawing reaches them (its widest line), and as a symbol does.
    std::array<TRect, 2> near{}, far{};
    for (std::size_t k = 0; k < areas.size(); ++k) {
        const TPixelArea& a = areas[k];
        if (strips == nullptr || a.Empty()) continue;
        const TRect r{view.FromX(a.x0), view.FromY(a.y1), view.FromX(a.x1), view.FromY(a.y0)};
        const double wide = (kMaxWidthPx + 4) / view.scale, sym = kSymbolReachPx / view.scale;
        near[k] = TRect{r.x0 - wide, r.y0 - wide, r.x1 + wide, r.y1 + wide};
        far[k] = TRect{r.x0 - sym, r.y0 - sym, r.x1 + sym, r.y1 + sym};
    }
    std::vector<int32_t> none;
    std::vector<int32_t>& strip0 = strips != nullptr ? (*strips)[0] : none;
    std::vector<int32_t>& strip1 = strips != nullptr ? (*strips)[1] : none;
    strip0.clear();
    strip1.clear();
    auto put = [](std::vector<int32_t>& out, std::size_t w, uint64_t bits) {
        for (; bits != 0; bits &= bits - 1)
            out.push_back(
                static_cast<int32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    };
    // The words [w0, w1) of what is shown and of the strips read back and
    // cleared: what reaches a strip is shown too, so only the words where
    // something is shown are looked at.
    auto readBack = [&](std::size_t w0, std::size_t w1, std::vector<int32_t>& inView,
                        std::vector<int32_t>& in0, std::vector<int32_t>& in1) {
        for (std::size_t w = w0; w < w1; ++w) {
            if (marks_[0][w] == 0) continue;
            put(inView, w, std::exchange(marks_[0][w], 0));
            put(in0, w, std::exchange(marks_[1][w], 0));
            put(in1, w, std::exchange(marks_[2][w], 0));
        }
    };
    if (shown == nullptr) {
        for (std::size_t k = 0; k < near.size(); ++k) {
            if (near[k].Empty()) continue;
            auto file = [&](int32_t m) { mark(marks_[k + 1], m); };
            index_.Query(near[k], file);
            symbolIndex_.Query(far[k], file);
            std::vector<uint64_t>& bits = marks_[k + 1];
            std::vector<int32_t>& strip = k == 0 ? strip0 : strip1;
            for (std::size_t w = 0; w < words; ++w)
                if (bits[w] != 0) put(strip, w, std::exchange(bits[w], 0));
        }
        return;
    }
    shown->clear();
    // One walk down each tree for the view, the strips lying within it;
    // split among the threads from the groups of nodes a few levels down,
    // where the view shows many entities (a close view of long lines finds
    // a fair part of its entities a frame, of a million in all).
    const TRect inView = view.Shown(kMaxWidthPx + 4);
    const std::vector<TSpatialIndex::TStart> starts =
        index_.Starts(inView, 16 * static_cast<std::size_t>(std::max(threads, 1)));
    const int32_t parts =
        std::clamp(static_cast<int32_t>(starts.size() / 16), 1, std::max(threads, 1));
    auto walk = [&](auto&& markOne, std::size_t from, std::size_t to, bool symbols) {
        auto file = [&](int32_t m, uint32_t within) {
            markOne(marks_[0], m);
            if ((within & 1) != 0) markOne(marks_[1], m);
            if ((within & 2) != 0) markOne(marks_[2], m);
        };
        index_.QueryWithinFrom(starts.data() + from, to - from, inView, near, file);
        if (symbols) symbolIndex_.QueryWithin(view.Shown(kSymbolReachPx), far, file);
    };
    if (parts == 1) {
        walk(mark, 0, starts.size(), true);
        readBack(0, words, *shown, strip0, strip1);
        return;
    }
    const auto np = static_cast<std::size_t>(parts);
    TBandPlan::RunParts(parts, [&](int32_t part) {
        const auto p = static_cast<std::size_t>(part);
        walk(markShared, starts.size() * p / np, starts.size() * (p + 1) / np, part == 0);
    });
    // Read back on every thread, each a range of the words, then joined in order.
    std::vector<std::array<std::vector<int32_t>, 3>> lists(np);
    TBandPlan::RunParts(parts, [&](int32_t part) {
        const auto p = static_cast<std::size_t>(part);
        auto& mine = lists[p];
        readBack(words * p / np, words * (p + 1) / np, mine[0], mine[1], mine[2]);
    });
    for (const auto& mine : lists) {
        shown->insert(shown->end(), mine[0].begin(), mine[0].end());
        strip0.insert(strip0.end(), mine[1].begin(), mine[1].end());
        strip1.insert(strip1.end(), mine[2].begin(), mine[2].end());
    }
}

// Draws the entities planned for an area of the base picture, which is
// first cleared to the background.
void TPicture::DrawArea(const TView& view, const TDrawOptions& o,
                        const std::vector<int32_t>* entries, TPixelArea area) {
    TBase& b = *base_;
    if (entries != nullptr && !area.Empty() && Small(area)) {
        DrawApart(view, o, {entries, nullptr}, {area, TPixelArea{}});
        return;
    }
    const TShapeContext ctx(jg_, view, style_, o.plain);
    TPlanOptions po;
    po.threads = BandCount(o);
    // A strip that came into a moved view: a band for every few thousand
    // entities reaching it, as each band sets every entity up again.
    if (entries != nullptr && area.x1 > area.x0)
        po.threads = static_cast<int32_t>(std::min<std::size_t>(
            static_cast<std::size_t>(po.threads), entries->size() / 2048 + 1));
    po.marginPx = kMaxWidthPx + 4.0;
    po.shapes = &ctx;
    po.minTextPx = o.minTextPx;
    b.plan.Plan(jg_, view, entries, po, area);
    const TPixelArea& a = b.plan.Area();
    TBandPlan::RunBands(b.plan.Bands(), po.threads, [&](int32_t band) {
        const int32_t y0 = b.plan.Rows0(band), y1 = b.plan.Rows1(band);
        for (int32_t y = y0; y < y1; ++y) {
            TPixel* row = b.pixels.data() +
                          static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width);
            std::fill(row + a.x0, row + a.x1, kBackground);
        }
        TBand bd = BandOf(b.pixels.data(), view.width, view, y0, y1);
        bd.x0 = a.x0;
        bd.x1 = a.x1;
        TRasterOut out = OutFor(bd, o, glyphs_.get());
        if (!Crowded(b.plan.Filed(band), a.x1 - a.x0, y1 - y0) && o.drawn == nullptr) {
            // Few entities for the band's pixels (a close view's long
            // lines): drawn in order straight into the pixels, where each
            // step of a line would pay a look at the cover and save no write.
            b.plan.ForEach(band, [&](int32_t kind, const std::vector<uint32_t>& records) {
                jww::VisitKind(jg_, kind, [&](auto, const auto& arr, int32_t) {
                    const std::size_t n = records.size();
                    for (std::size_t k = 0; k < n; ++k) {
                        if (k + kAhead < n) Prefetch(&arr[records[k + kAhead]]);
                        DrawRecord(ctx, out, kind, arr[records[k]]);
                    }
                });
            });
            return;
        }
        // Drawn last first under a cover: each pixel written once, by the
        // entity that would have been drawn over it last.
        TScratch& scratch = CurrentScratch();
        std::vector<uint64_t>& cover = scratch.cover;
        bd.coverWords = (static_cast<std::size_t>(view.width) + 63) / 64;
        cover.assign(bd.coverWords * static_cast<std::size_t>(y1 - y0), 0);
        bd.cover = cover.data();
        bd.back = true;
        scratch.deferred.clear();
        bd.deferred = &scratch.deferred;  // `out` draws into bd, as it now is
        // Entities wholly under what is drawn already are passed over (not
        // when each entity's own pixels are asked for).
        TTaken taken(bd);
        const bool cull = o.drawn == nullptr;
        b.plan.ForEachBack(band, [&](int32_t kind, const std::vector<uint32_t>& records) {
            const std::vector<int32_t>* entryOf =
                o.drawn != nullptr ? &entryOf_[static_cast<std::size_t>(kind)] : nullptr;
            jww::VisitKind(jg_, kind, [&](auto, const auto& arr, int32_t) {
                for (std::size_t k = records.size(); k-- > 0;) {
                    // A band's records lie apart in their array: ask for
                    // the ones a little ahead, so that the reads overlap.
                    if (k >= kAhead) Prefetch(&arr[records[k - kAhead]]);
                    const uint32_t i = records[k];
                    if (cull && taken.Hides(view, arr[i])) continue;
                    if (DrawRecord(ctx, out, kind, arr[i]) && entryOf != nullptr)
                        Mark(o.drawn, (*entryOf)[i]);
                }
            });
        });
        ApplyDeferred(scratch.deferred);
    });
}

// A small area (a strip that came into a moved view), drawn by runs of its
// entities rather than by bands of its rows: every line that crosses a
// strip would be set up again in every band it reaches, and a strip a few
// rows high is one band. The entities in drawing order are split into a
// run for each thread, each run drawn in order into a buffer of the
// area's own that starts unwritten (0: every colour drawn is opaque); a
// pixel of the area is then the last run's that wrote it, else the
// background. The same pixels as bands give.
void TPicture::DrawApart(const TView& view, const TDrawOptions& o,
                         const std::array<const std::vector<int32_t>*, 2>& entries,
                         const std::array<TPixelArea, 2>& areas) {
    TBase& b = *base_;
    const TShapeContext ctx(jg_, view, style_, o.plain);
    constexpr std::size_t kAreas = 2;
    // Each area's entries in drawing order: the kinds in their order, each
    // kind's entries in the list's (those of no kind left out).
    std::array<std::size_t, kAreas> count{}, pixels{};
    std::size_t all = 0;
    for (std::size_t i = 0; i < kAreas; ++i) {
        std::vector<int32_t>& order = b.apartOrder[i];
        order.clear();
        const TPixelArea& a = areas[i];
        if (entries[i] == nullptr || a.Empty()) continue;
        pixels[i] = static_cast<std::size_t>(a.x1 - a.x0) * static_cast<std::size_t>(a.y1 - a.y0);
        std::array<std::size_t, kDrawOrder.size() + 1> at{};
        for (int32_t m : *entries[i]) ++at[static_cast<std::size_t>(DrawRank(KindOf(jg_, m)))];
        std::size_t sum = 0;
        for (std::size_t& n : at) sum += std::exchange(n, sum);
        order.resize(entries[i]->size());
        for (int32_t m : *entries[i])
            order[at[static_cast<std::size_t>(DrawRank(KindOf(jg_, m)))]++] = m;
        count[i] = at[kDrawOrder.size() - 1];
        all += count[i];
    }
    const int32_t runs = static_cast<int32_t>(std::min<std::size_t>(
        static_cast<std::size_t>(std::max(BandCount(o), 1)), all / kApartEntries + 1));
    const auto nr = static_cast<std::size_t>(runs);
    if (b.apart.size() < nr * kAreas) b.apart.resize(nr * kAreas);
    if (b.apartDeferred.size() < nr * kAreas) b.apartDeferred.resize(nr * kAreas);
    TBandPlan::RunParts(runs, [&](int32_t run) {
        const auto r = static_cast<std::size_t>(run);
        for (std::size_t i = 0; i < kAreas; ++i) {
            if (pixels[i] == 0) continue;
            const TPixelArea& a = areas[i];
            std::vector<TPixel>& buffer = b.apart[r * kAreas + i];
            buffer.assign(pixels[i], 0);
            TBand bd = BandOf(buffer.data(), a.x1 - a.x0, view, a.y0, a.y1);
            bd.originX = a.x0;
            bd.originY = a.y0;
            bd.x0 = a.x0;
            bd.x1 = a.x1;
            bd.zeroUnwritten = true;
            bd.deferred = &b.apartDeferred[r * kAreas + i];
            bd.deferred->clear();
            TRasterOut out = OutFor(bd, o, glyphs_.get());
            const std::vector<int32_t>& order = b.apartOrder[i];
            const std::size_t from = count[i] * r / nr, to = count[i] * (r + 1) / nr;
            for (std::size_t k = from; k < to; ++k) {
                PrefetchAhead(jg_, order, k, to, kAhead);
                VisitEntry(jg_, order[k],
                           [&](int32_t kind, const auto& rec) { DrawRecord(ctx, out, kind, rec); });
            }
        }
    });
    // The areas' pixels one after the other, in a range for each thread.
    const std::size_t total = pixels[0] + pixels[1];
    const auto parts = static_cast<int32_t>(std::min<std::size_t>(nr, total / 4096 + 1));
    TBandPlan::RunParts(parts, [&](int32_t part) {
        const auto p = static_cast<std::size_t>(part), np = static_cast<std::size_t>(parts);
        const std::size_t from = total * p / np, to = total * (p + 1) / np;
        for (std::size_t g = from; g < to;) {
            const std::size_t i = g < pixels[0] ? 0 : 1;
            const std::size_t first = i == 0 ? 0 : pixels[0];
            const TPixelArea& a = areas[i];
            const auto w = static_cast<std::size_t>(a.x1 - a.x0);
            // The rest of this row of the area, or of the range.
            const std::size_t at = g - first, y = at / w, x = at % w;
            const std::size_t n = std::min(w - x, to - g);
            TPixel* row =
                b.pixels.data() +
                (static_cast<std::size_t>(a.y0) + y) * static_cast<std::size_t>(view.width) +
                static_cast<std::size_t>(a.x0) + x;
            for (std::size_t k = 0; k < n; ++k) {
                TPixel c = kBackground;
                for (std::size_t r = nr; r-- > 0;) {
                    const TPixel v = b.apart[r * kAreas + i][at + k];
                    if (v != 0) {
                        c = v;
                        break;
                    }
                }
                row[k] = c;
            }
            g += n;
        }
    });
    // A blend a run left waiting over a pixel it had not written: over what
    // the runs before it gave, unless it or a later run wrote the pixel
    // after (over it).
    for (std::size_t i = 0; i < kAreas; ++i) {
        if (pixels[i] == 0) continue;
        const TPixelArea& a = areas[i];
        const auto w = static_cast<std::size_t>(a.x1 - a.x0);
        for (std::size_t r = 0; r < nr; ++r) {
            const std::vector<TPixel>& buffer = b.apart[r * kAreas + i];
            for (const TDeferredBlend& d : b.apartDeferred[r * kAreas + i]) {
                const auto at = static_cast<std::size_t>(d.at - buffer.data());
                bool over = false;
                for (std::size_t later = r; later < nr && !over; ++later)
                    over = b.apart[later * kAreas + i][at] != 0;
                if (over) continue;
                TPixel& px = b.pixels[(static_cast<std::size_t>(a.y0) + at / w) *
                                          static_cast<std::size_t>(view.width) +
                                      static_cast<std::size_t>(a.x0) + at % w];
                px = Blend(px, d.colour, d.alpha);
            }
        }
    }
}

// A view moved by whole pixels from the kept one, at its scale and size:
// the pixels that stay are moved, and only the strips that come into view
// are drawn. Answers false when the view is not such a move.
bool TPicture::Scroll(const TView& view, const TDrawOptions& o) {
    TBase& b = *base_;
    if (!b.valid || o.drawn != nullptr || view.scale != b.view.scale ||
        view.width != b.view.width || view.height != b.view.height || o.plain != b.plain ||
        o.minTextPx != b.minTextPx)
        return false;
    // How far the drawing moves on the picture: right and down.
    const double fx = (b.view.cx - view.cx) * view.scale, fy = (view.cy - b.view.cy) * view.scale;
    const double rx = std::nearbyint(fx), ry = std::nearbyint(fy);
    if (!(std::fabs(fx - rx) < 1e-6 && std::fabs(fy - ry) < 1e-6)) return false;
    if (!(std::fabs(rx) < view.width / 2.0 && std::fabs(ry) < view.height / 2.0)) return false;
    const auto dx = static_cast<int32_t>(rx), dy = static_cast<int32_t>(ry);
    const int32_t w = view.width, h = view.height;
    // The kept pixels, moved into the second buffer on every processor
    // (what comes in is drawn below), which then holds the picture.
    b.moved.resize(b.pixels.size());
    const int32_t keep = w - std::abs(dx);
    const int32_t y0 = std::max(dy, 0), y1 = h + std::min(dy, 0);  // rows that stay
    const int32_t parts = std::clamp(BandCount(o), 1, std::max((y1 - y0) / 64, 1));
    TBandPlan::RunParts(parts, [&](int32_t part) {
        const int32_t from = y0 + static_cast<int32_t>(int64_t{y1 - y0} * part / parts);
        const int32_t to = y0 + static_cast<int32_t>(int64_t{y1 - y0} * (part + 1) / parts);
        for (int32_t y = from; y < to; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            const std::size_t src = static_cast<std::size_t>(y - dy) * static_cast<std::size_t>(w);
            std::memcpy(b.moved.data() + at + std::max(dx, 0),
                        b.pixels.data() + src + std::max(-dx, 0),
                        static_cast<std::size_t>(keep) * sizeof(TPixel));
        }
    });
    b.pixels.swap(b.moved);
    b.view = view;
    b.all = ShowsAll(view);
    b.visible.clear();
    // The rows that came in, then the columns that came in beside the rest,
    // and what reaches them, from the index (with what the view shows,
    // when not all).
    const std::array<TPixelArea, 2> areas{
        dy > 0 ? TPixelArea{0, 0, w, dy} : TPixelArea{0, h + dy, w, h},
        dx > 0 ? TPixelArea{0, std::max(dy, 0), dx, h + std::min(dy, 0)}
               : TPixelArea{w + dx, std::max(dy, 0), w, h + std::min(dy, 0)}};
    std::array<std::vector<int32_t>, 2> strips;
    Collect(view, areas, b.all ? nullptr : &b.visible, &strips, BandCount(o));
    if (Small(areas[0]) && Small(areas[1])) {
        DrawApart(view, o, {&strips[0], &strips[1]}, areas);  // both at once
    } else {
        for (std::size_t k = 0; k < areas.size(); ++k) {
            const TPixelArea& a = areas[k];
            if (!a.Empty()) DrawArea(view, o, &strips[k], a);
        }
    }
    return true;
}

void TPicture::RenderBase(const TView& view, const TDrawOptions& o) {
    TBase& b = *base_;
    const bool scrolled = Scroll(view, o);
    if (!scrolled) {
        b.valid = false;
        b.view = view;
        b.plain = o.plain;
        b.minTextPx = o.minTextPx;
        b.pixels.resize(static_cast<std::size_t>(view.width) *
                        static_cast<std::size_t>(view.height));
        b.all = ShowsAll(view);
        b.visible.clear();
        if (!b.all) b.visible = Visible(view, BandCount(o));
        if (o.drawn != nullptr) {
            o.drawn->assign(static_cast<std::size_t>(std::max(jg_.EntN, 0)), 0);
            EnsureEntryMap();
        }
        DrawArea(view, o, b.all ? nullptr : &b.visible, {});
    }

    b.valid = o.drawn == nullptr;
}

void TPicture::Draw(const TView& view, const TDrawOptions& o, TPixel* pixels, int32_t stride) {
    if (pixels == nullptr || view.width <= 0 || view.height <= 0) return;
    if (stride < view.width) stride = view.width;
    if (!view.Valid()) {
        for (int32_t y = 0; y < view.height; ++y)
            std::fill_n(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride),
                        view.width, kBackground);
        return;
    }
    TBase& b = *base_;
    if (!b.Same(view, o) || o.drawn != nullptr) {
        // Between frames, the glyphs forgotten if they grew past their cap;
        // the kept picture needs none of them.
        glyphs_->Trim();
        RenderBase(view, o);
    }

    // The highlighted entries the view shows, filed with their bands.
    const bool lit = highlighting_;
    int32_t marked = o.marked;
    if (marked >= 0 && (marked >= jg_.EntN || Bounds(marked).Empty())) marked = -1;
    std::vector<int32_t> over;
    if (lit) {
        if (b.all) {
            over = highlight_;
        } else {
            for (int32_t m : b.visible)
                if (IsHighlighted(m)) over.push_back(m);
        }
    }
    TPlanOptions po;
    po.threads = BandCount(o);
    po.marginPx = kMaxWidthPx + kHighlightWiden + 4.0;
    const TShapeContext ctx(jg_, view, style_, o.plain);
    po.shapes = &ctx;
    po.widen = kHighlightWiden;
    po.minTextPx = o.minTextPx;
    overPlan_->Plan(jg_, view, &over, po);

    TBandPlan::RunBands(overPlan_->Bands(), po.threads, [&](int32_t band) {
        const int32_t y0 = overPlan_->Rows0(band), y1 = overPlan_->Rows1(band);
        for (int32_t y = y0; y < y1; ++y) {
            const TPixel* from = b.pixels.data() +
                                 static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width);
            TPixel* to = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
            if (lit) {
                DimRow(to, from, view.width);
            } else {
                std::memcpy(to, from, static_cast<std::size_t>(view.width) * sizeof(TPixel));
            }
        }
        TBand band0 = BandOf(pixels, stride, view, y0, y1);
        // Every highlighted entity is drawn in the one colour, so in any
        // order: under a cover, where they crowd, each pixel is written once.
        const bool crowded = Crowded(overPlan_->Filed(band), view.width, y1 - y0);
        if (crowded) {
            std::vector<uint64_t>& cover = CurrentScratch().cover;
            band0.coverWords = (static_cast<std::size_t>(view.width) + 63) / 64;
            cover.assign(band0.coverWords * static_cast<std::size_t>(y1 - y0), 0);
            band0.cover = cover.data();
        }
        TRasterOut out = OutFor(band0, o, glyphs_.get());
        out.force = kHighlight;
        out.widen = kHighlightWiden;
        TTaken taken(band0);  // as for the picture under it
        overPlan_->ForEach(band, [&](int32_t kind, const std::vector<uint32_t>& records) {
            jww::VisitKind(jg_, kind, [&](auto, const auto& arr, int32_t) {
                const std::size_t n = records.size();
                for (std::size_t k = 0; k < n; ++k) {
                    if (k + kAhead < n) Prefetch(&arr[records[k + kAhead]]);
                    if (!crowded || !taken.Hides(view, arr[records[k]]))
                        DrawRecord(ctx, out, kind, arr[records[k]]);
                }
            });
        });
        band0.cover = nullptr;
        if (marked >= 0) {
            // The entry stepped to, over everything in a colour of its own,
            // and a frame around it a few pixels out, large enough to be
            // seen at any zoom.
            TRasterOut step = OutFor(band0, o, glyphs_.get());
            step.force = kStepMark;
            step.widen = kHighlightWiden + 1;
            VisitEntry(jg_, marked,
                       [&](int32_t kind, const auto& rec) { DrawRecord(ctx, step, kind, rec); });
            const TRect r = Bounds(marked);
            double x0 = view.ToX(r.x0) - 6, x1 = view.ToX(r.x1) + 6;
            double ya = view.ToY(r.y1) - 6, yb = view.ToY(r.y0) + 6;
            const double mx = (x0 + x1) / 2, my = (ya + yb) / 2;
            x0 = std::min(x0, mx - kStepFramePx / 2);
            x1 = std::max(x1, mx + kStepFramePx / 2);
            ya = std::min(ya, my - kStepFramePx / 2);
            yb = std::max(yb, my + kStepFramePx / 2);
            TPen pen;
            pen.colour = kStepMark;
            pen.width = 3;
            DrawSegment(band0, x0, ya, x1, ya, pen);
            DrawSegment(band0, x1, ya, x1, yb, pen);
            DrawSegment(band0, x1, yb, x0, yb, pen);
            DrawSegment(band0, x0, yb, x0, ya, pen);
        }
    });
}

// A shape this near the pointer (pixels from its outline) covers the pixel
// the pointer is on: from the pixel's middle to its corner.
constexpr double kUnderPx = 0.75;

int32_t TPicture::HitTest(const TView& view, double px, double py, double tolerancePx, bool plain) {
    if (!view.Valid() || !std::isfinite(px) || !std::isfinite(py)) return -1;
    if (!(tolerancePx >= 0) || !std::isfinite(tolerancePx)) tolerancePx = 3;
    BuildIndex();
    const double x = view.FromX(px), y = view.FromY(py);
    auto around = [&](double reachPx) {
        const double r = reachPx / view.scale;
        return TRect{x - r, y - r, x + r, y + r};
    };
    const TShapeContext ctx(jg_, view, style_, plain);
    const TBox near{px - tolerancePx - 1, py - tolerancePx - 1, px + tolerancePx + 1,
                    py + tolerancePx + 1};
    int32_t best = -1;
    double bestD = std::numeric_limits<double>::infinity();
    int64_t bestOrder = -1;
    auto measure = [&](int32_t m) {
        THitOut out{px, py, near};
        VisitEntry(jg_, m, [&](int32_t k, const auto& rec) {
            TShapeOf<THitOut>{ctx, out}(k, rec);
        });
        if (!(out.best <= tolerancePx)) return;
        // Drawn later: a highlighted entity over every other, then by kind
        // and by place in the list.
        const int64_t order = (highlighting_ && IsHighlighted(m) ? int64_t{1} << 62 : 0) |
                              int64_t{DrawRank(KindOf(jg_, m))} << 32 | m;
        // What covers the pointer's pixel is what the user points at: among
        // those the one drawn on top wins, whatever lies nearer beneath it;
        // nearer the pointer than them nothing else counts. Otherwise the
        // nearest, the one drawn later when two are as near.
        const bool under = out.best <= kUnderPx, bestUnder = bestD <= kUnderPx;
        const bool better =
            under != bestUnder ? under
            : under            ? order > bestOrder
                    : out.best < bestD - 1e-9 || (out.best <= bestD + 1e-9 && order > bestOrder);
        if (better) {
            best = m;
            bestD = out.best;
            bestOrder = order;
        }
    };
    // Shapes of the drawing reach as far as their widest line; symbols of a
    // fixed size on the picture are indexed by their point and looked for
    // further out. A line is first measured by its box's diagonal, which is
    // the line but for the box's rounding to floats: most of those a query
    // finds near the pointer at a fitted million are not, and are passed
    // over with no look at their records.
    const double reachPx = tolerancePx + (kMaxWidthPx - 1) / 2.0 + 1;
    index_.QueryLeaves(around(tolerancePx + kMaxWidthPx + 2), [&](const TSpatialIndex::TLeaf& l) {
        if (l.diagonal == TSpatialIndex::kRound) {
            // The circle the box holds, within the boxes' rounding.
            const double cx = (l.x0 * 0.5 + l.x1 * 0.5), cy = (l.y0 * 0.5 + l.y1 * 0.5);
            const double r = l.x1 * 0.5 - l.x0 * 0.5;
            const double slack =
                std::max({std::fabs(l.x0), std::fabs(l.x1), std::fabs(l.y0), std::fabs(l.y1)}) *
                2.4e-7;
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            if (std::fabs(d - r) > reachPx / view.scale + 2 * slack) return;
        } else if (l.diagonal != TSpatialIndex::kNoDiagonal) {
            const double x0 = l.x0, x1 = l.x1;
            const double y0 = l.diagonal == TSpatialIndex::kRising ? l.y0 : l.y1;
            const double y1 = l.diagonal == TSpatialIndex::kRising ? l.y1 : l.y0;
            // A float's rounding moves a corner by a part in 2^24 of it.
            const double slack =
                std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)}) * 2.4e-7;
            if (SegmentDistance(x, y, x0, y0, x1, y1) > (reachPx / view.scale) + slack) return;
        }
        measure(l.id);
    });
    symbolIndex_.Query(around(tolerancePx + symbolReachPx_), measure);
    return best;
}

}  // namespace picture
