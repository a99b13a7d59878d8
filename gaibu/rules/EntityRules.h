// The entity rules, other than degeneracy (Geometry.h), that the writer's
// entity commands and the adders share: the codes an entity may carry, the
// values that stand in for unusable ones, and the text a dimension shows.
// Whatever an adder stores, the writer writes back the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gaibu/rules/Geometry.h"
#include "util/MyFunc.h"
#include "util/RealText.h"

namespace jww::rules {

// A mark code outside the host's range -7 .. 11 becomes mark -3.
inline int32_t MarkCode(int32_t cod) { return (cod < -7 || cod > 11) ? -3 : cod; }

// A mark of no size would not show and gets size 1.
inline double MarkSize(double bai) { return NearZero(bai) ? 1.0 : bai; }

// A text kind outside 0..9 is kind 0.
inline int32_t TextKind(int32_t no) { return (no < 0 || no > 9) ? 0 : no; }

// Whether a text holds anything visible: RemoveBlanks leaves something.
inline bool HasText(std::u16string_view m) { return !RemoveBlanks(m).empty(); }

// The codes a curved solid may carry: an arc solid ("sc") takes -1, 0, 5
// or 100; an arc solid of the other kind ("se"), 0 or 100.
inline bool SolidCCode(int32_t cod) { return cod == -1 || cod == 0 || cod == 5 || cod == 100; }
inline bool SolidDCode(int32_t cod) { return cod == 0 || cod == 100; }

// The text a dimension shows: its own when it has one; otherwise its
// measured length, written into `buf`.
inline std::u16string_view DimText(std::u16string_view own, double lx1, double ly1, double lx2,
                                   double ly2, char16_t (&buf)[jww::detail::kMaxRealText]) {
    if (HasText(own)) return own;
    const char16_t* end = jww::detail::PutReal(buf, DimLength(lx1, ly1, lx2, ly2));
    return {buf, static_cast<std::size_t>(end - buf)};
}

}  // namespace jww::rules
