// The picture of 1,000,000 entities at 1920 x 1080, on generated files of
// both mixes, each figure against its anchor measured in the same run:
//
//   build/bench/picture_bench --benchmark_filter=FirstPictureVsLoad
//   build/bench/picture_bench --benchmark_filter=HighlightVsFirst
//   build/bench/picture_bench --benchmark_filter=PanZoomVsFirst
//   build/bench/picture_bench --benchmark_filter=HitTestVsFirst
//   build/bench/picture_bench --benchmark_filter=Memory
//   build/bench/picture_bench --benchmark_filter=RenderVsRewrite
//   build/bench/picture_bench --benchmark_filter=OtherDrawings
//
// Targets (counters): the first picture of the whole drawing, texts
// included, takes at most the time of loading the file (picture_per_load at
// most 1); changing the highlight to another cell at most a quarter of the
// first picture (change_per_first); a pan or zoom frame with about 10,000
// entities in view at most a twentieth (pan_per_first, zoom_per_first); a hit test at
// most a hundredth (hit_per_first); the index and the highlight sets at
// most half the store's memory (index_per_store); gaibu render at most 1.5
// times gaibu rewrite of the same file (render_per_rewrite) and an SVG at
// most 1.2 times the exchange file (svg_per_file). Times are wall-clock
// times (the picture and the load both use every processor). The anchor
// against QPainter::drawLines is picture_qt_bench.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/gen/GenExchange.h"
#include "bench/gen/GenFolder.h"
#include "count/CountSets.h"
#include "gaibu/JwwGaibu.h"
#include "picture/Picture.h"
#include "picture/View.h"

namespace {

namespace fs = std::filesystem;
using picture::TDrawOptions;
using picture::TPicture;
using picture::TPixel;
using picture::TView;

constexpr int64_t kEntities = 1000000;
constexpr int32_t kWidth = 1920, kHeight = 1080;

TGenFolder& Folder(int64_t mix) {
    static TGenFolder plain(kEntities, 1, TGenMix::kPlain);
    static TGenFolder varied(kEntities, 1, TGenMix::kVaried);
    return mix == 0 ? plain : varied;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<TJGdata> Load(int64_t mix) {
    auto jg = std::make_unique<TJGdata>();
    jg->OpenTempFile(Folder(mix).File());
    return jg;
}

// The store of a mix, read once and kept.
const TJGdata& Store(int64_t mix) {
    static std::array<std::unique_ptr<TJGdata>, 2> stores;
    auto& s = stores[static_cast<std::size_t>(mix)];
    if (!s) s = Load(mix);
    return *s;
}

struct TFrame {
    std::vector<TPixel> pixels = std::vector<TPixel>(static_cast<std::size_t>(kWidth) * kHeight);
};

// The first picture of a loaded store, as a window makes it: the picture
// (with the drawing's extent), the fitted view, the pixels and the texts.
double FirstPicture(const TJGdata& jg, TFrame& f) {
    const double t0 = Now();
    TPicture pic(jg);
    const TView v = picture::FitView(pic.Extent(), kWidth, kHeight);
    pic.Draw(v, TDrawOptions{}, f.pixels.data(), kWidth);
    return Now() - t0;
}

bool Ready(benchmark::State& state, int64_t mix) {
    if (Folder(mix).Get().empty()) {
        state.SkipWithError("cannot write the generated file");
        return false;
    }
    if (Store(mix).EntN != kEntities) {
        state.SkipWithError("the store does not hold the generated entities");
        return false;
    }
    return true;
}

// Load and first picture, alternately.
void FirstPictureVsLoad(benchmark::State& state) {
    const int64_t mix = state.range(0);
    if (!Ready(state, mix)) return;
    TFrame f;
    double load = 0, pic = 0;
    for (auto _ : state) {
        const double t0 = Now();
        auto jg = Load(mix);
        load += Now() - t0;
        pic += FirstPicture(*jg, f);
        benchmark::DoNotOptimize(f.pixels.data());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load / n * 1e3;
    state.counters["picture_ms"] = pic / n * 1e3;
    state.counters["picture_per_load"] = pic / load;
}
BENCHMARK(FirstPictureVsLoad)
    ->ArgName("mix")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The count cells a user would pick: the line cell of the layer with most
// lines (a typical cell), and every line (the largest set there is).
std::array<TCountSelection, 2> Cells(const TJGdata& jg) {
    TCountPass pass;
    pass.Run(jg, {}, {});
    int32_t best = 1;
    for (int32_t r = 1; r < 289; ++r)
        if (!pass.SG1().IsTotalRow(r) && pass.SG1().Count(r, 1) > pass.SG1().Count(best, 1))
            best = r;
    return {TCountSelection::Cell(0, best, 1), TCountSelection::Cell(0, 289, 1)};
}

// The first picture, then the highlight changed to a cell and drawn again.
void HighlightVsFirst(benchmark::State& state) {
    const int64_t mix = state.range(0);
    const bool largest = state.range(1) != 0;
    if (!Ready(state, mix)) return;
    const TJGdata& jg = Store(mix);
    const TCountSelection cell = Cells(jg)[largest ? 1 : 0];
    TFrame f;
    double first = 0, change = 0;
    std::size_t lit = 0;
    for (auto _ : state) {
        first += FirstPicture(jg, f);
        TPicture pic(jg);
        const TView v = picture::FitView(pic.Extent(), kWidth, kHeight);
        pic.Draw(v, TDrawOptions{}, f.pixels.data(), kWidth);
        const double t0 = Now();
        std::vector<int32_t> set = SelectEntities(jg, cell);
        lit = set.size();
        pic.SetHighlight(std::move(set));
        pic.Draw(v, TDrawOptions{}, f.pixels.data(), kWidth);
        change += Now() - t0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_ms"] = first / n * 1e3;
    state.counters["change_ms"] = change / n * 1e3;
    state.counters["change_per_first"] = change / first;
    state.counters["highlighted"] = static_cast<double>(lit);
}
BENCHMARK(HighlightVsFirst)
    ->ArgNames({"mix", "largest"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Frames of a view zoomed in until about 10,000 entities show, highlight
// on: panned a few pixels between frames (the pixels that stay are moved,
// the strips that come in drawn), and zoomed in and out a little (each a
// whole new picture).
// Frames the user waits for while moving about a close view: kFramesEach
// pans of a few pixels to and fro, then as many zooms by 1.1 in and out;
// their times are added to `pans` and `zooms`.
constexpr int64_t kFramesEach = 10;
void PanAndZoom(TPicture& pic, TView& v, TFrame& f, double& pans, double& zooms) {
    const double t0 = Now();
    for (int i = 0; i < kFramesEach; ++i) {
        v = picture::Pan(v, i % 2 == 0 ? 7 : -7, 3);
        pic.Draw(v, TDrawOptions{}, f.pixels.data(), kWidth);
    }
    const double t1 = Now();
    for (int i = 0; i < kFramesEach; ++i) {
        v = picture::ZoomAbout(v, 900, 500, i % 2 == 0 ? 1.1 : 1 / 1.1);
        pic.Draw(v, TDrawOptions{}, f.pixels.data(), kWidth);
    }
    pans += t1 - t0;
    zooms += Now() - t1;
}

void PanZoomVsFirst(benchmark::State& state) {
    const int64_t mix = state.range(0);
    if (!Ready(state, mix)) return;
    const TJGdata& jg = Store(mix);
    TFrame f;
    TPicture pic(jg);
    pic.BuildIndex();
    pic.SetHighlight(SelectEntities(jg, Cells(jg)[0]));
    const TView fit = picture::FitView(pic.Extent(), kWidth, kHeight);
    // Zoomed about the centre until about 10,000 entities show.
    TView v = picture::ZoomAbout(fit, kWidth / 2.0, kHeight / 2.0, mix == 0 ? 25 : 26);
    std::vector<uint8_t> shown;
    TDrawOptions count;
    count.drawn = &shown;
    pic.Draw(v, count, f.pixels.data(), kWidth);
    int64_t inView = 0;
    for (uint8_t d : shown) inView += d;
    double first = 0, pans = 0, zooms = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        first += FirstPicture(jg, f);
        PanAndZoom(pic, v, f, pans, zooms);
        frames += kFramesEach;
    }
    const double firstAvg = first / static_cast<double>(state.iterations());
    const double pan = pans / static_cast<double>(frames),
                 zoom = zooms / static_cast<double>(frames);
    state.counters["first_ms"] = firstAvg * 1e3;
    state.counters["pan_frame_ms"] = pan * 1e3;
    state.counters["zoom_frame_ms"] = zoom * 1e3;
    state.counters["pan_per_first"] = pan / firstAvg;
    state.counters["zoom_per_first"] = zoom / firstAvg;
    state.counters["entities_in_view"] = static_cast<double>(inView);
}
BENCHMARK(PanZoomVsFirst)
    ->ArgName("mix")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Hit tests at random pixels of the fitted picture (the index built once,
// its time reported apart).
void HitTestVsFirst(benchmark::State& state) {
    const int64_t mix = state.range(0);
    if (!Ready(state, mix)) return;
    const TJGdata& jg = Store(mix);
    TFrame f;
    TPicture pic(jg);
    const double t0 = Now();
    pic.BuildIndex();
    const double index = Now() - t0;
    const TView v = picture::FitView(pic.Extent(), kWidth, kHeight);
    std::mt19937 rng(5);
    double first = 0, hits = 0;
    int64_t count = 0, found = 0;
    for (auto _ : state) {
        first += FirstPicture(jg, f);
        const double t1 = Now();
        for (int i = 0; i < 1000; ++i) {
            const double x = static_cast<double>(rng() % kWidth) + 0.5;
            const double y = static_cast<double>(rng() % kHeight) + 0.5;
            const int32_t m = pic.HitTest(v, x, y);
            found += m >= 0 ? 1 : 0;
        }
        hits += Now() - t1;
        count += 1000;
    }
    const double firstAvg = first / static_cast<double>(state.iterations());
    state.counters["first_ms"] = firstAvg * 1e3;
    state.counters["hit_us"] = hits / static_cast<double>(count) * 1e6;
    state.counters["hit_per_first"] = hits / static_cast<double>(count) / firstAvg;
    state.counters["index_build_ms"] = index * 1e3;
    state.counters["hits_found_percent"] =
        100.0 * static_cast<double>(found) / static_cast<double>(count);
}
BENCHMARK(HitTestVsFirst)
    ->ArgName("mix")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Drawings unlike the generated ones, made in memory by the adders:
// (0) 300,000 lines from anywhere to anywhere across the whole drawing and
// 20,000 circles a tenth of it wide, so that every view crosses thousands;
// (1) a million tiny circles, arcs and texts packed densely. Each against
// its own first picture: the first picture, a pan and a zoom frame at the
// same zoom as PanZoomVsFirst, and a hit test, so that nothing the
// generated files do not show grows out of bounds.
std::unique_ptr<TJGdata> OtherDrawing(int64_t which) {
    auto jg = std::make_unique<TJGdata>();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 10000);
    TJwwEntAttr a;
    if (which == 0) {
        for (int32_t i = 0; i < 300000; ++i) {
            a.Col = 1 + i % 9;
            a.Ltp = 1 + i % 3;
            a.Wid = (i % 4) * 30;
            a.Lay = i % 16;
            const double x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng);
            jg->A_Line(a, x1, y1, x2, y2);
        }
        for (int32_t i = 0; i < 20000; ++i) {
            a.Col = 1 + i % 9;
            a.Ltp = 1 + i % 5;
            const double x = u(rng), y = u(rng), r = 500 + u(rng) * 0.4;
            jg->A_Circle(a, x, y, r);
        }
    } else {
        for (int32_t i = 0; i < 1000000; ++i) {
            a.Col = 1 + i % 9;
            a.Ltp = 1 + i % 6;
            a.Lay = i % 16;
            const double x = u(rng), y = u(rng) * 0.6;
            if (i % 3 == 0)
                jg->A_Circle(a, x, y, 0.5 + i % 7);
            else if (i % 3 == 1)
                jg->A_Arc(a, x, y, 1 + i % 5, 10, 250, 1, 0);
            else
                jg->A_Text(0, x, y, 1, 0,
                           u"寸法" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
        }
    }
    return jg;
}

void OtherDrawingsVsFirst(benchmark::State& state) {
    const std::unique_ptr<TJGdata> jg = OtherDrawing(state.range(0));
    TFrame f;
    TPicture pic(*jg);
    pic.BuildIndex();
    std::vector<int32_t> lit;
    for (int32_t m = 0; m < jg->EntN; m += 17) lit.push_back(m);
    pic.SetHighlight(lit);
    const TView fit = picture::FitView(pic.Extent(), kWidth, kHeight);
    TView v = picture::ZoomAbout(fit, kWidth / 2.0, kHeight / 2.0, 25);
    pic.Draw(v, TDrawOptions{}, f.pixels.data(), kWidth);
    std::mt19937 rng(5);
    double first = 0, pans = 0, zooms = 0, hits = 0;
    int64_t frames = 0, tests = 0;
    for (auto _ : state) {
        first += FirstPicture(*jg, f);
        PanAndZoom(pic, v, f, pans, zooms);
        const double t2 = Now();
        for (int i = 0; i < 200; ++i) {
            const double x = static_cast<double>(rng() % kWidth) + 0.5;
            const double y = static_cast<double>(rng() % kHeight) + 0.5;
            benchmark::DoNotOptimize(pic.HitTest(fit, x, y));
        }
        hits += Now() - t2;
        frames += kFramesEach;
        tests += 200;
    }
    const double firstAvg = first / static_cast<double>(state.iterations());
    const double pan = pans / static_cast<double>(frames),
                 zoom = zooms / static_cast<double>(frames),
                 hit = hits / static_cast<double>(tests);
    state.counters["first_ms"] = firstAvg * 1e3;
    state.counters["pan_frame_ms"] = pan * 1e3;
    state.counters["zoom_frame_ms"] = zoom * 1e3;
    state.counters["hit_us"] = hit * 1e6;
    state.counters["pan_per_first"] = pan / firstAvg;
    state.counters["zoom_per_first"] = zoom / firstAvg;
    state.counters["hit_per_first"] = hit / firstAvg;
}
BENCHMARK(OtherDrawingsVsFirst)
    ->ArgName("drawing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The store's memory: its arrays as they are held, and the heap blocks of
// texts longer than a string keeps in itself.
template <class A>
std::size_t ArrayBytes(const A& a) {
    return a.size() * sizeof(a[0]);
}
std::size_t StoreBytes(const TJGdata& jg) {
    std::size_t b = ArrayBytes(jg.EntNo) + ArrayBytes(jg.EntLine) + ArrayBytes(jg.EntCirc) +
                    ArrayBytes(jg.EntArc) + ArrayBytes(jg.EntText) + ArrayBytes(jg.EntPnt) +
                    ArrayBytes(jg.EntMark) + ArrayBytes(jg.EntDim) + ArrayBytes(jg.EntBlk) +
                    ArrayBytes(jg.EntSld2) + ArrayBytes(jg.EntSld3) + ArrayBytes(jg.EntSld4) +
                    ArrayBytes(jg.EntSldC) + ArrayBytes(jg.EntSldE) + ArrayBytes(jg.EntSldO) +
                    ArrayBytes(jg.EntSldG);
    for (int32_t i = 0; i < jg.EntTextN; ++i) {
        const std::u16string& s = jg.EntText[static_cast<std::size_t>(i)].st;
        if (s.capacity() > 7) b += (s.capacity() + 1) * sizeof(char16_t);
    }
    return b;
}

// The index, the entries' places and the bands of a fitted and a zoomed
// picture, and the highlight of every line (the largest set), against the
// store.
void Memory(benchmark::State& state) {
    const int64_t mix = state.range(0);
    if (!Ready(state, mix)) return;
    const TJGdata& jg = Store(mix);
    std::size_t bytes = 0;
    for (auto _ : state) {
        TFrame f;
        TPicture pic(jg);
        const TView fit = picture::FitView(pic.Extent(), kWidth, kHeight);
        pic.Draw(fit, TDrawOptions{}, f.pixels.data(), kWidth);
        pic.SetHighlight(SelectEntities(jg, Cells(jg)[1]));
        pic.Draw(picture::ZoomAbout(fit, 960, 540, 10), TDrawOptions{}, f.pixels.data(), kWidth);
        bytes = pic.IndexMemoryBytes();
    }
    const std::size_t store = StoreBytes(jg);
    state.counters["index_mb"] = static_cast<double>(bytes) / 1e6;
    state.counters["store_mb"] = static_cast<double>(store) / 1e6;
    state.counters["index_per_store"] = static_cast<double>(bytes) / static_cast<double>(store);
}
BENCHMARK(Memory)->ArgName("mix")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Whole processes: gaibu render and gaibu rewrite of the same file,
// alternately; and the SVG's size against the file's.
void RenderVsRewrite(benchmark::State& state) {
    const int64_t mix = state.range(0);
    if (Folder(mix).Get().empty()) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    const fs::path dir = Folder(mix).Get();
    const std::string tool = std::string(JWW_BINARY_DIR) + "/tools/gaibu";
    const std::string in = (dir / "JWC_TEMP.TXT").string();
    const std::string svg = (dir / "out.svg").string(), result = (dir / "result.txt").string();
    double render = 0, rewrite = 0;
    for (auto _ : state) {
        const double t0 = Now();
        if (std::system(("\"" + tool + "\" render \"" + in + "\" \"" + svg + "\"").c_str()) != 0) {
            state.SkipWithError("gaibu render failed");
            return;
        }
        const double t1 = Now();
        if (std::system(("\"" + tool + "\" rewrite \"" + in + "\" \"" + result + "\"").c_str()) !=
            0) {
            state.SkipWithError("gaibu rewrite failed");
            return;
        }
        const double t2 = Now();
        render += t1 - t0;
        rewrite += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["render_ms"] = render / n * 1e3;
    state.counters["rewrite_ms"] = rewrite / n * 1e3;
    state.counters["render_per_rewrite"] = render / rewrite;
    state.counters["svg_mb"] = static_cast<double>(fs::file_size(svg)) / 1e6;
    state.counters["svg_per_file"] =
        static_cast<double>(fs::file_size(svg)) / static_cast<double>(fs::file_size(in));
}
BENCHMARK(RenderVsRewrite)
    ->ArgName("mix")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
