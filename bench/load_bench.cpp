// Loading exchange files: OpenTempFile on generated files of 10,000 to
// 1,000,000 entities (the largest about 38 MB), code page 932, CR LF.
//
// The files are generated once per run into a temporary folder that is
// removed at the end. Each iteration creates a store, loads the file and
// frees the store, as one run of a program does.
//
//   build/bench/load_bench --benchmark_filter=Load/1000000
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/GenExchange.h"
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
    // The file of `entities` entities and its size; an empty path when it
    // cannot be written.
    std::pair<std::string, int64_t> Get(int64_t entities) {
        auto it = files_.find(entities);
        if (it != files_.end()) return it->second;
        if (dir_.empty()) {
            std::string tmpl = (fs::temp_directory_path() / "jww_load_bench_XXXXXX").string();
            if (!::mkdtemp(tmpl.data())) return {};
            dir_ = tmpl;
        }
        const std::string path = (dir_ / ("gen_" + std::to_string(entities) + ".txt")).string();
        TGenCounts c;
        if (!WriteExchangeFile(path, entities, kSeed, &c)) return {};
        return files_[entities] = {path, c.bytes};
    }

private:
    fs::path dir_;
    std::map<int64_t, std::pair<std::string, int64_t>> files_;
};

TFiles& Files() {
    static TFiles files;
    return files;
}

void Load(benchmark::State& state) {
    const int64_t entities = state.range(0);
    const auto [path, bytes] = Files().Get(entities);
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

BENCHMARK(Load)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
