#include "picture/SpatialIndex.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace picture {

namespace {

// The place of the cell (x, y) along a Z curve of order 16: the bits of x
// and y interleaved. A Hilbert curve keeps neighbours a little closer, but
// costs a loop of sixteen steps a key; this is a few operations.
uint32_t Spread(uint32_t v) {
    v &= 0xFFFF;
    v = (v | v << 8) & 0x00FF00FF;
    v = (v | v << 4) & 0x0F0F0F0F;
    v = (v | v << 2) & 0x33333333;
    v = (v | v << 1) & 0x55555555;
    return v;
}
uint32_t ZOrder(uint32_t x, uint32_t y) { return Spread(x) | Spread(y) << 1; }

// The cells 0 .. 65535 along one side of the centres' extent, `width` wide
// (0 or more, finite). The scale 65535 / width is infinite for a width
// below about 4e-304 (a few denormal apart), and 0 times it is NaN: such a
// side is cut by dividing by the width instead, which costs more and
// stays finite. A side of no width is one cell.
class TCells {
public:
    explicit TCells(double width) : width_(width), scale_(width > 0 ? 65535.0 / width : 0) {}
    uint32_t Of(double offset) const {
        const double at = std::isfinite(scale_) ? offset * scale_ : offset / width_ * 65535.0;
        // NaN (no offset a finite box gives) lands in cell 0.
        return at > 0 ? static_cast<uint32_t>(std::min(at, 65535.0)) : 0;
    }

private:
    double width_, scale_;
};

// Items sorted by comparisons rather than by the passes of 16 bits.
constexpr std::size_t kSortFew = 4096;

// The float next to f towards minus (or plus) infinity, by its bits: the
// maths library's nextafter costs more than the rest of a box.
float Step(float f, bool down) {
    if (f == 0)
        return down ? -std::numeric_limits<float>::denorm_min()
                    : std::numeric_limits<float>::denorm_min();
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    // Away from zero is one more in the bits' magnitude, towards it one less.
    const bool away = (f < 0) == down;
    bits += away ? 1 : static_cast<uint32_t>(-1);
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

float Down(double v) {
    auto f = static_cast<float>(v);
    if (static_cast<double>(f) > v) f = Step(f, true);
    return f;
}
float Up(double v) {
    auto f = static_cast<float>(v);
    if (static_cast<double>(f) < v) f = Step(f, false);
    return f;
}

}  // namespace

TSpatialIndex::TBoxF TSpatialIndex::Outward(const TRect& r) {
    // Beyond the floats' range a bound is the largest float, or infinity.
    auto clampD = [](double v) {
        constexpr double kMax = std::numeric_limits<double>::max();
        return std::clamp(v, -kMax, kMax);
    };
    return {Down(clampD(r.x0)), Down(clampD(r.y0)), Up(clampD(r.x1)), Up(clampD(r.y1))};
}

std::size_t TSpatialIndex::MemoryBytes() const {
    return boxes_.capacity() * sizeof(TBoxF) + ids_.capacity() * sizeof(int32_t) +
           diagonals_.capacity() + levels_.capacity() * sizeof(TLevel);
}

void TSpatialIndex::Build(const std::vector<TItem>& items) {
    boxes_.clear();
    ids_.clear();
    diagonals_.clear();
    levels_.clear();
    count_ = 0;
    // The centres' extent, to lay the curve over.
    TRect ext;
    std::size_t n = 0;
    for (const TItem& it : items) {
        if (it.box.Empty()) continue;
        ext.Add(it.box.x0 / 2 + it.box.x1 / 2, it.box.y0 / 2 + it.box.y1 / 2);
        ++n;
    }
    if (n == 0) return;
    const TCells cellX(ext.x1 / 2 - ext.x0 / 2), cellY(ext.y1 / 2 - ext.y0 / 2);

    // Keys and item positions, sorted by key (in two passes of 16 bits).
    std::vector<uint64_t> keyed;
    keyed.reserve(n);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TRect& b = items[i].box;
        if (b.Empty()) continue;
        const double cx = (b.x0 / 2 + b.x1 / 2) / 2 - ext.x0 / 2;
        const double cy = (b.y0 / 2 + b.y1 / 2) / 2 - ext.y0 / 2;
        keyed.push_back(uint64_t{ZOrder(cellX.Of(cx), cellY.Of(cy))} << 32 |
                        static_cast<uint32_t>(i));
    }
    // A key's low half is the item's position, so that sorting the keys
    // whole gives the order the stable passes give. Few items are sorted
    // so: the passes' counts (a quarter of a megabyte, cleared twice) cost
    // more than sorting a few thousand keys.
    if (keyed.size() <= kSortFew) {
        std::sort(keyed.begin(), keyed.end());
    } else {
        std::vector<uint64_t> tmp(keyed.size());
        std::vector<uint32_t> counts(65536);
        for (int pass = 0; pass < 2; ++pass) {
            const int shift = 32 + 16 * pass;
            std::fill(counts.begin(), counts.end(), 0u);
            for (uint64_t k : keyed) ++counts[k >> shift & 0xFFFF];
            uint32_t sum = 0;
            for (uint32_t& c : counts) {
                const uint32_t v = c;
                c = sum;
                sum += v;
            }
            for (uint64_t k : keyed) tmp[counts[k >> shift & 0xFFFF]++] = k;
            keyed.swap(tmp);
        }
    }

    count_ = static_cast<int32_t>(n);
    // Level 0 and every level above it, to the root's one node.
    std::size_t total = 0;
    for (std::size_t c = n;; c = (c + kNode - 1) / kNode) {
        total += c;
        if (c <= 1) break;
    }
    boxes_.reserve(total);
    ids_.reserve(n);
    diagonals_.reserve(n);
    for (uint64_t k : keyed) {
        const TItem& it = items[static_cast<uint32_t>(k)];
        boxes_.push_back(Outward(it.box));
        ids_.push_back(it.id);
        diagonals_.push_back(it.diagonal);
    }
    keyed = {};
    levels_.push_back({0, count_});
    while (levels_.back().count > 1) {
        const TLevel below = levels_.back();
        const int32_t parents = (below.count + kNode - 1) / kNode;
        const auto start = static_cast<int32_t>(boxes_.size());
        for (int32_t p = 0; p < parents; ++p) {
            TBoxF u = boxes_[static_cast<std::size_t>(below.start + p * kNode)];
            const int32_t last = std::min(below.count, (p + 1) * kNode);
            for (int32_t i = p * kNode + 1; i < last; ++i) {
                const TBoxF& b = boxes_[static_cast<std::size_t>(below.start + i)];
                u.x0 = std::min(u.x0, b.x0);
                u.y0 = std::min(u.y0, b.y0);
                u.x1 = std::max(u.x1, b.x1);
                u.y1 = std::max(u.y1, b.y1);
            }
            boxes_.push_back(u);
        }
        levels_.push_back({start, parents});
    }
}

}  // namespace picture
