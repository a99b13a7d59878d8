// The drawing's faults: entities that lie on one another, lines that overlap
// on one line, lines of no length and circles of no radius, texts of no
// content, and entities outside the sixteen layer groups and layers. Each
// fault is the set of the entities that have it, order-list indices
// ascending: its count is the set's size, and what a window highlights for
// it is the set.
//
// Entities lying on one another are found by hashing their numbers into
// cells a few times the tolerance wide, an entity near a cell's edge filed
// in the neighbouring cell too, and comparing only the entities of one cell:
// never all pairs. Lines on one line are found the same way by their
// direction and their distance from the origin, and compared along it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "gaibu/JwwGaibu.h"

namespace jww::tally {

enum class TFault : int32_t {
    Duplicate,             // another of its kind with the same geometry and attributes
    DuplicateShape,        // another of its kind with the same geometry, any attributes
    OverlappingLines,      // a line overlapping another on one line, the two not the same
    ZeroLength,            // a line whose ends coincide
    ZeroRadius,            // a circle or arc of no radius
    BlankText,             // a text of nothing but blanks, or empty
    LayerOutOfRange,       // a layer group or layer outside 0 .. 15
};
inline constexpr int32_t kFaultCount = 7;

// The row's words in the windows, and its name on the command line.
std::u16string_view FaultCaption(TFault f);
std::string_view FaultName(TFault f);

// Two numbers of the same geometry differ by no more than this: the
// reader's tolerance, at which it merges a solid's corners.
inline constexpr double kSameTolerance = 1e-12;
// Two lines lie on one line when their directions differ by no more than
// this many radians and their distances from the origin by no more than
// this many drawing units; they overlap when they share more than that
// length of it.
inline constexpr double kLineAngleTolerance = 1e-9;
inline constexpr double kLineOffsetTolerance = 1e-9;

// The rules for two entries of the order list (both must name records):
// the same kind and geometry (a line in either direction), and besides the
// same attributes (the common ones but the index point number, and a
// record's own: solid colour, a text's font, kind, base and style, a
// solid's code, a dimension's parts'); and two lines overlapping on one
// line.
bool SameShape(const TJGdata& jg, int32_t m1, int32_t m2);
bool SameAttributes(const TJGdata& jg, int32_t m1, int32_t m2);
bool LinesOverlap(const TJwwEntLine& a, const TJwwEntLine& b);

class TFaults {
public:
    TFaults() = default;
    // Of every entry of the order list, or of `within` alone (ascending).
    static TFaults Find(const TJGdata& jg, const std::vector<int32_t>* within = nullptr);

    std::span<const int32_t> Members(TFault f) const {
        const auto& s = sets_[static_cast<std::size_t>(f)];
        return {s.data(), s.size()};
    }
    int32_t Count(TFault f) const { return static_cast<int32_t>(Members(f).size()); }
    std::size_t MemoryBytes() const;

private:
    std::array<std::vector<int32_t>, kFaultCount> sets_;
};

}  // namespace jww::tally
