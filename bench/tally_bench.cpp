// The tallies and the search for the drawing's faults over a store of
// 1,000,000 entities of both generated mixes, each against its anchor timed
// in the same run, alternately:
//
//   build/bench/tally_bench --benchmark_filter=TallyVsPass
//   build/bench/tally_bench --benchmark_filter=FaultsVsLoad
//   build/bench/tally_bench --benchmark_filter=TallyMemory
//
// Targets: every tally takes at most the counting pass's time (counter
// tally_per_pass at most 1); the faults at most the load's (faults_per_load
// at most 1); a tally's memory at most a tenth of the store's
// (memory_per_store at most 0.1). Times are wall-clock times of whole calls,
// as a person waits for them: the tallies and the search run on several
// processors, the pass on one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/gen/GenFolder.h"
#include "count/CountPass.h"
#include "count/Faults.h"
#include "count/Tally.h"
#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwKinds.h"

namespace {

using namespace jww::tally;
constexpr int64_t kEntities = 1000000;

TGenFolder& Folder(TGenMix mix) {
    static TGenFolder plain(kEntities, 1, TGenMix::kPlain);
    static TGenFolder varied(kEntities, 1, TGenMix::kVaried);
    return mix == TGenMix::kPlain ? plain : varied;
}

const TJGdata* Store(TGenMix mix) {
    static std::unique_ptr<TJGdata> stores[2];
    auto& jg = stores[mix == TGenMix::kPlain ? 0 : 1];
    if (!jg && !Folder(mix).Get().empty()) {
        jg = std::make_unique<TJGdata>();
        jg->OpenTempFile(Folder(mix).File());
        jg->S_Init();
    }
    return jg.get();
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The bytes of the store's records and strings (the arrays' lengths, not
// only their counts, as they are held).
std::size_t StoreBytes(const TJGdata& jg) {
    std::size_t n = jg.EntNo.size() * sizeof(TJwwEntNo);
    jww::ForEachKind(jg, [&](auto, const auto& arr, int32_t) {
        n += arr.size() * sizeof(arr[0]);
        for (std::size_t i = 0; i < arr.size(); ++i) {
            const auto& r = arr[i];
            using R = std::decay_t<decltype(r)>;
            auto str = [&](const std::u16string& s) {
                if (s.capacity() > 7) n += (s.capacity() + 1) * sizeof(char16_t);
            };
            if constexpr (std::is_same_v<R, TJwwEntText>) {
                str(r.st);
                str(r.fo);
            } else if constexpr (std::is_same_v<R, TJwwEntBlk>) {
                str(r.nam);
            } else if constexpr (std::is_same_v<R, TJwwEntDim>) {
                str(r.txt.st);
                str(r.txt.fo);
            }
        }
    });
    return n;
}

TTallyOptions OptionsOf(int64_t which) {
    using B = TTallyBy;
    switch (which) {
        case 0: return {{B::Block}};
        case 1: return {{B::Text}};
        case 2: return {{B::Text}, true};
        case 3: return {{B::Radius}};
        case 4: return {{B::Length}, false, 0};
        case 5: return {{B::Length}};
        case 6: return {{B::Kind}};
        case 7: return {{B::Layer}};
        case 8: return {{B::Colour}};
        case 9: return {{B::LineType}};
        case 10: return {{B::Width}};
        default: return {{B::Kind, B::Layer, B::Colour}};
    }
}

std::string Label(TGenMix mix, const TTallyOptions& o) {
    std::string s = mix == TGenMix::kPlain ? "plain " : "varied ";
    for (TTallyBy by : o.by) s += std::string(TallyByName(by)) + ",";
    s.pop_back();
    if (o.fold) s += " fold";
    return s + " p" + std::to_string(o.precision);
}

// A tally and the counting pass, alternately.
void TallyVsPass(benchmark::State& state) {
    const TGenMix mix = state.range(0) == 0 ? TGenMix::kPlain : TGenMix::kVaried;
    const TTallyOptions o = OptionsOf(state.range(1));
    const TJGdata* jg = Store(mix);
    if (!jg || jg->EntN != kEntities) {
        state.SkipWithError("cannot build the store");
        return;
    }
    double pass = 0, tally = 0;
    std::size_t groups = 0;
    for (auto _ : state) {
        const double t0 = Now();
        TCountPass p;
        p.Run(*jg, {}, {});
        const double t1 = Now();
        const TTally t = TTally::Build(*jg, o);
        const double t2 = Now();
        benchmark::DoNotOptimize(p.SG1().Count(289, 1));
        groups = t.Groups().size();
        pass += t1 - t0;
        tally += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(Label(mix, o));
    state.counters["pass_ms"] = pass / n * 1e3;
    state.counters["tally_ms"] = tally / n * 1e3;
    state.counters["tally_per_pass"] = tally / pass;
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(TallyVsPass)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The load of the file and the search for the faults of its store,
// alternately.
void FaultsVsLoad(benchmark::State& state) {
    const TGenMix mix = state.range(0) == 0 ? TGenMix::kPlain : TGenMix::kVaried;
    if (Folder(mix).Get().empty()) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    double load = 0, faults = 0;
    for (auto _ : state) {
        const double t0 = Now();
        auto jg = std::make_unique<TJGdata>();
        jg->OpenTempFile(Folder(mix).File());
        const double t1 = Now();
        const TFaults f = TFaults::Find(*jg);
        const double t2 = Now();
        benchmark::DoNotOptimize(f.Count(TFault::Duplicate));
        load += t1 - t0;
        faults += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(mix == TGenMix::kPlain ? "plain" : "varied");
    state.counters["load_ms"] = load / n * 1e3;
    state.counters["faults_ms"] = faults / n * 1e3;
    state.counters["faults_per_load"] = faults / load;
}
BENCHMARK(FaultsVsLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// What a tally holds against what the store holds.
void TallyMemory(benchmark::State& state) {
    const TGenMix mix = state.range(0) == 0 ? TGenMix::kPlain : TGenMix::kVaried;
    const TTallyOptions o = OptionsOf(state.range(1));
    const TJGdata* jg = Store(mix);
    if (!jg || jg->EntN != kEntities) {
        state.SkipWithError("cannot build the store");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const TTally t = TTally::Build(*jg, o);
        bytes = t.MemoryBytes();
    }
    const std::size_t store = StoreBytes(*jg);
    state.SetLabel(Label(mix, o));
    state.counters["tally_mb"] = static_cast<double>(bytes) / 1e6;
    state.counters["store_mb"] = static_cast<double>(store) / 1e6;
    state.counters["memory_per_store"] = static_cast<double>(bytes) / static_cast<double>(store);
}
BENCHMARK(TallyMemory)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
