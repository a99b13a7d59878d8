// Round trip through re-emission: an exchange file is read, written back
// with every parameter keeping what is stored, and the result file is read
// again. The second store must hold the same entities in the same order with
// the same attributes, less the blocks and the entities that the writer drops
// as degenerate. Also the command-line tool on real files.
#include <gtest/gtest.h>

#include "tests/ToolRun.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"

namespace {

namespace fs = std::filesystem;

// The stores count in int32_t while the vectors index by size_t. A negative argument would wrap to
// a huge index, so callers pass only loop counters and stored entity numbers.
std::size_t At(int32_t i) { return static_cast<std::size_t>(i); }

// A folder of its own for the files of one test, removed afterwards.
class TempDir {
public:
    // Two random draws go into the name so that test processes running at the same time get
    // different folders.
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                ("reemit_rt_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    // The error_code overload reports a failed removal in ec instead of throwing, since an
    // exception leaving a destructor would end the whole test program. The result is ignored: a
    // leftover folder does not fail a test.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would hold the same path, and whichever object died first would delete the folder
    // under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Only joins the names; nothing is created. The missing-file and missing-folder cases of the
    // tool test depend on that.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Binary mode keeps the CR LF pairs and encoded text as given on platforms that translate line
// ends. An existing file is truncated, so the loops below can reuse one name for every seed.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// A file that cannot be opened gives an empty string, not an error. A comparison of two results
// therefore means something only after the writing of both files has been checked.
std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// ---- the generated exchange file ------------------------------------------------------

class Generator {
public:
    // The seed fixes the whole sequence of draws, so a failing seed can be run again on its own.
    // Adding or removing a single Pick call shifts every later draw and gives other files for the
    // same seeds.
    explicit Generator(uint32_t seed) : rng_(seed) {}

    // Lines of an exchange file with every kind of entity, degenerate ones
    // among them, and attribute changes in between.
    std::vector<std::string> Make() {
        std::vector<std::string> out;
        // Drawn once for the whole file, not per entity: about half of the files have no lw line
        // at all, which lets both states of the width handling occur.
        widths_ = Pick(0, 1) == 1;
        const int32_t n = Pick(20, 160);
        for (int32_t i = 0; i < n; ++i) {
            Attributes(out);
            Entity(out);
        }
        return out;
    }

private:
    // Both ends are included. The standard leaves the mapping from generator to distribution open,
    // so another standard library may produce a different file from the same seed.
    int32_t Pick(int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng_);
    }
    // A number of at most three decimals: it reads and writes back exactly.
    std::string Num(int32_t lo = -2000, int32_t hi = 2000) {
        // Works in whole thousandths to avoid rounding. The sign is taken off first because
        // integer division would lose it for small values: v = -500 gives a = 500 and "-0.500",
        // whereas -500 / 1000 is plain 0. The bounds times 1000 must fit in int32_t.
        const int32_t v = Pick(lo * 1000, hi * 1000);
        const char* sign = v < 0 ? "-" : "";
        const int32_t a = v < 0 ? -v : v;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%d.%03d", sign, a / 1000, a % 1000);
        return buf;
    }
    // One point in four is the origin. With random coordinates alone two corners would hardly ever
    // coincide, and the merging and dropping of degenerate shapes would go untested.
    std::string Pt() { return Pick(0, 3) == 0 ? "0 0" : Num() + " " + Num(); }
    std::string Hex() { return std::string(1, "0123456789ABCDEF"[Pick(0, 15)]); }

    void Attributes(std::vector<std::string>& out) {
        // Draws 11 to 14 reach the default, so some entities follow without a change and inherit
        // the attributes set earlier.
        const int32_t k = Pick(0, 14);
        switch (k) {
            case 0: out.push_back("lg" + Hex() + " " + std::to_string(Pick(0, 3))); break;
            case 1: out.push_back("ly" + Hex()); break;
            case 2: out.push_back("lc" + std::to_string(Pick(1, 9))); break;
            case 3: out.push_back("lc10 " + std::to_string(Pick(0, 0xFFFFFF))); break;
            case 4: out.push_back("lt" + std::to_string(Pick(1, 9))); break;
            case 5:
                if (widths_) out.push_back("lw" + std::to_string(Pick(0, 30)));
                break;
            case 6: out.push_back("cn" + std::to_string(Pick(1, 10))); break;
            case 7:
                out.push_back("cn0 " + Num(0, 20) + " " + Num(0, 20) + " " + Num(0, 5) + " " +
                              std::to_string(Pick(1, 9)));
                break;
            case 8: out.push_back("cc" + std::to_string(Pick(0, 8))); break;
            case 9: out.push_back(Pick(0, 1) ? "cn$Arial" : "cn\"$ＭＳ 明朝"); break;
            case 10: out.push_back("pn" + std::to_string(Pick(1, 9))); break;
            default: break;
        }
    }

    void Bits(std::vector<std::string>& out) {
        // Three entities in four get no bits. For the rest each of z1 to z5 is added with a chance
        // of one in three, so combinations occur too, which the helper Bits further down has to
        // reduce.
        if (Pick(0, 3) != 0) return;
        for (int b = 1; b <= 5; ++b)
            if (Pick(0, 2) == 0) out.push_back("z" + std::to_string(b));
    }

    std::string Text() {
        static const char* const texts[] = {
            "A",  " leading blank", "Room A = 12 m", "東京タワー", "a \"quoted\" word", "x  y",
            "  ",  // blanks only: dropped
            "",    // empty: dropped
            "　",  // an ideographic blank: dropped
        };
        // The upper bound is the last index of texts; it must grow with the table or a new text is
        // never drawn.
        return texts[Pick(0, 8)];
    }

    void Entity(std::vector<std::string>& out) {
        const int32_t k = Pick(0, 17);
        if (k != 7) Bits(out);  // a dimension carries no bits of its own here
        switch (k) {
            // Three of the eighteen draws lead here, which makes plain lines the commonest entity.
            // One line in ten ends where it starts and must vanish from the second file.
            case 0:
            case 1:
            case 2: {
                const std::string p = Pt();
                out.push_back(p + " " + (Pick(0, 9) == 0 ? p : Pt()));
                break;
            }
            case 3: {
                out.push_back("pl");
                const int32_t n = Pick(1, 5);
                for (int32_t i = 0; i < n; ++i) {
                    // Changes a bit inside an open polyline, but never before its first segment,
                    // where Bits has already had its turn.
                    if (i > 0 && Pick(0, 4) == 0) out.push_back("z" + std::to_string(Pick(1, 5)));
                    // The segments are drawn independently and need not join up. Some have no
                    // length, so a polyline can lose part or all of its lines in the rewrite.
                    const std::string p = Pt();
                    out.push_back(p + " " + (Pick(0, 9) == 0 ? p : Pt()));
                }
                out.push_back("#");
                break;
            }
            case 4: out.push_back("ci " + Pt() + " " + (Pick(0, 5) ? Num(1, 50) : "0")); break;
            case 5:
                out.push_back("ci " + Pt() + " " + Num(1, 50) + " " + Num(0, 360) + " " +
                              Num(0, 360) + " " + (Pick(0, 5) ? Num(1, 3) : "0") + " " +
                              Num(0, 90));
                break;
            case 6: {
                static const char* const kw[] = {"ch", "cv", "cs", "cr", "co",
                                                 "cp", "ct", "ck", "cz", "c2"};
                // One text in eight gets the direction 0 0, which Written counts as dropped
                // whatever the text says.
                const std::string dir = Pick(0, 7) ? Num(-1, 1) + " 1" : "0 0";
                out.push_back(std::string(kw[Pick(0, 9)]) + " " + Pt() + " " + dir + " \"" +
                              Text());
                break;
            }
            case 7: {
                out.push_back("msg");
                // A 3-4-5 triangle makes the length a whole number: s = 2 gives the end point 6 8
                // and the length 10. The text derived from it when none is given then has no
                // rounding in it.
                const int32_t s = Pick(1, 20);
                out.push_back("0 0 " + std::to_string(3 * s) + " " + std::to_string(4 * s));
                const std::string text = Pick(0, 1) ? "" : Text();
                out.push_back("cs " + Pt() + " 1 0 \"" + text);
                break;
            }
            case 8: out.push_back("pt " + Pt()); break;
            case 9:
                // The last number goes two past each end of the range -7 to 11 that
                // ExpectSameEntity takes as kept, so -9, -8, 12 and 13 exercise the replacement.
                // The size is 0 in one case of five for the same reason.
                out.push_back("pt " + Pt() + " " + (Pick(0, 4) ? Num(1, 5) : "0") + " " +
                              Num(0, 360) + " " + std::to_string(Pick(-9, 13)));
                break;
            case 10: out.push_back("BL " + Pt() + " door"); break;
            case 11: out.push_back("sl " + Pt() + " " + Pt()); break;
            case 12: out.push_back("sl " + Pt() + " " + Pt() + " " + Pt()); break;
            case 13: out.push_back("sl " + Pt() + " " + Pt() + " " + Pt() + " " + Pt()); break;
            case 14:
            case 15: {
                // A mix of codes that Written accepts for both kinds 12 and 13 (0 and 100), for
                // kind 12 alone (5 and -1) and for neither (3 and 7).
                static const int32_t codes[] = {0, 5, 100, -1, 3, 7};
                out.push_back(std::string(k == 14 ? "sc " : "se ") + Pt() + " " + Num(1, 50) + " " +
                              (Pick(0, 5) ? Num(1, 3) : "0") + " " + Num(0, 90) + " " +
                              Num(0, 360) + " " + Num(0, 360) + " " +
                              std::to_string(codes[Pick(0, 5)]));
                break;
            }
            default: {
                // Starting at 2 keeps the range 1 to r - 1 below from being empty; r = 2 leaves
                // just 1. In a quarter of the cases the inner radius is instead 0 or equal to r,
                // and both are degenerate for Written.
                const int32_t r = Pick(2, 50);
                const int32_t ri = Pick(0, 3) == 0 ? Pick(0, 1) * r : Pick(1, r - 1);
                out.push_back(std::string(k == 16 ? "so " : "sg ") + Pt() + " " +
                              std::to_string(r) + " " + Num(1, 3) + " " + Num(0, 90) + " " +
                              Num(0, 360) + " " + Num(0, 360) + " " + std::to_string(ri));
                break;
            }
        }
    }

    std::mt19937 rng_;
    bool widths_ = false;
};

// The lines are built as UTF-8. The UTF-8 form gets a byte order mark in front; the other goes
// through UTF-16 to the ANSI code page, so any text added to the generator must exist in that code
// page too or the two forms no longer say the same.
std::string Encode(const std::vector<std::string>& lines, bool utf8) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    if (utf8) return "\xEF\xBB\xBF" + text;
    std::string bytes;
    Utf16ToAnsi(FromUtf8(text), bytes);
    return bytes;
}

// ---- which stored entities the writer writes, and what comes back -------------------

constexpr long double kTol = 1e-10L;
// Each axis is tested by itself, not the distance, and a difference of exactly kTol is already too
// much. Zero, in contrast, includes its limit.
bool Same(double ax, double ay, double bx, double by) {
    return std::fabs(static_cast<long double>(ax) - bx) < kTol &&
           std::fabs(static_cast<long double>(ay) - by) < kTol;
}
bool Zero(double v) { return std::fabs(static_cast<long double>(v)) <= kTol; }

// States independently of the writer which entities should survive, and both round-trip tests
// build their expected list from it. A change to what the writer drops must be made here as well.
// e.no is an index into the vector belonging to the kind e.yn, so the kind has to be looked at
// first.
bool Written(const TJGdata& d, const TJwwEntNo& e) {
    const std::size_t i = At(e.no);
    switch (e.yn) {
        case 1: {
            const auto& r = d.EntLine[i];
            return !Same(r.x1, r.y1, r.x2, r.y2);
        }
        // Written as a limit from above, so a negative radius counts as degenerate along with
        // zero.
        case 2: return !(d.EntCirc[i].cr <= kTol);
        case 3: return !(d.EntArc[i].cr <= kTol) && !Zero(d.EntArc[i].he);
        case 4: {
            const auto& r = d.EntText[i];
            // Either reason is enough to drop a text: no direction, or nothing left once the
            // blanks are removed.
            return !(Zero(r.x2) && Zero(r.y2)) && !RemoveBlanks(r.st).empty();
        }
        case 5:
        case 6: return true;
        // The text itself is not asked for, unlike in kind 4: a dimension with blank text is still
        // written and gets its measured length instead.
        case 7: {
            const auto& r = d.EntDim[i];
            return !Same(r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2) &&
                   !(Zero(r.txt.x2) && Zero(r.txt.y2));
        }
        case 9: {
            const auto& r = d.EntSld2[i];
            return !Same(r.x1, r.y1, r.x2, r.y2);
        }
        // One coinciding pair of corners is enough to drop the triangle, so all three sides are
        // tested, the closing one included.
        case 10: {
            const auto& r = d.EntSld3[i];
            return !Same(r.x1, r.y1, r.x2, r.y2) && !Same(r.x2, r.y2, r.x3, r.y3) &&
                   !Same(r.x3, r.y3, r.x1, r.y1);
        }
        case 11: return true;  // the reader merged every coinciding corner already
        case 12: {
            const auto& r = d.EntSldC[i];
            // The list of codes differs from that of kind 13, where 5 and -1 are dropped.
            return !(r.cr <= kTol) && !Zero(r.he) &&
                   (r.fl == 0 || r.fl == 5 || r.fl == 100 || r.fl == -1);
        }
        case 13: {
            const auto& r = d.EntSldE[i];
            return !(r.cr <= kTol) && !Zero(r.he) && (r.fl == 0 || r.fl == 100);
        }
        case 14:
        case 15: {
            // The ring needs an inner radius above zero and short of the outer one by more than
            // kTol. With cr = 5, ri = 3 is written, while ri = 0 and ri = 5 are not.
            const auto& r = e.yn == 14 ? d.EntSldO[i] : d.EntSldG[i];
            return !(r.cr <= kTol) && !(r.ri <= kTol) &&
                   !(static_cast<long double>(r.ri) >= r.cr - kTol) && !Zero(r.he);
        }
        default: return false;  // blocks
    }
}

// The attribute bits expected after the rewrite. 23 keeps the values 1, 2, 4 and 16; 8 survives
// only without 16, and everything higher is lost. So 8 stays 8, 24 becomes 16 and 31 becomes 23.
int32_t Bits(int32_t a) { return (a & 23) | ((a & 8) != 0 && (a & 16) == 0 ? 8 : 0); }

// Compares one written entity of store a with its counterpart in store b:
// the attributes that its re-emitter writes, and its own fields.
void ExpectSameEntity(const TJGdata& a, const TJwwEntNo& ea, const TJGdata& b, const TJwwEntNo& eb,
                      bool widths, const std::string& where) {
    SCOPED_TRACE(where + " kind " + std::to_string(ea.yn));
    // The kinds must agree before anything is fetched, since i and j index vectors chosen by ea.yn
    // alone. A mismatch leaves this function only; the caller goes on to the next entity.
    ASSERT_EQ(ea.yn, eb.yn);
    const std::size_t i = At(ea.no), j = At(eb.no);
    // The three flags say which attributes count for the kind at hand; a false one means that the
    // value may differ. Only x goes through Bits: y has been through the writer and must already
    // be in reduced form.
    auto common = [&](const TJwwEntAttr& x, const TJwwEntAttr& y, bool col, bool ltp, bool wid) {
        EXPECT_EQ(x.LGrp, y.LGrp);
        EXPECT_EQ(x.Lay, y.Lay);
        EXPECT_EQ(Bits(x.Attr), y.Attr);
        EXPECT_EQ(y.IPNo, 0);
        if (col) {
            EXPECT_EQ(x.Col, y.Col);
        }
        if (ltp) {
            EXPECT_EQ(x.Ltp, y.Ltp);
        }
        if (wid && widths) {
            EXPECT_EQ(x.Wid, y.Wid);
        }
    };
    // Numbers are compared exactly, here and below, without kTol. This relies on the generator
    // keeping to three decimals; finer input would need another comparison. The string is left to
    // the caller because a dimension has its own rule for it.
    auto text = [&](const TJwwEntText& x, const TJwwEntText& y) {
        EXPECT_EQ(x.att.Col, y.att.Col);
        EXPECT_EQ(x.no, y.no);
        EXPECT_EQ(x.cc, y.cc);
        EXPECT_EQ(x.cn, y.cn);
        EXPECT_EQ(x.mw, y.mw);
        EXPECT_EQ(x.mh, y.mh);
        EXPECT_EQ(x.md, y.md);
        EXPECT_EQ(x.x1, y.x1);
        EXPECT_EQ(x.y1, y.y1);
        EXPECT_EQ(x.x2, y.x2);
        EXPECT_EQ(x.y2, y.y2);
        EXPECT_EQ(x.fo, y.fo);
    };
    switch (ea.yn) {
        case 1: {
            const auto &x = a.EntLine[i], &y = b.EntLine[j];
            common(x.att, y.att, true, true, true);
            EXPECT_EQ(x.x1, y.x1);
            EXPECT_EQ(x.y1, y.y1);
            EXPECT_EQ(x.x2, y.x2);
            EXPECT_EQ(x.y2, y.y2);
            break;
        }
        case 2: {
            const auto &x = a.EntCirc[i], &y = b.EntCirc[j];
            common(x.att, y.att, true, true, true);
            EXPECT_EQ(x.cx, y.cx);
            EXPECT_EQ(x.cy, y.cy);
            EXPECT_EQ(x.cr, y.cr);
            break;
        }
        case 3: {
            const auto &x = a.EntArc[i], &y = b.EntArc[j];
            common(x.att, y.att, true, true, true);
            EXPECT_EQ(x.cx, y.cx);
            EXPECT_EQ(x.cr, y.cr);
            EXPECT_EQ(x.sa, y.sa);
            EXPECT_EQ(x.ea, y.ea);
            EXPECT_EQ(x.he, y.he);
            EXPECT_EQ(x.ka, y.ka);
            break;
        }
        case 4: {
            const auto &x = a.EntText[i], &y = b.EntText[j];
            // All flags are off because a text has its colour compared in the text lambda, and its
            // line type and width are not expected to survive.
            common(x.att, y.att, false, false, false);
            text(x, y);
            EXPECT_EQ(x.st, y.st);
            break;
        }
        case 5: {
            const auto &x = a.EntPnt[i], &y = b.EntPnt[j];
            common(x.att, y.att, true, false, true);
            EXPECT_EQ(x.px, y.px);
            EXPECT_EQ(x.py, y.py);
            break;
        }
        case 6: {
            const auto &x = a.EntMark[i], &y = b.EntMark[j];
            common(x.att, y.att, true, false, true);
            EXPECT_EQ(x.px, y.px);
            EXPECT_EQ(x.py, y.py);
            // The writer mends what the host would refuse.
            EXPECT_EQ(Zero(x.bai) ? 1.0 : x.bai, y.bai);
            EXPECT_EQ(x.ang, y.ang);
            // A code outside -7 to 11 must come back as -3: 12 becomes -3, 11 stays 11.
            EXPECT_EQ(x.cod < -7 || x.cod > 11 ? -3 : x.cod, y.cod);
            break;
        }
        case 7: {
            const auto &x = a.EntDim[i], &y = b.EntDim[j];
            common(x.att, y.att, true, true, true);
            common(x.lin.att, y.lin.att, true, true, true);
            EXPECT_EQ(x.lin.x1, y.lin.x1);
            EXPECT_EQ(x.lin.y1, y.lin.y1);
            EXPECT_EQ(x.lin.x2, y.lin.x2);
            EXPECT_EQ(x.lin.y2, y.lin.y2);
            text(x.txt, y.txt);
            // A blank text must come back as the length of the dimension line, formatted by
            // RealToText. For a line from 0 0 to 6 8 that is the text for 10. A text with content
            // keeps its blanks, since RemoveBlanks serves only for the test.
            const std::u16string st =
                RemoveBlanks(x.txt.st).empty()
                    ? RealToText(PointDistance(x.lin.x1, x.lin.y1, x.lin.x2, x.lin.y2))
                    : x.txt.st;
            EXPECT_EQ(st, y.txt.st);
            break;
        }
        case 9: {
            const auto &x = a.EntSld2[i], &y = b.EntSld2[j];
            common(x.att, y.att, true, false, true);
            // The explicit colour value counts only with colour number 10, the one the generator
            // gives a value with its lc10 lines. For other numbers a difference in Color is
            // accepted.
            if (x.att.Col == 10) {
                EXPECT_EQ(x.Color, y.Color);
            }
            EXPECT_EQ(x.x1, y.x1);
            EXPECT_EQ(x.y2, y.y2);
            break;
        }
        case 10: {
            const auto &x = a.EntSld3[i], &y = b.EntSld3[j];
            common(x.att, y.att, true, false, false);
            if (x.att.Col == 10) {
                EXPECT_EQ(x.Color, y.Color);
            }
            EXPECT_EQ(x.x1, y.x1);
            EXPECT_EQ(x.x2, y.x2);
            EXPECT_EQ(x.y3, y.y3);
            break;
        }
        case 11: {
            const auto &x = a.EntSld4[i], &y = b.EntSld4[j];
            common(x.att, y.att, true, false, false);
            if (x.att.Col == 10) {
                EXPECT_EQ(x.Color, y.Color);
            }
            EXPECT_EQ(x.x1, y.x1);
            EXPECT_EQ(x.y3, y.y3);
            EXPECT_EQ(x.x4, y.x4);
            EXPECT_EQ(x.y4, y.y4);
            break;
        }
        case 12:
        case 13: {
            const auto& x = ea.yn == 12 ? a.EntSldC[i] : a.EntSldE[i];
            const auto& y = ea.yn == 12 ? b.EntSldC[j] : b.EntSldE[j];
            // The width is compared for kind 13 but not for kind 12, although both share the rest
            // of this case.
            common(x.att, y.att, true, false, ea.yn == 13);
            if (x.att.Col == 10) {
                EXPECT_EQ(x.Color, y.Color);
            }
            EXPECT_EQ(x.cx, y.cx);
            EXPECT_EQ(x.cr, y.cr);
            EXPECT_EQ(x.he, y.he);
            EXPECT_EQ(x.ka, y.ka);
            EXPECT_EQ(x.sa, y.sa);
            EXPECT_EQ(x.da, y.da);
            EXPECT_EQ(x.fl, y.fl);
            break;
        }
        default: {
            const auto& x = ea.yn == 14 ? a.EntSldO[i] : a.EntSldG[i];
            const auto& y = ea.yn == 14 ? b.EntSldO[j] : b.EntSldG[j];
            common(x.att, y.att, true, false, false);
            if (x.att.Col == 10) {
                EXPECT_EQ(x.Color, y.Color);
            }
            EXPECT_EQ(x.cy, y.cy);
            EXPECT_EQ(x.cr, y.cr);
            EXPECT_EQ(x.ri, y.ri);
            EXPECT_EQ(x.da, y.da);
            break;
        }
    }
}

// Only lines carry a curve number here; other kinds yield 0, the same as a line outside any
// polyline.
int32_t CrvOf(const TJGdata& d, const TJwwEntNo& e) {
    return e.yn == 1 ? d.EntLine[At(e.no)].CrvNo : 0;
}

// Passed in by reference rather than returned, because the fatal ASSERT macros need a function
// returning void.
struct RoundTrip {
    TJGdata first, second;
};

// The order matters: the first store is read, then S_Init and one of the two emitters fill the
// output, and only then is it saved and read into the second store. A failed save returns from
// here with rt.second unopened.
void ReadWriteRead(const std::string& in, const std::string& out, bool polylines, RoundTrip& rt) {
    rt.first.OpenTempFile(FromUtf8(in));
    rt.first.S_Init();
    if (polylines)
        rt.first.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, -1);
    else
        rt.first.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(rt.first.SaveTempFile(FromUtf8(out)));
    rt.second.OpenTempFile(FromUtf8(out));
}

TEST(ReemitRoundTrip, EntAllKeepsEveryWrittenEntity) {
    TempDir dir;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Generator gen(seed);
        // Even seeds use UTF-8, odd ones the ANSI code page. The check of MojiCode then shows that
        // the rewritten file keeps the encoding of its source.
        const bool utf8 = seed % 2 == 0;
        WriteBytes(dir.File("in.txt"), Encode(gen.Make(), utf8));
        RoundTrip rt;
        ReadWriteRead(dir.File("in.txt"), dir.File("out.txt"), false, rt);
        const TJGdata &a = rt.first, &b = rt.second;
        EXPECT_EQ(b.MojiCode, utf8);

        std::vector<TJwwEntNo> expected;
        for (int32_t i = 0; i < a.EntN; ++i)
            if (Written(a, a.EntNo[At(i)])) expected.push_back(a.EntNo[At(i)]);
        // Must be fatal: the loop below uses k as an index into both lists, and a single missing
        // entity would shift all pairs after it.
        ASSERT_EQ(b.EntN, static_cast<int32_t>(expected.size()));
        for (int32_t k = 0; k < b.EntN; ++k) {
            ExpectSameEntity(a, expected[At(k)], b, b.EntNo[At(k)], a.WidF,
                             "entity " + std::to_string(k));
            EXPECT_EQ(CrvOf(b, b.EntNo[At(k)]), 0);  // no polyline blocks without grouping
        }
        EXPECT_EQ(b.EntBlkN, 0);
    }
}

TEST(ReemitRoundTrip, EntAllpKeepsEveryWrittenEntityWithCurvesGrouped) {
    TempDir dir;
    // Seeds apart from those of the first test, so that the grouped run sees other files.
    for (uint32_t seed = 101; seed <= 160; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Generator gen(seed);
        WriteBytes(dir.File("in.txt"), Encode(gen.Make(), seed % 2 == 0));
        RoundTrip rt;
        ReadWriteRead(dir.File("in.txt"), dir.File("out.txt"), true, rt);
        const TJGdata &a = rt.first, &b = rt.second;

        // Everything outside polylines in list order, then the lines of each
        // curve together, by ascending curve number.
        std::vector<TJwwEntNo> expected;
        // The ordered map supplies the ascending curve numbers, while each vector keeps list
        // order. A list of line in curve 2, text, line in curve 1, line in curve 2 is thus
        // expected as text, the line of curve 1, then both lines of curve 2. A curve whose lines
        // are all degenerate never gets an entry.
        std::map<int32_t, std::vector<TJwwEntNo>> curves;
        for (int32_t i = 0; i < a.EntN; ++i) {
            const TJwwEntNo& e = a.EntNo[At(i)];
            if (!Written(a, e)) continue;
            if (CrvOf(a, e) > 0)
                curves[CrvOf(a, e)].push_back(e);
            else
                expected.push_back(e);
        }
        const std::size_t plain = expected.size();
        // Runs parallel to expected and holds the curve of each entry in the first store, 0 for
        // the plain ones. It is sized before the curve lines are appended, then grows in step with
        // them.
        std::vector<int32_t> curveOf(plain, 0);
        for (const auto& [crv, lines] : curves) {
            for (const TJwwEntNo& e : lines) {
                expected.push_back(e);
                curveOf.push_back(crv);
            }
        }
        ASSERT_EQ(b.EntN, static_cast<int32_t>(expected.size()));
        // The second store may number its curves differently, so only the grouping is checked: one
        // number in a must match one number in b and the reverse. Curves 3 and 7 may come back as
        // 1 and 2, but not both as 1.
        std::map<int32_t, int32_t> renumbered;  // curve in a -> curve in b
        for (int32_t k = 0; k < b.EntN; ++k) {
            const TJwwEntNo& eb = b.EntNo[At(k)];
            ExpectSameEntity(a, expected[At(k)], b, eb, a.WidF, "entity " + std::to_string(k));
            const int32_t want = curveOf[At(k)];
            const int32_t got = CrvOf(b, eb);
            if (want == 0) {
                EXPECT_EQ(got, 0) << "entity " << k;
            } else {
                EXPECT_GT(got, 0) << "entity " << k;
                // emplace leaves an existing entry alone, so it->second is the number seen at the
                // first line of this curve and later lines are held to it. Only a first sighting
                // needs comparing with the other curves.
                auto [it, fresh] = renumbered.emplace(want, got);
                EXPECT_EQ(it->second, got) << "entity " << k << " left its curve";
                if (fresh) {
                    for (const auto& [w, g] : renumbered)
                        if (w != want) {
                            EXPECT_NE(g, got) << "two curves merged";
                        }
                }
            }
        }
    }
}

// ---- the command-line tool -----------------------------------------------------------------

const std::string& kTool = toolrun::kTool;

// The arguments go to the shell as they are, so callers quote their paths themselves. Error output
// goes to the null device, which keeps expected failures out of the test log.
int RunTool(const std::string& args) {
    return toolrun::System(toolrun::Quote(kTool) + " rewrite " + args + " 2>" + toolrun::kNull);
}

TEST(RewriteTool, WritesWhatTheLibraryWrites) {
    if (!fs::exists(kTool)) GTEST_SKIP() << "gaibu not built";
    TempDir dir;
    // The blank in the name checks that the path reaches the tool as one argument.
    const std::string in = dir.File("in file.txt");
    WriteBytes(in, Encode({"lg1", "ly2", "lc3", "lw4", "pl", "0 0 1 0", "1 0 1 1", "#", "ci 0 0 5",
                           "BL 1 1 door", "lc10 255", "sl 0 0 1 0 1 1", "ch 0 0 1 0 \"東京"},
                          true));
    const struct {
        std::string options;
        bool polylines;
        // In the parameter order of S_EntAll, which is not that of the options: the value of
        // --solid-rgb comes last. An option left out stands as -1, and the last case shows that
        // giving -1 outright means the same, while 0 is a real layer.
        int32_t a[8];
    } cases[] = {
        {"", false, {-1, -1, -1, -1, -1, -1, -1, -1}},
        {"--polylines", true, {-1, -1, -1, -1, -1, -1, -1, -1}},
        {"--layer-group 3 --layer 16 --colour 10 --solid-rgb 65280 --line-type 2 --width 7 "
         "--text-colour 5 --text-base 4",
         false,
         {3, 16, 10, 2, 7, 5, 4, 65280}},
        {"--polylines --colour -1 --layer 0", true, {-1, 0, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        const std::string out = dir.File("out.txt");
        // Fatal, so that a run that failed cannot go on to a comparison of files that may not
        // exist.
        ASSERT_EQ(RunTool(c.options + " \"" + in + "\" \"" + out + "\""), 0) << c.options;
        TJGdata d;
        d.OpenTempFile(FromUtf8(in));
        d.S_Init();
        const auto& a = c.a;
        if (c.polylines)
            d.S_EntAllp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        else
            d.S_EntAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        const std::string ref = dir.File("ref.txt");
        ASSERT_TRUE(d.SaveTempFile(FromUtf8(ref)));
        EXPECT_EQ(ReadBytes(out), ReadBytes(ref)) << c.options;
        // Without this, a later run that wrote nothing but returned 0 would be compared with the
        // output of the case before.
        fs::remove(out);
    }
}

TEST(RewriteTool, FailsWithStatus2) {
    if (!fs::exists(kTool)) GTEST_SKIP() << "gaibu not built";
    TempDir dir;
    const std::string in = dir.File("in.txt");
    WriteBytes(in, "0 0 1 0\r\n");
    // Input that cannot be read and output that cannot be written both give 2. The next check
    // makes sure that the first of these leaves no output file behind.
    EXPECT_EQ(RunTool("\"" + dir.File("missing.txt") + "\" \"" + dir.File("out.txt") + "\""), 2);
    EXPECT_FALSE(fs::exists(dir.File("out.txt")));
    EXPECT_EQ(RunTool("\"" + in + "\" \"" + dir.File("no/such/folder/out.txt") + "\""), 2);
    // For wrong arguments just a nonzero status is required, not a particular one.
    EXPECT_NE(RunTool("\"" + in + "\""), 0);  // OUT missing
    EXPECT_NE(RunTool("--colour x \"" + in + "\" \"" + dir.File("o.txt") + "\""), 0);
    EXPECT_EQ(RunTool("\"" + in + "\" \"" + dir.File("o.txt") + "\""), 0);
    // The same input succeeds with proper arguments, so the failures above come from the
    // arguments. The exact text also fixes that the attribute lines are written in front of the
    // entity even though the input has none, and that no lw line appears.
    EXPECT_EQ(ReadBytes(dir.File("o.txt")), "lg0\r\nly0\r\nlc1\r\nlt1\r\n0 0 1 0\r\n");
}

}  // namespace
