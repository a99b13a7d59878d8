// The line reader without the file: splitting lines into tokens, and
// applying lines already decoded in memory to a store. Together with the
// load benchmark (which adds reading and decoding the file) this shows where
// the time of a large exchange file goes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/read/ExchangeReader.h"
#include "gaibu/read/Tokenizer.h"

using namespace jww::detail;

namespace {

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void BM_Tokenize(benchmark::State& state, std::u16string line) {
    TJwwTokenizer t;
    for (auto _ : state) {
        t.Split(line);
        benchmark::DoNotOptimize(t.N());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(line.size() * sizeof(char16_t)));
}
BENCHMARK_CAPTURE(BM_Tokenize, FourNumbers, u"-13966.0330 6037.3789 -17102.5485 1435.2671");
BENCHMARK_CAPTURE(BM_Tokenize, Text, u"ch -1234.5 678.25 1 0 \"部屋 A = 12 m²");
BENCHMARK_CAPTURE(BM_Tokenize, Keyword, u"lc5");
BENCHMARK_CAPTURE(BM_Tokenize, ColourTable, [] {
    std::u16string s = u"hrgb";
    for (int k = 0; k < 356; ++k) (s += u' ') += Widen(std::to_string(k * 47));
    return s;
}());

// A drawing as the host writes it: mostly line segments, some circles, arcs,
// texts and points, attribute changes now and then, a few polylines.
std::vector<std::u16string> Drawing(int entities) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-20000, 20000);
    auto num = [&] {
        char b[32];
        std::snprintf(b, sizeof b, "%.4f", coord(rng));
        return Widen(b);
    };
    std::vector<std::u16string> lines = {u"hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", u"lg0", u"ly0",
                                         u"cn\"$ＭＳ ゴシック"};
    for (int n = 0; n < entities;) {
        const auto r = rng() % 1000;
        if (r < 20) {
            lines.push_back(Widen("lc" + std::to_string(1 + rng() % 9)));
        } else if (r < 30) {
            lines.push_back(u"ci " + num() + u" " + num() + u" 12.5"), ++n;
        } else if (r < 35) {
            lines.push_back(u"ci " + num() + u" " + num() + u" 12.5 0 90 1 0"), ++n;
        } else if (r < 40) {
            lines.push_back(u"ch " + num() + u" " + num() + u" 1 0 \"部屋 A"), ++n;
        } else if (r < 45) {
            lines.push_back(u"pt " + num() + u" " + num()), ++n;
        } else if (r < 50) {
            lines.push_back(u"pl");
            for (int k = 0; k < 4; ++k, ++n)
                lines.push_back(num() + u" " + num() + u" " + num() + u" " + num());
            lines.push_back(u"#");
        } else {
            lines.push_back(num() + u" " + num() + u" " + num() + u" " + num()), ++n;
        }
    }
    return lines;
}

void BM_ReadLines(benchmark::State& state) {
    const auto lines = Drawing(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TJGdata d;
        TJwwReader reader(d);
        for (const auto& s : lines) reader.ReadLine(s);
        benchmark::DoNotOptimize(d.EntN);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_ReadLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
