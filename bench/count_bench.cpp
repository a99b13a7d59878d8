// The counting pass over a store of 1,000,000 entities, against the time
// OpenTempFile takes to read them; and what the window with its five grids
// costs in memory, against the store.
//
//   build/bench/count_bench --benchmark_filter='CountPass|CountVsLoad'
//   build/bench/count_bench --benchmark_filter=ShuffledListPass
//   build/bench/count_bench --benchmark_filter=WindowMemory
//
// Targets: the pass takes less than 5% of the load (counter
// count_percent_of_load); the window, shown with every page visited, costs
// no more memory than the store (counter window_per_store below 1). Memory
// is measured from the process's resident set, so WindowMemory means
// something only as the first thing a fresh process does: run it alone and
// without repetitions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "count/CountPass.h"
#include "bench/gen/GenExchange.h"
#include "bench/gen/GenFolder.h"
#include "gaibu/JwwGaibu.h"
#include "util/CodePage.h"

#ifdef Q418_BENCH_WINDOW
#include <QApplication>
#include <QElapsedTimer>

#include "app/Unit1.h"
#endif

namespace {

namespace fs = std::filesystem;

constexpr int64_t kEntities = 1000000;
constexpr uint64_t kSeed = 1;

TGenFolder& Folder() {
    static TGenFolder folder(kEntities, kSeed);
    return folder;
}

// The resident set of the process, bytes.
[[maybe_unused]] int64_t Rss() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<int64_t>(::sysconf(_SC_PAGESIZE));
}

// The store read once and kept for the counting benchmarks.
const TJGdata* Store() {
    static std::unique_ptr<TJGdata> jg;
    if (!jg && !Folder().Get().empty()) {
        jg = std::make_unique<TJGdata>();
        jg->OpenTempFile(Folder().File());
        jg->S_Init();
    }
    return jg.get();
}

// What the window's status callback costs besides the label: the text.
void Status(const std::u16string& s) { benchmark::DoNotOptimize(s.data()); }

// Passes over one store, timed by the framework.
void PassesOver(benchmark::State& state, const TJGdata& jg) {
    for (auto _ : state) {
        TCountPass pass;
        pass.Run(jg, Status, nullptr);
        benchmark::DoNotOptimize(pass.SG1().Count(289, 1));
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

// The whole pass as the window runs it: headers, walk with progress texts
// and the Escape poll every 100 entries, totals, the copy into SG2.
void CountPass(benchmark::State& state) {
    const TJGdata* jg = Store();
    if (!jg || jg->EntN != kEntities) {
        state.SkipWithError("cannot build the store");
        return;
    }
    PassesOver(state, *jg);
}
BENCHMARK(CountPass)->Unit(benchmark::kMillisecond);

// The same pass over the same store with its order list shuffled, as no
// reader or adder leaves it: the walk then goes entry by entry and reads
// the records wherever they lie. Not a target; it shows what such a list
// costs.
void ShuffledListPass(benchmark::State& state) {
    const TJGdata* jg = Store();
    if (!jg || jg->EntN != kEntities) {
        state.SkipWithError("cannot build the store");
        return;
    }
    static std::unique_ptr<TJGdata> shuffled;
    if (!shuffled) {
        shuffled = std::make_unique<TJGdata>();
        shuffled->OpenTempFile(Folder().File());
        shuffled->S_Init();
        std::mt19937_64 rng(kSeed);
        std::shuffle(shuffled->EntNo.begin(), shuffled->EntNo.begin() + shuffled->EntN, rng);
    }
    PassesOver(state, *shuffled);
}
BENCHMARK(ShuffledListPass)->Unit(benchmark::kMillisecond);

// The processor time this thread has used, seconds. The machine may be
// shared: wall time would count the waits for a processor too.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Reads one byte of every page of the store's order list and entity arrays.
// On some virtual machines the first access to memory that a growing array
// moved (realloc moves large blocks by remapping their pages) is slow; this
// is what any first reader of a freshly loaded store pays, whatever it does.
template <class A>
void TouchPages(const A& arr, long& sum) {
    const auto* p = reinterpret_cast<const unsigned char*>(arr.data());
    const std::size_t n = arr.size() * sizeof(*arr.data());
    for (std::size_t i = 0; i < n; i += 4096) sum += p[i];
}
long TouchStore(const TJGdata& jg) {
    long sum = 0;
    TouchPages(jg.EntNo, sum);
    TouchPages(jg.EntLine, sum);
    TouchPages(jg.EntCirc, sum);
    TouchPages(jg.EntArc, sum);
    TouchPages(jg.EntText, sum);
    TouchPages(jg.EntPnt, sum);
    TouchPages(jg.EntMark, sum);
    TouchPages(jg.EntDim, sum);
    TouchPages(jg.EntBlk, sum);
    TouchPages(jg.EntSld2, sum);
    TouchPages(jg.EntSld3, sum);
    TouchPages(jg.EntSld4, sum);
    TouchPages(jg.EntSldC, sum);
    TouchPages(jg.EntSldE, sum);
    TouchPages(jg.EntSldO, sum);
    TouchPages(jg.EntSldG, sum);
    return sum;
}

// Load and count measured alternately in one run, so that both see the same
// machine, in processor time. count_percent_of_load is the pass's share of
// the load; first_pass_percent_of_load adds the first touch of the freshly
// loaded store's pages (first_touch_cpu_ms), which the window's one pass
// pays on such machines.
void CountVsLoad(benchmark::State& state) {
    if (Folder().Get().empty()) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    double load = 0, touch = 0, count = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        auto jg = std::make_unique<TJGdata>();
        jg->OpenTempFile(Folder().File());
        const double t1 = ThreadSeconds();
        benchmark::DoNotOptimize(TouchStore(*jg));
        const double t2 = ThreadSeconds();
        jg->S_Init();
        TCountPass pass;
        pass.Run(*jg, Status, nullptr);
        const double t3 = ThreadSeconds();
        benchmark::DoNotOptimize(pass.SG1().Count(289, 1));
        if (jg->EntN != kEntities) {
            state.SkipWithError("the store does not hold the generated entities");
            return;
        }
        load += t1 - t0;
        touch += t2 - t1;
        count += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_cpu_ms"] = load / n * 1e3;
    state.counters["first_touch_cpu_ms"] = touch / n * 1e3;
    state.counters["count_cpu_ms"] = count / n * 1e3;
    state.counters["count_percent_of_load"] = count / load * 100.0;
    state.counters["first_pass_percent_of_load"] = (touch + count) / load * 100.0;
}
BENCHMARK(CountVsLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

#ifdef Q418_BENCH_WINDOW
// Lets the event loop run for a while: the window shows, pages paint.
void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The memory of the store, then of the window that reads the same file into
// its own store, counts it and shows every page with its grid. Runs once:
// memory is not given back to the system in a way a second run could
// measure.
void WindowMemory(benchmark::State& state) {
    if (Folder().Get().empty()) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "count_bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit it would go after Qt's own globals, and the
    // process would crash once the figures are out.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    // Warm up Qt itself (fonts, styles) with a small window first, so that
    // what follows is the window's own cost.
    {
        QWidget w;
        w.show();
        Wait(200);
    }

    for (auto _ : state) {
        const int64_t r0 = Rss();
        auto jg = std::make_unique<TJGdata>();
        jg->OpenTempFile(Folder().File());
        const int64_t store = Rss() - r0;

        const int64_t r1 = Rss();
        {
            TForm1 f(QString::fromStdString((Folder().Get() / "q418").string()));
            f.show();
            Wait(200);
            f.Timer1->stop();
            f.RunGaibuProc();
            for (int page = 0; page < f.PageControl1->count(); ++page) {
                f.PageControl1->setCurrentIndex(page);
                Wait(30);
            }
            const int64_t window = Rss() - r1 - store;  // less its own store
            state.counters["store_MB"] = static_cast<double>(store) / 1e6;
            state.counters["window_MB"] = static_cast<double>(window) / 1e6;
            state.counters["window_per_store"] =
                static_cast<double>(window) / static_cast<double>(store);
            f.OKflag = false;  // no placement file in the temporary folder
            f.close();
        }
        benchmark::DoNotOptimize(jg->EntN);
    }
}
BENCHMARK(WindowMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace
