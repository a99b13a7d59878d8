/*
 * Works out which rows of the picture each entity may touch, and runs work in parallel over parts
 * and bands. Plan splits the area into bands, then each thread takes a contiguous slice of the
 * records, turns every record into a pixel box and files its number under thread, band and drawing
 * rank. Since a thread writes just the bins of its own index, filing needs no lock, and reading
 * the bins rank by rank and thread by thread gives the drawing order back. The bins must be sized
 * and emptied before filing starts, because their index depends on the thread and band counts.
 */
#include "picture/BandPlan.h"

#include "picture/Scratch.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <thread>

#include "picture/Bounds.h"
#include "picture/EntityShapes.h"
#include "picture/Records.h"
#include "picture/TextLayout.h"
#include "picture/Workers.h"

namespace picture {

namespace {

constexpr std::size_t kAhead = 8;  // entries looked ahead of the one filed

// The picture rectangle an entity may touch, before margins; false when
// it has no place or cannot show.
struct TReach {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Takes a point into the box; `first` starts the box there, so what it held before doesn't
    // count. A coordinate that is not finite is refused before anything changes, but points added
    // earlier stay, so after a false answer the box must not be used.
    bool Add(double x, double y, bool first) {
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        if (first) {
            x0 = x1 = x;
            y0 = y1 = y;
        } else {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        return true;
    }
    void Grow(double m) {
        x0 -= m;
        y0 -= m;
        x1 += m;
        y1 += m;
    }
};

// Turns a record into its pixel box, with one overload per record type so that generic callers
// need not know the kind. It holds references, so the store, view and options must outlive it.
struct TReacher {
    const TJGdata& jg;
    const TView& v;
    const TPlanOptions& o;

    // How far beyond its outline a line of these attributes reaches (a
    // thin one, as fills are outlined, when `thin`): the pixels of a line
    // w wide lie within w / 2 of its path, and one more where it is rounded
    // to a pixel.
    double Margin(const TJwwEntAttr& a, bool thin = false) const {
        if (o.shapes == nullptr) return o.marginPx;
        const int32_t w = (thin ? 1 : o.shapes->WidthOf(a)) + o.widen;
        return w * 0.5 + 2;
    }
    // `xy` holds x, y pairs in the drawing's coordinates. The margin is in pixels, so it is added
    // after the view has converted the points.
    bool Points(std::initializer_list<double> xy, double margin, TReach& r) const {
        const double* p = xy.begin();
        bool first = true;
        for (std::size_t i = 0; i + 1 < xy.size(); i += 2, first = false)
            if (!r.Add(v.ToX(p[i]), v.ToY(p[i + 1]), first)) return false;
        r.Grow(margin);
        return true;
    }
    bool Round(double cx, double cy, double rad, double he, double margin, TReach& r) const {
        // The box is a square around the centre, sized by the longer half-axis, so tilt and arc
        // angles need no look. At scale 2 a radius of 10 reaches 20 pixels with he 0.5, and 60
        // with he 3.
        const double reach = std::fabs(rad) * std::max(1.0, std::fabs(he)) * v.scale;
        if (!std::isfinite(reach) || !r.Add(v.ToX(cx), v.ToY(cy), true)) return false;
        r.Grow(reach + margin);
        return true;
    }
    // A symbol of a fixed size on the picture, `half` pixels out from its point.
    bool Symbol(double x, double y, double half, TReach& r) const {
        if (!r.Add(v.ToX(x), v.ToY(y), true)) return false;
        r.Grow(o.shapes == nullptr ? kSymbolReachPx : half + o.widen + 3);
        return true;
    }
    // False for a text without a place.
    bool Text(const TJwwEntText& t, TReach& r, bool first) const {
        const TTextPlace p = PlaceText(jg, t);
        if (!p.valid) return false;
        // The height runs at a right angle to the direction (ux, uy), so the four corners fit a
        // turned text too. With direction (1, 0), length 20 and height 3 they are (x, y), (x+20,
        // y), (x+20, y+3) and (x, y+3).
        const double vx = -p.uy * p.height, vy = p.ux * p.height;
        const double lx = p.ux * p.length, ly = p.uy * p.length;
        const double xs[4] = {p.x, p.x + lx, p.x + lx + vx, p.x + vx};
        const double ys[4] = {p.y, p.y + ly, p.y + ly + vy, p.y + vy};
        for (int i = 0; i < 4; ++i, first = false)
            if (!r.Add(v.ToX(xs[i]), v.ToY(ys[i]), first)) return false;
        r.Grow(2);
        return true;
    }

    bool operator()(const TJwwEntLine& e, TReach& r) const {
        return Points({e.x1, e.y1, e.x2, e.y2}, Margin(e.att), r);
    }
    bool operator()(const TJwwEntCircle& e, TReach& r) const {
        return Round(e.cx, e.cy, e.cr, 1, Margin(e.att), r);
    }
    bool operator()(const TJwwEntArc& e, TReach& r) const {
        return Round(e.cx, e.cy, e.cr, e.he, Margin(e.att), r);
    }
    bool operator()(const TJwwEntText& e, TReach& r) const { return Text(e, r, true); }
    bool operator()(const TJwwEntPnt& e, TReach& r) const {
        return Symbol(e.px, e.py, (kPointPx + kHighlightDotGrow) / 2.0, r);
    }
    bool operator()(const TJwwEntMark& e, TReach& r) const {
        // Half the symbol's size, its corners turned out to the diagonal.
        double size = kMarkPx * std::fabs(e.bai);
        // Checked before the clamp below, which would let a NaN through. The clamp then keeps the
        // half diagonal between about 2.1 and 45.3 pixels.
        if (!std::isfinite(size) || size == 0) size = kMarkPx;
        return Symbol(e.px, e.py, std::clamp(size, 3.0, 64.0) * 0.5 * 1.4143, r);
    }
    bool operator()(const TJwwEntDim& e, TReach& r) const {
        if (!Points({e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2}, Margin(e.lin.att), r)) return false;
        // The text gets a box of its own, as a failed Text may leave one half built. A dimension
        // whose text has no place is then still filed by its line, while one whose line has no
        // place is dropped.
        TReach t;
        if (Text(e.txt, t, true)) {
            r.x0 = std::min(r.x0, t.x0);
            r.y0 = std::min(r.y0, t.y0);
            r.x1 = std::max(r.x1, t.x1);
            r.y1 = std::max(r.y1, t.y1);
        }
        return true;
    }
    bool operator()(const TJwwEntBlk& e, TReach& r) const {
        if (!Symbol(e.px, e.py, kBlockPx / 2.0, r)) return false;
        // Its name, to the right.
        if (!e.nam.empty()) {
            r.x1 = std::max(r.x1, v.ToX(e.px) + kSymbolReachPx);
            r.y0 = std::min(r.y0, v.ToY(e.py) - kBlockNamePx);
            r.y1 = std::max(r.y1, v.ToY(e.py) + kBlockNamePx);
        }
        return true;
    }
    bool operator()(const TJwwEntSld2& e, TReach& r) const {
        return Points({e.x1, e.y1, e.x2, e.y2}, Margin(e.att), r);
    }
    bool operator()(const TJwwEntSld3& e, TReach& r) const {
        // Fills take the thin margin, whatever width their attributes ask for.
        return Points({e.x1, e.y1, e.x2, e.y2, e.x3, e.y3}, Margin(e.att, true), r);
    }
    bool operator()(const TJwwEntSld4& e, TReach& r) const {
        return Points({e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4}, Margin(e.att, true), r);
    }
    bool operator()(const TJwwEntSldC& e, TReach& r) const {
        return Round(e.cx, e.cy, e.cr, e.he, Margin(e.att, true), r);
    }
    bool operator()(const TJwwEntSldD& e, TReach& r) const {
        return Round(e.cx, e.cy, e.cr, e.he, Margin(e.att, true), r);
    }
};

}  // namespace

int32_t DrawRank(int32_t kind) {
    // Turns kDrawOrder round, once, on the first call: kind 9 stands first and gets 0, kind 1 gets
    // 7, kind 6 gets 14. The answer 15 lies outside the ranks that have bins, so it must not be
    // used to index them.
    static const std::array<int32_t, 16> ranks = [] {
        std::array<int32_t, 16> r{};
        r.fill(15);
        for (std::size_t i = 0; i < kDrawOrder.size(); ++i)
            r[static_cast<std::size_t>(kDrawOrder[i])] = static_cast<int32_t>(i);
        return r;
    }();
    return kind >= 1 && kind <= 15 ? ranks[static_cast<std::size_t>(kind)] : 15;
}

void TBandPlan::RunParts(int32_t parts, const std::function<void(int32_t)>& work) {
    // Each part with scratch of its own for its span (picture/Scratch.h).
    const std::function<void(int32_t)> f = [&work](int32_t p) {
        // Taken inside the part, so that the lease is made on the thread that runs it and ends
        // with it.
        const TScratchLease lease;
        work(p);
    };
    if (parts <= 1) {
        if (parts == 1) f(0);
        return;
    }
    if (RunOnWorkers(parts, f)) return;
    // The workers are taken: threads of this call's own, a part's exception
    // thrown on as the workers throw it.
    std::vector<std::exception_ptr> faults(static_cast<std::size_t>(parts));
    // An exception that left a std::thread would end the program, so each is kept in the part's
    // own slot, which needs no lock. Part 0 goes through the same wrapper, so the joins below are
    // reached even when it throws. Of several faults the lowest part's is thrown on.
    auto part = [&](int32_t p) {
        try {
            f(p);
        } catch (...) {
            faults[static_cast<std::size_t>(p)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(parts - 1));
    for (int32_t p = 1; p < parts; ++p) threads.emplace_back(part, p);
    part(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& e : faults)
        if (e) std::rethrow_exception(e);
}

void TBandPlan::RunBands(int32_t bands, int32_t threads, const std::function<void(int32_t)>& f) {
    // Each increment hands out a band number once, so no band is run twice. With no bands, one
    // part still starts and finds nothing to do. A part whose f throws takes no further bands.
    std::atomic<int32_t> next{0};
    RunParts(std::clamp(threads, 1, std::max(bands, 1)), [&](int32_t) {
        for (int32_t b = next++; b < bands; b = next++) f(b);
    });
}

std::size_t TBandPlan::MemoryBytes() const {
    // Counts capacity, not size, because emptied bins keep their storage from one plan to the
    // next.
    std::size_t bytes = bins_.capacity() * sizeof(bins_[0]);
    for (const auto& b : bins_) bytes += b.capacity() * sizeof(uint32_t);
    return bytes;
}

void TBandPlan::Plan(const TJGdata& jg, const TView& view, const std::vector<int32_t>* entries,
                     const TPlanOptions& o, TPixelArea area) {
    if (area.Empty()) area = {0, 0, view.width, view.height};
    area_ = area;
    const int32_t height = area.y1 - area.y0;
    threads_ = std::max(1, o.threads);
    // Both divisions round up. Height 1000 on 15 threads gives 67 rows and 15 bands, the last of
    // 62 rows. Height 100 on 8 threads would give 13 rows, is raised to 32 and makes 4 bands,
    // fewer than the threads.
    rows_ = std::max(kMinBandRows, (height + threads_ - 1) / threads_);
    bands_ = std::max(1, (height + rows_ - 1) / rows_);
    bins_.resize(static_cast<std::size_t>(threads_) * static_cast<std::size_t>(bands_) *
                 kDrawOrder.size());
    for (auto& b : bins_) b.clear();
    const TReacher reacher{jg, view, o};
    const double ax0 = area.x0, ay0 = area.y0, ax1 = area.x1, ay1 = area.y1;
    // Files record i of a kind of rank r with the bands it reaches.
    auto file = [&](int32_t t, std::size_t rank, uint32_t i, const auto& rec) {
        TReach r;
        if (!reacher(rec, r)) return;
        // Put as a negated test so that a box with a NaN edge is dropped as well. A box that just
        // touches the area's edge passes.
        if (!(r.x1 >= ax0 && r.x0 <= ax1 && r.y1 >= ay0 && r.y0 <= ay1)) return;
        // Cut to the area before the cast, since a far-off coordinate may not fit an int32_t. With
        // 67 rows a band, a box from row 60 to 140 goes to bands 0, 1 and 2. At height 128 with 32
        // rows the lower edge would give band 4 of 4, hence the limit to bands_ - 1.
        const int32_t b0 = static_cast<int32_t>(std::max(r.y0, ay0) - ay0) / rows_;
        const int32_t b1 =
            std::min(static_cast<int32_t>(std::min(r.y1, ay1) - ay0) / rows_, bands_ - 1);
        for (int32_t b = b0; b <= b1; ++b) Bin(t, b, rank).push_back(i);
    };
    if (entries == nullptr) {
        RunParts(threads_, [&](int32_t t) {
            for (std::size_t rank = 0; rank < kDrawOrder.size(); ++rank) {
                jww::VisitKind(jg, kDrawOrder[rank], [&](auto, const auto& arr, int32_t count) {
                    const std::size_t n =
                        count < 0
                            ? 0
                            : std::min<std::size_t>(static_cast<std::size_t>(count), arr.size());
                    // Neighbouring slices share their bound, so no record is missed or filed by
                    // two threads: 10 records on 4 threads split at 0, 2, 5, 7 and 10. The slices
                    // must rise with t to keep each kind's records in order.
                    const std::size_t from =
                        n * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads_);
                    const std::size_t to =
                        n * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(threads_);
                    for (std::size_t i = from; i < to; ++i)
                        file(t, rank, static_cast<uint32_t>(i), arr[i]);
                });
            }
        });
        return;
    }
    // A part of a few thousand entries a thread: a moved view's strip or
    // the highlight of a close view wakes no more threads than it keeps busy.
    const std::size_t n = entries->size();
    // 3000 entries make 3 parts if there are that many threads, and an empty list makes one part
    // that does nothing. Bins of threads without a part stay empty from the clearing above.
    const auto parts = static_cast<int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(threads_), n / kPartEntries + 1));
    RunParts(parts, [&](int32_t t) {
        const std::size_t from = n * static_cast<std::size_t>(t) / static_cast<std::size_t>(parts);
        const std::size_t to =
            n * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(parts);
        for (std::size_t k = from; k < to; ++k) {
            PrefetchAhead(jg, *entries, k, to, kAhead);
            const int32_t m = (*entries)[k];
            VisitEntry(jg, m, [&](int32_t kind, const auto& rec) {
                // The bins hold the record's number within its kind, not its place m in the order
                // list, so that both ways of filing read alike.
                const auto no = static_cast<uint32_t>(jg.EntNo[static_cast<std::size_t>(m)].no);
                file(t, static_cast<std::size_t>(DrawRank(kind)), no, rec);
            });
        }
    });
}

}  // namespace picture
