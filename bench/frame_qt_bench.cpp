// Whole frames of q418's Qt picture window, as a user waits for them: from
// the action, through the form's entry points, to the picture as the
// window shows it (TPictureWindow::ShownImage: the form's pixels, texts
// included, in a QImage), on 1,000,000 entities of each generated mix at
// 1920 x 1080, under Qt's offscreen platform. Each figure against its
// anchor in the same iteration:
//
//   build/bench/frame_qt_bench
//   taskset -c 0,1 build/bench/frame_qt_bench        # on two processors
//
// mix:0 is gen_exchange's usual mix, mix:1 its varied one, mix:2 the texts
// mix (one entity in ten a text that shows at the fitted view).
//
// What is timed, each a whole frame:
// - first: a new window, the count cell chosen (Select), the picture shown;
//   against the load of the same file (first_per_load at most 1) and
//   against the same texts drawn character by character with QPainter, as
//   the window once drew them, plus QPainter::drawLines of the lines
//   (qt_per_first at least 10);
// - change: another cell chosen, the picture shown (change_per_first at
//   most 1/4);
// - pan: the pointer dragged by whole pixels, the picture shown after
//   every move (pan_per_first at most 1/20), at the fitted view and at a
//   close one (about 10,000 entities in view);
// - zoom: one wheel notch, in and out in turn, the picture shown (zoom_per_first
//   at most 1/10), at both views;
// - hit: a click (press and release at one pixel) until the panel
//   describes what lies there (hit_per_first at most 1/100);
// - the glyph cache after all of them against the store's memory
//   (glyph_per_store at most 1/10).
// Wall-clock times: the picture uses every processor the process may run on.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "app/PictureWindow.h"
#include "app/QtGlyphs.h"
#include "bench/gen/GenExchange.h"
#include "bench/gen/GenFolder.h"
#include "count/CountPass.h"
#include "count/CountSets.h"
#include "gaibu/JwwGaibu.h"
#include "picture/Picture.h"
#include "picture/TextLayout.h"
#include "picture/View.h"

namespace {

constexpr int64_t kEntities = 1000000;
constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr int kFrames = 10;  // pan and zoom frames of an iteration, each view
constexpr int kClicks = 200;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TGenFolder& Folder(int64_t mix) {
    static TGenFolder plain(kEntities, 1, TGenMix::kPlain);
    static TGenFolder varied(kEntities, 1, TGenMix::kVaried);
    static TGenFolder texts(kEntities, 1, TGenMix::kTexts);
    return mix == 1 ? varied : mix == 2 ? texts : plain;
}

std::unique_ptr<TJGdata> Load(int64_t mix) {
    auto jg = std::make_unique<TJGdata>();
    jg->OpenTempFile(Folder(mix).File());
    return jg;
}

// The store's memory, as picture_bench's Memory measures it: its arrays as
// they are held, and the heap blocks of texts longer than a string keeps in
// itself.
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

// The cells a user would pick: the line cell of the layer with most lines,
// then every line.
std::array<TCountSelection, 2> Cells(const TJGdata& jg, int32_t& walked) {
    TCountPass pass;
    pass.Run(jg, {}, {});
    walked = pass.Walked();
    int32_t best = 1;
    for (int32_t r = 1; r < 289; ++r)
        if (!pass.SG1().IsTotalRow(r) && pass.SG1().Count(r, 1) > pass.SG1().Count(best, 1))
            best = r;
    return {TCountSelection::Cell(0, best, 1), TCountSelection::Cell(0, 289, 1)};
}

// ---- the anchor: texts as the window once drew them ----------------------

// A text as the window once had it from the picture: its baseline's start
// and angle on the picture and its sizes, in pixels.
struct TAnchorText {
    double x = 0, y = 0, angle = 0;
    double heightPx = 0, charWidthPx = 0, spacingPx = 0;
    uint32_t colour = 0;
    std::u16string text;
};

// Every character in its own cell with a transform of its own that scales
// the face's advance to the cell, the font set again at each new pixel size.
void DrawTextsCharByChar(QPainter& p, const std::vector<TAnchorText>& texts) {
    constexpr int kMaxFontPixels = 256;
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont font = PictureTextFont();
    int fontPx = 0;
    QFontMetricsF metrics(font);
    const QTransform base = p.worldTransform();
    for (const TAnchorText& t : texts) {
        if (!(t.heightPx > 0) || !std::isfinite(t.heightPx) || t.text.empty()) continue;
        const int px = std::clamp(static_cast<int>(std::lround(t.heightPx)), 1, kMaxFontPixels);
        if (px != fontPx) {
            fontPx = px;
            font.setPixelSize(px);
            p.setFont(font);
            metrics = QFontMetricsF(font);
        }
        p.setPen(QColor::fromRgb(t.colour & 0xFFFFFFu));
        QTransform along = base;
        along.translate(t.x, t.y);
        along.rotate(-t.angle);
        const double sy = t.heightPx / px;
        const double spacing = std::isfinite(t.spacingPx) ? t.spacingPx : 0;
        double at = 0;
        for (std::size_t i = 0; i < t.text.size();) {
            std::size_t n = 1;
            const char16_t c = t.text[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.text.size() && t.text[i + 1] >= 0xDC00 &&
                t.text[i + 1] <= 0xDFFF)
                n = 2;
            const double cell = picture::HalfWidthUnit(c) ? t.charWidthPx / 2 : t.charWidthPx;
            const QString ch = QString::fromUtf16(t.text.data() + i, static_cast<qsizetype>(n));
            i += n;
            const double advance = metrics.horizontalAdvance(ch);
            if (c != u' ' && advance > 0) {
                QTransform m = along;
                m.translate(at, 0);
                m.scale(cell / advance, sy);
                p.setWorldTransform(m);
                p.drawText(QPointF(0, 0), ch);
            }
            at += cell + spacing;
        }
    }
    p.restore();
}

// What the anchor draws: the lines in picture coordinates and the texts
// that show at the fitted view (at least the picture's 6 pixels high, not
// blank), both found once, outside the timing.
struct TAnchor {
    std::vector<QLineF> lines;
    std::vector<TAnchorText> texts;
    int64_t chars = 0;
};

TAnchor MakeAnchor(const TJGdata& jg) {
    TAnchor a;
    picture::TPicture pic(jg);
    const picture::TView v = picture::FitView(pic.Extent(), kWidth, kHeight);
    a.lines.reserve(static_cast<std::size_t>(jg.EntLineN));
    for (int32_t i = 0; i < jg.EntLineN; ++i) {
        const TJwwEntLine& l = jg.EntLine[static_cast<std::size_t>(i)];
        a.lines.emplace_back(v.ToX(l.x1), v.ToY(l.y1), v.ToX(l.x2), v.ToY(l.y2));
    }
    constexpr double kPi = 3.14159265358979323846;
    for (int32_t i = 0; i < jg.EntTextN; ++i) {
        const TJwwEntText& e = jg.EntText[static_cast<std::size_t>(i)];
        const picture::TTextPlace place = picture::PlaceText(jg, e);
        if (!place.valid || picture::Blank(e.st)) continue;
        const picture::TLetters l = picture::LettersOf(place, v);
        if (!(l.heightPx >= 6)) continue;
        // y down on the picture: the angle as seen, counterclockwise.
        a.texts.push_back({l.x, l.y, std::atan2(-l.ey, l.ex) * 180 / kPi, l.heightPx,
                           l.charWidthPx, l.spacingPx, 0x999999u, e.st});
        a.chars += picture::MeasureText(e.st).chars;
    }
    return a;
}

double DrawAnchor(const TAnchor& a, QImage& image) {
    const double t0 = Now();
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 0));
        p.drawLines(a.lines.data(), static_cast<int>(a.lines.size()));
        DrawTextsCharByChar(p, a.texts);
    }
    benchmark::DoNotOptimize(image.constBits());
    return Now() - t0;
}

// ---- the window's frames --------------------------------------------------

// The window with its picture 1920 x 1080 pixels. It is not shown: the
// picture is what ShownImage gives, as the window paints it.
std::unique_ptr<TPictureWindow> NewWindow(const TJGdata& jg, int32_t walked) {
    auto w = std::make_unique<TPictureWindow>(jg, walked);
    w->View->resize(kWidth, kHeight);
    return w;
}

void Shown(TPictureWindow& w) {
    const QImage image = w.ShownImage();
    benchmark::DoNotOptimize(image.constBits());
}

// Frames of a drag by whole pixels to and fro, each move shown; the time
// of a frame.
double DragFrames(TPictureWindow& w) {
    w.MouseDown(900, 500);
    const double t0 = Now();
    double x = 900;
    for (int i = 0; i < kFrames; ++i) {
        x += i % 2 == 0 ? 9 : -9;
        w.MouseMove(x, 503);
        Shown(w);
    }
    const double t = (Now() - t0) / kFrames;
    w.MouseUp(x, 503);
    return t;
}

// One wheel notch in, one out, in turn, each shown; the time of a frame.
double WheelFrames(TPictureWindow& w) {
    const double t0 = Now();
    for (int i = 0; i < kFrames; ++i) {
        w.Wheel(900, 500, i % 2 == 0 ? 1 : -1);
        Shown(w);
    }
    return (Now() - t0) / kFrames;
}

struct TMixState {
    std::unique_ptr<TJGdata> jg;
    int32_t walked = 0;
    std::array<TCountSelection, 2> cells;
    TAnchor anchor;
    std::size_t storeBytes = 0;
};

TMixState& State(int64_t mix) {
    static std::array<std::unique_ptr<TMixState>, 3> states;
    auto& s = states[static_cast<std::size_t>(mix)];
    if (!s) {
        s = std::make_unique<TMixState>();
        s->jg = Load(mix);
        s->cells = Cells(*s->jg, s->walked);
        s->anchor = MakeAnchor(*s->jg);
        s->storeBytes = StoreBytes(*s->jg);
    }
    return *s;
}

void WholeFrames(benchmark::State& state) {
    const int64_t mix = state.range(0);
    if (Folder(mix).Get().empty()) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    TMixState& s = State(mix);
    if (s.jg->EntN != kEntities) {
        state.SkipWithError("the store does not hold the generated entities");
        return;
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::mt19937 rng(5);
    double load = 0, first = 0, qt = 0, change = 0, panFit = 0, zoomFit = 0, panClose = 0,
           zoomClose = 0, hits = 0;
    std::size_t glyphs = 0;
    int64_t found = 0;
    bool sized = true;
    for (auto _ : state) {
        {
            const double t0 = Now();
            auto jg = Load(mix);
            load += Now() - t0;
            benchmark::DoNotOptimize(jg->EntN);
        }
        const double t1 = Now();
        auto w = NewWindow(*s.jg, s.walked);
        w->Select(s.cells[0]);
        Shown(*w);
        first += Now() - t1;
        sized = sized && w->Width() == kWidth && w->Height() == kHeight;

        qt += DrawAnchor(s.anchor, image);

        const double t2 = Now();
        w->Select(s.cells[1]);
        Shown(*w);
        change += Now() - t2;

        w->Select(s.cells[0]);
        Shown(*w);
        panFit += DragFrames(*w);
        zoomFit += WheelFrames(*w);

        const double t3 = Now();
        for (int i = 0; i < kClicks; ++i) {
            const double x = static_cast<double>(rng() % kWidth) + 0.5;
            const double y = static_cast<double>(rng() % kHeight) + 0.5;
            w->MouseDown(x, y);
            w->MouseUp(x, y);
            found += w->Described() >= 0 ? 1 : 0;
        }
        hits += (Now() - t3) / kClicks;

        // A close view: about 10,000 entities in view, 25 times the fitted
        // scale, reached by the wheel about the centre.
        w->Wheel(kWidth / 2.0, kHeight / 2.0, std::log(25.0) / std::log(1.25));
        Shown(*w);
        panClose += DragFrames(*w);
        zoomClose += WheelFrames(*w);
        glyphs = std::max(glyphs, w->GlyphMemoryBytes());
    }
    if (!sized) {
        state.SkipWithError("the picture is not 1920 x 1080");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    const double f = first / n;
    state.counters["load_ms"] = load / n * 1e3;
    state.counters["first_ms"] = f * 1e3;
    state.counters["first_per_load"] = first / load;
    state.counters["qt_anchor_ms"] = qt / n * 1e3;
    state.counters["qt_per_first"] = qt / first;
    state.counters["change_ms"] = change / n * 1e3;
    state.counters["change_per_first"] = change / first;
    state.counters["pan_fit_ms"] = panFit / n * 1e3;
    state.counters["pan_fit_per_first"] = panFit / first;
    state.counters["zoom_fit_ms"] = zoomFit / n * 1e3;
    state.counters["zoom_fit_per_first"] = zoomFit / first;
    state.counters["pan_close_ms"] = panClose / n * 1e3;
    state.counters["pan_close_per_first"] = panClose / first;
    state.counters["zoom_close_ms"] = zoomClose / n * 1e3;
    state.counters["zoom_close_per_first"] = zoomClose / first;
    state.counters["hit_us"] = hits / n * 1e6;
    state.counters["hit_per_first"] = hits / first;
    state.counters["hits_found_percent"] = 100.0 * static_cast<double>(found) / (n * kClicks);
    state.counters["glyph_mb"] = static_cast<double>(glyphs) / 1e6;
    state.counters["store_mb"] = static_cast<double>(s.storeBytes) / 1e6;
    state.counters["glyph_per_store"] =
        static_cast<double>(glyphs) / static_cast<double>(s.storeBytes);
    state.counters["texts"] = static_cast<double>(s.anchor.texts.size());
    state.counters["chars"] = static_cast<double>(s.anchor.chars);
}
BENCHMARK(WholeFrames)
    ->ArgName("mix")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
