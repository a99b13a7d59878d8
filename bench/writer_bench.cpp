// The command writer against the reader: appending a million entity lines
// and saving them as the result file must take no longer than loading that
// same file.
//
//   build/bench/writer_bench                     steady state, all cases
//   build/bench/writer_bench --benchmark_filter='WriteAndSave/warm:0'
//   build/bench/writer_bench --benchmark_filter='LoadSameFile/warm:0'
//                                                each first pass of a process
//   build/bench/writer_bench --benchmark_filter=WriteVsLoad
//                                                the ratio, steadiest
//
// BM_WriteAndSave  new store, S_Init, 1,000,000 entity lines with attribute
//                  changes among them, SaveTempFile (one write of one buffer),
//                  the store freed
// BM_LoadSameFile  new store, OpenTempFile of the file the writer wrote, the
//                  store freed
// BM_WriteVsLoad  the two alternately, ten pairs; write_per_load is the
//                  figure of the target (below 1)
// BM_AppendOnly / BM_SaveOnly  the two halves of BM_WriteAndSave
//                  (SaveOnly/0 over the file of the run before, /1 with none)
// BM_RealText      the number text of one coordinate (0: three decimals,
//                  1: all fifteen digits)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/write/NumberText.h"
#include "util/CodePage.h"

using namespace jww::detail;

namespace {

constexpr int kEntities = 1000000;

// The drawing: coordinates in millimetres with three decimals, as the host
// writes them, and one entity in ten computed (rotated or on a circle) with
// all fifteen digits. Every 40 entities the layer, colour or line type
// changes; every 10th entity is a circle, arc, text or point.
struct TEnt {
    int kind;  // 0 line, 1 circle, 2 arc, 3 text, 4 point
    double x1, y1, x2, y2;
};

const std::vector<TEnt>& Drawing() {
    static const std::vector<TEnt> ents = [] {
        std::vector<TEnt> v;
        v.reserve(kEntities);
        std::mt19937_64 rng(418);
        std::uniform_int_distribution<int> mm(-500000, 1500000);  // -500 .. 1500 m at 0.001 mm
        std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
        for (int i = 0; i < kEntities; ++i) {
            const double x = mm(rng) / 1000.0, y = mm(rng) / 1000.0;
            if (i % 10 == 9) {
                const double a = angle(rng);
                v.push_back(
                    {(i / 10) % 4 + 1, x, y, x + 1000.0 * std::cos(a), y + 1000.0 * std::sin(a)});
            } else {
                v.push_back({0, x, y, mm(rng) / 1000.0, mm(rng) / 1000.0});
            }
        }
        return v;
    }();
    return ents;
}

void WriteDrawing(TJGdata& d) {
    d.S_Init();
    int i = 0;
    for (const TEnt& e : Drawing()) {
        if (i % 40 == 0) {
            d.S_LGrp((i / 40) % 16);
            d.S_Lay((i / 400) % 16);
            d.S_Col((i / 40) % 9 + 1, 0);
            d.S_Ltp((i / 80) % 9 + 1, 0);
        }
        switch (e.kind) {
            case 0: d.S_Line(e.x1, e.y1, e.x2, e.y2); break;
            case 1: d.S_Circle(e.x1, e.y1, std::fabs(e.x2 - e.x1) + 1.0); break;
            case 2:
                d.S_Arc(e.x1, e.y1, 250.0, 0.0, std::atan2(e.y2 - e.y1, e.x2 - e.x1), 1.0, 0.0);
                break;
            case 3: d.S_Text(0, e.x1, e.y1, e.x2 - e.x1, e.y2 - e.y1, u"通り芯 X1"); break;
            default: d.S_Ten(e.x1, e.y1); break;
        }
        ++i;
    }
}

std::u16string BenchPath() {
    static const std::string p = (std::filesystem::temp_directory_path() /
                                  ("writer_bench_" + std::to_string(::getpid()) + ".txt"))
                                     .string();
    return FromUtf8(p);
}

void RemoveBenchFile() {
    std::error_code ec;
    std::filesystem::remove(ToUtf8(BenchPath()), ec);
}

void SetRates(benchmark::State& state, int64_t lines) {
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["MB"] =
        static_cast<double>(std::filesystem::file_size(ToUtf8(BenchPath()))) / 1e6;
}

// One pass of each side, on a store of its own: the lines written and
// saved (-1 when the file was not written), the entities loaded.
int32_t WritePass() {
    TJGdata d;
    WriteDrawing(d);
    return d.SaveTempFile(BenchPath()) ? d.t_MemN : -1;
}

int32_t LoadPass() {
    TJGdata d;
    d.OpenTempFile(BenchPath());
    return d.EntN;
}

// Argument 0: the first pass of the process, on memory the process has never
// touched (a writer program does just this once); argument 1: the steady
// state, after one untimed pass has left the allocator warm. The cold case
// means what it says only when run alone (see the command at the top).
void BM_WriteAndSave(benchmark::State& state) {
    Drawing();
    if (state.range(0) == 1) WritePass();
    int64_t lines = 0;
    for (auto _ : state) lines = WritePass();
    if (lines < 0) state.SkipWithError("result file not written");
    SetRates(state, lines);
}

void BM_LoadSameFile(benchmark::State& state) {
    WritePass();
    if (state.range(0) == 1) LoadPass();
    int64_t ents = 0;
    for (auto _ : state) ents = LoadPass();
    if (ents != kEntities) state.SkipWithError("the file did not read back as written");
    SetRates(state, ents);
    RemoveBenchFile();
}

// The two passes alternately, each timed on its own: pairs taken back to
// back see the same machine, so their ratio holds steadier than either
// time does on a busy host. write_per_load below 1 meets the target.
void BM_WriteVsLoad(benchmark::State& state) {
    Drawing();
    double write = 0, load = 0;
    bool ok = true;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ok = WritePass() >= 0 && ok;
        const auto t1 = std::chrono::steady_clock::now();
        ok = LoadPass() == kEntities && ok;
        const auto t2 = std::chrono::steady_clock::now();
        write += std::chrono::duration<double, std::milli>(t1 - t0).count();
        load += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    if (!ok) state.SkipWithError("the file did not read back as written");
    const double n = static_cast<double>(state.iterations());
    state.counters["write_ms"] = write / n;
    state.counters["load_ms"] = load / n;
    state.counters["write_per_load"] = write / load;
    RemoveBenchFile();
}

void BM_AppendOnly(benchmark::State& state) {
    Drawing();
    {
        TJGdata d;
        WriteDrawing(d);
    }
    for (auto _ : state) {
        TJGdata d;
        WriteDrawing(d);
        benchmark::DoNotOptimize(d.t_MemN);
    }
}

void BM_SaveOnly(benchmark::State& state) {
    TJGdata d;
    WriteDrawing(d);
    d.SaveTempFile(BenchPath());
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            RemoveBenchFile();
            state.ResumeTiming();
        }
        if (!d.SaveTempFile(BenchPath())) state.SkipWithError("result file not written");
    }
    SetRates(state, d.t_MemN);
    RemoveBenchFile();
}

void BM_RealText(benchmark::State& state) {
    const double v = state.range(0) == 0 ? 1234.567 : 1234.567 + 1.0 / 3.0;
    char16_t buf[kMaxNumberText];
    for (auto _ : state) {
        benchmark::DoNotOptimize(PutRealText(buf, v));
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_WriteAndSave)
    ->ArgName("warm")
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WriteAndSave)
    ->ArgName("warm")
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LoadSameFile)
    ->ArgName("warm")
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LoadSameFile)
    ->ArgName("warm")
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WriteVsLoad)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppendOnly)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveOnly)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RealText)->Arg(0)->Arg(1);
