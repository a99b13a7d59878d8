// A temporary folder holding one generated "JWC_TEMP.TXT", made on first
// use and removed with the object: where a benchmark points its window or
// its store, as the host would leave the file beside the program.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/gen/GenExchange.h"
#include "util/CodePage.h"

class TGenFolder {
public:
    TGenFolder(int64_t entities, uint64_t seed, TGenMix mix = TGenMix::kPlain)
        : entities_(entities), seed_(seed), mix_(mix) {}
    ~TGenFolder() {
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    TGenFolder(const TGenFolder&) = delete;
    TGenFolder& operator=(const TGenFolder&) = delete;

    // The folder, or an empty path when the file cannot be written.
    const std::filesystem::path& Get() {
        namespace fs = std::filesystem;
        if (dir_.empty()) {
            std::string tmpl = (fs::temp_directory_path() / "q418_bench_XXXXXX").string();
            if (!::mkdtemp(tmpl.data())) return dir_;
            if (!WriteExchangeFile((fs::path(tmpl) / "JWC_TEMP.TXT").string(), entities_, seed_,
                                   nullptr, mix_)) {
                fs::remove_all(tmpl);
                return dir_;
            }
            dir_ = tmpl;
        }
        return dir_;
    }
    // The exchange file's name, as the library takes it.
    std::u16string File() { return FromUtf8((Get() / "JWC_TEMP.TXT").string()); }

private:
    int64_t entities_;
    uint64_t seed_;
    TGenMix mix_;
    std::filesystem::path dir_;
};
