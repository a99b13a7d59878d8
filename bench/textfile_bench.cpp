// Speed and memory of the text-file layer and the number routines under it.
//
// The exchange file of a drawing with a million entities is about 38 MB of
// short lines; the reader takes about four million numbers from it. The
// whole load has a budget of a few hundred milliseconds, so reading the
// lines and converting the numbers must each take a small part of it, and
// reading must not hold the file in memory.
//
// Counters: MB/s (file bytes), peak_MB (growth of the peak resident memory
// during one read, which should be near the read size, not the file size),
// ns_per_number.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/gen/GenExchange.h"
#include "gaibu/read/TextDecode.h"
#include "gaibu/write/TextEncode.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"

using namespace jww::detail;

namespace {

constexpr int64_t kEntities = 1000000;

std::string TempPath(const char* leaf) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + leaf + "." + std::to_string(::getpid());
}

// The exchange file of a million entities, written once per run and
// removed at exit.
struct TExchangeFile {
    std::string path = TempPath("textfile_bench_exchange.txt");
    TGenCounts counts;
    bool ok = false;
    TExchangeFile() { ok = WriteExchangeFile(path, kEntities, 1, &counts); }
    ~TExchangeFile() { std::remove(path.c_str()); }
};

const TExchangeFile& Exchange() {
    static TExchangeFile file;
    return file;
}

// Resident memory in kB from /proc/self/status ("VmRSS" or "VmHWM").
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t len = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, len, key) == 0 && line.size() > len && line[len] == ':')
            return std::atol(line.c_str() + len + 1);
    return -1;
}

// Starts a new peak: the kernel resets the high-water mark to the current
// resident size. Answers the resident size, or -1 where this is not
// available.
long ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long rss = StatusKb("VmRSS");
    return StatusKb("VmHWM") == rss ? rss : -1;
}

void BM_ReadTextLines_Exchange(benchmark::State& state) {
    const TExchangeFile& file = Exchange();
    if (!file.ok) {
        state.SkipWithError("cannot write the exchange file");
        return;
    }
    const std::u16string path = FromUtf8(file.path);
    int64_t lines = 0;
    long peakKb = 0;
    for (auto _ : state) {
        const long base = ResetPeak();
        lines = 0;
        std::size_t units = 0;
        ReadTextLines(path, [&](std::u16string_view l) {
            ++lines;
            units += l.size();
        });
        benchmark::DoNotOptimize(units);
        if (base >= 0) peakKb = std::max(peakKb, StatusKb("VmHWM") - base);
    }
    if (lines != file.counts.fileLines) state.SkipWithError("wrong number of lines");
    state.SetBytesProcessed(state.iterations() * file.counts.bytes);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["file_MB"] = static_cast<double>(file.counts.bytes) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_ReadTextLines_Exchange)->Unit(benchmark::kMillisecond);

// The blank-separated tokens of the first lines of the exchange file, as
// the reader hands them to the number routines: views into one buffer, so
// that the measure is the routine and not the memory around it.
struct TTokens {
    std::u16string text;
    std::vector<std::u16string_view> views;
};

const TTokens& Tokens() {
    static const TTokens tokens = [] {
        TTokens t;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        ReadTextLines(FromUtf8(Exchange().path), [&](std::u16string_view l) {
            if (spans.size() >= 1000000) return;
            std::size_t i = 0;
            while (i < l.size()) {
                while (i < l.size() && l[i] == u' ') ++i;
                std::size_t j = i;
                while (j < l.size() && l[j] != u' ') ++j;
                if (j > i) {
                    spans.emplace_back(t.text.size(), j - i);
                    t.text.append(l.substr(i, j - i));
                }
                i = j;
            }
        });
        for (const auto& [at, len] : spans)
            t.views.push_back(std::u16string_view(t.text).substr(at, len));
        return t;
    }();
    return tokens;
}

void BM_TextToReal_ExchangeTokens(benchmark::State& state) {
    const auto& tokens = Tokens().views;
    for (auto _ : state)
        for (const auto t : tokens) benchmark::DoNotOptimize(TextToReal(t));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
    state.counters["ns_per_number"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<int64_t>(tokens.size())),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_TextToReal_ExchangeTokens)->Unit(benchmark::kMillisecond);

void BM_TextToInt_ExchangeTokens(benchmark::State& state) {
    const auto& tokens = Tokens().views;
    for (auto _ : state)
        for (const auto t : tokens) benchmark::DoNotOptimize(TextToInt(t));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}
BENCHMARK(BM_TextToInt_ExchangeTokens)->Unit(benchmark::kMillisecond);

void BM_RealToText(benchmark::State& state) {
    const double values[] = {0.0, 1.0, -2.5, 123456.789, 1.0 / 3.0, 1.5e20, 0.00012, 1234.5678};
    for (auto _ : state)
        for (const double v : values) benchmark::DoNotOptimize(RealToText(v));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(values)));
}
BENCHMARK(BM_RealToText);

// One line of 50 MB: longer than any read, so it is gathered across reads.
void BM_ReadTextLines_SingleLine50MB(benchmark::State& state) {
    const std::string path = TempPath("textfile_bench_single.txt");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            state.SkipWithError("cannot write the file");
            return;
        }
        const std::string piece(1 << 20, 'a');
        for (int k = 0; k < 50; ++k) std::fwrite(piece.data(), 1, piece.size(), f);
        std::fclose(f);
    }
    const std::u16string name = FromUtf8(path);
    std::size_t length = 0;
    int lines = 0;
    for (auto _ : state) {
        lines = 0;
        ReadTextLines(name, [&](std::u16string_view l) {
            ++lines;
            length = l.size();
        });
    }
    std::remove(path.c_str());
    if (lines != 1 || length != std::size_t{50} << 20) state.SkipWithError("wrong line");
    state.SetBytesProcessed(state.iterations() * (int64_t{50} << 20));
}
BENCHMARK(BM_ReadTextLines_SingleLine50MB)->Unit(benchmark::kMillisecond);

void BM_EncodeTextLines(benchmark::State& state) {
    const bool utf8 = state.range(0) != 0;
    std::vector<std::u16string> lines;
    for (int k = 0; k < 100000; ++k) {
        lines.push_back(u"0 0 " + IntToText(k) + u" 100.5");
        if (k % 10 == 0) lines.push_back(u"ch 0 0 1 0 \"文字列 " + IntToText(k));
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = EncodeTextLines(lines, utf8);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_EncodeTextLines)->Arg(0)->Arg(1)->ArgNames({"utf8"})->Unit(benchmark::kMillisecond);

}  // namespace
