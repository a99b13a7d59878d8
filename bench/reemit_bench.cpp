// Speed of re-emission on large stores.
//
// BM_EntAll: a million stored entities (mostly lines, with circles, arcs,
// texts, points and solids among them, and attribute changes every few
// entities) written back as command lines.
//
// BM_EntAll_Polylines / BM_EntAllp_Polylines: one store of 100,000 polylines
// of 5 segments each, every polyline followed by 5 other entities (500,000
// in all). The grouped pass groups the polyline lines once, so S_EntAllp
// must take no more than twice as long as S_EntAll on the same store; the
// ratio counter of BM_EntAllp_Polylines tells it (time of S_EntAllp divided
// by the time of S_EntAll, both measured in that benchmark).
//
// Each iteration starts from an empty output buffer and a reset writer state;
// the reset is not timed. Counter: entities per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "gaibu/JwwGaibu.h"

namespace {

// Attributes change every few entities, as in a real drawing, so that the
// writer writes some attribute lines and skips most.
void Attributes(TJGdata& d, int32_t i) {
    if (i % 7 == 0) d.A_Col(1 + i % 9, 0);
    if (i % 11 == 0) d.A_Ltp(1 + i % 5, 0);
    if (i % 13 == 0) d.A_Lay(i % 16);
    if (i % 97 == 0) d.A_LGrp(i % 16);
    if (i % 17 == 0) d.A_Wid(i % 4);
    d.A_Attr(i % 29 == 0 ? 1 : 0);
}

// One entity that is no polyline line: mostly plain lines.
void OtherEntity(TJGdata& d, int32_t i) {
    const double x = (i % 10007) * 0.125;
    const double y = (i % 997) * 0.5;
    switch (i % 20) {
        case 0: d.A_Circle(x, y, 5.25); break;
        case 1: d.A_Arc(x, y, 12.5, 0, 90, 1, 0); break;
        case 2: d.A_Text(0, x, y, 1, 0, u"テキスト 12"); break;
        case 3: d.A_Ten(x, y); break;
        case 4: d.A_Solid4(x, y, x + 10, y, x + 10, y + 10, x, y + 10); break;
        default: d.A_Line(x, y, x + 100.125, y + 37.5); break;
    }
}

std::unique_ptr<TJGdata> MixedStore(int32_t n) {
    auto d = std::make_unique<TJGdata>();
    d->WidF = true;
    for (int32_t i = 0; i < n; ++i) {
        Attributes(*d, i);
        OtherEntity(*d, i);
    }
    return d;
}

// 100,000 polylines of 5 segments, each followed by 5 other entities.
std::unique_ptr<TJGdata> PolylineStore() {
    auto d = std::make_unique<TJGdata>();
    d->WidF = true;
    int32_t other = 0;
    for (int32_t c = 1; c <= 100000; ++c) {
        Attributes(*d, c);
        const double x = (c % 1009) * 2.0;
        const double y = (c % 503) * 3.0;
        for (int32_t s = 0; s < 5; ++s) {
            d->A_Line(x + s, y, x + s + 1, y + (s % 2));
            d->EntLine[static_cast<std::size_t>(d->EntLineN - 1)].CrvNo = c;
        }
        for (int32_t k = 0; k < 5; ++k) OtherEntity(*d, other++);
    }
    return d;
}

TJGdata& Mixed() {
    static const std::unique_ptr<TJGdata> d = MixedStore(1000000);
    return *d;
}

TJGdata& Polylines() {
    static const std::unique_ptr<TJGdata> d = PolylineStore();
    return *d;
}

void Reset(TJGdata& d) {
    d.StopJwwGaibu();
    d.S_Init();
}

// S_EntAll over a store, each pass from an empty buffer.
void EntAllOver(benchmark::State& state, TJGdata& d) {
    for (auto _ : state) {
        state.PauseTiming();
        Reset(d);
        state.ResumeTiming();
        d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
        benchmark::DoNotOptimize(d.t_MemN);
    }
    state.counters["entities_per_s"] = benchmark::Counter(
        static_cast<double>(d.EntN), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lines"] = static_cast<double>(d.t_MemN);
    Reset(d);
}

void BM_EntAll(benchmark::State& state) { EntAllOver(state, Mixed()); }
BENCHMARK(BM_EntAll)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EntAll_Polylines(benchmark::State& state) { EntAllOver(state, Polylines()); }
BENCHMARK(BM_EntAll_Polylines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EntAllp_Polylines(benchmark::State& state) {
    TJGdata& d = Polylines();
    using Clock = std::chrono::steady_clock;
    double plainSeconds = 0, groupedSeconds = 0;
    for (auto _ : state) {
        // The plain pass on the same store, untimed by the framework, for the
        // ratio.
        state.PauseTiming();
        Reset(d);
        const auto t0 = Clock::now();
        d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
        plainSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        Reset(d);
        state.ResumeTiming();

        const auto t1 = Clock::now();
        d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
        groupedSeconds += std::chrono::duration<double>(Clock::now() - t1).count();
        benchmark::DoNotOptimize(d.t_MemN);
    }
    state.counters["entities_per_s"] = benchmark::Counter(
        static_cast<double>(d.EntN), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ratio_to_EntAll"] = groupedSeconds / plainSeconds;
    Reset(d);
}
BENCHMARK(BM_EntAllp_Polylines)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
