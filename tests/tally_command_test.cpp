// gaibu tally and gaibu check: the built tool on a small drawing, every
// format, against what the tally and the faults give here; and the command
// lines they refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "count/Faults.h"
#include "count/Tally.h"
#include "tests/TempDir.h"
#include "tests/ToolRun.h"
#include "util/CodePage.h"

namespace {

const std::string& kTool = toolrun::kTool;

struct TResult {
    // Neither 0 nor 2, the two statuses the tests expect.
    int status = -1;
    std::string out;
};

// Discards stderr so that `out` is stdout alone and can be compared whole. `args` goes into the
// command line as it stands, so a caller must quote paths itself, as File() does.
TResult RunTool(const std::string& args) {
    TResult r;
    r.status = toolrun::Capture(toolrun::Quote(kTool) + " " + args + " 2>" + toolrun::kNull, r.out);
    return r;
}

// The order of the redirections matters: stderr is first pointed at the captured stream, then
// stdout alone is sent away. The other way round both would be discarded and `err` would stay
// empty. The exit status is dropped here, so a test that needs it runs the tool again through
// RunTool.
std::string RunError(const std::string& args) {
    std::string err;
    toolrun::Capture(toolrun::Quote(kTool) + " " + args + " 2>&1 >" + toolrun::kNull, err);
    return err;
}

// Three blocks of two names, a line drawn twice (once the other way round)
// and a longer one, a circle, texts in both widths and a blank one, a
// triangle: in the host's code page, as it writes the file.
const char* const kDrawing =
    "BL 10 20 door\r\n"
    "BL 30 20 door\r\n"
    "BL 50 20 window\r\n"
    "0 0 3 4\r\n"
    "3 4 0 0\r\n"
    "0 0 6 8\r\n"
    "ci 0 0 5\r\n"
    "ch 0 0 1 0 \"D1\r\n"
    "ch 5 0 1 0 \"\x82\x63\x82\x50\r\n"  // "Ｄ１" in code page 932
    "ch 9 0 1 0 \" \r\n"
    "sl 0 0 4 0 0 3\r\n";

class TallyCommand : public testing::Test {
protected:
    // Binary mode keeps the CR LF of kDrawing as written on every platform. The stream is a
    // temporary, closed at the end of its statement, so the file is complete before it is read
    // back. The count is 3 blocks, 3 lines, 1 circle, 3 texts and 1 triangle, 11 in all; if it
    // differs, the test's body doesn't run.
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kTool)) << kTool;
        dir_ = testdir::Make("tally_command_");
        file_ = dir_ / "JWC_TEMP.TXT";
        std::ofstream(file_, std::ios::binary) << kDrawing;
        ASSERT_TRUE(jg_.OpenTempFile(FromUtf8(testdir::Utf8Name(file_))));
        ASSERT_EQ(jg_.EntN, 11);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string File() const { return toolrun::Quote(testdir::Utf8Name(file_)); }

    std::filesystem::path dir_, file_;
    // The same file read in this process, from which the tests work out what the tool should
    // print.
    TJGdata jg_;
};

}  // namespace

TEST_F(TallyCommand, TextTable) {
    // Only entities that have the key are counted: the total is the 3 blocks, not all 11 entries.
    // A full-width character takes two columns in the padding.
    const TResult r = RunTool("tally --by block " + File());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "ブロック名  個数\n"
              "door           2\n"
              "window         1\n"
              "合計           3\n");
    // The lines measure 5, 5 and 10, and the circle isn't among them. Groups come in order of
    // number, since as text "10.0" would precede "5.0".
    const TResult len = RunTool("tally --by length --precision 1 " + File());
    EXPECT_EQ(len.out,
              "長さ  個数  長さ計\n"
              "5.0      2    10.0\n"
              "10.0     1    10.0\n"
              "合計     3    20.0\n");
}

TEST_F(TallyCommand, FoldedTextsAndCombinedKeys) {
    // Folding brings the full-width and the plain D1 into one group of 2.
    EXPECT_EQ(RunTool("tally --by text --fold " + File()).out,
              "文字  個数\n"
              "         1\n"  // the blank text

              "D1       2\n"
              "合計     3\n");
    const TResult r = RunTool("tally --by kind,colour " + File());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("線     線色1     3  20.000\n"), std::string::npos) << r.out;
}

TEST_F(TallyCommand, CsvAndJsonAgainstTheTally) {
    using namespace jww::tally;
    const TTally t = TTally::Build(jg_, {{TTallyBy::Kind}});
    const TResult csv = RunTool("tally --by kind --format csv " + File());
    EXPECT_EQ(csv.status, 0);
    // A file or a pipe gets the byte-order mark; records end in CR LF; the
    // measures' columns are always there.
    ASSERT_TRUE(csv.out.starts_with("\xEF\xBB\xBF種類,個数,長さ計,面積計\r\n")) << csv.out;
    // A measure that a kind lacks is an empty field, not 0. The circle of radius 5 has the length
    // 2 pi 5 = 31.416 and no area, so the total's area is the triangle's 4 * 3 / 2 = 6 alone, and
    // its length 5 + 5 + 10 + 31.416.
    EXPECT_NE(csv.out.find("\r\n円弧,1,31.416,\r\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\r\n３SLD,1,,6.000\r\n"), std::string::npos) << csv.out;
    EXPECT_TRUE(csv.out.ends_with("\r\n合計,11,51.416,6.000\r\n")) << csv.out;
    EXPECT_FALSE(RunTool("tally --by kind --format csv --no-bom " + File()).out.starts_with("\xEF"));

    const TResult json = RunTool("tally --by kind --format json " + File());
    EXPECT_EQ(json.status, 0);
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["EntN"], 11);
    EXPECT_EQ(j["by"], nlohmann::json::array({"kind"}));
    ASSERT_EQ(j["groups"].size(), t.Groups().size());
    for (std::size_t g = 0; g < t.Groups().size(); ++g) {
        const auto& jg = j["groups"][g];
        // Compared index by index, so the order of the groups must agree too.
        EXPECT_EQ(jg["keys"][0].get<std::string>(), ToUtf8(t.KeyTexts(g)[0]));
        EXPECT_EQ(jg["count"], t.Groups()[g].count);
        // JSON omits the member where a group has no length.
        EXPECT_EQ(jg.contains("length"), t.Groups()[g].hasLength);
        if (t.Groups()[g].hasLength) {
            EXPECT_DOUBLE_EQ(jg["length"].get<double>(), t.Groups()[g].length);
        }
    }
    EXPECT_EQ(j["total"]["count"], 11);
}

TEST_F(TallyCommand, CheckInEveryFormat) {
    using namespace jww::tally;
    const TFaults f = TFaults::Find(jg_);
    // Both entries of a pair are counted, hence 2 for one repeated line.
    ASSERT_EQ(f.Count(TFault::Duplicate), 2);  // the line both ways round
    ASSERT_EQ(f.Count(TFault::BlankText), 1);
    const TResult text = RunTool("check " + File());
    // Faults found in the drawing don't make the command fail.
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("重なり (属性も同じ)    2\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("空の文字               1\n"), std::string::npos) << text.out;
    const TResult csv = RunTool("check --format csv " + File());
    // The literal is split because a hex escape takes every hex digit after it: the "fa" of
    // "fault" would become part of \xBF.
    EXPECT_TRUE(csv.out.starts_with("\xEF\xBB\xBF" "fault,name,count\r\nduplicate,重なり (属性も同じ),2\r\n"))
        << csv.out;
    const auto j = nlohmann::json::parse(RunTool("check --format json " + File()).out);
    // Kinds of fault with no members are listed too, in the order of the enum.
    ASSERT_EQ(j["faults"].size(), static_cast<std::size_t>(kFaultCount));
    for (int32_t i = 0; i < kFaultCount; ++i) {
        const auto k = static_cast<TFault>(i);
        const auto& jf = j["faults"][static_cast<std::size_t>(i)];
        EXPECT_EQ(jf["fault"].get<std::string>(), std::string(FaultName(k)));
        const auto members = f.Members(k);
        EXPECT_EQ(jf["entities"].get<std::vector<int32_t>>(),
                  std::vector<int32_t>(members.begin(), members.end()));
    }
}

TEST_F(TallyCommand, RefusedCommandLinesAreOneLineAndStatusTwo) {
    const struct {
        std::string args;
        std::string starts;
    } cases[] = {
        {"tally --by size " + File(), "gaibu tally: --by size: not a key"},
        {"tally --by block,text " + File(), "gaibu tally: --by: at most one of"},
        {"tally --by layer,layer " + File(), "gaibu tally: --by: 'layer' given twice"},
        {"tally --by radius --precision 10 " + File(), "gaibu: --precision"},
        {"tally " + File(), "gaibu: --by is required"},
        {"tally --by block nowhere.txt", "gaibu tally: nowhere.txt: no such file"},
        {"check nowhere.txt", "gaibu check: nowhere.txt: no such file"},
        {"check --format xml " + File(), "gaibu: --format"},
    };
    for (const auto& c : cases) {
        std::string err = RunError(c.args);
        EXPECT_TRUE(err.starts_with(c.starts)) << c.args << ": " << err;
        // The newline count holds the whole message to one line, as only its start is compared
        // above.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(RunTool(c.args).status, 2) << c.args;
    }
}

TEST_F(TallyCommand, AnAreaWhollyInsideOrTouching) {
    // The two short lines lie inside; the long one, the circle and the
    // triangle cross the edge; the blocks lie beyond.
    const TResult inside = RunTool("tally --by kind --area 5,5,0,0 --format csv " + File());
    EXPECT_EQ(inside.status, 0);
    EXPECT_NE(inside.out.find("\r\n線,2,10.000,\r\n"), std::string::npos) << inside.out;
    EXPECT_EQ(inside.out.find("円弧"), std::string::npos) << inside.out;
    const TResult touching =
        RunTool("tally --by kind --area 0,0,5,5 --touching --format csv " + File());
    // Touching entities are measured whole, not cut at the edge: the long line adds its full 10,
    // and the circle its whole circumference.
    EXPECT_NE(touching.out.find("\r\n線,3,20.000,\r\n"), std::string::npos) << touching.out;
    EXPECT_NE(touching.out.find("\r\n円弧,1,31.416,\r\n"), std::string::npos) << touching.out;
    EXPECT_NE(touching.out.find("\r\n３SLD,1,,6.000\r\n"), std::string::npos) << touching.out;
    EXPECT_EQ(touching.out.find("BLOCK"), std::string::npos) << touching.out;
    // An area needs four numbers, and --touching is refused without --area.
    EXPECT_EQ(RunTool("tally --by kind --area 1,2,3 " + File()).status, 2);
    EXPECT_EQ(RunTool("tally --by kind --touching " + File()).status, 2);
}
