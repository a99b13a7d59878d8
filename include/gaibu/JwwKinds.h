// From an entity kind to its array and its count in the store: the one
// place that knows which array holds which kind. A program that walks the
// records kind by kind (a counting pass, a dump) reaches them through it,
// and so do the store's own appender and emptying.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "gaibu/JwwGaibu.h"

namespace jww {

template <TJwwKind K>
using KindConstant = std::integral_constant<TJwwKind, K>;

// Calls f(KindConstant<K>{}, array, count) for the kind `yn` names, where
// array and count are the store's (const when the store is) and answers
// true; answers false, calling nothing, for a number that names no kind.
template <class Store, class F>
requires std::is_same_v<std::remove_const_t<Store>, TJGdata>
bool VisitKind(Store& d, int32_t yn, F&& f) {
    using K = TJwwKind;
    switch (static_cast<K>(yn)) {
        case K::Line: f(KindConstant<K::Line>{}, d.EntLine, d.EntLineN); return true;
        case K::Circle: f(KindConstant<K::Circle>{}, d.EntCirc, d.EntCircN); return true;
        case K::Arc: f(KindConstant<K::Arc>{}, d.EntArc, d.EntArcN); return true;
        case K::Text: f(KindConstant<K::Text>{}, d.EntText, d.EntTextN); return true;
        case K::Point: f(KindConstant<K::Point>{}, d.EntPnt, d.EntPntN); return true;
        case K::Mark: f(KindConstant<K::Mark>{}, d.EntMark, d.EntMarkN); return true;
        case K::Dim: f(KindConstant<K::Dim>{}, d.EntDim, d.EntDimN); return true;
        case K::Block: f(KindConstant<K::Block>{}, d.EntBlk, d.EntBlkN); return true;
        case K::Solid2: f(KindConstant<K::Solid2>{}, d.EntSld2, d.EntSld2N); return true;
        case K::Solid3: f(KindConstant<K::Solid3>{}, d.EntSld3, d.EntSld3N); return true;
        case K::Solid4: f(KindConstant<K::Solid4>{}, d.EntSld4, d.EntSld4N); return true;
        case K::SolidC: f(KindConstant<K::SolidC>{}, d.EntSldC, d.EntSldCN); return true;
        case K::SolidE: f(KindConstant<K::SolidE>{}, d.EntSldE, d.EntSldEN); return true;
        case K::SolidO: f(KindConstant<K::SolidO>{}, d.EntSldO, d.EntSldON); return true;
        case K::SolidG: f(KindConstant<K::SolidG>{}, d.EntSldG, d.EntSldGN); return true;
    }
    return false;
}

// The name of the store's array of the kind `yn` names ("EntLine"; its
// count's name is this and "N"), for a program that prints or checks the
// arrays by name; empty for a number that names no kind.
constexpr std::string_view KindArrayName(int32_t yn) {
    constexpr std::string_view names[kJwwKindCount + 1] = {
        "",       "EntLine", "EntCirc", "EntArc",  "EntText", "EntPnt",  "EntMark", "EntDim",
        "EntBlk", "EntSld2", "EntSld3", "EntSld4", "EntSldC", "EntSldE", "EntSldO", "EntSldG"};
    return yn >= 1 && yn <= kJwwKindCount ? names[yn] : std::string_view();
}

// Calls VisitKind for every kind, 1 to 15.
template <class Store, class F>
void ForEachKind(Store& d, F&& f) {
    for (int32_t yn = 1; yn <= kJwwKindCount; ++yn) VisitKind(d, yn, f);
}

}  // namespace jww
