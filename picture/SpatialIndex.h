// A packed R-tree over rectangles (the entities' bounds): items sorted
// along a Z curve through their centres, sixteen to a node, each node's
// rectangle covering its children's. Built once in a few passes
// over the items; a query visits only the nodes that meet its rectangle.
//
// Rectangles are kept as floats, rounded outwards, so that the index is
// small (twenty bytes an item) and still never misses an item a query
// meets.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/View.h"

namespace picture {

class TSpatialIndex {
public:
    // What an item's box says of its shape: a straight piece, and which
    // corners of the box it joins; or a circle or a part of one, its box
    // the whole circle's.
    enum TDiagonal : uint8_t { kNoDiagonal = 0, kRising = 1, kFalling = 2, kRound = 3 };
    struct TItem {
        TRect box;
        int32_t id;
        TDiagonal diagonal =
            kNoDiagonal;  // rising: (x0, y0) to (x1, y1); falling: (x0, y1) to (x1, y0)
    };
    // An item as the index holds it: its box rounded outwards to floats.
    struct TLeaf {
        int32_t id;
        float x0, y0, x1, y1;
        TDiagonal diagonal;
    };
    // Items with empty rectangles are left out.
    void Build(const std::vector<TItem>& items);
    bool Empty() const { return count_ == 0; }
    int32_t Count() const { return count_; }
    std::size_t MemoryBytes() const;

    // Calls f(id) for every item whose rectangle meets r (in no particular order).
    template <class F>
    void Query(const TRect& r, F&& f) const {
        Visit(r, [&](std::size_t i) { f(ids_[i]); });
    }
    // The same, f(leaf) with the item's box and diagonal: a test of a
    // straight piece needs no look at its record.
    template <class F>
    void QueryLeaves(const TRect& r, F&& f) const {
        Visit(r, [&](std::size_t i) {
            const TBoxF& b = boxes_[i];
            f(TLeaf{ids_[i], b.x0, b.y0, b.x1, b.y1, static_cast<TDiagonal>(diagonals_[i])});
        });
    }

    // Calls f(id, within) for every item whose rectangle meets r, where bit
    // k of `within` is set when it meets inner[k] too (each as Query would
    // find it): one walk down the tree for a view and the strips in it.
    template <std::size_t N, class F>
    void QueryWithin(const TRect& r, const std::array<TRect, N>& inner, F&& f) const {
        const TStart root = Root();
        QueryWithinFrom(&root, 1, r, inner, f);
    }

    // A query split into parts: the groups of nodes of one level that meet
    // r, where there are at least `atLeast` (or the level of the items is
    // reached); a query started from each of them in turn finds what one
    // from the root finds, each item once.
    struct TStart {
        int32_t level, group;  // the boxes [group * 16, group * 16 + 16) of the level
    };
    std::vector<TStart> Starts(const TRect& r, std::size_t atLeast) const {
        std::vector<TStart> now, next;
        if (count_ == 0 || r.Empty()) return now;
        const TBoxF q = Outward(r);
        now.push_back(Root());
        while (now.size() < atLeast && now.front().level > 0) {
            next.clear();
            for (const TStart& t : now)
                for (uint32_t meets = Meets(q, t); meets != 0; meets &= meets - 1)
                    next.push_back({t.level - 1, t.group * kNode + std::countr_zero(meets)});
            now.swap(next);
            if (now.empty()) break;
        }
        return now;
    }
    // QueryWithin from the n starts at `starts`.
    template <std::size_t N, class F>
    void QueryWithinFrom(const TStart* starts, std::size_t n, const TRect& r,
                         const std::array<TRect, N>& inner, F&& f) const {
        std::array<TBoxF, N> q{};
        uint32_t asked = 0;  // the inner rectangles that are not empty
        for (std::size_t k = 0; k < N; ++k) {
            if (inner[k].Empty()) continue;
            q[k] = Outward(inner[k]);
            asked |= 1u << k;
        }
        VisitFrom(starts, n, r, [&](std::size_t i) {
            const TBoxF& b = boxes_[i];
            uint32_t within = 0;
            for (std::size_t k = 0; k < N; ++k)
                if ((asked >> k & 1) != 0 && Meet(b, q[k])) within |= 1u << k;
            f(ids_[i], within);
        });
    }

private:
    static constexpr int32_t kNode = 16;
    struct TBoxF {
        float x0, y0, x1, y1;
    };
    struct TLevel {
        int32_t start, count;  // in boxes_
    };
    static TBoxF Outward(const TRect& r);

    TStart Root() const { return {static_cast<int32_t>(levels_.size()) - 1, 0}; }

    // Which boxes of group t meet q, as bits, with no branch a box: which of
    // a group's boxes meet a query is as good as random, and a branch on
    // each was mispredicted half the time.
    uint32_t Meets(const TBoxF& q, const TStart& t) const {
        const TLevel& lv = levels_[static_cast<std::size_t>(t.level)];
        const int32_t first = t.group * kNode;
        const int32_t n = std::min(first + kNode, lv.count) - first;
        const TBoxF* boxes = boxes_.data() + lv.start + first;
        uint32_t meets = 0;
        for (int32_t i = 0; i < n; ++i) meets |= static_cast<uint32_t>(Meet(boxes[i], q)) << i;
        return meets;
    }
    // Whether box b meets box q (edges touching count), with no branch.
    static bool Meet(const TBoxF& b, const TBoxF& q) {
        return (b.x0 <= q.x1) & (b.x1 >= q.x0) & (b.y0 <= q.y1) & (b.y1 >= q.y0);
    }

    // Calls leaf(i) for every item i of level 0 whose rectangle meets r.
    template <class F>
    void Visit(const TRect& r, F&& leaf) const {
        const TStart root = Root();
        VisitFrom(&root, 1, r, leaf);
    }
    template <class F>
    void VisitFrom(const TStart* starts, std::size_t n, const TRect& r, F&& leaf) const {
        if (count_ == 0 || r.Empty()) return;
        const TBoxF q = Outward(r);
        // Groups still to look at: a box's children are a group of the
        // level below. Depth first, at most 16 a level.
        TStart stack[64 * kNode];
        for (std::size_t k = 0; k < n; ++k) {
            int32_t top = 0;
            stack[top++] = starts[k];
            while (top > 0) {
                const TStart t = stack[--top];
                for (uint32_t meets = Meets(q, t); meets != 0; meets &= meets - 1) {
                    const int32_t i = t.group * kNode + std::countr_zero(meets);
                    if (t.level == 0)
                        leaf(static_cast<std::size_t>(i));
                    else
                        stack[top++] = {t.level - 1, i};
                }
            }
        }
    }

    int32_t count_ = 0;
    std::vector<TBoxF> boxes_;  // level 0 (the items, in Hilbert order), then each level above
    std::vector<int32_t> ids_;  // of level 0's boxes
    std::vector<uint8_t> diagonals_;  // of level 0's boxes
    std::vector<TLevel> levels_;
};

}  // namespace picture
