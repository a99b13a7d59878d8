// An entry of the order list to its record: f(kind, record) for the record
// that entry m names, nothing when it names none. The picture's one way
// from the entities the counts speak of (order-list entries) to their
// geometry.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwKinds.h"
#include "util/Compiler.h"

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

// Asks for what a walk down `list` reads a little ahead of position k
// (positions below `to`): the order-list entry 2 * `ahead` on, and the
// record of the one `ahead` on, whose entry was asked for before. A list's
// entries lie apart in the order list and their records apart in their
// arrays; asked for ahead, the reads overlap.
inline void PrefetchAhead(const TJGdata& jg, const std::vector<int32_t>& list, std::size_t k,
                          std::size_t to, std::size_t ahead) {
    if (k + 2 * ahead < to)
        jww::detail::PrefetchRead(&jg.EntNo[static_cast<std::size_t>(list[k + 2 * ahead])]);
    if (k + ahead < to)
        VisitEntry(jg, list[k + ahead],
                   [](int32_t, const auto& rec) { jww::detail::PrefetchRead(&rec); });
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
