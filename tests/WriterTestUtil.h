// Small helpers shared by the command writer's tests: the buffered lines as
// UTF-8 (readable in failure messages), a scratch folder, file bytes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "util/CodePage.h"
#include "tests/TempDir.h"

namespace writertest {

// The lines of the output buffer, 0 .. t_MemN-1, as UTF-8.
inline std::vector<std::string> Lines(const TJGdata& d) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < d.t_MemN; ++i)
        out.push_back(ToUtf8(d.t_Mem[static_cast<std::size_t>(i)]));
    return out;
}

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::u16string U16(const std::filesystem::path& p) { return p.u16string(); }

// A fresh folder, removed with everything in it at the end of the test.
class TScratchDir {
public:
    TScratchDir() { path_ = testdir::Make("jwwwriter.").string(); }
    ~TScratchDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const {
        return path_ / testdir::Utf8Path(name);
    }

    // Names of everything in the folder, to see that nothing was left over.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            names.push_back(testdir::Utf8Name(e.path().filename()));
        }
        return names;
    }

private:
    std::filesystem::path path_;
};

}  // namespace writertest
