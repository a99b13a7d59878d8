// The counting pass: its fixed order of steps, the status texts it shows
// on the way, the label numbers, and the totals formed after the walk.
#include "count/CountPass.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>

#include "count/KindWalk.h"
#include "util/MyFunc.h"

namespace {

// The progress text of the walk, built once: at each step only its number
// is rewritten in place (the number's length changes a handful of times).
class TProgressText {
public:
    explicit TProgressText(int32_t entN)
        : text_(ProgressText(1, entN)), tail_(std::u16string(u"／").append(IntToText(entN))) {
        len_ = 1;
        at_ = text_.size() - tail_.size() - len_;
    }

    // The text for entry `number`.
    const std::u16string& At(int32_t number) {
        char digits[16];
        const auto r = std::to_chars(digits, digits + sizeof digits, number);
        const auto len = static_cast<std::size_t>(r.ptr - digits);
        if (len != len_) {
            text_.resize(at_);
            text_.append(len, u'0');
            text_ += tail_;
            len_ = len;
        }
        // ASCII digits widen one to one.
        std::copy(digits, r.ptr, text_.begin() + static_cast<std::ptrdiff_t>(at_));
        return text_;
    }

private:
    std::u16string text_;
    std::u16string tail_;  // "／" + EntN
    std::size_t at_ = 0;   // where the number starts
    std::size_t len_ = 0;  // its length now
};

}  // namespace

std::u16string ProgressText(int32_t number, int32_t entN) {
    std::u16string s = u"要素数カウント中(ESC:中断)：";
    s += IntToText(number);
    s += u"／";
    s += IntToText(entN);
    return s;
}

const std::array<std::u16string_view, kLabelCount>& LabelCaptions() {
    static constexpr std::array<std::u16string_view, kLabelCount> captions{
        u"線データ数：",
        u"円・円弧・楕円・楕円弧データ数：",
        u"文字データ数：",
        u"点データ数：",
        u"点マーカデータ数：",
        u"寸法図形データ数：",
        u"ブロックデータ数：",
        u"線形ソリッド図形データ数：",
        u"三角形ソリッド図形データ数：",
        u"四角形ソリッド図形データ数：",
        u"円ソリッド図形データ数：",
        u"円周ソリッド図形データ数：",
        u"円環ソリッド図形データ数：",
    };
    return captions;
}

std::array<int32_t, kLabelCount> LabelNumbers(const TJGdata& jg) {
    // The sums wrap like the 32-bit integers they are, without overflow traps.
    auto sum = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    };
    return {jg.EntLineN,
            sum(jg.EntCircN, jg.EntArcN),
            jg.EntTextN,
            jg.EntPntN,
            jg.EntMarkN,
            jg.EntDimN,
            jg.EntBlkN,
            jg.EntSld2N,
            jg.EntSld3N,
            jg.EntSld4N,
            jg.EntSldCN,
            jg.EntSldEN,
            sum(jg.EntSldON, jg.EntSldGN)};
}

// ---- TCountPass --------------------------------------------------------------

TCountPass::TCountPass()
    : grids_{TCountGrid(0), TCountGrid(1), TCountGrid(2), TCountGrid(3), TCountGrid(4)} {}

void TCountPass::Run(const TJGdata& jg, const TStatusFn& status, const TLabelsFn& labels) {
    if (status) status(std::u16string(kStatusStart));
    if (labels) labels(LabelNumbers(jg));
    WriteHeaders();
    Walk(jg, status);
    FormTotals();
    if (status) status(std::u16string(kStatusDone));
}

void TCountPass::WriteHeaders() {
    for (auto& g : grids_) g.headers_ = true;
}

bool TCountPass::Walk(const TJGdata& jg, const TStatusFn& status) {
    // Before entries 0, 100, 200, ...: the progress text, then the Escape
    // key, which ends the walk while held down.
    std::optional<TProgressText> progress;
    if (status) progress.emplace(jg.EntN);
    stopped_ = false;
    walked_ = jww::counting::WalkKinds(jg, grids_[0], grids_[2], grids_[3], grids_[4],
                                       kProgressStep, [&](int32_t m) {
                                           if (progress) status(progress->At(m + 1));
                                           stopped_ = EscPressed();
                                           return !stopped_;
                                       });
    return !stopped_;
}

void TCountPass::FormTotals() {
    TCountGrid& sg1 = grids_[0];
    TCountGrid& sg2 = grids_[1];
    // Sums run along the rows, all columns at once: the grids are stored
    // row by row, and SG5 alone is larger than the processor's nearer
    // caches. SG1: the grand totals first, while the subtotal and separator
    // rows are still empty, then the group subtotals.
    // Two rows at a time, column 0 (which holds nothing) included: 28
    // numbers, a whole number of vector registers.
    auto sumRows = [](TCountGrid& g, int32_t from, int32_t to, int32_t into) {
        std::array<uint32_t, 2 * kCountCols> sum{};
        const int32_t* p = &g.At(from, 0);
        int32_t r = from;
        for (; r < to; r += 2, p += 2 * kCountCols) {
            for (std::size_t j = 0; j < 2 * kCountCols; ++j) sum[j] += static_cast<uint32_t>(p[j]);
        }
        if (r == to) {
            for (std::size_t j = 0; j < kCountCols; ++j) sum[j] += static_cast<uint32_t>(p[j]);
        }
        int32_t* out = &g.At(into, 0);
        for (std::size_t c = 1; c < kCountCols; ++c)
            out[c] = static_cast<int32_t>(sum[c] + sum[c + kCountCols]);
    };
    sumRows(sg1, 1, kSG1Total - 1, kSG1Total);
    for (int32_t g = 0; g < 16; ++g)
        sumRows(sg1, g * kSG1Block + 1, g * kSG1Block + 16, g * kSG1Block + 17);
    for (int32_t i = 2; i < kGridCount - 1; ++i) {
        TCountGrid& g = grids_[static_cast<std::size_t>(i)];
        sumRows(g, 1, g.rows_ - 2, g.rows_ - 1);
    }
    // SG5: the width rows stored (none further up was ever counted in),
    // then the "？" row.
    TCountGrid& sg5 = grids_[4];
    sumRows(sg5, 1, sg5.StoredWidthRows(), kSG5Total);
    for (int32_t c = 1; c <= kKindCols; ++c) {
        sg5.At(kSG5Total, c) = static_cast<int32_t>(static_cast<uint32_t>(sg5.At(kSG5Total, c)) +
                                                    static_cast<uint32_t>(sg5.At(kSG5Other, c)));
    }
    for (auto& g : grids_) g.totals_ = true;

    // SG2 is a copy of SG1's subtotals and grand total.
    for (int32_t c = 1; c <= kKindCols; ++c) {
        for (int32_t g = 0; g < 16; ++g) sg2.At(g + 1, c) = sg1.At(g * kSG1Block + 17, c);
        sg2.At(kSG2Total, c) = sg1.At(kSG1Total, c);
    }
}
