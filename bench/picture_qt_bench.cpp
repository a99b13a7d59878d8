// The first picture of 1,000,000 entities against Qt drawing only their
// line segments: QPainter::drawLines into a QImage of the same size, the
// segments already in picture coordinates, alternately in one run.
//
//   build/bench/picture_qt_bench
//
// Target: the whole first picture (every kind, texts drawn) at least five
// times faster than the lines alone through QPainter (qt_per_picture at
// least 5). Wall-clock times: QPainter draws on the calling thread, the
// picture in bands on every processor.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QLineF>
#include <QPainter>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/gen/GenExchange.h"
#include "bench/gen/GenFolder.h"
#include "picture/Picture.h"

namespace {

constexpr int64_t kEntities = 1000000;
constexpr int32_t kWidth = 1920, kHeight = 1080;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void QtDrawLinesVsPicture(benchmark::State& state) {
    const int64_t mix = state.range(0);
    TGenFolder folder(kEntities, 1, mix == 0 ? TGenMix::kPlain : TGenMix::kVaried);
    if (folder.Get().empty()) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    auto jg = std::make_unique<TJGdata>();
    jg->OpenTempFile(folder.File());
    const picture::TView v = picture::FitView(picture::TPicture(*jg).Extent(), kWidth, kHeight);
    std::vector<QLineF> lines;
    lines.reserve(static_cast<std::size_t>(jg->EntLineN));
    for (int32_t i = 0; i < jg->EntLineN; ++i) {
        const TJwwEntLine& l = jg->EntLine[static_cast<std::size_t>(i)];
        lines.emplace_back(v.ToX(l.x1), v.ToY(l.y1), v.ToX(l.x2), v.ToY(l.y2));
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::vector<picture::TPixel> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    double qt = 0, ours = 0;
    for (auto _ : state) {
        const double t0 = Now();
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setPen(QPen(Qt::black, 0));
            p.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
        const double t1 = Now();
        picture::TPicture pic(*jg);
        pic.Draw(picture::FitView(pic.Extent(), kWidth, kHeight), picture::TDrawOptions{},
                 pixels.data(), kWidth);
        const double t2 = Now();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::DoNotOptimize(pixels.data());
        qt += t1 - t0;
        ours += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["qt_lines_ms"] = qt / n * 1e3;
    state.counters["picture_ms"] = ours / n * 1e3;
    state.counters["qt_per_picture"] = qt / ours;
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(QtDrawLinesVsPicture)
    ->ArgName("mix")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // QImage and QPainter need a GUI application, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
