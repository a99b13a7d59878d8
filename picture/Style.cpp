#include "picture/Style.h"

#include <initializer_list>

namespace picture {

namespace {

// A pattern from runs of drawn and left pixels, alternating, from a drawn
// one; the runs fill 32 pixels.
constexpr TDash Runs(std::initializer_list<int> runs) {
    TDash d = 0;
    int at = 0;
    bool on = true;
    for (int n : runs) {
        for (int i = 0; i < n && at < 32; ++i, ++at)
            if (on) d |= TDash{1} << at;
        on = !on;
    }
    return d;
}

constexpr std::array<TDash, 10> kPatterns{
    kSolid,  // 0, 1: solid
    kSolid,
    Runs({12, 4, 12, 4}),                                    // 2: dashes
    Runs({4, 4, 4, 4, 4, 4, 4, 4}),                          // 3: short dashes
    Runs({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}),  // 4: dots
    Runs({20, 4, 4, 4}),                                     // 5: chain
    Runs({18, 3, 2, 3, 2, 4}),                               // 6: two-dot chain
    Runs({24, 8}),                                           // 7: long dashes
    Runs({10, 3, 10, 3, 2, 4}),                              // 8: two dashes and a dot
    Runs({1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3}),  // 9: sparse dots
};

}  // namespace

TStyle::TStyle(const TJGdata& jg) {
    for (std::size_t c = 0; c < colours_.size(); ++c)
        colours_[c] = PixelOfRGB(jg.GetColorDisp(static_cast<int32_t>(c)));
    // Any number outside the table has no display colour either.
    colours_[0] = PixelOfRGB(jg.GetColorDisp(0));
}

TDash TStyle::Dash(int32_t ltp) {
    if (ltp >= 2 && ltp <= 19) return kPatterns[static_cast<std::size_t>((ltp - 2) % 8 + 2)];
    if (ltp >= 32 && ltp <= 62) return kPatterns[static_cast<std::size_t>((ltp - 32) % 8 + 2)];
    return kSolid;
}

}  // namespace picture
