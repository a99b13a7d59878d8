/*
 * Writes fuzz inputs to files in a private temporary directory, and checks drawing stores for
 * consistency and against each other. The checks return nothing: the first condition that does not
 * hold prints one line and aborts, so code after a check may rely on it. Many checks here lean on
 * that, testing a count or a length before using it as an index. The comparisons index both stores
 * by counts and fixed table lengths, so they expect stores that would pass CheckStore.
 * CheckSameStore goes through settings and tables first and then hands over to CheckSameEntities,
 * which can also be called alone.
 */
#include "fuzz/FuzzCheck.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <vector>

#include "tests/TestAccess.h"
#include "util/CodePage.h"

namespace fuzzcheck {

void Fail(const char* file, int line, const char* cond, std::string_view what) {
    // The text is a view that need not end in a zero byte, so its length is passed as the
    // precision of %.*s, which takes an int.
    std::fprintf(stderr, "%s:%d: check failed: %s: %.*s\n", file, line, cond,
                 static_cast<int>(what.size()), what.data());
    std::abort();
}

namespace {

// Owns the temporary directory and the files in it. names and paths run in parallel: the same
// index gives one file's name in UTF-8 for the system calls and in UTF-16 for the code under test.
struct TInputFiles {
    std::string dir;
    std::vector<std::string> names;
    std::vector<std::u16string> paths;

    TInputFiles() {
        // TMPDIR is looked at only when /dev/shm is not writable, and /tmp is taken when TMPDIR is
        // unset or empty.
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
        if (!base) base = std::getenv("TMPDIR");
        if (!base || !*base) base = "/tmp";
        std::string tmpl = std::string(base) + "/jwwfuzz.XXXXXX";
        // mkdtemp overwrites the six X in place, hence the writable string, and creates a
        // directory no other process has. Fuzzing processes running side by side therefore do not
        // overwrite each other's inputs, though the file names inside are the same.
        if (!mkdtemp(tmpl.data())) Fail(__FILE__, __LINE__, "mkdtemp", tmpl);
        dir = tmpl;
    }
    ~TInputFiles() {
        // The files go first, because rmdir removes only an empty directory. A name that was
        // registered but never written makes unlink fail, which is ignored.
        for (const auto& n : names) unlink(n.c_str());
        rmdir(dir.c_str());
    }
};

TInputFiles& Files() {
    // Built on the first call, so a process that never asks for an input file creates no
    // directory, and destroyed at normal exit, which removes the files.
    static TInputFiles files;
    return files;
}

}  // namespace

// Returns a reference into paths. It stays good while the same or lower numbers are asked for; a
// call with a number not yet registered may move the vector's elements. `which` must not be
// negative, since the cast would turn it into a huge index.
const std::u16string& InputFile(std::string_view bytes, int which) {
    TInputFiles& f = Files();
    // Registers names up to the one wanted. A first call with which = 2 adds JWC_TEMP0, JWC_TEMP1
    // and JWC_TEMP2, but only the last is created on disk below.
    while (f.names.size() <= static_cast<std::size_t>(which)) {
        f.names.push_back(f.dir + "/JWC_TEMP" + std::to_string(f.names.size()) + ".TXT");
        f.paths.push_back(FromUtf8(f.names.back()));
    }
    const std::string& name = f.names[static_cast<std::size_t>(which)];
    // O_TRUNC matters because the file is reused: without it a short input would keep the tail of
    // a longer one before it.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0, name);
    std::size_t done = 0;
    // write may take fewer bytes than offered, so the rest is offered again from where it stopped.
    // An empty input skips the loop and leaves an empty file.
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // Zero is refused along with errors, as a write that makes no progress would repeat
        // forever.
        FUZZ_CHECK(n > 0, name);
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return f.paths[static_cast<std::size_t>(which)];
}

// A file that cannot be opened and an empty one give the same answer. A read error ends the loop
// just as the end of the file does, so the bytes read up to then are returned.
std::string ReadFile(const std::u16string& path) {
    std::string out;
    const int fd = open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return out;
}

// ---- invariants ----------------------------------------------------------------

namespace {

// An array may be longer than its count; only its first n elements are in use. The sign is tested
// first, so a negative count is reported as such and not as the huge number the cast would make of
// it.
template <class A>
void CheckCount(int32_t n, const A& arr, const char* what) {
    FUZZ_CHECK(n >= 0, what);
    FUZZ_CHECK(static_cast<std::size_t>(n) <= arr.size(), what);
}

}  // namespace

void CheckStore(const TJGdata& d) {
    // Indexed by the kind code yn of the order list, so 1 is a line, 2 a circle and 15 the last
    // solid. Kind 0 does not exist and only fills the slot.
    const int32_t counts[16] = {0,          d.EntLineN, d.EntCircN, d.EntArcN,
                                d.EntTextN, d.EntPntN,  d.EntMarkN, d.EntDimN,
                                d.EntBlkN,  d.EntSld2N, d.EntSld3N, d.EntSld4N,
                                d.EntSldCN, d.EntSldEN, d.EntSldON, d.EntSldGN};
    CheckCount(d.EntN, d.EntNo, "EntN fits EntNo");
    CheckCount(d.EntLineN, d.EntLine, "EntLineN");
    CheckCount(d.EntCircN, d.EntCirc, "EntCircN");
    CheckCount(d.EntArcN, d.EntArc, "EntArcN");
    CheckCount(d.EntTextN, d.EntText, "EntTextN");
    CheckCount(d.EntPntN, d.EntPnt, "EntPntN");
    CheckCount(d.EntMarkN, d.EntMark, "EntMarkN");
    CheckCount(d.EntDimN, d.EntDim, "EntDimN");
    CheckCount(d.EntBlkN, d.EntBlk, "EntBlkN");
    CheckCount(d.EntSld2N, d.EntSld2, "EntSld2N");
    CheckCount(d.EntSld3N, d.EntSld3, "EntSld3N");
    CheckCount(d.EntSld4N, d.EntSld4, "EntSld4N");
    CheckCount(d.EntSldCN, d.EntSldC, "EntSldCN");
    CheckCount(d.EntSldEN, d.EntSldE, "EntSldEN");
    CheckCount(d.EntSldON, d.EntSldO, "EntSldON");
    CheckCount(d.EntSldGN, d.EntSldG, "EntSldGN");
    CheckCount(d.t_MemN, d.t_Mem, "t_MemN");
    CheckCount(d.t_PLineN, d.t_PLine, "t_PLineN");

    // 64 bits wide, so that fifteen 32-bit counts cannot overflow the sum.
    int64_t sum = 0;
    for (int k = 1; k <= 15; ++k) sum += counts[k];
    FUZZ_CHECK(sum == d.EntN, "EntN is the sum of the kind counts");

    // Every record named exactly once, and in the order it was appended.
    int32_t next[16] = {};
    // next[k] is the record number the next entry of kind k must carry. The entries (1,0), (4,0),
    // (1,1) pass and leave next[1] = 2 and next[4] = 1. No next[k] can exceed counts[k], and both
    // add up to EntN, so at the end they are equal and no record is left unnamed.
    for (int32_t i = 0; i < d.EntN; ++i) {
        const TJwwEntNo& e = d.EntNo[static_cast<std::size_t>(i)];
        // Must come before the two checks below, which use yn as an index into sixteen slots.
        FUZZ_CHECK(e.yn >= 1 && e.yn <= 15, "order-list kind");
        FUZZ_CHECK(e.no == next[e.yn], "order-list entries name each record once, in order");
        FUZZ_CHECK(e.no < counts[e.yn], "order-list entry names an existing record");
        ++next[e.yn];
    }

    // The lengths are settled before the reads of IPoints below, which go up to index 99.
    FUZZ_CHECK(d.IPoints.size() == 100, "IPoints keeps 100 entries");
    FUZZ_CHECK(d.LGrpStat.size() == 16 && d.LGrpName.size() == 16, "layer group tables keep 16");
    FUZZ_CHECK(d.LayStat.size() == 256 && d.LayName.size() == 256, "layer tables keep 256");
    FUZZ_CHECK(!d.IPoints[0].flg, "the reader never sets index point 0");
    int32_t given = 0;
    for (std::size_t k = 1; k < 100; ++k) given += d.IPoints[k].flg ? 1 : 0;
    // Not an equality: IPointN may be higher than the number of slots whose flag is set, but never
    // lower.
    FUZZ_CHECK(given <= d.IPointN, "IPointN counts every index point given");
    // Zero is accepted too; it is the number the line inside a dimension must have, as checked
    // further down.
    for (int32_t i = 0; i < d.EntLineN; ++i)
        FUZZ_CHECK(d.EntLine[static_cast<std::size_t>(i)].CrvNo >= 0 &&
                       d.EntLine[static_cast<std::size_t>(i)].CrvNo <=
                           TJGdataAccess::w_CrvNo(const_cast<TJGdata&>(d)),
                   "a line's polyline number is one begun before it");
    for (int32_t i = 0; i < d.EntTextN; ++i) {
        const TJwwEntText& t = d.EntText[static_cast<std::size_t>(i)];
        FUZZ_CHECK(t.no >= 0 && t.no <= 9, "text kind code");
        FUZZ_CHECK(t.cc >= 0 && t.cc <= 8, "text base code");
    }
    for (int32_t i = 0; i < d.EntDimN; ++i) {
        const TJwwEntDim& m = d.EntDim[static_cast<std::size_t>(i)];
        FUZZ_CHECK(m.txt.no == 2 && m.lin.CrvNo == 0, "dimension text and line");
    }
    // The accessor is handed a non-const store, hence the cast; the checks here only read through
    // it.
    auto& a = const_cast<TJGdata&>(d);
    FUZZ_CHECK(TJGdataAccess::w_LGrp(a) >= 0 && TJGdataAccess::w_LGrp(a) <= 15, "w_LGrp");
    FUZZ_CHECK(TJGdataAccess::w_Lay(a) >= 0 && TJGdataAccess::w_Lay(a) <= 15, "w_Lay");
    FUZZ_CHECK(TJGdataAccess::w_Mbs(a) >= 0 && TJGdataAccess::w_Mbs(a) <= 8, "w_Mbs");
    FUZZ_CHECK(!(TJGdataAccess::w_CrvFl(a) && TJGdataAccess::w_DimFl(a)),
               "never in a polyline and a dimension at once");
}

// ---- comparing two stores --------------------------------------------------------

namespace {

// Compares two stores field by field and ends the process at the first difference, so no method
// reports a result. The Rec overloads let Array work for any record type, and array_ and index_
// remember which element is being compared for the message.
class TCompare {
public:
    explicit TCompare(std::string_view what) : what_(what) {}

    void Real(double a, double b, const char* f) {
        // Compares bit patterns, not values: 0.0 and -0.0 differ, while a NaN equals a NaN with
        // the same bits. With == a store holding a NaN would differ even from an identical copy.
        if (std::bit_cast<uint64_t>(a) != std::bit_cast<uint64_t>(b)) Differ(f);
    }
    template <class I>
    void Int(I a, I b, const char* f) {
        if (a != b) Differ(f);
    }
    void Text(const std::u16string& a, const std::u16string& b, const char* f) {
        if (a != b) Differ(f);
    }
    void Att(const TJwwEntAttr& a, const TJwwEntAttr& b) {
        Int(a.IPNo, b.IPNo, "att.IPNo");
        Int(a.LGrp, b.LGrp, "att.LGrp");
        Int(a.Lay, b.Lay, "att.Lay");
        Int(a.Col, b.Col, "att.Col");
        Int(a.Ltp, b.Ltp, "att.Ltp");
        Int(a.Wid, b.Wid, "att.Wid");
        Int(a.Attr, b.Attr, "att.Attr");
    }
    void Rec(const TJwwEntLine& a, const TJwwEntLine& b) {
        Att(a.att, b.att);
        Int(a.CrvNo, b.CrvNo, "CrvNo");
        Real(a.x1, b.x1, "x1");
        Real(a.y1, b.y1, "y1");
        Real(a.x2, b.x2, "x2");
        Real(a.y2, b.y2, "y2");
    }
    void Rec(const TJwwEntCircle& a, const TJwwEntCircle& b) {
        Att(a.att, b.att);
        Real(a.cx, b.cx, "cx");
        Real(a.cy, b.cy, "cy");
        Real(a.cr, b.cr, "cr");
    }
    void Rec(const TJwwEntArc& a, const TJwwEntArc& b) {
        Att(a.att, b.att);
        Real(a.cx, b.cx, "cx");
        Real(a.cy, b.cy, "cy");
        Real(a.cr, b.cr, "cr");
        Real(a.sa, b.sa, "sa");
        Real(a.ea, b.ea, "ea");
        Real(a.he, b.he, "he");
        Real(a.ka, b.ka, "ka");
    }
    void Rec(const TJwwEntText& a, const TJwwEntText& b) {
        Att(a.att, b.att);
        Int(a.no, b.no, "no");
        Int(a.cc, b.cc, "cc");
        Int(a.cn, b.cn, "cn");
        Real(a.mw, b.mw, "mw");
        Real(a.mh, b.mh, "mh");
        Real(a.md, b.md, "md");
        Real(a.x1, b.x1, "x1");
        Real(a.y1, b.y1, "y1");
        Real(a.x2, b.x2, "x2");
        Real(a.y2, b.y2, "y2");
        Text(a.fo, b.fo, "fo");
        Text(a.st, b.st, "st");
    }
    void Rec(const TJwwEntPnt& a, const TJwwEntPnt& b) {
        Att(a.att, b.att);
        Real(a.px, b.px, "px");
        Real(a.py, b.py, "py");
    }
    void Rec(const TJwwEntMark& a, const TJwwEntMark& b) {
        Att(a.att, b.att);
        Real(a.px, b.px, "px");
        Real(a.py, b.py, "py");
        Real(a.bai, b.bai, "bai");
        Real(a.ang, b.ang, "ang");
        Int(a.cod, b.cod, "cod");
    }
    // The line and text inside go through their own overloads, so a message such as "x1 of
    // EntDim[3]" can mean either of the two.
    void Rec(const TJwwEntDim& a, const TJwwEntDim& b) {
        Att(a.att, b.att);
        Rec(a.lin, b.lin);
        Rec(a.txt, b.txt);
    }
    void Rec(const TJwwEntBlk& a, const TJwwEntBlk& b) {
        Att(a.att, b.att);
        Real(a.px, b.px, "px");
        Real(a.py, b.py, "py");
        Text(a.nam, b.nam, "nam");
    }
    void Rec(const TJwwEntSld2& a, const TJwwEntSld2& b) {
        Att(a.att, b.att);
        Int(a.Color, b.Color, "Color");
        Real(a.x1, b.x1, "x1");
        Real(a.y1, b.y1, "y1");
        Real(a.x2, b.x2, "x2");
        Real(a.y2, b.y2, "y2");
    }
    void Rec(const TJwwEntSld3& a, const TJwwEntSld3& b) {
        Att(a.att, b.att);
        Int(a.Color, b.Color, "Color");
        Real(a.x1, b.x1, "x1");
        Real(a.y1, b.y1, "y1");
        Real(a.x2, b.x2, "x2");
        Real(a.y2, b.y2, "y2");
        Real(a.x3, b.x3, "x3");
        Real(a.y3, b.y3, "y3");
    }
    void Rec(const TJwwEntSld4& a, const TJwwEntSld4& b) {
        Att(a.att, b.att);
        Int(a.Color, b.Color, "Color");
        Real(a.x1, b.x1, "x1");
        Real(a.y1, b.y1, "y1");
        Real(a.x2, b.x2, "x2");
        Real(a.y2, b.y2, "y2");
        Real(a.x3, b.x3, "x3");
        Real(a.y3, b.y3, "y3");
        Real(a.x4, b.x4, "x4");
        Real(a.y4, b.y4, "y4");
    }
    // The fields TJwwEntSldC and TJwwEntSldD have in common; their Rec overloads each add the one
    // field of their own, fl or ri.
    template <class S>
    void Curved(const S& a, const S& b) {
        Att(a.att, b.att);
        Int(a.Color, b.Color, "Color");
        Real(a.cx, b.cx, "cx");
        Real(a.cy, b.cy, "cy");
        Real(a.cr, b.cr, "cr");
        Real(a.he, b.he, "he");
        Real(a.ka, b.ka, "ka");
        Real(a.sa, b.sa, "sa");
        Real(a.da, b.da, "da");
    }
    void Rec(const TJwwEntSldC& a, const TJwwEntSldC& b) {
        Curved(a, b);
        Int(a.fl, b.fl, "fl");
    }
    void Rec(const TJwwEntSldD& a, const TJwwEntSldD& b) {
        Curved(a, b);
        Real(a.ri, b.ri, "ri");
    }
    template <class A>
    void Array(int32_t na, const A& a, int32_t nb, const A& b, const char* f) {
        // Unequal counts end the run here, so na serves as the bound for both arrays. array_ is
        // not yet set, and the message then names the array itself as the field, without an index.
        Int(na, nb, f);
        array_ = f;
        for (int32_t i = 0; i < na; ++i) {
            index_ = i;
            Rec(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]);
        }
        // Cleared so that a plain field compared later is not reported as part of this array.
        index_ = -1;
        array_ = nullptr;
    }

private:
    // Builds, for instance, "what: field x1 of EntLine[3]", or just "what: field CurCol" outside
    // an array. The file and line passed on are those of this function, so only the text tells
    // where the stores differ.
    [[noreturn]] void Differ(const char* field) {
        std::string m(what_);
        m += ": field ";
        m += field;
        if (array_) m += std::string(" of ") + array_ + "[" + std::to_string(index_) + "]";
        Fail(__FILE__, __LINE__, "the stores differ", m);
    }

    // A view, not a copy: the caller's text has to outlive the comparison.
    std::string_view what_;
    int32_t index_ = -1;
    const char* array_ = nullptr;
};

}  // namespace

// The working state behind TJGdataAccess is compared first, then the public settings and tables,
// then the entities. As the first difference ends the run, a reported entity means that everything
// before it was equal.
void CheckSameStore(const TJGdata& a, const TJGdata& b, std::string_view what) {
    TCompare c(what);
    auto& x = const_cast<TJGdata&>(a);
    auto& y = const_cast<TJGdata&>(b);
    using A = TJGdataAccess;
    c.Int(A::w_FlgLGrp(x), A::w_FlgLGrp(y), "w_FlgLGrp");
    c.Int(A::w_FlgLay(x), A::w_FlgLay(y), "w_FlgLay");
    c.Int(A::w_FlgCol(x), A::w_FlgCol(y), "w_FlgCol");
    c.Int(A::w_FlgLtp(x), A::w_FlgLtp(y), "w_FlgLtp");
    c.Int(A::w_FlgWid(x), A::w_FlgWid(y), "w_FlgWid");
    c.Int(A::w_FlgMjs(x), A::w_FlgMjs(y), "w_FlgMjs");
    c.Int(A::w_IPNo(x), A::w_IPNo(y), "w_IPNo");
    c.Int(A::w_LGrp(x), A::w_LGrp(y), "w_LGrp");
    c.Int(A::w_Lay(x), A::w_Lay(y), "w_Lay");
    c.Int(A::w_Col(x), A::w_Col(y), "w_Col");
    c.Int(A::w_Ltp(x), A::w_Ltp(y), "w_Ltp");
    c.Int(A::w_Wid(x), A::w_Wid(y), "w_Wid");
    c.Int(A::w_Mjs(x), A::w_Mjs(y), "w_Mjs");
    c.Real(A::w_MjsW(x), A::w_MjsW(y), "w_MjsW");
    c.Real(A::w_MjsH(x), A::w_MjsH(y), "w_MjsH");
    c.Real(A::w_MjsD(x), A::w_MjsD(y), "w_MjsD");
    c.Int(A::w_MjsC(x), A::w_MjsC(y), "w_MjsC");
    c.Int(A::w_Mbs(x), A::w_Mbs(y), "w_Mbs");
    c.Text(A::w_Font(x), A::w_Font(y), "w_Font");
    c.Int(A::w_Attr(x), A::w_Attr(y), "w_Attr");
    c.Int(A::w_CrvNo(x), A::w_CrvNo(y), "w_CrvNo");
    c.Int(A::w_CrvFl(x), A::w_CrvFl(y), "w_CrvFl");
    c.Int(A::w_DimFl(x), A::w_DimFl(y), "w_DimFl");
    c.Int(A::w_PtCol(x), A::w_PtCol(y), "w_PtCol");
    c.Int(A::w_SlCol(x), A::w_SlCol(y), "w_SlCol");

    c.Int(a.MojiCode, b.MojiCode, "MojiCode");
    c.Real(a.Jikukaku, b.Jikukaku, "Jikukaku");
    c.Text(a.ZumenFile, b.ZumenFile, "ZumenFile");
    // Runs to the length of a's table and reads b at the same indexes, so both must be equally
    // long. The message names the table but not the slot, as in the other table loops here.
    for (std::size_t k = 0; k < a.LGrpScale.size(); ++k)
        c.Real(a.LGrpScale[k], b.LGrpScale[k], "LGrpScale");
    c.Real(a.ZumenXsize, b.ZumenXsize, "ZumenXsize");
    c.Real(a.ZumenYsize, b.ZumenYsize, "ZumenYsize");
    for (std::size_t k = 0; k < a.Mojisyu.size(); ++k) {
        c.Real(a.Mojisyu[k].W, b.Mojisyu[k].W, "Mojisyu.W");
        c.Real(a.Mojisyu[k].H, b.Mojisyu[k].H, "Mojisyu.H");
        c.Real(a.Mojisyu[k].D, b.Mojisyu[k].D, "Mojisyu.D");
        c.Int(a.Mojisyu[k].C, b.Mojisyu[k].C, "Mojisyu.C");
    }
    for (std::size_t k = 0; k < a.RGB.size(); ++k) c.Int(a.RGB[k], b.RGB[k], "RGB");
    c.Int(a.Zusun, b.Zusun, "Zusun");
    c.Real(a.AreaX1, b.AreaX1, "AreaX1");
    c.Real(a.AreaY1, b.AreaY1, "AreaY1");
    c.Real(a.AreaX2, b.AreaX2, "AreaX2");
    c.Real(a.AreaY2, b.AreaY2, "AreaY2");
    c.Int(a.CurLGrp, b.CurLGrp, "CurLGrp");
    c.Int(a.CurLay, b.CurLay, "CurLay");
    c.Int(a.CurCol, b.CurCol, "CurCol");
    c.Int(a.CurLtp, b.CurLtp, "CurLtp");
    c.Int(a.CurWid, b.CurWid, "CurWid");
    c.Int(a.CurMjs, b.CurMjs, "CurMjs");
    c.Real(a.CurMjsW, b.CurMjsW, "CurMjsW");
    c.Real(a.CurMjsH, b.CurMjsH, "CurMjsH");
    c.Real(a.CurMjsD, b.CurMjsD, "CurMjsD");
    c.Int(a.CurMjsC, b.CurMjsC, "CurMjsC");
    c.Text(a.CurFont, b.CurFont, "CurFont");
    c.Int(a.IPointN, b.IPointN, "IPointN");
    // The fixed bounds 100, 16 and 256 are the table lengths CheckStore insists on.
    for (std::size_t k = 0; k < 100; ++k) {
        c.Int(a.IPoints[k].flg, b.IPoints[k].flg, "IPoints.flg");
        c.Real(a.IPoints[k].x, b.IPoints[k].x, "IPoints.x");
        c.Real(a.IPoints[k].y, b.IPoints[k].y, "IPoints.y");
        c.Int(a.IPoints[k].sta, b.IPoints[k].sta, "IPoints.sta");
    }
    c.Int(a.WidF, b.WidF, "WidF");
    for (std::size_t k = 0; k < 16; ++k) {
        c.Int(a.LGrpStat[k], b.LGrpStat[k], "LGrpStat");
        c.Text(a.LGrpName[k], b.LGrpName[k], "LGrpName");
    }
    for (std::size_t k = 0; k < 256; ++k) {
        c.Int(a.LayStat[k], b.LayStat[k], "LayStat");
        c.Text(a.LayName[k], b.LayName[k], "LayName");
    }
    CheckSameEntities(a, b, what);
}

void CheckSameEntities(const TJGdata& a, const TJGdata& b, std::string_view what) {
    TCompare c(what);
    // Comes first because the loop below reads both order lists up to a's count.
    c.Int(a.EntN, b.EntN, "EntN");
    // The order itself counts: a line followed by a circle gives kinds 1, 2 and the reverse gives
    // 2, 1, which differ here although the record arrays could be identical.
    for (int32_t i = 0; i < a.EntN; ++i) {
        c.Int(a.EntNo[static_cast<std::size_t>(i)].yn, b.EntNo[static_cast<std::size_t>(i)].yn,
              "EntNo.yn");
        c.Int(a.EntNo[static_cast<std::size_t>(i)].no, b.EntNo[static_cast<std::size_t>(i)].no,
              "EntNo.no");
    }
    // A single record outside the counted arrays, with no count to guard it, so it is compared in
    // any case. A difference in it is reported by field name alone.
    c.Rec(a.EntSunLine, b.EntSunLine);
    c.Array(a.EntLineN, a.EntLine, b.EntLineN, b.EntLine, "EntLine");
    c.Array(a.EntCircN, a.EntCirc, b.EntCircN, b.EntCirc, "EntCirc");
    c.Array(a.EntArcN, a.EntArc, b.EntArcN, b.EntArc, "EntArc");
    c.Array(a.EntTextN, a.EntText, b.EntTextN, b.EntText, "EntText");
    c.Array(a.EntPntN, a.EntPnt, b.EntPntN, b.EntPnt, "EntPnt");
    c.Array(a.EntMarkN, a.EntMark, b.EntMarkN, b.EntMark, "EntMark");
    c.Array(a.EntDimN, a.EntDim, b.EntDimN, b.EntDim, "EntDim");
    c.Array(a.EntBlkN, a.EntBlk, b.EntBlkN, b.EntBlk, "EntBlk");
    c.Array(a.EntSld2N, a.EntSld2, b.EntSld2N, b.EntSld2, "EntSld2");
    c.Array(a.EntSld3N, a.EntSld3, b.EntSld3N, b.EntSld3, "EntSld3");
    c.Array(a.EntSld4N, a.EntSld4, b.EntSld4N, b.EntSld4, "EntSld4");
    c.Array(a.EntSldCN, a.EntSldC, b.EntSldCN, b.EntSldC, "EntSldC");
    c.Array(a.EntSldEN, a.EntSldE, b.EntSldEN, b.EntSldE, "EntSldE");
    c.Array(a.EntSldON, a.EntSldO, b.EntSldON, b.EntSldO, "EntSldO");
    c.Array(a.EntSldGN, a.EntSldG, b.EntSldGN, b.EntSldG, "EntSldG");
}

}  // namespace fuzzcheck
