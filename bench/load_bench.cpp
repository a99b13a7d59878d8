// Loading exchange files: OpenTempFile on generated files of 10,000 to
// 1,000,000 entities (the largest about 38 MB in the usual mix, 43 MB in the
// varied one), code page 932, CR LF; and what one line of each kind costs.
//
// The files are generated once per run into a temporary folder that is
// removed at the end. Each iteration creates a store, loads the file and
// frees the store, as one run of a program does.
//
//   build/bench/load_bench --benchmark_filter=Load/mix:0/1000000   # the usual mix
//   build/bench/load_bench --benchmark_filter=Load/mix:1/1000000   # the varied mix
//   build/bench/load_bench --benchmark_filter=LineKinds
//
// LineKinds loads, alternately in one run, a file of the varied mix's text
// lines and one of its coordinate lines (four numbers), 200,000 of each
// behind the same header, and gives what a line of each costs in processor
// time of the whole process, the store's release included, and their ratio
// (counter text_per_coordinate_line; target at most 2); load_only_ratio is
// the same without the release.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/gen/GenExchange.h"
#include "gaibu/JwwGaibu.h"
#include "util/CodePage.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kSeed = 1;

// The generated files, made on first use and removed when the program ends.
class TFiles {
public:
    ~TFiles() {
        if (!dir_.empty()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }
    // The file of `entities` entities of the mix and its size; an empty path
    // when it cannot be written.
    std::pair<std::string, int64_t> Get(int64_t entities, TGenMix mix) {
        const auto key = std::make_pair(entities, mix);
        auto it = files_.find(key);
        if (it != files_.end()) return it->second;
        if (Dir().empty()) return {};
        const std::string path = (dir_ / ("gen_" + std::to_string(static_cast<int>(mix)) + "_" +
                                          std::to_string(entities) + ".txt"))
                                     .string();
        TGenCounts c;
        if (!WriteExchangeFile(path, entities, kSeed, &c, mix)) return {};
        return files_[key] = {path, c.bytes};
    }
    // The temporary folder; empty when it cannot be made.
    const fs::path& Dir() {
        if (dir_.empty()) {
            std::string tmpl = (fs::temp_directory_path() / "jww_load_bench_XXXXXX").string();
            if (::mkdtemp(tmpl.data())) dir_ = tmpl;
        }
        return dir_;
    }

private:
    fs::path dir_;
    std::map<std::pair<int64_t, TGenMix>, std::pair<std::string, int64_t>> files_;
};

TFiles& Files() {
    static TFiles files;
    return files;
}

void Load(benchmark::State& state) {
    const auto mix = static_cast<TGenMix>(state.range(0));
    const int64_t entities = state.range(1);
    const auto [path, bytes] = Files().Get(entities, mix);
    if (path.empty()) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    const std::u16string fn = FromUtf8(path);
    for (auto _ : state) {
        auto d = std::make_unique<TJGdata>();
        if (!d->OpenTempFile(fn) || d->EntN != entities) {
            state.SkipWithError("the store does not hold the generated entities");
            return;
        }
        benchmark::DoNotOptimize(d->EntN);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * entities);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(Load)
    ->ArgNames({"mix", ""})
    ->ArgsProduct({{0, 1}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond);

// Two files cut from the varied mix: its header, then only its text lines,
// or only its four-number lines, `n` of each. Empty paths when they cannot
// be written.
std::pair<std::string, std::string> LineKindFiles(int64_t n) {
    static std::pair<std::string, std::string> files;
    if (!files.first.empty() || Files().Dir().empty()) return files;
    const std::string all = GenerateExchange(n * 12, kSeed, TGenMix::kVaried);
    std::string header, texts, coords;
    int64_t nt = 0, nc = 0;
    bool body = false;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at);
        end = end == std::string::npos ? all.size() : end + 1;
        const std::string_view line(all.data() + at, end - at);
        at = end;
        const bool text = line.size() > 3 && line[0] == 'c' && line[2] == ' ' && line[1] != 'i';
        const bool coord = !line.empty() && (line[0] == '-' || (line[0] >= '0' && line[0] <= '9'));
        if (!body && (text || coord)) body = true;
        if (!body)
            header += line;
        else if (text && nt < n)
            texts += line, ++nt;
        else if (coord && nc < n)
            coords += line, ++nc;
    }
    if (nt < n || nc < n) return files;
    const std::string tp = (Files().Dir() / "texts.txt").string();
    const std::string cp = (Files().Dir() / "coords.txt").string();
    std::ofstream(tp, std::ios::binary) << header << texts;
    std::ofstream(cp, std::ios::binary) << header << coords;
    files = {tp, cp};
    return files;
}

// The processor time the process has used, seconds, both threads of a
// load included: on a shared machine wall time would count the waits for a
// processor too.
double Seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void LineKinds(benchmark::State& state) {
    constexpr int64_t n = 200000;
    const auto [textPath, coordPath] = LineKindFiles(n);
    if (textPath.empty()) {
        state.SkipWithError("cannot write the line files");
        return;
    }
    const std::u16string tf = FromUtf8(textPath), cf = FromUtf8(coordPath);
    // The load alone and the store's release after it, for each kind.
    double textLoad = 0, textFree = 0, coordLoad = 0, coordFree = 0;
    const auto run = [&](const std::u16string& file, bool texts, double& load, double& release) {
        const double t0 = Seconds();
        auto d = std::make_unique<TJGdata>();
        if (!d->OpenTempFile(file) || (texts ? d->EntTextN : d->EntLineN) != n) return false;
        const double t1 = Seconds();
        d.reset();
        const double t2 = Seconds();
        load += t1 - t0;
        release += t2 - t1;
        return true;
    };
    for (auto _ : state) {
        if (!run(tf, true, textLoad, textFree) || !run(cf, false, coordLoad, coordFree)) {
            state.SkipWithError("the store does not hold the lines");
            return;
        }
    }
    const double lines = static_cast<double>(state.iterations()) * n;
    state.counters["text_line_ns"] = (textLoad + textFree) / lines * 1e9;
    state.counters["coordinate_line_ns"] = (coordLoad + coordFree) / lines * 1e9;
    state.counters["text_per_coordinate_line"] = (textLoad + textFree) / (coordLoad + coordFree);
    state.counters["load_only_ratio"] = textLoad / coordLoad;
}
BENCHMARK(LineKinds)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
