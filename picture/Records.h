// An entry of the order list to its record: f(kind, record) for the record
// that entry m names, nothing when it names none. The picture's one way
// from the entities the counts speak of (order-list entries) to their
// geometry.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwKinds.h"

namespace picture {

template <class F>
bool VisitEntry(const TJGdata& jg, int32_t m, F&& f) {
    if (m < 0 || m >= jg.EntN || static_cast<std::size_t>(m) >= jg.EntNo.size()) return false;
    const TJwwEntNo e = jg.EntNo[static_cast<std::size_t>(m)];
    bool found = false;
    jww::VisitKind(jg, e.yn, [&](auto, const auto& arr, int32_t count) {
        if (e.no < 0 || e.no >= count || static_cast<std::size_t>(e.no) >= arr.size()) return;
        found = true;
        f(e.yn, arr[static_cast<std::size_t>(e.no)]);
    });
    return found;
}

// Every record of every kind, kind by kind: f(kind, index, record).
template <class F>
void ForEachRecord(const TJGdata& jg, int32_t kind, F&& f) {
    jww::VisitKind(jg, kind, [&](auto, const auto& arr, int32_t count) {
        const std::size_t n =
            count < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), arr.size());
        for (std::size_t i = 0; i < n; ++i) f(kind, static_cast<int32_t>(i), arr[i]);
    });
}

}  // namespace picture
