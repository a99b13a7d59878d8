#include "count/Faults.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <type_traits>

#include "count/TallyParts.h"
#include "gaibu/DynArray.h"
#include "count/TallyRecords.h"
#include "gaibu/rules/EntityRules.h"
#include "gaibu/rules/Geometry.h"

namespace jww::tally {

namespace {

constexpr double kPi = std::numbers::pi;

struct TFaultWords {
    std::u16string_view caption;
    std::string_view name;
};
constexpr std::array<TFaultWords, kFaultCount> kWords{{
    {u"重なり (属性も同じ)", "duplicate"},
    {u"重なり (属性を問わず)", "duplicate-shape"},
    {u"一部が重なる線", "overlapping-lines"},
    {u"長さ0の線", "zero-length-line"},
    {u"半径0の円・円弧", "zero-radius"},
    {u"空の文字", "blank-text"},
    {u"範囲外のレイヤ", "layer-out-of-range"},
}};

// ---- an entity's numbers ---------------------------------------------------

// What two entities must share to lie on one another: their kind, the
// numbers of their geometry (within the tolerance), their text or name and
// a mark's code (exactly).
struct TShape {
    int32_t kind = 0;
    int32_t n = 0;
    std::array<double, 11> v{};
    std::u16string_view s;
    int32_t code = 0;
};

template <class R>
void Fill(TShape& sh, std::initializer_list<double> v) {
    sh.n = static_cast<int32_t>(v.size());
    std::copy(v.begin(), v.end(), sh.v.begin());
}

bool ShapeOf(const TJGdata& jg, int32_t m, TShape& sh) {
    sh = TShape{};
    return VisitEntry(jg, m, [&](int32_t kind, const auto& e) {
        using R = std::decay_t<decltype(e)>;
        sh.kind = kind;
        if constexpr (std::is_same_v<R, TJwwEntLine>) {
            Fill<R>(sh, {e.x1, e.y1, e.x2, e.y2});
        } else if constexpr (std::is_same_v<R, TJwwEntCircle>) {
            Fill<R>(sh, {e.cx, e.cy, e.cr});
        } else if constexpr (std::is_same_v<R, TJwwEntArc>) {
            Fill<R>(sh, {e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka});
        } else if constexpr (std::is_same_v<R, TJwwEntText>) {
            Fill<R>(sh, {e.x1, e.y1, e.x2, e.y2, e.mw, e.mh, e.md});
            sh.s = e.st;
        } else if constexpr (std::is_same_v<R, TJwwEntPnt>) {
            Fill<R>(sh, {e.px, e.py});
        } else if constexpr (std::is_same_v<R, TJwwEntMark>) {
            Fill<R>(sh, {e.px, e.py, e.bai, e.ang});
            sh.code = e.cod;
        } else if constexpr (std::is_same_v<R, TJwwEntDim>) {
            Fill<R>(sh, {e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, e.txt.x1, e.txt.y1, e.txt.x2,
                         e.txt.y2, e.txt.mw, e.txt.mh, e.txt.md});
            sh.s = e.txt.st;
        } else if constexpr (std::is_same_v<R, TJwwEntBlk>) {
            Fill<R>(sh, {e.px, e.py});
            sh.s = e.nam;
        } else if constexpr (std::is_same_v<R, TJwwEntSld2>) {
            Fill<R>(sh, {e.x1, e.y1, e.x2, e.y2});
        } else if constexpr (std::is_same_v<R, TJwwEntSld3>) {
            Fill<R>(sh, {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3});
        } else if constexpr (std::is_same_v<R, TJwwEntSld4>) {
            Fill<R>(sh, {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4});
        } else if constexpr (std::is_same_v<R, TJwwEntSldC>) {
            Fill<R>(sh, {e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da});
        } else {
            Fill<R>(sh, {e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri});
        }
    });
}

bool Near(double a, double b) { return std::fabs(a - b) <= kSameTolerance; }

bool Same(const TShape& a, const TShape& b) {
    if (a.kind != b.kind || a.n != b.n || a.code != b.code || a.s != b.s) return false;
    bool forward = true;
    for (int32_t i = 0; i < a.n && forward; ++i)
        forward = Near(a.v[static_cast<std::size_t>(i)], b.v[static_cast<std::size_t>(i)]);
    if (forward || a.kind != 1) return forward;
    // A line the other way round.
    return Near(a.v[0], b.v[2]) && Near(a.v[1], b.v[3]) && Near(a.v[2], b.v[0]) &&
           Near(a.v[3], b.v[1]);
}

// What must be equal besides the shape for "the same attributes".
struct TAttrs {
    std::array<TJwwEntAttr, 3> att{};  // the record's, a dimension's line's and text's
    std::array<int32_t, 5> own{};      // solid colour and code; text kind, base, style
    std::u16string_view font;
};

bool SameAtt(const TJwwEntAttr& a, const TJwwEntAttr& b) {
    return a.LGrp == b.LGrp && a.Lay == b.Lay && a.Col == b.Col && a.Ltp == b.Ltp &&
           a.Wid == b.Wid && a.Attr == b.Attr;
}

bool AttrsOf(const TJGdata& jg, int32_t m, TAttrs& at) {
    at = TAttrs{};
    return VisitEntry(jg, m, [&](int32_t, const auto& e) {
        using R = std::decay_t<decltype(e)>;
        at.att[0] = e.att;
        if constexpr (std::is_same_v<R, TJwwEntText>) {
            at.own = {0, 0, e.no, e.cc, e.cn};
            at.font = e.fo;
        } else if constexpr (std::is_same_v<R, TJwwEntDim>) {
            at.att[1] = e.lin.att;
            at.att[2] = e.txt.att;
            at.own = {0, 0, e.txt.no, e.txt.cc, e.txt.cn};
            at.font = e.txt.fo;
        } else if constexpr (std::is_same_v<R, TJwwEntSldC>) {
            at.own = {e.Color, e.fl, 0, 0, 0};
        } else if constexpr (requires { e.Color; }) {
            at.own = {e.Color, 0, 0, 0, 0};
        }
    });
}

bool SameAttrs(const TAttrs& a, const TAttrs& b) {
    for (std::size_t i = 0; i < a.att.size(); ++i)
        if (!SameAtt(a.att[i], b.att[i])) return false;
    return a.own == b.own && a.font == b.font;
}

// ---- hashing into cells ----------------------------------------------------

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    return h;
}

// The cells of one number, `width` wide: its own, and the neighbour whose
// edge lies within `tol` of it. A number too large for a cell number is its
// own cell (a neighbour there lies further off than any tolerance). Zero
// lies in the middle of a cell, and the width is no decimal fraction: the
// numbers of a drawing are mostly round ones and decimals of few places,
// and edges on them would file nearly every number in two cells.
struct TCells {
    std::array<uint64_t, 2> c{};
    int32_t n = 1;
};

TCells CellsOf(double v, double width, double tol) {
    TCells out;
    const double q = std::floor(v / width + 0.5);
    if (!(std::fabs(q) < 4e18)) {
        const double z = v == 0 ? 0.0 : v;  // -0 as 0
        out.c[0] = Mix(0xC0FFEE, std::bit_cast<uint64_t>(z));
        return out;
    }
    const auto cell = static_cast<int64_t>(q);
    out.c[0] = static_cast<uint64_t>(cell);
    const double low = (static_cast<double>(cell) - 0.5) * width;
    // Half as much again as the tolerance, for the rounding of the cell's edge.
    if (v - low <= 1.5 * tol) {
        out.c[1] = static_cast<uint64_t>(cell - 1);
        out.n = 2;
    } else if (low + width - v <= 1.5 * tol) {
        out.c[1] = static_cast<uint64_t>(cell + 1);
        out.n = 2;
    }
    return out;
}

struct TEntry {
    uint64_t hash;
    int32_t m;
};

// Calls f(first, last) for every run of two or more entries of one hash,
// on several processors. Sorted by the hash's top bits into buckets, then
// each bucket by the hash.
template <class F>
void ForEachRun(std::vector<std::vector<TEntry>>& parts, int32_t threads, F&& f) {
    constexpr int32_t kBucketBits = 16;
    constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;
    std::vector<uint32_t> start(kBuckets + 1, 0);
    std::size_t total = 0;
    for (const auto& part : parts) {
        total += part.size();
        for (const TEntry& e : part) ++start[(e.hash >> (64 - kBucketBits)) + 1];
    }
    for (std::size_t b = 0; b < kBuckets; ++b) start[b + 1] += start[b];
    // In the store's kind of array: tens of megabytes of fresh memory in
    // large pages, not a fault every 4 KB.
    TDynArray<TEntry> sorted;
    sorted.SetLength(total);
    {
        std::vector<uint32_t> at(start.begin(), start.end() - 1);
        for (auto& part : parts) {
            for (const TEntry& e : part) sorted[at[e.hash >> (64 - kBucketBits)]++] = e;
            part = {};
        }
    }
    constexpr int32_t kChunks = 256;
    RunParts(kChunks, threads, [&](int32_t p) {
        const std::size_t b0 = kBuckets * static_cast<std::size_t>(p) / kChunks;
        const std::size_t b1 = kBuckets * static_cast<std::size_t>(p + 1) / kChunks;
        for (std::size_t b = b0; b < b1; ++b) {
            TEntry* first = sorted.data() + start[b];
            TEntry* last = sorted.data() + start[b + 1];
            if (last - first < 2) continue;
            std::sort(first, last, [](const TEntry& x, const TEntry& y) {
                return x.hash != y.hash ? x.hash < y.hash : x.m < y.m;
            });
            for (TEntry* run = first; run != last;) {
                TEntry* end = run + 1;
                while (end != last && end->hash == run->hash) ++end;
                if (end - run >= 2) f(run, end);
                run = end;
            }
        }
    });
}

// ---- lines on one line -----------------------------------------------------

// A line's direction in [0, pi) and its signed distance from the origin
// along the normal of that direction (through its midpoint).
struct TFrame {
    double angle = 0, offset = 0;
};

TFrame FrameOf(const TJwwEntLine& e) {
    double a = std::atan2(e.y2 - e.y1, e.x2 - e.x1);
    if (a < 0) a += kPi;
    if (a >= kPi) a -= kPi;
    const double mx = (e.x1 + e.x2) / 2, my = (e.y1 + e.y2) / 2;
    return {a, -std::sin(a) * mx + std::cos(a) * my};
}

bool Usable(const TJwwEntLine& e) {
    return std::isfinite(e.x1) && std::isfinite(e.y1) && std::isfinite(e.x2) &&
           std::isfinite(e.y2) && !rules::Coincide(e.x1, e.y1, e.x2, e.y2);
}

bool OnOneLine(const TJwwEntLine& a, const TJwwEntLine& b) {
    TFrame fa = FrameOf(a), fb = FrameOf(b);
    // Directions near 0 and near pi are one direction, the normal turned.
    if (fa.angle - fb.angle > kPi / 2) {
        fb.angle += kPi;
        fb.offset = -fb.offset;
    } else if (fb.angle - fa.angle > kPi / 2) {
        fa.angle += kPi;
        fa.offset = -fa.offset;
    }
    return std::fabs(fa.angle - fb.angle) <= kLineAngleTolerance &&
           std::fabs(fa.offset - fb.offset) <= kLineOffsetTolerance;
}

const TJwwEntLine* LineOf(const TJGdata& jg, int32_t m) {
    const TJwwEntLine* line = nullptr;
    VisitEntry(jg, m, [&](int32_t, const auto& e) {
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, TJwwEntLine>) line = &e;
    });
    return line;
}

bool SameLine(const TJwwEntLine& a, const TJwwEntLine& b) {
    const bool forward = Near(a.x1, b.x1) && Near(a.y1, b.y1) && Near(a.x2, b.x2) &&
                         Near(a.y2, b.y2);
    return forward || (Near(a.x1, b.x2) && Near(a.y1, b.y2) && Near(a.x2, b.x1) &&
                       Near(a.y2, b.y1));
}

}  // namespace

std::u16string_view FaultCaption(TFault f) { return kWords[static_cast<std::size_t>(f)].caption; }
std::string_view FaultName(TFault f) { return kWords[static_cast<std::size_t>(f)].name; }

bool SameShape(const TJGdata& jg, int32_t m1, int32_t m2) {
    TShape a, b;
    return ShapeOf(jg, m1, a) && ShapeOf(jg, m2, b) && Same(a, b);
}

bool SameAttributes(const TJGdata& jg, int32_t m1, int32_t m2) {
    TAttrs a, b;
    return AttrsOf(jg, m1, a) && AttrsOf(jg, m2, b) && SameAttrs(a, b);
}

bool LinesOverlap(const TJwwEntLine& a, const TJwwEntLine& b) {
    if (!Usable(a) || !Usable(b) || !OnOneLine(a, b) || SameLine(a, b)) return false;
    // Along the two directions' mean, b's turned to agree with a's.
    const double ax = a.x2 - a.x1, ay = a.y2 - a.y1, la = std::hypot(ax, ay);
    double bx = b.x2 - b.x1, by = b.y2 - b.y1;
    const double lb = std::hypot(bx, by);
    if (ax * bx + ay * by < 0) {
        bx = -bx;
        by = -by;
    }
    double ux = ax / la + bx / lb, uy = ay / la + by / lb;
    const double lu = std::hypot(ux, uy);
    ux /= lu;
    uy /= lu;
    const double a1 = a.x1 * ux + a.y1 * uy, a2 = a.x2 * ux + a.y2 * uy;
    const double b1 = b.x1 * ux + b.y1 * uy, b2 = b.x2 * ux + b.y2 * uy;
    const double shared = std::min(std::max(a1, a2), std::max(b1, b2)) -
                          std::max(std::min(a1, a2), std::min(b1, b2));
    return shared > kLineOffsetTolerance;
}

TFaults TFaults::Find(const TJGdata& jg, const std::vector<int32_t>* within) {
    TFaults out;
    const int32_t listed = ListedEntries(jg);
    const auto entries = within ? static_cast<int32_t>(within->size()) : listed;
    auto entry = [&](int32_t k) { return within ? (*within)[static_cast<std::size_t>(k)] : k; };
    const int32_t threads = entries < (1 << 15) ? 1 : UsefulThreads(16);
    constexpr int32_t kPart = 1 << 16;
    const int32_t parts = std::max(1, (entries + kPart - 1) / kPart);

    // Marks by position in the entries looked at.
    enum : uint8_t { kDup = 1, kDupShape = 2, kOverlap = 4 };
    std::vector<std::atomic<uint8_t>> marks(static_cast<std::size_t>(entries));
    std::vector<uint8_t> simple(static_cast<std::size_t>(entries), 0);  // the one-entity faults
    std::vector<std::vector<TEntry>> shapes(static_cast<std::size_t>(parts));
    std::vector<std::vector<TEntry>> lines(static_cast<std::size_t>(parts));

    // Every entity filed by its numbers; the faults of one entity on the way.
    constexpr double kShapeCell = 8 * kSameTolerance * (kPi / 3);
    RunParts(parts, threads, [&](int32_t p) {
        auto& sh = shapes[static_cast<std::size_t>(p)];
        auto& ln = lines[static_cast<std::size_t>(p)];
        const int32_t to = std::min(entries, (p + 1) * kPart);
        // About two cells an entity, and as many a line for its direction.
        sh.reserve(static_cast<std::size_t>(to - p * kPart) * 2);
        ln.reserve(static_cast<std::size_t>(to - p * kPart) * 2);
        TShape s;
        for (int32_t k = p * kPart; k < to; ++k) {
            const int32_t m = entry(k);
            uint8_t one = 0;
            VisitEntry(jg, m, [&](int32_t kind, const auto& e) {
                using R = std::decay_t<decltype(e)>;
                const auto inRange = [](int32_t v) { return v >= 0 && v <= 15; };
                if (!inRange(e.att.LGrp) || !inRange(e.att.Lay)) one |= 1 << 6;
                if constexpr (std::is_same_v<R, TJwwEntLine>) {
                    if (rules::Coincide(e.x1, e.y1, e.x2, e.y2)) one |= 1 << 3;
                } else if constexpr (std::is_same_v<R, TJwwEntCircle> ||
                                     std::is_same_v<R, TJwwEntArc>) {
                    if (rules::RadiusZero(e.cr)) one |= 1 << 4;
                } else if constexpr (std::is_same_v<R, TJwwEntText>) {
                    if (!rules::HasText(e.st)) one |= 1 << 5;
                }
                (void)kind;
            });
            simple[static_cast<std::size_t>(k)] = one;
            if (!ShapeOf(jg, m, s)) continue;
            // A number that is not finite equals nothing.
            bool finite = true;
            for (int32_t i = 0; i < s.n; ++i) finite = finite && std::isfinite(s.v[static_cast<std::size_t>(i)]);
            if (!finite) continue;
            const uint64_t base =
                Mix(Mix(static_cast<uint64_t>(s.kind), std::hash<std::u16string_view>{}(s.s)),
                    static_cast<uint32_t>(s.code));
            // A line by its midpoint, the same either way round and within
            // the tolerance when its ends are; any other entity by its first
            // three numbers.
            const bool isLine = s.kind == 1;
            const TCells c0 = CellsOf(isLine ? (s.v[0] + s.v[2]) / 2 : s.v[0], kShapeCell, kSameTolerance);
            const TCells c1 = CellsOf(isLine ? (s.v[1] + s.v[3]) / 2 : s.v[1], kShapeCell, kSameTolerance);
            const TCells c2 = CellsOf(!isLine && s.n > 2 ? s.v[2] : 0, kShapeCell, kSameTolerance);
            for (int32_t i0 = 0; i0 < c0.n; ++i0)
                for (int32_t i1 = 0; i1 < c1.n; ++i1)
                    for (int32_t i2 = 0; i2 < c2.n; ++i2) {
                        const uint64_t h = Mix(Mix(Mix(base, c0.c[static_cast<std::size_t>(i0)]),
                                                   c1.c[static_cast<std::size_t>(i1)]),
                                               c2.c[static_cast<std::size_t>(i2)]);
                        sh.push_back({h, k});
                    }
            if (s.kind != 1) continue;
            const TJwwEntLine* line = LineOf(jg, m);
            if (line == nullptr || !Usable(*line)) continue;
            const TFrame f = FrameOf(*line);
            constexpr double kAngleCell = 8 * kLineAngleTolerance * (kPi / 3);
            constexpr double kOffsetCell = 8 * kLineOffsetTolerance * (kPi / 3);
            auto file = [&](double angle, double offset) {
                const TCells ca = CellsOf(angle, kAngleCell, kLineAngleTolerance);
                const TCells co = CellsOf(offset, kOffsetCell, kLineOffsetTolerance);
                for (int32_t i = 0; i < ca.n; ++i)
                    for (int32_t j = 0; j < co.n; ++j)
                        ln.push_back({Mix(Mix(0x11E5, ca.c[static_cast<std::size_t>(i)]),
                                          co.c[static_cast<std::size_t>(j)]),
                                      k});
            };
            file(f.angle, f.offset);
            // Near 0 and near pi the directions meet: filed as the other too.
            const double margin = 2 * kLineAngleTolerance;
            if (f.angle < margin) file(f.angle + kPi, -f.offset);
            if (f.angle > kPi - margin) file(f.angle - kPi, -f.offset);
        }
    });

    // Entities lying on one another: every pair of a run, until an entity
    // is known to have both kinds of twin.
    {
        ForEachRun(shapes, threads, [&](const TEntry* first, const TEntry* last) {
            const auto n = static_cast<std::size_t>(last - first);
            std::vector<TShape> s(n);
            std::vector<TAttrs> a(n);
            for (std::size_t i = 0; i < n; ++i) {
                ShapeOf(jg, entry(first[i].m), s[i]);
                AttrsOf(jg, entry(first[i].m), a[i]);
            }
            for (std::size_t i = 0; i < n; ++i) {
                uint8_t got = 0;
                for (std::size_t j = 0; j < n && got != (kDup | kDupShape); ++j) {
                    if (first[j].m == first[i].m || !Same(s[i], s[j])) continue;
                    got |= kDupShape;
                    if (SameAttrs(a[i], a[j])) got |= kDup;
                }
                if (got != 0)
                    marks[static_cast<std::size_t>(first[i].m)].fetch_or(got,
                                                                          std::memory_order_relaxed);
            }
        });
    }

    // Lines on one line: along their common direction, each against those
    // it may reach.
    {
        ForEachRun(lines, threads, [&](const TEntry* first, const TEntry* last) {
            struct TSpan {
                double lo, hi;
                const TJwwEntLine* line;
                int32_t k;
            };
            const TJwwEntLine* l0 = LineOf(jg, entry(first->m));
            const double len0 = std::hypot(l0->x2 - l0->x1, l0->y2 - l0->y1);
            const double ux = (l0->x2 - l0->x1) / len0, uy = (l0->y2 - l0->y1) / len0;
            std::vector<TSpan> spans;
            for (const TEntry* e = first; e != last; ++e) {
                const TJwwEntLine* l = LineOf(jg, entry(e->m));
                const double t1 = l->x1 * ux + l->y1 * uy, t2 = l->x2 * ux + l->y2 * uy;
                spans.push_back({std::min(t1, t2), std::max(t1, t2), l, e->m});
            }
            std::sort(spans.begin(), spans.end(),
                      [](const TSpan& x, const TSpan& y) { return x.lo < y.lo; });
            // The spans begun so far that may still reach the next, by
            // their ends. Each line needs one partner to be marked: an
            // unmarked one is tried against every span it may reach, a
            // marked one only until the new line has its partner, so that
            // many lines on one line cost about one look each.
            std::multimap<double, const TSpan*> active;
            auto marked = [&](int32_t k) {
                return (marks[static_cast<std::size_t>(k)].load(std::memory_order_relaxed) &
                        kOverlap) != 0;
            };
            auto mark = [&](int32_t k) {
                marks[static_cast<std::size_t>(k)].fetch_or(kOverlap, std::memory_order_relaxed);
            };
            for (const TSpan& s : spans) {
                // What ends before this one begins cannot share any of it;
                // the slack covers the directions' differences.
                const double slack = 1e-6 * (1 + std::fabs(s.lo));
                while (!active.empty() && active.begin()->first < s.lo - slack)
                    active.erase(active.begin());
                for (int pass = 0; pass < 2; ++pass) {
                    // First the unmarked ones; then, if this one has no
                    // partner yet, the marked ones.
                    if (pass == 1 && marked(s.k)) break;
                    for (auto it = active.rbegin(); it != active.rend(); ++it) {
                        const TSpan* a = it->second;
                        if (a->k == s.k || marked(a->k) != (pass == 1)) continue;
                        if (!LinesOverlap(*a->line, *s.line)) continue;
                        mark(a->k);
                        mark(s.k);
                        if (pass == 1) break;
                    }
                }
                active.emplace(s.hi, &s);
            }
        });
    }

    for (int32_t k = 0; k < entries; ++k) {
        const uint8_t mk = marks[static_cast<std::size_t>(k)].load(std::memory_order_relaxed);
        const uint8_t one = simple[static_cast<std::size_t>(k)];
        const int32_t m = entry(k);
        auto put = [&](TFault f) { out.sets_[static_cast<std::size_t>(f)].push_back(m); };
        if (mk & kDup) put(TFault::Duplicate);
        if (mk & kDupShape) put(TFault::DuplicateShape);
        if (mk & kOverlap) put(TFault::OverlappingLines);
        if (one & (1 << 3)) put(TFault::ZeroLength);
        if (one & (1 << 4)) put(TFault::ZeroRadius);
        if (one & (1 << 5)) put(TFault::BlankText);
        if (one & (1 << 6)) put(TFault::LayerOutOfRange);
    }
    return out;
}

std::size_t TFaults::MemoryBytes() const {
    std::size_t n = sizeof(*this);
    for (const auto& s : sets_) n += s.capacity() * sizeof(int32_t);
    return n;
}

}  // namespace jww::tally
