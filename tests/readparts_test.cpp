// Reading the exchange file in parts (OpenTempFileInParts): the parts hold,
// one after another, the very entities of a whole read, in its order and
// with its attributes; the running state goes on across the boundaries; the
// store after the last part is a whole read's but for its entities; and the
// arrays keep their memory from part to part.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "bench/gen/GenExchange.h"
#include "gaibu/JwwFields.h"
#include "gaibu/JwwKinds.h"
#include "gaibu/read/LinePipeline.h"
#include "tests/CaseName.h"
#include "tests/ReaderTestUtil.h"

namespace {

using namespace readertest;
using jww::ForEachKind;
using jww::VisitKind;

// ---- field-by-field comparison, doubles bit for bit -----------------------

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

// A record's fields as name and value, in the order of JwwFields.h; a
// record inside it as its own fields ("att.Col"), a text as UTF-8.
using TFieldValue = std::variant<int64_t, uint64_t, std::string>;  // integer, double's bits, text
using TFieldList = std::vector<std::pair<std::string, TFieldValue>>;

struct TFieldLister {
    TFieldList& out;
    std::string prefix;

    void operator()(std::string_view k, double v) { Add(k, Bits(v)); }
    template <class I>
    requires std::is_integral_v<I>
    void operator()(std::string_view k, I v) { Add(k, static_cast<int64_t>(v)); }
    void operator()(std::string_view k, const std::u16string& v) { Add(k, ToUtf8(v)); }
    template <jww::FieldRecord R>
    void operator()(std::string_view k, const R& r) {
        jww::VisitFields(TFieldLister{out, prefix + std::string(k) + "."}, r);
    }
    void Add(std::string_view k, TFieldValue v) {
        out.emplace_back(prefix + std::string(k), std::move(v));
    }
};

template <jww::FieldRecord R>
TFieldList Fields(const R& r) {
    TFieldList out;
    jww::VisitFields(TFieldLister{out, {}}, r);
    return out;
}

// Compares the first n elements only, since an array may be longer than the count of records in
// use.
template <class A>
void ExpectSameArray(const A& a, const A& b, std::size_t n, const char* what) {
    // Both lengths are checked before any element is read. A failed ASSERT ends only this
    // function, and the caller goes on.
    ASSERT_LE(n, a.size()) << what;
    ASSERT_LE(n, b.size()) << what;
    for (std::size_t i = 0; i < n; ++i) {
        // The choice must be made at compile time, as numbers and strings have no Fields overload
        // and the last branch would not compile for them. Numbers are compared with ==, so an
        // array of doubles should go through Bits instead, as LGrpScale does below.
        if constexpr (std::is_arithmetic_v<std::remove_cvref_t<decltype(a[i])>>)
            ASSERT_EQ(a[i], b[i]) << what << " " << i;
        else if constexpr (std::is_same_v<std::remove_cvref_t<decltype(a[i])>, std::u16string>)
            ASSERT_EQ(ToUtf8(a[i]), ToUtf8(b[i])) << what << " " << i;
        else
            ASSERT_EQ(Fields(a[i]), Fields(b[i])) << what << " " << i;
    }
}

// Everything a read sets: settings, tables, current attributes, the running
// state and the entities.
void ExpectSameStore(TJGdata& a, TJGdata& b) {
    EXPECT_EQ(a.MojiCode, b.MojiCode);
    EXPECT_EQ(Bits(a.Jikukaku), Bits(b.Jikukaku));
    EXPECT_EQ(ToUtf8(a.ZumenFile), ToUtf8(b.ZumenFile));
    // Compared by bits here and not through ExpectSameArray, whose number branch uses ==.
    for (std::size_t k = 0; k < a.LGrpScale.size(); ++k)
        EXPECT_EQ(Bits(a.LGrpScale[k]), Bits(b.LGrpScale[k])) << k;
    EXPECT_EQ(std::make_tuple(Bits(a.ZumenXsize), Bits(a.ZumenYsize), a.Zusun, Bits(a.AreaX1),
                              Bits(a.AreaY1), Bits(a.AreaX2), Bits(a.AreaY2)),
              std::make_tuple(Bits(b.ZumenXsize), Bits(b.ZumenYsize), b.Zusun, Bits(b.AreaX1),
                              Bits(b.AreaY1), Bits(b.AreaX2), Bits(b.AreaY2)));
    for (std::size_t k = 0; k < a.Mojisyu.size(); ++k)
        EXPECT_EQ(Fields(a.Mojisyu[k]), Fields(b.Mojisyu[k])) << k;
    EXPECT_EQ(a.RGB, b.RGB);
    EXPECT_EQ(std::make_tuple(a.CurLGrp, a.CurLay, a.CurCol, a.CurLtp, a.CurWid, a.CurMjs,
                              Bits(a.CurMjsW), Bits(a.CurMjsH), Bits(a.CurMjsD), a.CurMjsC,
                              ToUtf8(a.CurFont), a.IPointN, a.WidF),
              std::make_tuple(b.CurLGrp, b.CurLay, b.CurCol, b.CurLtp, b.CurWid, b.CurMjs,
                              Bits(b.CurMjsW), Bits(b.CurMjsH), Bits(b.CurMjsD), b.CurMjsC,
                              ToUtf8(b.CurFont), b.IPointN, b.WidF));
    // What the next line of a file would depend on. The flags belong to it: if one differed, a
    // later first command would set a Cur member in one store and not in the other.
    const auto running = [](TJGdata& d) {
        return std::make_tuple(
            A::w_FlgLGrp(d), A::w_FlgLay(d), A::w_FlgCol(d), A::w_FlgLtp(d), A::w_FlgWid(d),
            A::w_FlgMjs(d), A::w_IPNo(d), A::w_LGrp(d), A::w_Lay(d), A::w_Col(d), A::w_Ltp(d),
            A::w_Wid(d), A::w_Mjs(d), Bits(A::w_MjsW(d)), Bits(A::w_MjsH(d)), Bits(A::w_MjsD(d)),
            A::w_MjsC(d), A::w_Mbs(d), ToUtf8(A::w_Font(d)), A::w_Attr(d), A::w_CrvNo(d),
            A::w_CrvFl(d), A::w_DimFl(d), A::w_PtCol(d), A::w_SlCol(d));
    };
    EXPECT_EQ(running(a), running(b));
    // The lengths are those of the tables: point indices up to 99, 16 layer groups, and 16 * 16 =
    // 256 layers.
    ExpectSameArray(a.IPoints, b.IPoints, 100, "IPoints");
    ExpectSameArray(a.LGrpStat, b.LGrpStat, 16, "LGrpStat");
    ExpectSameArray(a.LGrpName, b.LGrpName, 16, "LGrpName");
    ExpectSameArray(a.LayStat, b.LayStat, 256, "LayStat");
    ExpectSameArray(a.LayName, b.LayName, 256, "LayName");
    EXPECT_EQ(Fields(a.EntSunLine), Fields(b.EntSunLine));

    // Fatal, because the loop below uses a's count to index both order lists.
    ASSERT_EQ(a.EntN, b.EntN);
    for (std::size_t i = 0; i < static_cast<std::size_t>(a.EntN); ++i) {
        // An entry is a kind, yn, and the record's number within that kind, so this checks the
        // order across kinds; the records themselves follow below.
        ASSERT_EQ(std::make_pair(a.EntNo[i].yn, a.EntNo[i].no),
                  std::make_pair(b.EntNo[i].yn, b.EntNo[i].no))
            << "entry " << i;
    }
    // Kinds are numbered from 1, so the loop includes kJwwKindCount.
    for (int32_t yn = 1; yn <= kJwwKindCount; ++yn) {
        VisitKind(a, yn, [&](auto kind, const auto& arr, int32_t n) {
            VisitKind(b, yn, [&](auto, const auto& brr, int32_t bn) {
                // The inner lambda is compiled for each pairing of record types, and
                // ExpectSameArray accepts only two arrays of one type. At run time both visits get
                // the same yn, so the pairing that runs is a matching one.
                if constexpr (std::is_same_v<decltype(arr), decltype(brr)>) {
                    ASSERT_EQ(n, bn) << "kind " << yn;
                    ExpectSameArray(arr, brr, static_cast<std::size_t>(n), "record of kind");
                }
                (void)kind;
            });
        });
    }
}

// ---- the parts joined back into one store ---------------------------------

// Appends a part's entities to `to`: its order list with each record
// number moved past the records of that kind already there, and its records.
void Join(TJGdata& to, const TJGdata& part) {
    // One extra slot lets the kind number, which starts at 1, serve as the index; slot 0 stays
    // unused.
    std::array<int32_t, kJwwKindCount + 1> offset{};
    // Taken before anything is appended, so all entries of this part are shifted by the counts
    // from before it.
    ForEachKind(to, [&](auto kind, const auto&, int32_t n) {
        offset[static_cast<std::size_t>(kind.value)] = n;
    });
    for (std::size_t i = 0; i < static_cast<std::size_t>(part.EntN); ++i) {
        const TJwwEntNo e = part.EntNo[i];
        // Checked first because yn indexes offset on the next line.
        ASSERT_TRUE(e.yn >= 1 && e.yn <= kJwwKindCount) << i;
        to.SetEntNo(e.yn, e.no + offset[static_cast<std::size_t>(e.yn)]);
    }
    ForEachKind(to, [&](auto kind, auto& arr, int32_t& n) {
        VisitKind(part, static_cast<int32_t>(kind.value), [&](auto, const auto& from, int32_t m) {
            // Only the pairing of equal array types may compile to a copy; for the others the body
            // is empty.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(arr)>,
                                         std::remove_cvref_t<decltype(from)>>) {
                arr.SetLength(static_cast<std::size_t>(n + m));
                // The records are copied, as the part belongs to the reading store, which fills
                // the same arrays again for the next part.
                for (int32_t j = 0; j < m; ++j)
                    arr[static_cast<std::size_t>(n + j)] = from[static_cast<std::size_t>(j)];
                // Raised last, since the copy above still needs the old count as its starting
                // point.
                n += m;
            }
        });
    });
}

// Moves the joined entities into the store that the read left, in place of
// its last part.
void TakeEntities(TJGdata& into, TJGdata& from) {
    // Swapping avoids copying all the records; the last part ends up in from, which has no further
    // use for it.
    std::swap(into.EntNo, from.EntNo);
    std::swap(into.EntN, from.EntN);
    ForEachKind(into, [&](auto kind, auto& arr, int32_t& n) {
        VisitKind(from, static_cast<int32_t>(kind.value), [&](auto, auto& other, int32_t& m) {
            // Both stores are passed as non-const, so equal kinds give equal reference types and
            // the plain comparison is enough.
            if constexpr (std::is_same_v<decltype(arr), decltype(other)>) {
                std::swap(arr, other);
                std::swap(n, m);
            }
        });
    });
}

// Sizes below 1 must behave like 1. INT32_MAX is more than the files hold, so everything comes in
// a single part, and the small sizes put boundaries at many different places.
constexpr int32_t kPartSizes[] = {-1, 0, 1, 2, 7, 1000, INT32_MAX};

// Runs f with files read on this thread, then with files read through the
// converting threads (LinePipeline.h), whatever their size.
void ForBothWays(const std::function<void()>& f) {
    for (const bool threads : {false, true}) {
        SCOPED_TRACE(threads ? "converting threads" : "one thread");
        // The setter returns the previous threshold. With 0 a file of any size goes through the
        // threads; with the largest value none does.
        const int64_t before =
            jww::detail::SetPipelineBytes(threads ? 0 : std::numeric_limits<int64_t>::max());
        f();
        // The threshold is shared by the whole program, so it is put back, or later tests would
        // run with the one set here.
        jww::detail::SetPipelineBytes(before);
    }
}

// Reads the file whole and in parts of every size above, and expects the
// parts, joined, to give the whole read's store; every part but the last
// to hold just its size of entities; and the order list to stay in one
// place from part to part.
void ExpectPartsMakeTheWhole(const std::u16string& fn) {
    TJGdata whole;
    // May be false for some inputs; the reads in parts must then give the same answer.
    const bool read = whole.OpenTempFile(fn);
    for (const int32_t size : kPartSizes) {
        SCOPED_TRACE(testing::Message() << "parts of " << size);
        // The size that the reader should really use: -1 and 0 count as 1.
        const int32_t n = size < 1 ? 1 : size;
        TJGdata d;
        TJGdata joined;
        std::vector<int32_t> sizes;
        // The address of the order list at the first part. If a later part has another address,
        // the list was allocated again.
        const TJwwEntNo* order = nullptr;
        const bool readInParts = d.OpenTempFileInParts(fn, size, [&](const TJGdata& part) {
            // The callback gets the reading store itself and not a copy, so a caller who wants to
            // keep the entities must copy them before returning.
            ASSERT_EQ(&part, &d);
            // The encoding is already settled when the first part is handed over.
            EXPECT_EQ(part.MojiCode, whole.MojiCode);
            if (order == nullptr)
                order = part.EntNo.data();
            else
                EXPECT_EQ(part.EntNo.data(), order) << "part " << sizes.size();
            sizes.push_back(part.EntN);
            Join(joined, part);
        });
        ASSERT_EQ(readInParts, read);
        // An unreadable file gives no parts, so there is nothing to join or compare.
        if (!read) continue;
        // Even a file without entities leads to one call, with an empty part.
        ASSERT_FALSE(sizes.empty());
        for (std::size_t k = 0; k + 1 < sizes.size(); ++k) ASSERT_EQ(sizes[k], n) << k;
        // The last part is always smaller than n and may be empty: 4 entities in parts of 2 come
        // as 2, 2 and 0, while 3 come as 2 and 1. A caller can thus tell the end by the size.
        EXPECT_LT(sizes.back(), n);
        // After the read, d has the final settings and running state but only the last part's
        // entities. Putting the joined ones in their place makes it comparable with the whole
        // read.
        TakeEntities(d, joined);
        ExpectSameStore(whole, d);
    }
}

struct TFileCase {
    const char* name;
    // A function, so the bytes are made when the test runs and not while the table is built at
    // program start.
    std::function<std::string()> bytes;
};

// The drawing's text, for writing it in other encodings.
std::u16string MixedDrawingText() {
    std::u16string s;
    // Starting from the code page 932 bytes keeps the drawing the same in all three encodings, so
    // the rows differ only in how the file is decoded.
    AnsiToUtf16(MixedDrawingCp932(), s);
    return s;
}

std::string FileBytes(const std::filesystem::path& p) {
    // Binary mode keeps the line endings as they are in the file; text mode would change them on
    // Windows.
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The last two rows have no entities, so with any part size they end in a single empty part, and
// the test then rests on the settings and state alone.
const TFileCase kFiles[] = {
    {"Sample", [] { return FileBytes(JWW_SOURCE_DIR "/examples/JWC_TEMP.TXT"); }},
    {"MixedDrawing", [] { return MixedDrawingCp932(); }},
    {"MixedDrawingUtf8", [] { return "\xEF\xBB\xBF" + ToUtf8(MixedDrawingText()); }},
    {"MixedDrawingUtf16", [] { return Utf16Bytes(MixedDrawingText(), false); }},
    {"Generated", [] { return GenerateExchange(3000, 7); }},
    {"GeneratedVaried", [] { return GenerateExchange(3000, 7, TGenMix::kVaried); }},
    {"Empty", [] { return std::string(); }},
    {"SettingsOnly", [] { return std::string("hk 5\r\nlg3\r\nlc4\r\nbz\r\n"); }},
};

class Files : public ::testing::TestWithParam<TFileCase> {};

TEST_P(Files, PartsJoinedAreTheWholeRead) {
    ScratchDir dir;
    const auto fn = dir.Write("JWC_TEMP.TXT", GetParam().bytes());
    // The file is written once and read both ways, so the two runs see the same bytes.
    ForBothWays([&] { ExpectPartsMakeTheWhole(fn); });
}

INSTANTIATE_TEST_SUITE_P(ReadInParts, Files, ::testing::ValuesIn(kFiles),
                         [](const auto& p) { return std::string(p.param.name); });

// The fuzzers' inputs: odd encodings, line ends, broken commands.
TEST(ReadInParts, FuzzInputsJoinedAreTheWholeRead) {
    // Counts the inputs for the check at the end; directory_iterator itself throws if a folder
    // does not exist.
    int files = 0;
    for (const char* folder : {"/fuzz/corpus/exchange", "/fuzz/regressions/exchange"}) {
        for (const auto& e :
             std::filesystem::directory_iterator(std::string(JWW_SOURCE_DIR) + folder)) {
            // Names the input in a failure message, which would otherwise show only the part size
            // and the way of reading.
            SCOPED_TRACE(e.path().filename().string());
            ForBothWays([&] { ExpectPartsMakeTheWhole(FromUtf8(e.path().string())); });
            ++files;
        }
    }
    // Without this, two empty folders would let the test pass with nothing read.
    EXPECT_GT(files, 0);
}

// One entity a part: each boundary falls inside a polyline or right before
// a dimension, and the next line goes on from the state the last left.
TEST(ReadInParts, RunningStateCrossesEveryBoundary) {
    ScratchDir dir;
    const auto fn = dir.Write("JWC_TEMP.TXT",
                              "lc3\r\npl\r\n0 0 1 0\r\nz2\r\n1 0 1 1\r\n#\r\npl\r\n2 0 3 0\r\n"
                              "msg\r\n5 5 6 6\r\ncs 0 0 1 0 \"a\r\nmsg\r\ncs 0 0 1 0 \"b\r\n");
    using T = std::tuple<int32_t, int32_t, int32_t, double, std::u16string>;
    ForBothWays([&] {
        TJGdata d;
        std::vector<T> got;  // CrvNo, Col, Attr, x1 and the text of each entity
        ASSERT_TRUE(d.OpenTempFileInParts(fn, 1, [&](const TJGdata& p) {
            // With parts of one entity the last call brings an empty part, whose EntNo[0] must not
            // be read.
            if (p.EntN == 0) return;
            ASSERT_EQ(p.EntN, 1);
            // Numbering restarts in each part, so the fifth entity of the file is still record 0
            // of its kind.
            ASSERT_EQ(p.EntNo[0].no, 0);
            if (p.EntNo[0].yn == static_cast<int32_t>(TJwwKind::Line)) {
                const TJwwEntLine& l = p.EntLine[0];
                // A line has no text, so the last field stays empty to fit the same tuple as a
                // dimension.
                got.emplace_back(l.CrvNo, l.att.Col, l.att.Attr, l.x1, u"");
            } else {
                ASSERT_EQ(p.EntNo[0].yn, static_cast<int32_t>(TJwwKind::Dim));
                const TJwwEntDim& m = p.EntDim[0];
                // Takes the number and x1 from the dimension's own line, but colour and bits from
                // the dimension itself.
                got.emplace_back(m.lin.CrvNo, m.att.Col, m.att.Attr, m.lin.x1, m.txt.st);
            }
        }));
        // The first two lines share polyline 1, though a boundary lies between them, and z2 shows
        // on the second alone. The line after the next pl gets number 2. The second msg has no
        // coordinates of its own, yet its dimension starts at 5.0 too, so the line read after the
        // first msg has to outlive the part in which it was used.
        EXPECT_EQ(got, (std::vector<T>{{1, 3, 0, 0.0, u""},
                                       {1, 3, 2, 1.0, u""},
                                       {2, 3, 0, 2.0, u""},
                                       {0, 3, 0, 5.0, u"a"},
                                       {0, 3, 0, 5.0, u"b"}}));
    });
}

TEST(ReadInParts, MissingOrUnreadableAnswersFalseAndCallsNothing) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.Path("folder"));
    for (const std::u16string& fn : {std::u16string(), FromUtf8(dir.Path("missing.txt").string()),
                                     FromUtf8(dir.Path("folder").string())}) {
        // A new store for each name, so no call can be left over from an earlier attempt.
        TJGdata d;
        int calls = 0;
        EXPECT_FALSE(d.OpenTempFileInParts(fn, 1, [&](const TJGdata&) { ++calls; }));
        EXPECT_EQ(calls, 0);
    }
}

// An exception from the caller ends the read and goes no further.
TEST(ReadInParts, AThrowingCallerEndsTheRead) {
    ScratchDir dir;
    const auto fn = dir.Write("JWC_TEMP.TXT", "0 0 1 0\r\n0 0 2 0\r\n0 0 3 0\r\n");
    // The exception has to stop the converting threads as well, and must not leave
    // OpenTempFileInParts on either way.
    ForBothWays([&] {
        for (const int throwAt : {1, 2}) {  // at the boundary, and at the last call
            TJGdata d;
            int calls = 0;
            // Three lines in parts of 2 give calls with 2 and then 1 entity, so throwAt 1 hits a
            // full part and 2 the remainder. The counter goes up before the throw, which lets the
            // check below see the call that threw.
            EXPECT_FALSE(d.OpenTempFileInParts(fn, 2, [&](const TJGdata&) {
                if (++calls == throwAt) throw std::runtime_error("enough");
            }));
            // Equal counts prove that no further part was handed over after the exception.
            EXPECT_EQ(calls, throwAt);
        }
    });
}

}  // namespace
