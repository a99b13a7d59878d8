// A new, empty folder of the test's own under the system's temporary
// folder, on every platform.
#pragma once

#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace testdir {

inline std::filesystem::path Make(const std::string& prefix) {
    namespace fs = std::filesystem;
    static std::mt19937_64 rng(static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p =
            fs::temp_directory_path() / (prefix + std::to_string(rng() % 1000000000ull));
        std::error_code ec;
        if (fs::create_directory(p, ec)) return p;
    }
    throw std::runtime_error("no temporary folder could be made");
}

}  // namespace testdir

namespace testdir {

// A path from UTF-8 text, and the UTF-8 text of a path. Tests keep names as
// UTF-8; Windows would take a plain string in its ANSI code page.
inline std::filesystem::path Utf8Path(const std::string& s) {
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

inline std::string Utf8Name(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

}  // namespace testdir
