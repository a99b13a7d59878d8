// Stores for the tally and fault tests, record by record: Put<kind>(jg)
// appends an empty record of that kind (with its order-list entry) and
// answers it for the test to fill.
#pragma once

#include <cstddef>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwKinds.h"
#include "tests/TestAccess.h"

template <int32_t Kind>
auto& Put(TJGdata& jg) {
    const int32_t i = TJGdataAccess::AppendEnt(jg, Kind);
    decltype(auto) arr = [&]() -> auto& {
        if constexpr (Kind == 1) return jg.EntLine;
        else if constexpr (Kind == 2) return jg.EntCirc;
        else if constexpr (Kind == 3) return jg.EntArc;
        else if constexpr (Kind == 4) return jg.EntText;
        else if constexpr (Kind == 5) return jg.EntPnt;
        else if constexpr (Kind == 6) return jg.EntMark;
        else if constexpr (Kind == 7) return jg.EntDim;
        else if constexpr (Kind == 8) return jg.EntBlk;
        else if constexpr (Kind == 9) return jg.EntSld2;
        else if constexpr (Kind == 10) return jg.EntSld3;
        else if constexpr (Kind == 11) return jg.EntSld4;
        else if constexpr (Kind == 12) return jg.EntSldC;
        else if constexpr (Kind == 13) return jg.EntSldE;
        else if constexpr (Kind == 14) return jg.EntSldO;
        else return jg.EntSldG;
    }();
    return arr[static_cast<std::size_t>(i)];
}
