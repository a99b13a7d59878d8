// gaibu count: runs the built tool and checks its output formats against the
// counting pass run here on the same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/gen/GenExchange.h"
#include "count/CountPass.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"
#include "tests/ReaderTestUtil.h"
#include "tests/TempDir.h"
#include "tests/ToolRun.h"

namespace {

const std::string& kTool = toolrun::kTool;
const std::string kSample = JWW_SOURCE_DIR "/examples/JWC_TEMP.TXT";

struct TResult {
    int status = -1;
    std::string out;
};

TResult RunTool(const std::string& args) {
    TResult r;
    r.status = toolrun::Capture(toolrun::Quote(kTool) + " " + args + " 2>" + toolrun::kNull, r.out);
    return r;
}

// The rows the tool must list: row 0, then every row with a text in one of
// the kind columns; each with the texts of columns 0..13.
std::vector<std::pair<int32_t, std::vector<std::string>>> Expected(const TCountGrid& g) {
    std::vector<std::pair<int32_t, std::vector<std::string>>> rows;
    for (int32_t r = 0; r < g.RowCount(); ++r) {
        std::vector<std::string> cells;
        bool any = false;
        for (int32_t c = 0; c < kCountCols; ++c) {
            cells.push_back(ToUtf8(g.CellText(r, c)));
            if (c > 0 && !cells.back().empty()) any = true;
        }
        if (r == 0 || any) rows.emplace_back(r, cells);
    }
    return rows;
}

class CountCommand : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kTool)) << kTool;
        ASSERT_TRUE(jg.OpenTempFile(FromUtf8(kSample)));
        jg.S_Init();
        pass.Run(jg, nullptr, nullptr);
    }
    TJGdata jg;
    TCountPass pass;
};

}  // namespace

TEST_F(CountCommand, JsonFollowsTheContract) {
    const TResult r = RunTool("count --format json " + toolrun::Quote(kSample));
    ASSERT_EQ(r.status, 0);
    const auto doc = nlohmann::ordered_json::parse(r.out);
    ASSERT_TRUE(doc.is_object());
    std::vector<std::string> keys;
    for (const auto& [k, v] : doc.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"EntN", "labels", "grids"}));
    EXPECT_EQ(doc["EntN"], jg.EntN);
    ASSERT_GT(jg.EntN, 0);

    const auto numbers = LabelNumbers(jg);
    ASSERT_EQ(doc["labels"].size(), 13U);
    for (std::size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(doc["labels"][i],
                  ToUtf8(std::u16string(LabelCaptions()[i]) + IntToText(numbers[i])));
    }
    EXPECT_EQ(doc["labels"][0], "線データ数：" + std::to_string(jg.EntLineN));

    ASSERT_EQ(doc["grids"].size(), 5U);
    for (int32_t g = 0; g < kGridCount; ++g) {
        SCOPED_TRACE(g);
        const auto& jgrid = doc["grids"][static_cast<std::size_t>(g)];
        EXPECT_EQ(jgrid["name"], "SG" + std::to_string(g + 1));
        const auto want = Expected(pass.Grid(g));
        ASSERT_EQ(jgrid["rows"].size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(jgrid["rows"][i]["row"], want[i].first);
            EXPECT_EQ(jgrid["rows"][i]["cells"].get<std::vector<std::string>>(), want[i].second);
        }
        EXPECT_EQ(jgrid["rows"][0]["cells"][1], "線");
    }
    // The header corner of the width grid, and the grand total always there.
    EXPECT_EQ(doc["grids"][4]["rows"][0]["cells"][0], "線幅");
    EXPECT_EQ(doc["grids"][0]["rows"].back()["row"], 289);
    EXPECT_EQ(doc["grids"][0]["rows"].back()["cells"][1], std::to_string(jg.EntLineN));
}

// To a file or a pipe the CSV begins with the UTF-8 byte-order mark, which
// a spreadsheet on a Japanese system needs to read it as UTF-8; --no-bom
// leaves it out.
TEST_F(CountCommand, CsvHasOneRecordPerListedRow) {
    std::vector<std::string> want;
    for (int32_t g = 0; g < kGridCount; ++g) {
        for (const auto& [row, cells] : Expected(pass.Grid(g))) {
            std::string line = "SG" + std::to_string(g + 1) + "," + std::to_string(row);
            for (const auto& c : cells) line += "," + c;  // no fixed text needs quoting
            want.push_back(line + "\r\n");
        }
    }
    std::string all;
    for (const auto& l : want) all += l;
    const TResult marked = RunTool("count --format csv " + toolrun::Quote(kSample));
    ASSERT_EQ(marked.status, 0);
    EXPECT_EQ(marked.out, "\xEF\xBB\xBF" + all);
    const TResult plain = RunTool("count --format csv --no-bom " + toolrun::Quote(kSample));
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, all);
}

TEST_F(CountCommand, TextShowsLabelsAndCountedRows) {
    const TResult r = RunTool("count " + toolrun::Quote(kSample));
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("線データ数：" + std::to_string(jg.EntLineN) + "\n"), std::string::npos);
    for (const char* name : {"\nSG1 ", "\nSG2 ", "\nSG3 ", "\nSG4 ", "\nSG5 "}) {
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    }
    EXPECT_NE(r.out.find("\n合計"), std::string::npos);
}


// A folder of the test's own, removed at its end: the system's temporary
// folder is shared with every other run of these tests on the machine, which
// write files of the same names at the same time.
struct TOwnFolder {
    std::filesystem::path path = testdir::Make("count_command_test.");
    TOwnFolder() = default;
    TOwnFolder(const TOwnFolder&) = delete;
    TOwnFolder& operator=(const TOwnFolder&) = delete;
    ~TOwnFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string Name() const { return testdir::Utf8Name(path); }
};

TEST(CountCommandFailures, MissingOrBadInput) {
    const TOwnFolder own;
    const std::string dir = own.Name();
    const struct {
        std::string args;
        bool ok;
    } cases[] = {
        {"count " + toolrun::Quote(dir + "/no such file.TXT"), false},
        {"count --format json " + toolrun::Quote(dir + "/no such file.TXT"), false},
        {"count " + toolrun::Quote(dir), false},  // a folder
    };
    for (const auto& t : cases) {
        const TResult r = RunTool(t.args);
        EXPECT_EQ(r.status, 2) << t.args;
        EXPECT_EQ(r.out, "") << t.args;
    }
    // An empty file counts nothing: every total reads "0".
    const std::string empty = dir + "/count_empty.TXT";
    std::ofstream(empty).close();
    const TResult r = RunTool("count --format json " + toolrun::Quote(empty));
    ASSERT_EQ(r.status, 0);
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["EntN"], 0);
    EXPECT_EQ(doc["labels"][12], "円環ソリッド図形データ数：0");
    const auto& sg5 = doc["grids"][4]["rows"];
    ASSERT_EQ(sg5.size(), 2U);  // the header row and the total row
    EXPECT_EQ(sg5[1]["row"], 30003);
    EXPECT_EQ(sg5[1]["cells"][0], "合計");
    EXPECT_EQ(sg5[1]["cells"][13], "0");
    std::filesystem::remove(empty);
}

// Counted part by part, in parts of any size, every format gives what one
// part of the whole file gives: the store of a whole read, counted once.
TEST(CountCommandParts, EveryPartSizeGivesTheWholeFilesOutput) {
    const TOwnFolder own;
    const std::string dir = own.Name();
    const std::string mixed = dir + "/count_mixed.TXT";
    const std::string varied = dir + "/count_varied.TXT";
    {
        std::ofstream f(mixed, std::ios::binary);
        f << readertest::MixedDrawingCp932();
    }
    // Over a megabyte: read through the converting threads.
    ASSERT_TRUE(WriteExchangeFile(varied, 30000, 3, nullptr, TGenMix::kVaried));
    for (const std::string& file : {kSample, mixed, varied}) {
        for (const char* format : {"text", "csv", "json"}) {
            const std::string args =
                std::string(" --format ") + format + " " + toolrun::Quote(file);
            const TResult whole = RunTool("count --part-entities 2147483647" + args);
            ASSERT_EQ(whole.status, 0) << args;
            for (const char* size : {"1", "7", "1000"}) {
                const TResult parts = RunTool("count --part-entities " + std::string(size) + args);
                EXPECT_EQ(parts.status, 0);
                EXPECT_EQ(parts.out, whole.out) << size << args;
            }
        }
    }
    std::filesystem::remove(mixed);
    std::filesystem::remove(varied);
}

// A usage error is one line on stderr and status 2, like every other error of
// the tool, never the parser's own exit codes; --help is not an error.
TEST(ToolUsage, ErrorsAreOneLineAndStatusTwo) {
    const std::string sample = toolrun::Quote(kSample);
    const TOwnFolder own;
    const std::string out = toolrun::Quote(own.Name() + "/usage_out.TXT");
    const char* const cases[] = {
        "",                                 // no subcommand
        "frobnicate",                       // unknown subcommand
        "count --no-such-option ",          // unknown option
        "count --format xml ",              // bad option value
        "count --part-entities 0 ",         // no entity a part
        "count",                            // missing file
        "rewrite --colour red ",            // not a number
        "rewrite --layer 99999999999999 ",  // out of range for the option
        "dump a b c",                       // extra positional arguments
    };
    for (const char* args : cases) {
        std::string a = args;
        if (a.starts_with("rewrite"))
            a += sample + " " + out;
        else if (a.starts_with("count "))
            a += sample;
        std::string err;
        const int status =
            toolrun::Capture(toolrun::Quote(kTool) + " " + a + " 2>&1 >" + toolrun::kNull, err);
        EXPECT_EQ(status, 2) << a;
        ASSERT_FALSE(err.empty()) << a;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << a << ": " << err;
        EXPECT_TRUE(err.starts_with("gaibu: ")) << err;
    }
    for (const char* help : {"--help", "count --help", "rewrite -h"})
        EXPECT_EQ(RunTool(help).status, 0) << help;
}

// Output that cannot be written is an error, even when it shows only at the
// final flush: status 2 and a message, never a silent 0. A full disk
// (/dev/full takes no byte) for every way the tool writes its standard
// output, the short help text among them.
TEST(ToolOutput, FullDiskIsStatusTwoForEveryCommand) {
#if defined(_WIN32)
    GTEST_SKIP() << "no device here refuses every write as /dev/full does";
#else
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "/dev/full is missing";
    const std::string sample = toolrun::Quote(kSample);
    const std::string cases[] = {
        "count " + sample,
        "count --format text " + sample,
        "count --format csv " + sample,
        "count --format json " + sample,
        "dump " + sample,
        "tally --by kind " + sample,
        "tally --by layer --format csv " + sample,
        "check " + sample,
        "check --format json " + sample,
        "--help",
        "count --help",
        "--version",
    };
    for (const std::string& args : cases) {
        std::string err;
        const int status =
            toolrun::Capture(toolrun::Quote(kTool) + " " + args + " 2>&1 >/dev/full", err);
        EXPECT_EQ(status, 2) << args;
        EXPECT_TRUE(err.starts_with("gaibu")) << args << ": " << err;
    }
#endif
}

// A command line without a command that the parser knows names what is
// wrong and lists the commands there are.
TEST(ToolUsage, NamesTheFaultAndListsTheCommands) {
    const struct {
        const char* args;
        const char* fault;
    } cases[] = {
        {"frobnicate", "gaibu: unknown command 'frobnicate'"},
        {"frobnicate count", "gaibu: unknown command 'frobnicate'"},
        {"Count", "gaibu: unknown command 'Count'"},
        {"", "gaibu: no command given"},
        {"--bogus count", "gaibu: unknown option '--bogus'"},
    };
    for (const auto& t : cases) {
        std::string err;
        const int status = toolrun::Capture(
            toolrun::Quote(kTool) + " " + t.args + " 2>&1 >" + toolrun::kNull, err);
        EXPECT_EQ(status, 2) << t.args;
        EXPECT_EQ(err,
                  std::string(t.fault) + " (commands: dump, count, rewrite, render, tally, check; --help tells more)\n")
            << t.args;
    }
}

// --version gives the project's version, the one the build takes from CMake.
TEST(ToolUsage, VersionIsTheProjects) {
    const TResult r = RunTool("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "gaibu " JWW_VERSION "\n");
    // --help says how the output is written.
    const TResult help = RunTool("--help");
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_NE(help.out.find("UTF-8"), std::string::npos);
}
