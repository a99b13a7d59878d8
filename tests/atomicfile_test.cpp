// A file written in pieces, whole or not at all: the result file of a
// million lines goes out this way, and the host must never find a partly
// written or an old file under its name.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gaibu/write/AtomicFile.h"
#include "tests/ReaderTestUtil.h"
#if !defined(_WIN32)
#include "tests/Unprivileged.h"
#endif
#include "util/CodePage.h"

using namespace jww::detail;

namespace {

namespace fs = std::filesystem;

std::string Content(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Only the target itself may be in the folder afterwards, never a
// temporary file.
std::size_t FilesIn(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
}

TEST(AtomicFile, PiecesMakeTheWholeFileOnlyOnCommit) {
    readertest::ScratchDir dir;
    const fs::path target = dir.Path("out.txt");
    for (const TOldFile old : {TOldFile::RemoveAtStart, TOldFile::KeepUntilReplaced}) {
        dir.Write("out.txt", "old content");
        {
            TAtomicFile f(FromUtf8(target.string()), old);
            ASSERT_TRUE(f.Write("hq\r\n"));
            ASSERT_TRUE(f.Write(std::string(300000, 'x')));
            ASSERT_TRUE(f.Write(""));
            // Until the commit a reader sees no file (a result, which must
            // not be taken for the new one) or the old one.
            if (old == TOldFile::RemoveAtStart)
                EXPECT_FALSE(fs::exists(target));
            else
                EXPECT_EQ(Content(target), "old content");
            ASSERT_TRUE(f.Commit());
        }
        EXPECT_EQ(Content(target), "hq\r\n" + std::string(300000, 'x'));
        EXPECT_EQ(FilesIn(target.parent_path()), 1u);
    }
}

// A file kept until replaced stays as it was when the new one is given up.
TEST(AtomicFile, AbandonedKeepsAFileKeptUntilReplaced) {
    readertest::ScratchDir dir;
    const fs::path target = dir.Path("q418.dat");
    dir.Write("q418.dat", "old content");
    {
        TAtomicFile f(FromUtf8(target.string()), TOldFile::KeepUntilReplaced);
        ASSERT_TRUE(f.Write("half a file"));
    }
    EXPECT_EQ(Content(target), "old content");
    EXPECT_EQ(FilesIn(target.parent_path()), 1u);
}

// Given up before the commit (an error while encoding, say): neither the
// temporary file nor the old file of that name stays.
TEST(AtomicFile, AbandonedLeavesNothingOfThatName) {
    readertest::ScratchDir dir;
    const fs::path target = dir.Path("out.txt");
    dir.Write("out.txt", "old content");
    {
        TAtomicFile f(FromUtf8(target.string()));
        ASSERT_TRUE(f.Write("half a file"));
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(FilesIn(target.parent_path()), 0u);
}

TEST(AtomicFile, UnusableNames) {
    readertest::ScratchDir dir;
    const struct {
        std::u16string name;
    } cases[] = {{u""},
                 {std::u16string(u"a\0b", 3)},
                 {FromUtf8(dir.Path("missing/out.txt").string())},
                 {FromUtf8(dir.Path("").string())}};
    for (const auto& c : cases) {
        TAtomicFile f(c.name);
        EXPECT_FALSE(f.Write("x"));
        EXPECT_FALSE(f.Commit());
    }
    EXPECT_EQ(FilesIn(dir.Path("")), 0u);
}

#if !defined(_WIN32)  // devices, FIFOs, sockets and links of POSIX systems
// What an output name may be, each made by the test in a folder of its own
// (a device node only by the superuser, a copy of the null device), and
// what a save must do with it: replace a file whole, follow a link to the
// file it names and keep the link, write through to a device, a FIFO or a
// socket in order without replacing it, and touch nothing of a folder or
// of what is none of these. Both ways of treating an old file, as the
// superuser and as a user without rights (a rename over a device node in a
// folder of one's own needs no rights).

// The pieces a save writes: more than a pipe holds at once, so that a
// stream is written while its reader reads.
const std::vector<std::string>& Pieces() {
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> p{"hq\r\n"};
        for (char c = 'a'; c <= 'e'; ++c) p.push_back(std::string(40000, c) + "\r\n");
        return p;
    }();
    return pieces;
}

std::string AllPieces() {
    std::string all;
    for (const auto& p : Pieces()) all += p;
    return all;
}

struct TOutputCase {
    const char* what;
    // Makes the thing at dir/"out" (and what it needs); false when this
    // user cannot make it, and the case is passed over.
    std::function<bool(const fs::path& dir)> make;
    enum class TWay { Replaced, WrittenThrough, Refused } way;
    // For a file replaced: where the new bytes must be. For a stream: the
    // reader, started before the save and joined after; it answers what it
    // read.
    const char* file = "out";
    bool reads = false;
};

bool IsLink(const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }

// The folder's entries, links and all, by name.
std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A reader of a FIFO or a socket at `p` on a thread of its own.
class TStreamReader {
public:
    explicit TStreamReader(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
        if (S_ISFIFO(st.st_mode)) {
            // Opened before the writer, without waiting for one, and read
            // without waiting: an empty read means no writer yet as well as
            // the end, which it is only once the save is done.
            fd_ = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            EXPECT_GE(fd_, 0) << std::strerror(errno);
        } else {
            listen_ = true;
        }
        thread_ = std::thread([this] {
            int fd = fd_;
            if (listen_) {
                // A writer that never comes (one that replaced the socket)
                // fails the case after a generous wait instead of hanging it.
                pollfd ready{sock_, POLLIN, 0};
                if (::poll(&ready, 1, 60000) != 1) return;
                fd = ::accept(sock_, nullptr, nullptr);
            }
            if (fd < 0) return;
            char buf[65536];
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            for (;;) {
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) {
                    got_.append(buf, static_cast<std::size_t>(n));
                    continue;
                }
                if (n < 0 && errno != EAGAIN) break;
                if (n == 0 && (listen_ || done_)) break;
                if (std::chrono::steady_clock::now() > deadline) break;
                pollfd ready{fd, POLLIN, 0};
                ::poll(&ready, 1, 10);
            }
            if (listen_) ::close(fd);
        });
    }
    // The socket a case made for this reader to accept on.
    static inline int sock_ = -1;

    std::string Join() {
        done_ = true;
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
        return got_;
    }

private:
    int fd_ = -1;
    bool listen_ = false;
    std::atomic<bool> done_{false};  // the save is over: an empty read is the end
    std::thread thread_;
    std::string got_;
};

bool MakeSocket(const fs::path& p) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = p.string();
    if (s < 0 || name.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, name.c_str(), name.size() + 1);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(s, 4) != 0) {
        ::close(s);
        return false;
    }
    TStreamReader::sock_ = s;
    return true;
}

// A node a copy of the null device (1, 3), or of a block device, which no
// test opens; only the superuser may make one. The superuser makes them
// before a part runs without rights.
bool MakeNode(const fs::path& p, mode_t kind, unsigned major, unsigned minor) {
    return ::mknod(p.c_str(), kind | 0666, makedev(major, minor)) == 0;
}

const TOutputCase kOutputCases[] = {
    {"no file", [](const fs::path&) { return true; }, TOutputCase::TWay::Replaced},
    {"a regular file",
     [](const fs::path& d) {
         std::ofstream(d / "out") << "old";
         return true;
     },
     TOutputCase::TWay::Replaced},
    {"a link to a file",
     [](const fs::path& d) {
         fs::create_directory(d / "real");
         std::ofstream(d / "real/target.txt") << "old";
         fs::create_symlink("real/target.txt", d / "out");
         return true;
     },
     TOutputCase::TWay::Replaced, "real/target.txt"},
    {"a link to a link to a file",
     [](const fs::path& d) {
         std::ofstream(d / "target.txt") << "old";
         fs::create_symlink("target.txt", d / "middle");
         fs::create_symlink(d / "middle", d / "out");
         return true;
     },
     TOutputCase::TWay::Replaced, "target.txt"},
    {"a link to no file yet",
     [](const fs::path& d) {
         fs::create_directory(d / "real");
         fs::create_symlink("real/new.txt", d / "out");
         return true;
     },
     TOutputCase::TWay::Replaced, "real/new.txt"},
    {"a FIFO", [](const fs::path& d) { return ::mkfifo((d / "out").c_str(), 0666) == 0; },
     TOutputCase::TWay::WrittenThrough, "out", true},
    {"a link to a FIFO",
     [](const fs::path& d) {
         if (::mkfifo((d / "fifo").c_str(), 0666) != 0) return false;
         fs::create_symlink("fifo", d / "out");
         return true;
     },
     TOutputCase::TWay::WrittenThrough, "fifo", true},
    {"a socket", [](const fs::path& d) { return MakeSocket(d / "out"); },
     TOutputCase::TWay::WrittenThrough, "out", true},
    {"a character device (a copy of the null device)",
     [](const fs::path& d) { return fs::exists(fs::symlink_status(d / "null")); },
     TOutputCase::TWay::WrittenThrough, "null"},
    {"a folder",
     [](const fs::path& d) {
         fs::create_directory(d / "out");
         std::ofstream(d / "out/inner") << "keep";
         return true;
     },
     TOutputCase::TWay::Refused},
    {"a link to a folder",
     [](const fs::path& d) {
         fs::create_directory(d / "folder");
         fs::create_symlink("folder", d / "out");
         return true;
     },
     TOutputCase::TWay::Refused},
    {"a link to itself",
     [](const fs::path& d) {
         fs::create_symlink("out", d / "out");
         return true;
     },
     TOutputCase::TWay::Refused},
    {"a block device",
     [](const fs::path& d) { return fs::exists(fs::symlink_status(d / "block")); },
     TOutputCase::TWay::Refused, "block"},
};

// The name a case writes: the device cases write the node the superuser
// made, the others dir/"out".
fs::path WrittenName(const TOutputCase& c, const fs::path& dir) {
    const std::string f = c.file;
    return dir / ((f == "null" || f == "block") ? f : "out");
}

struct TNodeState {
    bool exists = false;
    mode_t mode = 0;
    dev_t rdev = 0;
    ino_t ino = 0;
    std::string link;
};

TNodeState StateOf(const fs::path& p) {
    TNodeState s;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return s;
    s = {true, st.st_mode, st.st_rdev, st.st_ino, {}};
    if (S_ISLNK(st.st_mode)) s.link = fs::read_symlink(p).string();
    return s;
}

void RunOutputCase(const TOutputCase& c, const fs::path& dir, TOldFile old) {
    SCOPED_TRACE(c.what);
    if (!c.make(dir)) {
        std::printf("passed over (this user cannot make it): %s\n", c.what);
        return;
    }
    const fs::path name = WrittenName(c, dir);
    const TNodeState before = StateOf(name);
    const std::set<std::string> entries = Entries(dir);
    std::unique_ptr<TStreamReader> reader;
    if (c.reads) reader = std::make_unique<TStreamReader>(dir / c.file);

    bool wrote = true;
    {
        TAtomicFile f(FromUtf8(name.string()), old);
        for (const auto& piece : Pieces()) wrote = f.Write(piece) && wrote;
        wrote = f.Commit() && wrote;
    }
    const std::string got = reader ? reader->Join() : std::string();
    if (TStreamReader::sock_ >= 0) {
        ::close(TStreamReader::sock_);
        TStreamReader::sock_ = -1;
    }

    const TNodeState after = StateOf(name);
    switch (c.way) {
        case TOutputCase::TWay::Replaced:
            EXPECT_TRUE(wrote);
            EXPECT_EQ(Content(dir / c.file), AllPieces());
            if (!before.link.empty()) {
                EXPECT_TRUE(IsLink(name)) << "the link was replaced";
                EXPECT_EQ(after.link, before.link);
            }
            break;
        case TOutputCase::TWay::WrittenThrough:
            EXPECT_TRUE(wrote);
            if (c.reads) {
                EXPECT_EQ(got.size(), AllPieces().size()) << "(bytes)";
                EXPECT_TRUE(got == AllPieces()) << "not the pieces in order";
            }
            // The very node, not a file in its place.
            EXPECT_EQ(after.mode, before.mode);
            EXPECT_EQ(after.ino, before.ino);
            EXPECT_EQ(after.rdev, before.rdev);
            EXPECT_EQ(after.link, before.link);
            break;
        case TOutputCase::TWay::Refused:
            EXPECT_FALSE(wrote);
            EXPECT_EQ(after.mode, before.mode);
            EXPECT_EQ(after.ino, before.ino);
            EXPECT_EQ(after.link, before.link);
            if (std::string(c.what) == "a folder") {
                EXPECT_EQ(Content(dir / "out/inner"), "keep");
            }
            break;
    }
    // No temporary file stays, and nothing else came or went but the new
    // file of a save to no file.
    std::set<std::string> want = entries;
    if (c.way == TOutputCase::TWay::Replaced) {
        want.insert(fs::path(c.file).begin()->string());
    }
    EXPECT_EQ(Entries(dir), want);
    if (fs::is_directory(dir / "real")) {
        EXPECT_EQ(Entries(dir / "real").size(), 1u);
    }
}

// Runs every case in a folder of its own, as this process's user and then
// (where that is the superuser) as a user without rights.
void RunOutputCases(bool withoutRights) {
    for (const TOldFile old : {TOldFile::RemoveAtStart, TOldFile::KeepUntilReplaced}) {
        SCOPED_TRACE(old == TOldFile::RemoveAtStart ? "old file removed at start"
                                                    : "old file kept until replaced");
        for (const TOutputCase& c : kOutputCases) {
            readertest::ScratchDir scratch;
            const fs::path dir = scratch.Path("");
            // Device nodes only the superuser can make, before rights go.
            if (::geteuid() == 0) {
                MakeNode(dir / "null", S_IFCHR, 1, 3);
                MakeNode(dir / "block", S_IFBLK, 7, 0);
            }
            if (!withoutRights) {
                RunOutputCase(c, dir, old);
                continue;
            }
            unprivileged::GiveAway(dir);
            unprivileged::Run([&] {
                // A part runs in a child that must not go on with other
                // tests: what a case throws ends it here.
                try {
                    RunOutputCase(c, dir, old);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << c.what << ": " << e.what();
                }
            });
        }
    }
}

TEST(AtomicFileOutputs, EveryKindOfName) { RunOutputCases(false); }

TEST(AtomicFileOutputs, EveryKindOfNameWithoutRights) { RunOutputCases(true); }

// A reader that goes away midway fails the save; it does not end the
// process (the signal a write to a FIFO without a reader raises).
TEST(AtomicFileOutputs, AFifoWhoseReaderLeaves) {
    readertest::ScratchDir scratch;
    const fs::path fifo = scratch.Path("out");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const int r = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(r, 0);
    TAtomicFile f(FromUtf8(fifo.string()));
    ASSERT_TRUE(f.Write("hq\r\n"));
    ::close(r);
    EXPECT_FALSE(f.Write(std::string(100000, 'x')));
    EXPECT_FALSE(f.Commit());
    EXPECT_TRUE(fs::is_fifo(fifo));
}
#endif

}  // namespace
