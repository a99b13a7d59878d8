// What a person waits for in the window: q418's pass over a store of
// 1,000,000 entities, from Timer1's handler until the end text is shown,
// against the load of the same file, measured alternately in one run.
//
//   build/bench/window_bench                              # Qt's offscreen platform
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/window_bench   # a real X server
//
// mix:0 is gen_exchange's usual mix, mix:1 its varied one.
//
// Under an X server the window reads the Escape key from the X11 key map, as
// q418 does. Wall time: what the user waits for includes the display's own
// work. Target: the window's pass takes at most 25% of the load (counter
// pass_percent_of_load).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/KeyProbe.h"
#include "app/Unit1.h"
#include "bench/gen/GenExchange.h"
#include "bench/gen/GenFolder.h"
#include "gaibu/JwwGaibu.h"
#include "util/CodePage.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kEntities = 1000000;
constexpr uint64_t kSeed = 1;

TGenFolder& Folder(TGenMix mix) {
    static TGenFolder plain(kEntities, kSeed, TGenMix::kPlain);
    static TGenFolder varied(kEntities, kSeed, TGenMix::kVaried);
    return mix == TGenMix::kPlain ? plain : varied;
}

QApplication& App() {
    // Without a display, Qt's offscreen platform; with one, the real thing.
    const char* display = std::getenv("DISPLAY");
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && (display == nullptr || *display == '\0'))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "window_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static const bool probe = InstallEscProbe();
    (void)probe;
    return app;
}

// Lets the event loop run for a while: the window shows, pages paint.
void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Each iteration loads the file into a store of its own, then shows a new
// window on the same file (which loads it again, as q418 does) and runs
// Timer1's handler, the whole pass: start text, labels, headers, the walk
// with its progress texts and Escape polls, totals, end text.
void WindowPass(benchmark::State& state) {
    const fs::path& dir = Folder(static_cast<TGenMix>(state.range(0))).Get();
    if (dir.empty()) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    App();
    state.SetLabel(QGuiApplication::platformName().toStdString());
    const std::u16string file = FromUtf8((dir / "JWC_TEMP.TXT").string());
    double load = 0, pass = 0, worst = 0;
    for (auto _ : state) {
        const double t0 = Seconds();
        {
            auto jg = std::make_unique<TJGdata>();
            jg->OpenTempFile(file);
            benchmark::DoNotOptimize(jg->EntN);
        }
        const double t1 = Seconds();

        state.PauseTiming();
        auto f = std::make_unique<TForm1>(QString::fromStdString((dir / "q418").string()));
        f->OKflag = false;  // no placement file in the temporary folder
        f->show();
        Wait(100);
        f->OKflag = false;
        state.ResumeTiming();

        const double t2 = Seconds();
        f->Timer1Timer();
        const double t3 = Seconds();
        if (!f->PassRan() || f->Pass().Walked() != kEntities ||
            f->LabelM->text() != QStringLiteral("要素数をカウントしました")) {
            state.SkipWithError("the pass did not walk every entity");
            return;
        }
        state.PauseTiming();
        Wait(50);
        f->OKflag = false;
        f->close();
        f.reset();
        state.ResumeTiming();

        load += t1 - t0;
        pass += t3 - t2;
        worst = std::max(worst, t3 - t2);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load / n * 1e3;
    state.counters["pass_ms"] = pass / n * 1e3;
    state.counters["pass_max_ms"] = worst * 1e3;
    state.counters["pass_percent_of_load"] = pass / load * 100.0;
}
BENCHMARK(WindowPass)->ArgName("mix")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
