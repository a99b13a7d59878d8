// gaibu dump: the JSON writer on its own, then the built tool on the sample
// exchange file, on texts and numbers that JSON cannot hold as they are, on
// hostile files and on files it cannot read or output it cannot write.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tools/JsonOut.h"
#include "tests/TempDir.h"
#include "tests/ToolRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

// ---- the JSON writer -------------------------------------------------------------

std::string RealText(double v) {
    // A new writer for each value, so no comma or open bracket carries over from one case to the
    // next. With no sink given, the text stays in the writer and Text() returns it.
    TJsonOut j;
    j.Real(v);
    return j.Text();
}

// Takes a view with its own length rather than a terminated string, so a text that holds U+0000
// reaches the writer whole.
std::string StringText(std::u16string_view s) {
    TJsonOut j;
    j.String(s);
    return j.Text();
}

// JSON has no literal for an infinity or a NaN, so those three are expected in quotes, as strings.
// The other cases are bare numbers: -0.0 keeps its sign as "-0", and 5e-324, the smallest double
// above zero, keeps its one digit.
TEST(JsonOut, RealsInShortestRoundTripFormOrAsNamedStrings) {
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
        {-0.0, "-0"},
        {9100.125, "9100.125"},
        {std::numeric_limits<double>::infinity(), "\"inf\""},
        {-std::numeric_limits<double>::infinity(), "\"-inf\""},
        {std::numeric_limits<double>::quiet_NaN(), "\"nan\""},
    };
    for (const auto& c : cases) EXPECT_EQ(RealText(c.v), c.text) << c.text;
}

// The fixed seed gives the same 20,000 bit patterns on each run. Random bits, unlike random values
// from a range, spread over all exponents, so tiny and huge numbers are tried as often as ordinary
// ones.
TEST(JsonOut, EveryFiniteRealReadsBackToTheSameDouble) {
    std::mt19937_64 rng(7);
    for (int k = 0; k < 20000; ++k) {
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Patterns with all exponent bits set are infinities or NaNs, about one in 2048. They are
        // written as strings, so the number check below does not apply to them.
        if (!std::isfinite(v)) continue;
        const std::string t = RealText(v);
        ASSERT_TRUE(json::accept(t)) << t;
        double back = 0;
        const auto res = std::from_chars(t.data(), t.data() + t.size(), back);
        // The end pointer is compared as well, because from_chars also succeeds when it reads only
        // the front of the text.
        ASSERT_TRUE(res.ec == std::errc() && res.ptr == t.data() + t.size()) << t;
        // Compared by bytes, not with ==, which would let -0 pass for 0.
        ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << t;
    }
}

TEST(JsonOut, StringsBecomeUtf8WithEscapes) {
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", "\"\""},
        {u"居間 6畳", "\"居間 6畳\""},
        {u"a\"b\\c", "\"a\\\"b\\\\c\""},
        {u"\t\n\r\b\f", "\"\\t\\n\\r\\b\\f\""},
        {std::u16string(u"\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
        {std::u16string(1, u'\0'), "\"\\u0000\""},
        {u"\u00e9\u0800\uffff", "\"\xc3\xa9\xe0\xa0\x80\xef\xbf\xbf\""},
        {u"\U0001F600", "\"\xf0\x9f\x98\x80\""},                          // a surrogate pair
        {std::u16string{u'A', char16_t(0xD800), u'B'}, "\"A\\ud800B\""},  // lone high
        {std::u16string{char16_t(0xDC00), u'B'}, "\"\\udc00B\""},         // lone low
        {std::u16string{u'A', char16_t(0xDBFF)}, "\"A\\udbff\""},         // high at the end
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\"\\udc00\\ud800\""},  // reversed
    };
    for (const auto& c : cases) EXPECT_EQ(StringText(c.in), c.out) << c.out;
}

// The calls to Newline stand between two values, yet the expected text has the comma before the
// line break: [] then a comma, the break and "x". Empty objects and arrays count as values and get
// their commas too, and the break from LineEnd after the outermost object has no comma.
TEST(JsonOut, CommasKeysAndLineBreaks) {
    TJsonOut j;
    j.BeginObject();
    // The form that takes a key and a value together must give the same text as Key followed by
    // the value, which the array under "b" uses.
    j.Int("a", -3);
    j.Key("b");
    j.BeginArray();
    j.Bool(true);
    j.BeginObject();
    j.EndObject();
    j.BeginArray();
    j.EndArray();
    j.Newline();
    j.String(u"x");
    j.EndArray();
    j.Newline();
    j.Real("c", 0.5);
    j.EndObject();
    j.LineEnd();
    EXPECT_EQ(j.Text(), "{\"a\":-3,\"b\":[true,{},[],\n\"x\"],\n\"c\":0.5}\n");
}

// A small block size makes the writer spill in the middle of values and of
// long texts; what reaches the sink must be the same bytes.
TEST(JsonOut, SpillingInSmallBlocksGivesTheSameBytes) {
    // Both writers get the same calls. The last text has 499 * 20 = 9980 characters of three UTF-8
    // bytes each, 29,940 bytes, far more than a block of 64, and 64 is no multiple of three, so a
    // block may end inside a character.
    auto write = [](TJsonOut& j) {
        j.BeginArray();
        for (int k = 0; k < 500; ++k) {
            j.Int(k);
            j.Real(k / 7.0);
            j.String(std::u16string(static_cast<std::size_t>(k * 20), u'居'));
        }
        j.EndArray();
    };
    // The reference: without a sink the whole text is held in memory.
    TJsonOut mem;
    write(mem);
    std::string got;
    std::size_t blocks = 0;
    {
        TJsonOut j(
            [&](std::string_view block) {
                got += block;
                ++blocks;
                return true;
            },
            64);
        // Flush follows the last value and comes before the comparison, so that an end too short
        // to fill a block is in `got` as well.
        write(j);
        EXPECT_TRUE(j.Flush());
    }
    // The texts alone make about 7.5 million bytes, so the bound is far below what blocks of 64
    // would give. It only proves that the output did not go out in one piece.
    EXPECT_GT(blocks, 100U);  // spilled many times
    EXPECT_EQ(got, mem.Text());
}

// ---- running the tool ----------------------------------------------------------

struct TRun {
    // A value that cannot be taken for success before Dump has stored the real status.
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& p) {
    // A file that is missing or has no readable size gives an empty string instead of an
    // exception, so a caller cannot tell it from an empty file.
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (ec) return {};
    std::string s(static_cast<std::size_t>(size), '\0');
    std::ifstream in(p, std::ios::binary);
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    // Cuts the string to what was really read. If the file could not be opened the count is 0 and
    // the result is empty.
    s.resize(static_cast<std::size_t>(in.gcount()));
    return s;
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    // Binary, so that "\r\n" and the UTF-16 bytes reach the disk unchanged on platforms that
    // translate line ends. The stream closes on return, which puts the bytes in the file before
    // the tool is started.
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class DumpTool : public ::testing::Test {
protected:
    // Each test gets a folder of its own, which holds its input files and the captured output of
    // the tool.
    void SetUp() override { dir_ = testdir::Make("gaibu_dump_"); }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw when something cannot be deleted, so
        // cleaning up cannot fail a test.
        fs::remove_all(dir_, ec);
    }

    // The name is UTF-8, hence u8path. Using a name again within a test replaces the file, which
    // the loops over several inputs rely on.
    fs::path File(const std::string& name, const std::string& bytes) {
        fs::path p = dir_ / fs::u8path(name);
        WriteAll(p, bytes);
        return p;
    }

    // Runs `gaibu dump FILE`, its output going to `outTo` (a file of the
    // test's own by default).
    TRun Dump(const fs::path& file, const std::string& outTo = "") {
        // Both captures have fixed names, and the redirection truncates them, so a second run in
        // the same test does not see the output of the first.
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        using toolrun::Quote;
        // The command goes through a shell for its redirections, so each path is quoted: a name
        // such as "図面 (1).txt" would otherwise be split at the space and break on the brackets.
        const std::string cmd = Quote(toolrun::kTool) + " dump " + Quote(testdir::Utf8Name(file)) +
                                " >" + Quote(outTo.empty() ? testdir::Utf8Name(out) : outTo) +
                                " 2>" + Quote(testdir::Utf8Name(err));
        TRun r;
        r.status = toolrun::System(cmd);
        // With a target of the caller's own, `out` stays empty and the target is not read back.
        if (outTo.empty()) r.out = ReadAll(out);
        r.err = ReadAll(err);
        return r;
    }

    fs::path dir_;
};

std::string Utf16LE(std::u16string_view s) {
    // The byte-order mark, then each unit with its low byte first: 'h', U+0068, becomes 68 00.
    // Units are split one by one without looking at pairs, so lone surrogates get into the file as
    // given.
    std::string b = "\xFF\xFE";
    for (char16_t c : s) {
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>(c >> 8);
    }
    return b;
}

std::string Utf16BE(std::u16string_view s) {
    // The same with the high byte first: 'h' becomes 00 68.
    std::string b = "\xFE\xFF";
    for (char16_t c : s) {
        b += static_cast<char>(c >> 8);
        b += static_cast<char>(c & 0xFF);
    }
    return b;
}

// The escapes of lone surrogates, which the JSON parser of the tests
// refuses, become U+FFFD; the writer never escapes a valid pair.
std::string WithoutLoneSurrogates(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            if (s[i + 1] == 'u' && i + 5 < s.size() && (s[i + 2] == 'd' || s[i + 2] == 'D') &&
                std::strchr("89abcdefABCDEF", s[i + 3])) {
                r += "\\ufffd";
                // Skips five characters, and the loop's own step makes the sixth of the escape.
                i += 5;
            } else {
                r += s[i];
                r += s[++i];
            }
        } else {
            r += s[i];
        }
    }
    return r;
}

// The order matters: the entry at k is the counter of kind k + 1, and the sample's test also
// expects the keys of "counts" in this order.
const char* const kCountKeys[] = {"EntLineN", "EntCircN", "EntArcN",  "EntTextN", "EntPntN",
                                  "EntMarkN", "EntDimN",  "EntBlkN",  "EntSld2N", "EntSld3N",
                                  "EntSld4N", "EntSldCN", "EntSldEN", "EntSldON", "EntSldGN"};

// What holds for the dump of any store: table sizes, the counts adding up
// to EntN, and every entry of the order list naming the next record of its
// kind (the reader appends, so the indices of each kind run 0, 1, 2 ...).
void ExpectConsistent(const ordered_json& j) {
    EXPECT_EQ(j.at("LGrpScale").size(), 16u);
    EXPECT_EQ(j.at("Mojisyu").size(), 10u);
    EXPECT_EQ(j.at("RGB").size(), 356u);
    EXPECT_EQ(j.at("IPoints").size(), 100u);
    EXPECT_EQ(j.at("LGrpStat").size(), 16u);
    EXPECT_EQ(j.at("LGrpName").size(), 16u);
    EXPECT_EQ(j.at("LayStat").size(), 256u);
    EXPECT_EQ(j.at("LayName").size(), 256u);
    int64_t sum = 0;
    // Sixteen slots, so that kinds 1 to 15 index it directly; slot 0 is unused.
    std::vector<int64_t> next(16, 0);
    for (int k = 0; k < 15; ++k) sum += j.at("counts").at(kCountKeys[k]).get<int64_t>();
    EXPECT_EQ(j.at("EntN").get<int64_t>(), sum);
    ASSERT_EQ(j.at("entities").size(), static_cast<std::size_t>(sum));
    for (const auto& e : j.at("entities")) {
        const int kind = e.at("kind").get<int>();
        // Must come before the next check, which uses `kind` as an index into `next`.
        ASSERT_TRUE(kind >= 1 && kind <= 15) << e.dump();
        // The slot holds the index expected next and moves on after the comparison. Kinds 1, 2, 1
        // in the list must therefore carry the indices 0, 0, 1.
        ASSERT_EQ(e.at("index").get<int64_t>(), next[static_cast<std::size_t>(kind)]++) << e.dump();
        ASSERT_TRUE(e.contains("att")) << e.dump();
    }
    // The sum alone would still fit if two counters were wrong by opposite amounts, so each
    // counter is compared with the number of entries seen of its kind.
    for (int k = 1; k <= 15; ++k)
        EXPECT_EQ(next[static_cast<std::size_t>(k)],
                  j.at("counts").at(kCountKeys[k - 1]).get<int64_t>())
            << kCountKeys[k - 1];
}

// The pointer leads into `j` and holds only while `j` lives unchanged. It is null when no entry
// has that kind and index.
const ordered_json* FindEntity(const ordered_json& j, int kind, int index) {
    for (const auto& e : j.at("entities"))
        if (e.at("kind") == kind && e.at("index") == index) return &e;
    return nullptr;
}

// ---- the sample ------------------------------------------------------------------

class SampleDump : public DumpTool {
protected:
    void SetUp() override {
        // The base class goes first, because Dump writes its captures into the folder made there.
        DumpTool::SetUp();
        run_ = Dump(JWW_SOURCE_DIR "/examples/JWC_TEMP.TXT");
        // A fatal failure here leaves SetUp, so the output of a failed run is not parsed, and
        // googletest then skips the test's body.
        ASSERT_EQ(run_.status, 0) << run_.err;
        j_ = ordered_json::parse(run_.out);
    }
    TRun run_;
    ordered_json j_;
};

TEST_F(SampleDump, HasEveryKeyInOrderAndConsistentTables) {
    EXPECT_EQ(run_.err, "");
    const std::vector<std::string> keys = {
        "MojiCode", "Jikukaku", "ZumenFile", "LGrpScale", "ZumenXsize", "ZumenYsize", "Mojisyu",
        "RGB",      "Zusun",    "AreaX1",    "AreaY1",    "AreaX2",     "AreaY2",     "CurLGrp",
        "CurLay",   "CurCol",   "CurLtp",    "CurWid",    "CurMjs",     "CurMjsW",    "CurMjsH",
        "CurMjsD",  "CurMjsC",  "CurFont",   "IPoints",   "IPointN",    "WidF",       "LGrpStat",
        "LGrpName", "LayStat",  "LayName",   "EntN",      "counts",     "EntSunLine", "entities"};
    // The order can be checked only because ordered_json keeps the members as they were written;
    // plain json would sort them by name.
    std::vector<std::string> got;
    for (const auto& [k, v] : j_.items()) got.push_back(k);
    EXPECT_EQ(got, keys);
    std::vector<std::string> countKeys;
    for (const auto& [k, v] : j_.at("counts").items()) countKeys.push_back(k);
    EXPECT_EQ(countKeys, std::vector<std::string>(std::begin(kCountKeys), std::end(kCountKeys)));
    ExpectConsistent(j_);
}

TEST_F(SampleDump, SettingsTablesAndCurrentAttributes) {
    // A const reference, so that looking up a key cannot add it to the parsed dump.
    const ordered_json& j = j_;
    EXPECT_EQ(j["MojiCode"], false);
    EXPECT_EQ(j["ZumenFile"], "C:\\JWW\\図面\\木造2階建住宅 1F平面図.jww");
    EXPECT_EQ(j["LGrpScale"][3], 100);
    EXPECT_EQ(j["LGrpScale"][15], 100);
    EXPECT_EQ(j["ZumenXsize"], 420);
    EXPECT_EQ(j["ZumenYsize"], 297);
    EXPECT_EQ(j["Mojisyu"][0], ordered_json::parse(R"({"W":2,"H":2,"D":0,"C":1})"));
    EXPECT_EQ(j["Mojisyu"][9], ordered_json::parse(R"({"W":10,"H":10,"D":2,"C":7})"));
    EXPECT_EQ(j["RGB"][1], 16776960);    // entry 2
    EXPECT_EQ(j["RGB"][101], 255);       // entry 102, an SXF colour
    EXPECT_EQ(j["RGB"][355], 12355568);  // entry 356, the last
    EXPECT_EQ(j["AreaX1"], -1500);
    EXPECT_EQ(j["AreaY2"], 8780);
    EXPECT_EQ(j["CurLGrp"], 1);
    EXPECT_EQ(j["CurCol"], 2);
    EXPECT_EQ(j["CurMjs"], 3);
    EXPECT_EQ(j["CurFont"], "ＭＳ ゴシック");
    EXPECT_EQ(j["IPointN"], 5);
    EXPECT_EQ(j["IPoints"][0], ordered_json::parse(R"({"flg":false,"x":0,"y":0,"sta":0})"));
    EXPECT_EQ(j["IPoints"][2], ordered_json::parse(R"({"flg":true,"x":9100,"y":0,"sta":2})"));
    EXPECT_EQ(j["IPoints"][4], ordered_json::parse(R"({"flg":true,"x":0,"y":7280,"sta":1})"));
    EXPECT_EQ(j["WidF"], true);
    EXPECT_EQ(j["LGrpStat"], ordered_json::parse("[1,3,2,1,0,0,0,0,0,0,0,0,0,0,0,1]"));
    EXPECT_EQ(j["LGrpName"][1], "1階平面図");
    EXPECT_EQ(j["LGrpName"][14], "下書き");
    // The layer tables are flat, sixteen entries to a group: group 1, layer 2 is at 16 + 2, and
    // group 15, layer 0 at 15 * 16 = 240.
    EXPECT_EQ(j["LayStat"][16 + 2], 2);
    EXPECT_EQ(j["LayStat"][16 + 7], 0);
    EXPECT_EQ(j["LayName"][16 + 4], "家具・設備");
    EXPECT_EQ(j["LayName"][15 * 16], "図枠 A3");
    EXPECT_EQ(j["EntSunLine"]["y1"], -1400);
}

TEST_F(SampleDump, CountsOfEveryKind) {
    // The fifteen counts below add up to this: 46 + 4 + 5 + 8 + 6 + 2 + 4 + 3 for the first eight
    // kinds is 78, and the seven kinds from EntSld2N on add 9.
    EXPECT_EQ(j_["EntN"], 87);
    EXPECT_EQ(j_["counts"],
              ordered_json::parse(R"({"EntLineN":46,"EntCircN":4,"EntArcN":5,"EntTextN":8,
        "EntPntN":6,"EntMarkN":2,"EntDimN":4,"EntBlkN":3,"EntSld2N":1,"EntSld3N":2,"EntSld4N":2,
        "EntSldCN":1,"EntSldEN":1,"EntSldON":1,"EntSldGN":1})"));
}

// One record of every kind, whole: the field names and values as the
// host's lines give them.
TEST_F(SampleDump, OneRecordOfEveryKind) {
    // `index` counts from 0 within its kind, not along the whole list. The fields are given in the
    // order the tool writes them, and a record of kind 7 holds a whole line and a whole text, each
    // with its own "att".
    const struct {
        int kind, index;
        const char* fields;  // without kind and index
    } cases[] = {
        {1, 14, R"J({"att":{"IPNo":5,"LGrp":1,"Lay":0,"Col":2,"Ltp":1,"Wid":3,"Attr":0},
                  "CrvNo":0,"x1":4490,"y1":60,"x2":4490,"y2":2780})J"},
        {1, 22, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":0,"Col":105,"Ltp":31,"Wid":3,"Attr":10},
                  "CrvNo":3,"x1":-900,"y1":-900,"x2":10000,"y2":-900})J"},
        {2, 2, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":5,"Col":115,"Ltp":35,"Wid":2,"Attr":0},
                 "cx":10300,"cy":500,"cr":400})J"},
        {3, 3, R"J({"att":{"IPNo":2,"LGrp":1,"Lay":1,"Col":3,"Ltp":1,"Wid":1,"Attr":0},
                 "cx":9040,"cy":1820,"cr":1200,"sa":90,"ea":180,"he":0.6,"ka":15})J"},
        {4, 3, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":3,"Col":5,"Ltp":1,"Wid":0,"Attr":0},
                 "no":0,"cc":0,"cn":0,"mw":5,"mh":5,"md":0.5,"x1":5000,"y1":4200,"x2":1,"y2":0,
                 "fo":"ＭＳ 明朝","st":"寝室 8畳 (収納付)"})J"},
        {4, 6, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":3,"Col":5,"Ltp":1,"Wid":0,"Attr":16},
                 "no":7,"cc":0,"cn":7,"mw":6,"mh":6,"md":1,"x1":300,"y1":6900,"x2":1,"y2":0,
                 "fo":"ＭＳ 明朝","st":"※寸法は壁芯 \"mm\""})J"},
        {5, 1, R"J({"att":{"IPNo":0,"LGrp":0,"Lay":0,"Col":5,"Ltp":4,"Wid":0,"Attr":0},
                 "px":4550,"py":0})J"},
        {6, 1, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":4,"Col":3,"Ltp":1,"Wid":1,"Attr":0},
                 "px":9800,"py":-800,"bai":2,"ang":45,"cod":1})J"},
        {7, 2, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":2,"Col":1,"Ltp":1,"Wid":0,"Attr":0},
                 "lin":{"att":{"IPNo":0,"LGrp":1,"Lay":2,"Col":1,"Ltp":1,"Wid":0,"Attr":0},
                        "CrvNo":0,"x1":-1000,"y1":0,"x2":-1000,"y2":7280},
                 "txt":{"att":{"IPNo":0,"LGrp":1,"Lay":2,"Col":1,"Ltp":1,"Wid":0,"Attr":0},
                        "no":2,"cc":0,"cn":2,"mw":2.5,"mh":2.5,"md":0,"x1":-1050,"y1":3640,
                        "x2":0,"y2":1,"fo":"ＭＳ ゴシック","st":"7280"}})J"},
        {8, 1, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":4,"Col":4,"Ltp":1,"Wid":1,"Attr":0},
                 "px":7000,"py":6400,"nam":"システムキッチン I型2550"})J"},
        {9, 0, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":6,"Col":10,"Ltp":1,"Wid":1,"Attr":0},
                 "Color":12632256,"x1":4490,"y1":-60,"x2":4610,"y2":-60})J"},
        {10, 1, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":6,"Col":10,"Ltp":1,"Wid":1,"Attr":0},
                  "Color":12632256,"x1":9040,"y1":-60,"x2":9160,"y2":-60,"x3":9160,"y3":60})J"},
        {11, 0, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":6,"Col":10,"Ltp":1,"Wid":1,"Attr":0},
                  "Color":12632256,"x1":-60,"y1":-60,"x2":60,"y2":-60,"x3":60,"y3":60,
                  "x4":-60,"y4":60})J"},
        {12, 0, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":6,"Col":10,"Ltp":1,"Wid":1,"Attr":0},
                  "Color":255,"cx":2275,"cy":1820,"cr":300,"he":1,"ka":0,"sa":0,"da":360,"fl":0})J"},
        {13, 0, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":6,"Col":10,"Ltp":1,"Wid":1,"Attr":0},
                  "Color":255,"cx":2275,"cy":1820,"cr":300,"he":0.6,"ka":0,"sa":0,"da":180,
                  "fl":100})J"},
        {14, 0, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":6,"Col":10,"Ltp":1,"Wid":1,"Attr":0},
                  "Color":40960,"cx":6300,"cy":5500,"cr":500,"he":1,"ka":0,"sa":0,"da":360,
                  "ri":250})J"},
        {15, 0, R"J({"att":{"IPNo":0,"LGrp":1,"Lay":6,"Col":10,"Ltp":1,"Wid":1,"Attr":0},
                  "Color":40960,"cx":6300,"cy":5500,"cr":500,"he":1,"ka":0,"sa":90,"da":270,
                  "ri":0})J"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
        const ordered_json* e = FindEntity(j_, c.kind, c.index);
        ASSERT_NE(e, nullptr);
        ordered_json want = {{"kind", c.kind}, {"index", c.index}};
        const ordered_json fields = ordered_json::parse(c.fields);
        // Appended after kind and index, so the expected object has those two first and the
        // record's fields behind them.
        for (const auto& [k, v] : fields.items()) want[k] = v;
        // ordered_json compares member order too: the record's own order
        EXPECT_EQ(*e, want);
    }
}

// ---- numbers and texts JSON cannot hold as they are ----------------------------

TEST_F(DumpTool, NonFiniteRealsAreNamedStrings) {
    // 1e999 is beyond the largest double and reads as infinity, while 1e-999 is below the smallest
    // and reads as zero. The last line of the input, four bare numbers, becomes a line segment.
    const TRun r = Dump(File("inf.txt", "hk 1e999\r\nhzs -1e999 5\r\n1e999 0 -1e999 1e-999\r\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"Jikukaku\":\"inf\""), std::string::npos);
    const ordered_json j = ordered_json::parse(r.out);
    EXPECT_EQ(j["Jikukaku"], "inf");
    EXPECT_EQ(j["ZumenXsize"], "-inf");
    EXPECT_EQ(j["ZumenYsize"], 5);
    const auto& e = j["entities"].at(0);
    EXPECT_EQ(e["x1"], "inf");
    EXPECT_EQ(e["x2"], "-inf");
    EXPECT_EQ(e["y2"].get<double>(), 0.0);
}

TEST_F(DumpTool, Utf16TextsKeepSurrogates) {
    // Three records: a text with a lone high surrogate, a block whose name is a lone low one, and
    // a text with a valid pair, a backslash and a tab at its end. The lone units are added as
    // char16_t values because a literal cannot spell them.
    const std::u16string text = std::u16string(u"ch 0 0 1 0 \"A") + char16_t(0xD800) + u"B\r\n" +
                                u"BL 1 2 " + char16_t(0xDC00) + u"\r\n" +
                                u"ch 0 0 1 0 \"\U0001F600 \\ \t" + u"\r\n";
    for (const auto& bytes : {Utf16LE(text), Utf16BE(text)}) {
        const TRun r = Dump(File("u16.txt", bytes));
        ASSERT_EQ(r.status, 0) << r.err;
        // Looked for in the raw output, because the replacement further down removes the
        // difference between the two surrogates.
        EXPECT_NE(r.out.find("\"st\":\"A\\ud800B\""), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\"nam\":\"\\udc00\""), std::string::npos);
        const ordered_json j = ordered_json::parse(WithoutLoneSurrogates(r.out));
        EXPECT_EQ(j["entities"][2]["st"], "\U0001F600 \\ \t");
        EXPECT_EQ(j["EntN"], 3);
    }
}

TEST_F(DumpTool, Utf8PathsAndTheUtf8Mark) {
    // The mark can stand directly before "lc3" in the literal because l is no hex digit; a letter
    // from a to f would be read as part of the \xBF escape.
    const TRun r = Dump(File("図面 (1).txt", "\xEF\xBB\xBFlc3\r\nch 0 0 1 0 \"居間\r\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    const ordered_json j = ordered_json::parse(r.out);
    EXPECT_EQ(j["MojiCode"], true);
    EXPECT_EQ(j["entities"][0]["st"], "居間");
}

// ---- hostile files ---------------------------------------------------------------

std::string RandomBytes(std::size_t n, uint32_t seed) {
    // The generator's sequence is fixed by the standard, so a seed gives the same bytes on each
    // platform and a failure can be repeated.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

TEST_F(DumpTool, HostileFilesGiveValidJson) {
    std::string tokens = "hrgb";
    // Value k is 7 * k, so the last of the 356 table entries must be 355 * 7 = 2485, and the
    // thousands of values after it must neither spill into other tables nor become records.
    for (int k = 0; k < 10000; ++k) (tokens += ' ') += std::to_string(k * 7);
    // Unlike a line of four numbers, this one must give no record: the check expects EntN to be 1,
    // from the circle on the line after it.
    std::string plainTokens;
    for (int k = 0; k < 10000; ++k) plainTokens += std::to_string(k) + ".5 ";
    std::string random = RandomBytes(1u << 20, 1);
    random[0] = 'x';  // no byte-order mark: the code page 932 path

    const struct {
        const char* name;
        std::string bytes;
        std::function<void(const ordered_json&)> check;
    } cases[] = {
        {"random bytes", random, nullptr},
        {"random UTF-16 LE", "\xFF\xFE" + RandomBytes(1u << 20, 2), nullptr},
        {"random UTF-16 BE", "\xFE\xFF" + RandomBytes((1u << 20) + 1, 3), nullptr},
        {"10,000 values after hrgb", tokens + "\r\n",
         [](const ordered_json& j) {
             EXPECT_EQ(j["RGB"][0], 0);
             EXPECT_EQ(j["RGB"][355], 355 * 7);
             EXPECT_EQ(j["EntN"], 0);
         }},
        {"10,000 numbers on a line", plainTokens + "\r\nci 1 2 3\r\n",
         [](const ordered_json& j) { EXPECT_EQ(j["EntN"], 1); }},
        {"odd-length UTF-16 LE", Utf16LE(u"hk 1\r\nci 0 0 5\r\n") + "\x41",
         [](const ordered_json& j) {
             EXPECT_EQ(j["Jikukaku"], 1);
             EXPECT_EQ(j["counts"]["EntCircN"], 1);
         }},
        {"odd-length UTF-16 BE", Utf16BE(u"hk 1\r\n") + "\x41",
         [](const ordered_json& j) { EXPECT_EQ(j["Jikukaku"], 1); }},
        {"NUL bytes and control characters", std::string("ch 0 0 1 0 \"a\0b\x01\x1b", 17) + "\n",
         [](const ordered_json& j) {
             // The length is given because the constructor would otherwise stop at the NUL and
             // compare with "a" alone.
             EXPECT_EQ(j["entities"][0]["st"], std::string("a\0b\x01\x1b", 5));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun r = Dump(File("hostile.txt", c.bytes));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // Random UTF-16 is bound to contain lone surrogates, whose escapes the parser would refuse
        // although the rest of the text is valid.
        const std::string out = WithoutLoneSurrogates(r.out);
        ASSERT_TRUE(ordered_json::accept(out));
        const ordered_json j = ordered_json::parse(out);
        ExpectConsistent(j);
        // The random inputs have no check of their own, and calling an empty std::function would
        // throw.
        if (c.check) c.check(j);
    }
}

// A line of 50 MB. Its text is checked on the raw bytes and then cut out, so
// that the parser checks the rest without a 50 MB copy.
TEST_F(DumpTool, FiftyMegabyteLine) {
    const std::size_t k50MB = 50u << 20;
    const std::string xs(k50MB, 'x');
    // The text ends in a quote and a backslash, which the dump must escape, and a point follows on
    // the next line to show that reading goes on after the long one.
    TRun r = Dump(File("long.txt", "ch 0 0 1 0 \"" + xs + "\"\\\r\npt 1 2\r\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = std::move(r.out);
    const std::size_t at = out.find("\"st\":\"" + xs + "\\\"\\\\\"");
    ASSERT_NE(at, std::string::npos);
    // `"st":"` is six characters long, so the cut begins at the first x and leaves only the two
    // escaped characters in the string.
    out.erase(at + 6, k50MB);
    const ordered_json j = ordered_json::parse(out);
    ExpectConsistent(j);
    EXPECT_EQ(j["entities"][0]["st"], "\"\\");
    EXPECT_EQ(j["entities"][1]["kind"], 5);
}

// ---- files it cannot read, output it cannot write ----------------------------------

TEST_F(DumpTool, MissingFileIsStatusTwoWithAMessage) {
    // a file that is not there, one in a folder that is not there, a folder
    for (const fs::path& p : {dir_ / "missing.txt", dir_ / fs::u8path("フォルダ/なし.txt"), dir_}) {
        SCOPED_TRACE(testdir::Utf8Name(p));
        const TRun r = Dump(p);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The message has to name the path that failed, and standard output stays empty, so a
        // caller does not get half a document.
        EXPECT_NE(r.err.find(testdir::Utf8Name(p)), std::string::npos) << r.err;
    }
}

TEST_F(DumpTool, OutputThatCannotBeWrittenIsStatusTwo) {
    // /dev/full is a Linux device on which each write fails as if the disk were full. The input
    // itself is readable, so the status here comes from the output.
    const TRun r = Dump(JWW_SOURCE_DIR "/examples/JWC_TEMP.TXT", "/dev/full");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err, "");
}

TEST_F(DumpTool, EmptyFileGivesTheInitialStore) {
    const TRun r = Dump(File("empty.txt", ""));
    ASSERT_EQ(r.status, 0) << r.err;
    const ordered_json j = ordered_json::parse(r.out);
    // The consistency rules hold without any records too: the tables have their full size, and all
    // the counts and the list are empty.
    ExpectConsistent(j);
    EXPECT_EQ(j["ZumenXsize"], 1189);
    EXPECT_EQ(j["Mojisyu"][4], ordered_json::parse(R"({"W":3,"H":3,"D":0,"C":2})"));
    EXPECT_EQ(j["CurFont"], "");
    EXPECT_EQ(j["EntSunLine"], ordered_json::parse(R"({"att":{"IPNo":0,"LGrp":0,"Lay":0,"Col":1,
        "Ltp":1,"Wid":0,"Attr":0},"CrvNo":0,"x1":0,"y1":0,"x2":1,"y2":0})"));
    // Compared with an explicit empty array, because a default ordered_json is null and would not
    // be equal to [].
    EXPECT_EQ(j["entities"], ordered_json::array());
}

}  // namespace
