// From an entry of the order list to its record, for the tallies and the
// faults: f(kind, record) for the record entry m names, nothing when it
// names none (a kind outside 1..15, an index past the kind's count).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwKinds.h"

namespace jww::tally {

// The entries a walk may read: no more than EntN, nor than the list holds.
inline int32_t ListedEntries(const TJGdata& jg) {
    const int32_t n = std::max(jg.EntN, 0);
    return static_cast<int32_t>(std::min<std::size_t>(static_cast<std::size_t>(n), jg.EntNo.size()));
}

template <class F>
bool VisitEntry(const TJGdata& jg, int32_t m, F&& f) {
    if (m < 0 || m >= ListedEntries(jg)) return false;
    const TJwwEntNo e = jg.EntNo[static_cast<std::size_t>(m)];
    bool found = false;
    jww::VisitKind(jg, e.yn, [&](auto, const auto& arr, int32_t count) {
        if (e.no < 0 || e.no >= count || static_cast<std::size_t>(e.no) >= arr.size()) return;
        found = true;
        f(e.yn, arr[static_cast<std::size_t>(e.no)]);
    });
    return found;
}

}  // namespace jww::tally
