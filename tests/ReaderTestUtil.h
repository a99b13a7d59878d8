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

// A small drawing in code page 932 with CR LF that holds some of every
// entity kind and the running state a reader carries from line to line:
// attribute and style changes, polylines (one closed by "#", one by an
// attribute change), attribute bits and an index point number for one
// entity, dimensions (one that takes the pending line of the one before,
// one left open at the end with lines waiting), and settings after the
// last entity.
inline std::string MixedDrawingCp932() {
    static const char* const kLines[] = {
        "file=C:\\plan\\a.jww",
        "hs 1 2 1 1 1 1 1 1 1 1 1 1 1 1 1 50",
        "hzs 841 594",
        "lg1 2",
        "lgn first group",
        "ly2 1",
        "lyn walls",
        "lc3",
        "lt2",
        "lw4",
        "cn2",
        "cc5",
        "cn$<Arial>",
        "hp3 10 20",
        "pl",
        "0 0 1 0",
        "1 0 1 1",
        "1 1 0 1",
        "#",
        "z1",
        "hhp3",
        "1 2 3 4",
        "ci 5 5 1",
        "ci 5 5 2 0 90 1 0",
        "ch 0 0 1 0 \"text one",
        "cv 0 0 0 1 \"\x8F\x63\x8F\x91\x82\xAB",
        "msg",
        "0 0 10 0",
        "cs 5 0 1 0 \"10",
        "pn2",
        "pt 1 1",
        "pt 1 1 2 0 3",
        "BL 0 0 block",
        "lc10 16711680",
        "sl 0 0 1 1",
        "sl 0 0 1 0 1 1",
        "sl 0 0 1 0 1 1 0 1",
        "sc 0 0 1 1 0 0 360 1",
        "se 0 0 1 1 0 0 180 2",
        "so 0 0 2 1 0 0 360 1",
        "sg 0 0 2 1 0 0 90 1",
        "cn0 3 4 0.5 2",
        "pl",
        "2 2 3 3",
        "lc5",
        "3 3 4 4",
        "msg",
        "cs 1 1 1 0 \"\x90\xA1\x96\x40",
        "msg",
        "7 7 8 8",
        "z3",
        "z5",
        "lg0",
        "ly0",
        "1 1 2 2",
        "hn 0 0 100 100",
        "hrgb 1 2 3 4 5 6 7 8",
        "bz",
    };
    std::string s;
    for (const char* l : kLines) s += std::string(l) + "\r\n";
    return s;
}

}  // namespace readertest
