// Internal to the library: the growth of the store's arrays and the entity
// order list, and the one way a record is appended (AppendOf), shared by the
// store's own appender (Store.cpp) and the reader (ReadEntities.cpp,
// ExchangeReader.h), and their emptying between the parts of a file read in
// parts (ExchangeReader.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gaibu/JwwGaibu.h"
#include "gaibu/rules/AttrRules.h"

namespace jww::detail {

// Growth in steps of 1000: when a count becomes 1, 1001, 2001 ..., the
// array's length becomes count + 999. An array that is shorter than its count
// (after DataFree, which keeps the counts) gets the length it would have had,
// so that an append never writes past its end. An array that is longer
// (emptied between the parts of a file read in parts) keeps its length: its
// entries past the count are new ones already.
template <class A>
inline void GrowFor(A& arr, int32_t newCount) {
    const auto n = static_cast<std::size_t>(newCount);
    if (newCount % 1000 == 1) {
        if (arr.size() < n + 999) arr.SetLength(n + 999);
    } else if (arr.size() < n) {
        arr.SetLength((n + 999) / 1000 * 1000);
    }
}

// Empties the order list and every kind's array (EntN and each count 0) for
// the next part of a file read in parts: the records that were counted are
// set back to new ones in place, and the arrays keep their lengths and
// memory, so the next part fills the same pages instead of fresh ones and
// touches no more of them than it needs. Nothing else of the store changes.
void EmptyEntities(TJGdata& d) noexcept;

// SetEntNo: the next entry of the entity order list.
inline void AddToOrder(TJGdata& d, int32_t yn, int32_t no) {
    ++d.EntN;
    GrowFor(d.EntNo, d.EntN);
    d.EntNo[static_cast<std::size_t>(d.EntN - 1)] = TJwwEntNo{yn, no};
}

// Appends a record of a kind that the caller names by its array and count:
// the entry in the order list, the count, the array's growth and the running
// attributes, all inline; answers the record, for the caller to fill in.
// AppendEnt comes here once it has looked the kind up; the reader comes
// straight here for every line segment, circle, arc, point and text, where
// the look-up and a call would cost as much as the rest.
template <class A>
inline auto& AppendOf(TJGdata& d, TJwwKind kind, A& arr, int32_t& count) {
    const int32_t i = count;
    AddToOrder(d, static_cast<int32_t>(kind), i);
    ++count;
    GrowFor(arr, count);
    auto& r = arr[static_cast<std::size_t>(i)];
    r.att = rules::TRunningState::EntAttr(d);
    return r;
}

}  // namespace jww::detail
