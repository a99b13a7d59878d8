// Faults injected with real processes and real files: a save killed at a
// random moment, a full disk, a folder that cannot be written, exchange
// files that are no files, and inputs too large for memory.
//
// Each fault runs in a forked child, so that what it leaves is what a real
// program would leave; the parent then looks at the files.
#include <gtest/gtest.h>

#if !defined(_WIN32)  // processes and signals as POSIX systems have them

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "gaibu/JwwGaibu.h"
#include "gaibu/write/AtomicFile.h"
#include "count/Placement.h"
#include "tests/Unprivileged.h"
#include "util/CodePage.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::u16string U16(const fs::path& p) { return FromUtf8(p.string()); }

class Scratch {
public:
    Scratch() {
        std::string tmpl = (fs::temp_directory_path() / "faultinject.XXXXXX").string();
        if (char* p = ::mkdtemp(tmpl.data())) path_ = p;
    }
    ~Scratch() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& leaf) const { return path_ / leaf; }
    const fs::path& path() const { return path_; }
    // Entries whose names begin with `prefix`.
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path_)) {
            const std::string n = e.path().filename().string();
            if (n.starts_with(prefix)) out.push_back(n);
        }
        return out;
    }

private:
    fs::path path_;
};

// Runs `body` in a forked child and answers its wait status; `killAfter`,
// when not negative, is the number of microseconds after which the child
// is killed with SIGKILL if it still runs, counted from the moment the
// child is about to call `body` (so that the time a fork takes does not
// count).
template <class F>
int InChild(F&& body, long killAfter = -1) {
    std::fflush(stdout);
    std::fflush(stderr);
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        const char go = 1;
        if (::write(ready[1], &go, 1) != 1) ::_exit(9);
        const int code = body();
        ::_exit(code);
    }
    ::close(ready[1]);
    if (pid < 0) {
        ::close(ready[0]);
        return -1;
    }
    char go = 0;
    if (::read(ready[0], &go, 1) == 1 && killAfter >= 0) {
        if (killAfter > 0) ::usleep(static_cast<useconds_t>(killAfter));
        ::kill(pid, SIGKILL);
    }
    ::close(ready[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// A save stopped by the probe at its `gStopAt`-th point (counting from 1)
// tells the parent through `gStopPipe` and waits there to be killed.
int gStopAt = 0;
int gStopPipe = -1;
int gProbeCalls = 0;

void StopAtProbe(jww::detail::TSaveStep) {
    if (++gProbeCalls != gStopAt) return;
    const char stopped = 1;
    if (::write(gStopPipe, &stopped, 1) != 1) ::_exit(8);
    for (;;) ::pause();
}

void CountProbe(jww::detail::TSaveStep) { ++gProbeCalls; }

// The number of probe points that `save` passes, run here.
template <class F>
int ProbePointsOf(F&& save) {
    gProbeCalls = 0;
    jww::detail::SetSaveProbe(CountProbe);
    save();
    jww::detail::SetSaveProbe(nullptr);
    return gProbeCalls;
}

// Runs `body` in a forked child whose saves stop at their `stopAt`-th probe
// point. While the child waits there, `atStop` runs here; then the child is
// killed with SIGKILL. A child that passes fewer points runs to its end.
// Answers the child's wait status. No moment is guessed: the kill lands
// exactly where the probe stopped, however slow either process runs.
template <class F, class G>
int StoppedInSave(F&& body, int stopAt, G&& atStop) {
    std::fflush(stdout);
    std::fflush(stderr);
    int stop[2];
    if (::pipe(stop) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(stop[0]);
        gStopPipe = stop[1];
        gStopAt = stopAt;
        gProbeCalls = 0;
        jww::detail::SetSaveProbe(StopAtProbe);
        ::_exit(body());
    }
    ::close(stop[1]);
    if (pid < 0) {
        ::close(stop[0]);
        return -1;
    }
    char stopped = 0;
    ssize_t got;
    do {
        got = ::read(stop[0], &stopped, 1);
    } while (got < 0 && errno == EINTR);
    if (got == 1) {
        atStop();
        ::kill(pid, SIGKILL);
    }
    ::close(stop[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A buffer of `lines` command lines, about 40 bytes each in the file.
void FillBuffer(TJGdata& d, int lines) {
    for (int i = 0; i < lines; ++i) d.S_Line(i * 1.25, 100000.5 - i, i * 0.5 + 3, -i * 2.75);
}

}  // namespace

// ---- killed while saving --------------------------------------------------------

// A result file is the complete new bytes or no file: never part of them,
// and never the old result, which a host would apply a second time. The
// temporary files of killed saves do not pile up: a later save of the same
// result removes what earlier ones left, and nothing else.
//
// Each save is stopped at one of its own points (the start, after each
// piece, just before the rename) and killed there, the points spread over
// the 60 runs; while it waits, the old result must already be gone.
TEST(KilledWhileSaving, ResultFileIsCompleteOrAbsent) {
    Scratch dir;
    TJGdata d;
    FillBuffer(d, 250000);
    const fs::path ref = dir / "reference.TXT";
    bool saved = false;
    const int points = ProbePointsOf([&] { saved = d.SaveTempFile(U16(ref)); });
    ASSERT_TRUE(saved);
    const std::string want = ReadBytes(ref);
    ASSERT_GT(want.size(), 5u << 20);
    ASSERT_GT(points, 10);  // the start, many pieces, the rename
    fs::remove(ref);

    // Files of other names, that look like temporary files, stay.
    WriteBytes(dir / ".other.TXT.abc123", "x");
    WriteBytes(dir / "result.TXT.bak", "x");

    const fs::path result = dir / "result.TXT";
    constexpr int kRuns = 60;
    int kills = 0, absent = 0;
    for (int run = 0; run < kRuns; ++run) {
        WriteBytes(result, "old result\r\n");
        const int stopAt = 1 + run * points / kRuns;
        bool stopped = false;
        const int status = StoppedInSave([&] { return d.SaveTempFile(U16(result)) ? 0 : 1; },
                                         stopAt, [&] {
                                             stopped = true;
                                             EXPECT_FALSE(fs::exists(result))
                                                 << "run " << run << ", point " << stopAt
                                                 << ": the old result survived the start of the save";
                                         });
        ASSERT_TRUE(stopped) << "run " << run << ": the save never reached point " << stopAt;
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        ++kills;
        ASSERT_FALSE(fs::exists(result)) << "run " << run << ": a killed save left a result";
        ++absent;
        ASSERT_LE(dir.Starting(".result.TXT.").size(), 1u)
            << "run " << run << ": temporary files pile up";
    }
    // A save that runs to its end leaves only the result, whole.
    ASSERT_TRUE(d.SaveTempFile(U16(result)));
    EXPECT_TRUE(dir.Starting(".result.TXT.").empty());
    EXPECT_TRUE(ReadBytes(result) == want);
    EXPECT_TRUE(fs::exists(dir / ".other.TXT.abc123"));
    EXPECT_TRUE(fs::exists(dir / "result.TXT.bak"));
    std::printf("killed while saving a result of %zu bytes: %d kills over %d points, %d absent\n",
                want.size(), kills, points, absent);
    EXPECT_EQ(kills, kRuns);
    EXPECT_EQ(absent, kRuns);
    RecordProperty("kills", kills);
}

// A save killed at a moment no probe chose, anywhere in it or after it:
// the result is whole or absent, never the old one. A kill that lands
// before the save began leaves the old result, which is right, so those
// runs only count; the moments are drawn from when the old result went.
TEST(KilledWhileSaving, ResultAtAnyMomentIsCompleteOrAbsent) {
    Scratch dir;
    TJGdata d;
    FillBuffer(d, 100000);
    const fs::path ref = dir / "reference.TXT";
    ASSERT_TRUE(d.SaveTempFile(U16(ref)));
    const std::string want = ReadBytes(ref);
    fs::remove(ref);
    const fs::path result = dir / "result.TXT";
    std::mt19937 rng(418);
    std::uniform_int_distribution<long> moment(0, 20000);
    int before = 0, complete = 0, absent = 0;
    for (int run = 0; run < 20; ++run) {
        WriteBytes(result, "old result\r\n");
        const int status = InChild([&] { return d.SaveTempFile(U16(result)) ? 0 : 1; },
                                   moment(rng));
        if (!WIFSIGNALED(status)) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        if (!fs::exists(result)) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << ": a save that ended left no result";
            ++absent;
        } else if (const std::string got = ReadBytes(result); got == "old result\r\n") {
            ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << ": a save that ended kept the old result";
            ++before;
        } else {
            ASSERT_TRUE(got == want) << "run " << run << ": part of a result";
            ++complete;
        }
        ASSERT_LE(dir.Starting(".result.TXT.").size(), 1u) << "run " << run;
    }
    std::printf("killed at any moment: %d before the save began, %d absent, %d complete\n", before,
                absent, complete);
}

// The placement file holds the old bytes or the complete new ones whenever
// its save is killed, and the temporary files of killed saves do not pile
// up. The file is small and saved in microseconds, so the child saves it
// over and over, two contents in turn, until it is killed.
TEST(KilledWhileSaving, PlacementFileIsOldOrNew) {
    Scratch dir;
    const fs::path dat = dir / "q418.dat";
    const TPlacement a{50, 50, 550, 320};
    const TPlacement b{-8, 1200, 1024, 768};
    const std::string old =
        "\xEF\xBB\xBF"
        "1\r\n2\r\n3\r\n4\r\n";
    const std::string bytesA =
        "\xEF\xBB\xBF"
        "50\r\n50\r\n550\r\n320\r\n";
    const std::string bytesB =
        "\xEF\xBB\xBF"
        "-8\r\n1200\r\n1024\r\n768\r\n";
    std::mt19937 rng(932);
    std::uniform_int_distribution<long> moment(0, 20000);
    int kills = 0, olds = 0;
    for (int run = 0; run < 100; ++run) {
        WriteBytes(dat, old);
        const int status = InChild(
            [&] {
                for (int k = 0;; ++k) WritePlacement(U16(dat), k % 2 ? b : a);
                return 0;
            },
            moment(rng));
        ASSERT_TRUE(WIFSIGNALED(status));
        ++kills;
        const std::string got = ReadBytes(dat);
        ASSERT_TRUE(got == old || got == bytesA || got == bytesB)
            << "run " << run << ": [" << got << "]";
        olds += got == old ? 1 : 0;
        ASSERT_LE(dir.Starting(".q418.dat.").size(), 1u)
            << "run " << run << ": temporary files pile up";
    }
    // Stopped at each point of one save and killed there: the old bytes,
    // while it waits and after.
    const int points = ProbePointsOf([&] { WritePlacement(U16(dat), a); });
    ASSERT_GE(points, 3);  // the start, the piece, the rename
    for (int stopAt = 1; stopAt <= points; ++stopAt) {
        WriteBytes(dat, old);
        bool stopped = false;
        const int status = StoppedInSave(
            [&] {
                WritePlacement(U16(dat), b);
                return 0;
            },
            stopAt, [&] {
                stopped = true;
                EXPECT_EQ(ReadBytes(dat), old) << "point " << stopAt;
            });
        ASSERT_TRUE(stopped && WIFSIGNALED(status)) << "point " << stopAt;
        EXPECT_EQ(ReadBytes(dat), old) << "point " << stopAt;
        ASSERT_LE(dir.Starting(".q418.dat.").size(), 1u) << "point " << stopAt;
    }
    WritePlacement(U16(dat), a);
    EXPECT_TRUE(dir.Starting(".q418.dat.").empty());
    EXPECT_EQ(ReadBytes(dat), bytesA);
    std::printf(
        "killed while saving the placement file: %d kills, %d before the first save ended\n", kills,
        olds);
    RecordProperty("kills", kills);
}

// ---- disk full ----------------------------------------------------------------

// A file size limit stops the write part way, as a full disk does:
// SaveTempFile answers false and leaves no file of the name, old or new,
// and no temporary file.
TEST(DiskFull, SaveAnswersFalseAndLeavesNoResult) {
    Scratch dir;
    TJGdata d;
    FillBuffer(d, 50000);
    const fs::path result = dir / "result.TXT";
    ASSERT_TRUE(d.SaveTempFile(U16(result)));
    const std::string want = ReadBytes(result);
    const std::size_t full = want.size();

    int runs = 0;
    for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{65536},
                              std::size_t{262144}, std::size_t{262145}, full / 2, full - 1, full}) {
        WriteBytes(result, "old result\r\n");
        const int status = InChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
            return d.SaveTempFile(U16(result)) ? 0 : 1;
        });
        ++runs;
        ASSERT_TRUE(WIFEXITED(status)) << limit;
        if (limit < full) {
            EXPECT_EQ(WEXITSTATUS(status), 1) << limit;
            EXPECT_FALSE(fs::exists(result)) << limit;
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0) << limit;
            EXPECT_TRUE(ReadBytes(result) == want);
        }
        EXPECT_TRUE(dir.Starting(".result.TXT.").empty()) << limit;
    }
    RecordProperty("disk_full_runs", runs);
}

// A full disk while the placement file is saved: the save fails and the
// file keeps its old bytes (the next start finds the last placement that
// was written whole); nothing else is left.
TEST(DiskFull, PlacementFileKeepsItsOldBytes) {
    Scratch dir;
    const fs::path dat = dir / "q418.dat";
    const std::string old =
        "\xEF\xBB\xBF"
        "1\r\n2\r\n3\r\n4\r\n";
    const TPlacement p{-8, 1200, 1024, 768};
    int runs = 0;
    for (std::size_t limit = 0; limit < 24; ++limit) {  // the new file is 24 bytes
        WriteBytes(dat, old);
        const int status = InChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
            WritePlacement(U16(dat), p);
            return 0;
        });
        ++runs;
        ASSERT_TRUE(WIFEXITED(status)) << limit;
        EXPECT_EQ(WEXITSTATUS(status), 0) << limit;
        EXPECT_EQ(ReadBytes(dat), old) << limit;
        EXPECT_TRUE(dir.Starting(".q418.dat.").empty()) << limit;
    }
    RecordProperty("disk_full_runs", runs);
}

// ---- exchange files that are no files --------------------------------------------

// A folder, a FIFO and a file that cannot be read: OpenTempFile answers
// false, at once, and the store keeps what it held.
TEST(ExchangeFile, FolderFifoOrUnreadableLeaveTheStoreAsItWas) {
    Scratch dir;
    const fs::path sample = JWW_SOURCE_DIR "/examples/JWC_TEMP.TXT";
    TJGdata ref;
    ASSERT_TRUE(ref.OpenTempFile(U16(sample)));

    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    fs::copy_file(sample, dir / "unreadable.TXT");
    unprivileged::GiveAway(dir.path());
    fs::permissions(dir / "unreadable.TXT", fs::perms::none);

    for (const char* leaf : {"folder", "fifo", "unreadable.TXT"}) {
        SCOPED_TRACE(leaf);
        const fs::path p = dir / leaf;
        // In a child that an alarm ends, so that a read that hangs fails
        // the test instead of stopping it; without rights, so that the
        // permission binds.
        unprivileged::Run([&] {
            const int status = InChild([&] {
                ::alarm(20);
                TJGdata d;
                if (!d.OpenTempFile(U16(sample))) return 4;
                if (d.OpenTempFile(U16(p))) return 5;
                fuzzcheck::CheckSameStore(d, ref, "the store after a file that cannot be read");
                return 0;
            });
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        });
    }
}

// ---- inputs too large for memory ---------------------------------------------------

// A sparse file of 6 GiB (to the reader one line of NUL bytes) and a file
// whose one text line is 300 MB: read, or refused with false, within a
// bound of 1 GiB of resident memory; never a crash or a kill. A line longer
// than the reader takes (kMaxLineBytes) refuses the file.
TEST(HugeInput, ReadOrRefusedWithinAMemoryBound) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer the resident size is the sanitizer's";
#else
    Scratch dir;
    const fs::path sparse = dir / "sparse.TXT";
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{6} << 30), 0);
        ::close(fd);
    }
    const fs::path longLine = dir / "longline.TXT";
    {
        std::ofstream out(longLine, std::ios::binary);
        out << "lc5\r\nch 0 0 1 0 \"";
        const std::string block(1 << 20, 'x');
        for (int k = 0; k < 300; ++k) out << block;
        out << "\r\n1 2 3 4\r\n";
    }
    const long boundKiB = 1L << 20;  // 1 GiB
    for (const fs::path& p : {sparse, longLine}) {
        SCOPED_TRACE(p.filename().string());
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A safety net, so that a fault cannot take the machine's memory.
            rlimit as{std::size_t{4} << 30, std::size_t{4} << 30};
            ::setrlimit(RLIMIT_AS, &as);
            TJGdata d;
            const bool read = d.OpenTempFile(U16(p));
            fuzzcheck::CheckStore(d);
            ::_exit(read ? 10 : 11);
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        rusage use{};
        ASSERT_EQ(::wait4(pid, &status, 0, &use), pid);
        ASSERT_TRUE(WIFEXITED(status))
            << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_TRUE(WEXITSTATUS(status) == 10 || WEXITSTATUS(status) == 11) << WEXITSTATUS(status);
        EXPECT_LT(use.ru_maxrss, boundKiB);
        std::printf("%s: %s, peak resident %ld MiB\n", p.filename().c_str(),
                    WEXITSTATUS(status) == 10 ? "read" : "refused", use.ru_maxrss >> 10);
    }
#endif
}

#endif  // !_WIN32
