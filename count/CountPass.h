// The counting pass: counts the entities of a store by kind and, for each
// kind, by layer group and layer, line colour, line type and line width, in
// five count grids (CountGrid.h) with subtotals and totals.
//
// The unit knows no toolkit: both windows of q418 (Qt and Win32) and the
// command-line tool run the very same pass and read the very same cell
// texts. The walk over a million entities (KindWalk.h) touches no strings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "count/CountGrid.h"
#include "gaibu/JwwGaibu.h"

inline constexpr int32_t kLabelCount = 13;  // Label1 .. Label13
inline constexpr int32_t kProgressStep = 100;

// Status texts of the pass.
inline constexpr std::u16string_view kStatusStart = u"要素数をカウントします";
inline constexpr std::u16string_view kStatusDone = u"要素数をカウントしました";
// "要素数カウント中(ESC:中断)：" + number + "／" + EntN.
std::u16string ProgressText(int32_t number, int32_t entN);

// The bare captions of Label1 .. Label13 (index 0 .. 12), as designed.
const std::array<std::u16string_view, kLabelCount>& LabelCaptions();
// The numbers that the pass appends to them, from the store's counters.
std::array<int32_t, kLabelCount> LabelNumbers(const TJGdata& jg);

// The pass itself, over the five grids it owns.
class TCountPass {
public:
    TCountPass();

    // Shows a status text (and repaints it at once, in the window).
    using TStatusFn = std::function<void(const std::u16string&)>;
    // Receives the numbers for Label1 .. Label13.
    using TLabelsFn = std::function<void(const std::array<int32_t, kLabelCount>&)>;

    // The whole pass, in its fixed order: start text, label numbers, headers,
    // the walk (a progress text before entries 0, 100, 200, ..., then the
    // Escape key; held down, it ends the walk), totals, the copy into SG2,
    // the final text. Either function may be empty.
    void Run(const TJGdata& jg, const TStatusFn& status, const TLabelsFn& labels);

    // The steps of Run, for callers and tests that need them apart.
    void WriteHeaders();
    // Answers true when every entry was walked, false when Escape stopped it.
    bool Walk(const TJGdata& jg, const TStatusFn& status);
    void FormTotals();

    const TCountGrid& Grid(int32_t index) const { return grids_[static_cast<std::size_t>(index)]; }
    const TCountGrid& SG1() const { return grids_[0]; }
    const TCountGrid& SG2() const { return grids_[1]; }
    const TCountGrid& SG3() const { return grids_[2]; }
    const TCountGrid& SG4() const { return grids_[3]; }
    const TCountGrid& SG5() const { return grids_[4]; }

    // Entries of the order list that were looked at (stopped walks stop short).
    int32_t Walked() const { return walked_; }
    bool Stopped() const { return stopped_; }

private:
    std::array<TCountGrid, kGridCount> grids_;
    int32_t walked_ = 0;
    bool stopped_ = false;
};
