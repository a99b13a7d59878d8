// Small helpers for the store and reader tests: feeding lines to the line
// reader and writing byte-exact exchange files into a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unistd.h>

#include "gaibu/JwwGaibu.h"
#include "tests/TestAccess.h"
#include "util/CodePage.h"

namespace readertest {

using A = TJGdataAccess;

inline void Feed(TJGdata& d, std::initializer_list<std::u16string_view> lines) {
    for (std::u16string_view s : lines) A::ReadTempLine(d, s);
}

// A scratch folder of its own for each test program run, removed at the end.
class ScratchDir {
public:
    ScratchDir() {
        dir_ = std::filesystem::temp_directory_path() /
               ("jww_reader_test_" + std::to_string(::getpid()) + "_" + std::to_string(++serial_));
        std::filesystem::create_directories(dir_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

    // Writes `bytes` as the file `name` and answers its name as the store takes it.
    std::u16string Write(const std::string& name, std::string_view bytes) const {
        const auto p = Path(name);
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        f.close();
        EXPECT_TRUE(f) << p;
        return FromUtf8(p.string());
    }

private:
    std::filesystem::path dir_;
    static inline int serial_ = 0;
};

// UTF-16 text as bytes in either byte order, with the byte-order mark.
inline std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string out = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (char16_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        if (bigEndian) {
            out += hi;
            out += lo;
        } else {
            out += lo;
            out += hi;
        }
    }
    return out;
}

}  // namespace readertest
