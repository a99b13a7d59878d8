// What a tally groups by, and the one place that says which group an entity
// lands in.
//
// An entity key takes one kind of entity and groups it by what it is: block
// references by name, texts by their content (exactly, or with full-width
// and half-width letters, digits and blanks folded together), circles and
// arcs by radius (elliptic ones by both semi-axes), line segments by length,
// numbers rounded to `precision` decimals. The grids' own keys (kind column,
// layer group and layer, layer group, colour, line type, width) take every
// entity, in the row the grids count it in. A tally may combine one entity
// key with any of the grids' keys, or take the grids' keys alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gaibu/JwwGaibu.h"

namespace jww::tally {

struct TMeasure;  // TallyMeasure.h

enum class TTallyBy : int32_t {
    Block,
    Text,
    Radius,
    Length,
    Kind,
    Layer,       // layer group and layer, as SG1's rows
    LayerGroup,  // as SG2's rows
    Colour,
    LineType,
    Width,
};
inline constexpr int32_t kTallyByCount = 10;
inline constexpr int32_t kGridKeyCount = 6;  // Kind .. Width

// The word a command line uses ("block", "text", "radius", "length", "kind",
// "layer", "group", "colour", "type", "width"), and back.
std::string_view TallyByName(TTallyBy by);
std::optional<TTallyBy> TallyByFromName(std::string_view name);
// The heading of the key's column, as the windows show it.
std::u16string_view TallyByCaption(TTallyBy by);
inline bool IsEntityKey(TTallyBy by) { return static_cast<int32_t>(by) < 4; }

inline constexpr int32_t kMaxPrecision = 9;

struct TTallyOptions {
    std::vector<TTallyBy> by;  // in the order the key's columns show
    bool fold = false;         // texts: full-width and half-width as one
    int32_t precision = 3;     // decimals of radii and lengths, 0 .. kMaxPrecision
};

// What is wrong with the options, in a line; empty when nothing is: no key,
// a key twice, two entity keys, a precision out of range.
std::string TallyOptionsFault(const TTallyOptions& o);

// The group of one entity. Only the parts the options ask for are set; the
// text is a view into the store's record or a caller's buffer.
struct TTallyKey {
    std::array<int32_t, kGridKeyCount> grid{};  // kind column, SG1 .. SG5 row (0: none)
    int64_t a = 0, b = 0;  // radius and second semi-axis, or length, in 10^-precision
    bool measured = true;  // false: the number was not finite or too large ("？")
    std::u16string_view text;
    bool operator==(const TTallyKey& o) const {
        return grid == o.grid && a == o.a && b == o.b && measured == o.measured && text == o.text;
    }
};
std::size_t KeyHash(const TTallyKey& k);

// Whether entry m of the order list is in a tally of these options, and its
// key. A folded text is formed in `scratch`, which the key's text then
// views.
// With `measure`, what the entity measures too (TallyMeasure.h), from the
// same look at its record.
bool EntryKey(const TJGdata& jg, int32_t m, const TTallyOptions& o, TTallyKey& key,
              std::u16string& scratch, TMeasure* measure = nullptr);

// The key's texts, one for each of o.by: a name or text as it is, a number
// with `precision` decimals ("12.500", elliptic "12.500×6.250"), a grid
// key as the grids head its row or column, "？" for what no row counts.
std::vector<std::u16string> KeyTexts(const TTallyKey& key, const TTallyOptions& o);

// The order of groups in a tally as first shown: by the keys in turn, texts
// by their code units, numbers by value, grid keys by row.
bool KeyLess(const TTallyKey& x, const TTallyKey& y, const TTallyOptions& o);
// The same for one key alone: -1, 0 or 1.
int32_t KeyPartOrder(const TTallyKey& x, const TTallyKey& y, TTallyBy by);

// Full-width letters, digits and the ideographic blank as their half-width
// forms ("ＤＷ１" as "DW1"); everything else as it is.
std::u16string FoldWidth(std::u16string_view s);
void FoldWidth(std::u16string_view s, std::u16string& out);

// A number of units of 10^-precision as text with that many decimals.
std::u16string FixedText(int64_t units, int32_t precision);
// A double rounded to that many decimals ("？" when it is not finite).
std::u16string RoundedText(double v, int32_t precision);

}  // namespace jww::tally
