/*
 * Supports the fuzz targets with input files in a locked folder of the process, a cap on
 * processors and checks of whole stores. The first InputFile call makes the folder through
 * Files(), after a sweep of folders left by ended processes, and a normal exit removes it.
 * CheckStore holds one store against its own rules; CheckSameStore compares the settings of two
 * and then hands over to CheckSameEntities, both through TCompare. A failed check ends in Fail,
 * which aborts, so the code after a check can count on what it tested, for example a count before
 * it bounds a loop.
 */
#include "fuzz/FuzzCheck.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "gaibu/JwwFields.h"
#include "gaibu/JwwKinds.h"
#include "tests/TestAccess.h"
#include "util/CodePage.h"

namespace fuzzcheck {

// Aborts instead of exiting, so no destructor runs and the input folder stays for a later process
// to clear. `what` is printed with its length because a string_view need not end in a null
// character.
void Fail(const char* file, int line, const char* cond, std::string_view what) {
    std::fprintf(stderr, "%s:%d: check failed: %s: %.*s\n", file, line, cond,
                 static_cast<int>(what.size()), what.data());
    std::abort();
}

namespace {

// The folder of a process's input files, jwwfuzz-XXXXXX, is held locked
// (flock) by the process while it lives. A process that crashes, is
// killed or hits a fuzzer's time or memory limit ends without running
// destructors, and its folder stays: the next process removes every such
// folder that no live process holds. The kernel drops a lock when its
// holder ends, however it ends, so a held folder is never taken. A folder
// is made under another name and renamed once locked, so that one under
// the name and not locked has no holder.
constexpr std::string_view kHeld = "jwwfuzz-";
// Folders of the earlier naming, jwwfuzz.XXXXXX, were never locked: they
// are removed once nothing in them has changed for ten minutes (a live
// process writes its input file for every input).
constexpr std::string_view kUnheld = "jwwfuzz.";
constexpr time_t kIdleSeconds = 600;

// The latest change to the folder `fd` or a file in it.
time_t LastChange(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return 0;
    // A folder's own time changes when an entry is added or removed, but not when a file in it is
    // rewritten, so the times of the files are looked at too.
    time_t last = st.st_mtime;
    // closedir closes the descriptor it was given, so it gets a duplicate and the caller's fd
    // stays open. The duplicate shares the lock, which closing it does not release.
    if (DIR* in = fdopendir(dup(fd))) {
        while (const dirent* f = readdir(in))
            if (fstatat(fd, f->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                last = std::max(last, st.st_mtime);
        closedir(in);
    }
    return last;
}

void RemoveLeftOver(const std::string& base) {
    DIR* d = opendir(base.c_str());
    if (d == nullptr) return;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        const bool held = name.starts_with(kHeld);
        if (!held && !name.starts_with(kUnheld)) continue;
        const std::string dir = base + "/" + e->d_name;
        // A link or a plain file under such a name fails to open here and is passed over, so a
        // link can't lead the removal to a folder elsewhere.
        const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // The lock is tried without waiting: a living holder makes it fail at once and its folder
        // is left alone. Only a folder of the earlier naming is also asked for its age; one last
        // changed at time T qualifies after T + 600 seconds.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            (held || LastChange(fd) + kIdleSeconds < time(nullptr))) {
            // Only the files a process makes there: plain names, no folders.
            if (DIR* in = fdopendir(dup(fd))) {
                while (const dirent* f = readdir(in))
                    if (f->d_name[0] != '.') unlinkat(fd, f->d_name, 0);
                closedir(in);
            }
            // Takes only an empty folder, so one that still holds something stays. The lock is
            // held until the close below, after the removal.
            rmdir(dir.c_str());
        }
        close(fd);
    }
    closedir(d);
}

// Owns the folder, the descriptor that keeps it locked and the files made in it. names[k] and
// paths[k] are the same file, in UTF-8 for the system calls and in UTF-16 for the code under test.
struct TInputFiles {
    std::string dir;
    // Stays open for the life of the object, as closing it gives up the lock and with it the claim
    // to the folder.
    int lock = -1;
    std::vector<std::string> names;
    std::vector<std::u16string> paths;

    TInputFiles() {
        // The memory-backed folder is used if it can be written to, then TMPDIR if it is set and
        // not empty, then /tmp.
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
        if (!base) base = std::getenv("TMPDIR");
        if (!base || !*base) base = "/tmp";
        RemoveLeftOver(base);
        for (;;) {
            // The leading dot keeps this name clear of both prefixes RemoveLeftOver looks for, so
            // a process that starts between mkdtemp and flock passes the folder over. mkdtemp
            // writes the six last characters into the string in place.
            std::string tmpl = std::string(base) + "/.jwwfuzz-new.XXXXXX";
            if (!mkdtemp(tmpl.data())) Fail(__FILE__, __LINE__, "mkdtemp", tmpl);
            lock = open(tmpl.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (lock < 0 || flock(lock, LOCK_EX) != 0) Fail(__FILE__, __LINE__, "flock", tmpl);
            // Takes over the six characters mkdtemp chose: ".jwwfuzz-new.a1B2c3" becomes
            // "jwwfuzz-a1B2c3". The lock belongs to the opened folder and not to its name, so it
            // lasts through the rename.
            dir = std::string(base) + "/" + std::string(kHeld) + tmpl.substr(tmpl.size() - 6);
            // A plain rename would silently replace an empty folder of that name, which may be one
            // another process has just made and locked. With RENAME_NOREPLACE it fails with EEXIST
            // instead, and the loop starts over with a new name.
            if (renameat2(AT_FDCWD, tmpl.c_str(), AT_FDCWD, dir.c_str(), RENAME_NOREPLACE) == 0)
                break;
            // That name is taken (by a folder of another process's): another.
            if (errno != EEXIST) Fail(__FILE__, __LINE__, "rename", dir);
            rmdir(tmpl.c_str());
            close(lock);
        }
    }
    // The files go first, as rmdir takes only an empty folder, and the lock goes last, so that no
    // other process can claim the folder while it is being emptied.
    ~TInputFiles() {
        for (const auto& n : names) unlink(n.c_str());
        rmdir(dir.c_str());
        close(lock);
    }
};

TInputFiles& Files() {
    // Made on first use, so a process that asks for no input file makes no folder, and destroyed
    // at normal exit.
    static TInputFiles files;
    return files;
}

}  // namespace

const std::u16string& InputFile(std::string_view bytes, int which) {
    TInputFiles& f = Files();
    // Names are added up to the one asked for: `which` 2 on the first call adds JWC_TEMP0.TXT to
    // JWC_TEMP2.TXT, but only the last of them is written.
    while (f.names.size() <= static_cast<std::size_t>(which)) {
        f.names.push_back(f.dir + "/JWC_TEMP" + std::to_string(f.names.size()) + ".TXT");
        f.paths.push_back(FromUtf8(f.names.back()));
    }
    const std::string& name = f.names[static_cast<std::size_t>(which)];
    // Truncated on opening, so a shorter input leaves no tail of the one before. An empty input
    // gives an empty file, as the loop below then writes nothing.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0, name);
    std::size_t done = 0;
    // write may take fewer bytes than it was offered, so it goes on from where it stopped; an
    // error or no progress fails the check.
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        FUZZ_CHECK(n > 0, name);
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return f.paths[static_cast<std::size_t>(which)];
}

void LimitProcessors(int n) {
    cpu_set_t may;
    CPU_ZERO(&may);
    // Nothing to do when the process already has n processors or fewer. Past this line the list
    // below holds more than n entries, so the remainder has no zero divisor and no processor is
    // picked twice.
    if (n < 1 || sched_getaffinity(0, sizeof may, &may) != 0 || CPU_COUNT(&may) <= n) return;
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &may)) cpus.push_back(c);
    cpu_set_t some;
    CPU_ZERO(&some);
    // Picks n neighbours in the list of permitted processors, wrapping at its end. With processors
    // 0 to 7, n = 3 and process id 1006, `from` is 1006 % 8 = 6 and the set is 6, 7 and 0. The
    // list is needed because the permitted numbers may have gaps.
    const auto from = static_cast<std::size_t>(getpid()) % cpus.size();
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
        CPU_SET(cpus[(from + k) % cpus.size()], &some);
    // On Linux this sets the calling thread, and threads started later inherit it, so the limit
    // has to be set before the threads it is meant for.
    sched_setaffinity(0, sizeof some, &some);
}

// An empty result stands for an empty file as well as for one that can't be opened. A read error
// ends the loop like the end of the file and keeps the bytes read until then.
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

template <class A>
void CheckCount(int32_t n, const A& arr, std::string_view what) {
    // The sign is tested first, so the cast below keeps the value. The array may be longer than
    // the count; only its first n entries are records.
    FUZZ_CHECK(n >= 0, what);
    FUZZ_CHECK(static_cast<std::size_t>(n) <= arr.size(), what);
}

}  // namespace

// The counts are tested against their arrays first, since the loops further down index the arrays
// by them.
void CheckStore(const TJGdata& d) {
    CheckCount(d.EntN, d.EntNo, "EntN fits EntNo");
    // Indexed by the kind code, which starts at 1; slot 0 is unused.
    int32_t counts[kJwwKindCount + 1] = {};
    jww::ForEachKind(d, [&](auto kind, const auto& arr, int32_t n) {
        const auto yn = static_cast<int32_t>(kind.value);
        counts[yn] = n;
        CheckCount(n, arr, std::string(jww::KindArrayName(yn)) + "N");
    });
    CheckCount(d.t_MemN, d.t_Mem, "t_MemN");
    CheckCount(d.t_PLineN, d.t_PLine, "t_PLineN");

    // 64 bits wide, so that adding up the 32-bit counts can't overflow.
    int64_t sum = 0;
    for (int k = 1; k <= kJwwKindCount; ++k) sum += counts[k];
    FUZZ_CHECK(sum == d.EntN, "EntN is the sum of the kind counts");

    // Every record named exactly once, and in the order it was appended.
    int32_t next[kJwwKindCount + 1] = {};
    // next[k] is the record number the next entry of kind k must have. With two records of kind 1
    // and one of kind 2, the list (1,0), (2,0), (1,1) passes, while one that starts with (1,1)
    // fails. As no entry goes past its kind's count and the counts add up to EntN, no record can
    // be left out either.
    for (int32_t i = 0; i < d.EntN; ++i) {
        const TJwwEntNo& e = d.EntNo[static_cast<std::size_t>(i)];
        // Comes first because yn indexes both next and counts.
        FUZZ_CHECK(e.yn >= 1 && e.yn <= kJwwKindCount, "order-list kind");
        FUZZ_CHECK(e.no == next[e.yn], "order-list entries name each record once, in order");
        FUZZ_CHECK(e.no < counts[e.yn], "order-list entry names an existing record");
        ++next[e.yn];
    }

    // The lengths are tested before the lines below index these tables by fixed numbers.
    FUZZ_CHECK(d.IPoints.size() == 100, "IPoints keeps 100 entries");
    FUZZ_CHECK(d.LGrpStat.size() == 16 && d.LGrpName.size() == 16, "layer group tables keep 16");
    FUZZ_CHECK(d.LayStat.size() == 256 && d.LayName.size() == 256, "layer tables keep 256");
    FUZZ_CHECK(!d.IPoints[0].flg, "the reader never sets index point 0");
    int32_t given = 0;
    for (std::size_t k = 1; k < 100; ++k) given += d.IPoints[k].flg ? 1 : 0;
    // A bound and not an equality: IPointN may be larger than the number of flags set, but never
    // smaller.
    FUZZ_CHECK(given <= d.IPointN, "IPointN counts every index point given");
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
    // The accessors take a store that isn't const; it is only read here.
    auto& a = const_cast<TJGdata&>(d);
    FUZZ_CHECK(TJGdataAccess::w_LGrp(a) >= 0 && TJGdataAccess::w_LGrp(a) <= 15, "w_LGrp");
    FUZZ_CHECK(TJGdataAccess::w_Lay(a) >= 0 && TJGdataAccess::w_Lay(a) <= 15, "w_Lay");
    FUZZ_CHECK(TJGdataAccess::w_Mbs(a) >= 0 && TJGdataAccess::w_Mbs(a) <= 8, "w_Mbs");
    FUZZ_CHECK(!(TJGdataAccess::w_CrvFl(a) && TJGdataAccess::w_DimFl(a)),
               "never in a polyline and a dimension at once");
}

// ---- comparing two stores --------------------------------------------------------

namespace {

// Compares the fields of two stores one by one, in the order and with the
// names of JwwFields.h, and fails at the first that differs, naming it.
class TCompare {
public:
    explicit TCompare(std::string_view what) : what_(what) {}

    void Real(double a, double b, std::string_view f) {
        // Compares the bits, so a NaN equals the same NaN, which == would deny, and 0.0 differs
        // from -0.0, which == would let pass.
        if (std::bit_cast<uint64_t>(a) != std::bit_cast<uint64_t>(b)) Differ(f);
    }
    template <class I>
    void Int(I a, I b, std::string_view f) {
        if (a != b) Differ(f);
    }
    void Text(const std::u16string& a, const std::u16string& b, std::string_view f) {
        if (a != b) Differ(f);
    }

    // A pair of members, as VisitFields hands them over.
    void operator()(std::string_view f, double a, double b) { Real(a, b, f); }
    template <class I>
    requires std::is_integral_v<I>
    void operator()(std::string_view f, I a, I b) { Int(a, b, f); }
    void operator()(std::string_view f, const std::u16string& a, const std::u16string& b) {
        Text(a, b, f);
    }
    // A record inside a record, or an entry of a table: its fields, each
    // named after it ("att.Col", "Mojisyu.W").
    template <jww::FieldRecord R>
    void operator()(std::string_view f, const R& a, const R& b) {
        // The length of the path is kept and the path cut back to it afterwards, which lets
        // records nest: inside "lin." a record "att" makes it "lin.att.", and the return leaves
        // "lin." for the fields that follow.
        const std::size_t n = path_.size();
        path_ += f;
        path_ += '.';
        jww::VisitFields(*this, a, b);
        path_.resize(n);
    }
    // A record of an array: its fields by their own names.
    template <jww::FieldRecord R>
    void Rec(const R& a, const R& b) {
        jww::VisitFields(*this, a, b);
    }
    template <class A>
    void Array(int32_t na, const A& a, int32_t nb, const A& b, std::string_view f) {
        // Unequal counts end the run here, so the loop over na stays within b's records too.
        Int(na, nb, f);
        array_ = f;
        for (int32_t i = 0; i < na; ++i) {
            index_ = i;
            Rec(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]);
        }
        // array_ and index_ serve only the message; they are cleared so that a later field outside
        // an array isn't reported as part of this one.
        index_ = -1;
        array_ = {};
    }

private:
    // Path "lin.att.", field "Col", array "EntDim" and index 3 read "field lin.att.Col of
    // EntDim[3]". The source line Fail prints is the same for each difference, so the names have
    // to tell where it is.
    [[noreturn]] void Differ(std::string_view field) {
        std::string m(what_);
        m += ": field ";
        m += path_;
        m += field;
        if (!array_.empty()) {
            m += " of ";
            m += array_;
            ((m += '[') += std::to_string(index_)) += ']';
        }
        Fail(__FILE__, __LINE__, "the stores differ", m);
    }

    // A view like array_, so the caller's text has to outlive the object.
    std::string_view what_;
    std::string path_;  // the records the fields compared now are in, "lin.att."
    int32_t index_ = -1;
    std::string_view array_;  // the array whose record index_ is compared; empty when none
};

}  // namespace

// Compares what the reader was left with (the w_ members) first, then the settings and tables, and
// the entities last, so a difference in the settings is reported before the records it may have
// affected.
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
    for (std::size_t k = 0; k < a.LGrpScale.size(); ++k)
        c.Real(a.LGrpScale[k], b.LGrpScale[k], "LGrpScale");
    c.Real(a.ZumenXsize, b.ZumenXsize, "ZumenXsize");
    c.Real(a.ZumenYsize, b.ZumenYsize, "ZumenYsize");
    // Goes through the overload for records, so a difference reads "Mojisyu." and the field's
    // name, without the number of the entry.
    for (std::size_t k = 0; k < a.Mojisyu.size(); ++k) c("Mojisyu", a.Mojisyu[k], b.Mojisyu[k]);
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
    // This loop and those over the layer tables use the fixed lengths CheckStore tests for; they
    // are not tested again here, so both stores must already have them.
    for (std::size_t k = 0; k < 100; ++k) c("IPoints", a.IPoints[k], b.IPoints[k]);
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
    // Equal lengths first, so that the loop stays within both order lists.
    c.Int(a.EntN, b.EntN, "EntN");
    for (int32_t i = 0; i < a.EntN; ++i) {
        c.Int(a.EntNo[static_cast<std::size_t>(i)].yn, b.EntNo[static_cast<std::size_t>(i)].yn,
              "EntNo.yn");
        c.Int(a.EntNo[static_cast<std::size_t>(i)].no, b.EntNo[static_cast<std::size_t>(i)].no,
              "EntNo.no");
    }
    c("EntSunLine", a.EntSunLine, b.EntSunLine);
    jww::ForEachKind(a, [&](auto kind, const auto& arrA, int32_t nA) {
        const auto yn = static_cast<int32_t>(kind.value);
        // The kind is chosen at run time, but the inner lambda is compiled for the array type of
        // each kind. The `if constexpr` drops the pairs of unlike types, which would not compile;
        // at run time both sides have the same yn, so the types match and the comparison does take
        // place.
        jww::VisitKind(b, yn, [&](auto, const auto& arrB, int32_t nB) {
            if constexpr (std::is_same_v<decltype(arrA), decltype(arrB)>)
                c.Array(nA, arrA, nB, arrB, jww::KindArrayName(yn));
        });
    });
}

}  // namespace fuzzcheck
