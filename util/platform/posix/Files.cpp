// Files on POSIX systems: names are UTF-8 paths.
#include "util/platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/CodePage.h"

namespace jww::platform {
namespace {

// The UTF-8 path of a name; empty when the name is empty or holds NUL,
// which no path can contain.
std::string NativePath(std::u16string_view name) {
    if (name.empty() || name.find(u'\0') != std::u16string_view::npos) return {};
    // A failed conversion or allocation ends in the same empty string as a bad name, so callers
    // need only the one test, empty().
    try {
        return ToUtf8(name);
    } catch (...) {
        return {};
    }
}

int Fd(std::intptr_t h) { return static_cast<int>(h); }

bool IsStream(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

// The target of the symbolic link `path`; empty when it is none.
std::string LinkTarget(const std::string& path) {
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n <= 0) return {};
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

// Where a chain of symbolic links that ends in no file leads: the name a
// file created through it gets. Empty when the chain is too long (a loop).
std::string DanglingEnd(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        const std::string to = LinkTarget(path);
        if (to.empty()) return {};
        if (to.front() == '/') {
            path = to;
        } else {
            const std::size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + to;
        }
    }
    return {};
}

// Opens a socket that has a name in the file system as a stream to write
// to; -1 when it takes no connection.
int ConnectSocket(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A socket that cannot be opened by name (/dev/stdout of a process whose
// output is a socket): a copy of the standard stream that is that socket.
int StandardStreamCopy(const struct stat& want) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_dev == want.st_dev && st.st_ino == want.st_ino)
            return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    return -1;
}

// write(2) to a stream whose reader may be gone: the failure is the
// answer, and the signal the system sends for it does not end the process.
ssize_t WriteWithoutPipeSignal(int fd, const char* p, std::size_t n) {
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    if (::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before) != 0) return ::write(fd, p, n);
    sigset_t pending;
    sigemptyset(&pending);
    const bool pendingBefore = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
    const ssize_t w = ::write(fd, p, n);
    const int error = errno;
    if (w < 0 && error == EPIPE && !pendingBefore) {
        // Take the signal this write raised, and only that one.
        const timespec none{};
        while (::sigtimedwait(&pipeSignal, nullptr, &none) == -1 && errno == EINTR) {}
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return w;
}

}  // namespace

bool IsPathSeparator(char16_t c) { return c == u'/'; }

// The slash itself is counted, so the first part keeps its separator: "/a/b.jww" gives 3, for
// "/a/", and a bare "b.jww" gives 0.
std::size_t FolderLength(std::u16string_view path) {
    const std::size_t slash = path.rfind(u'/');
    return slash == std::u16string_view::npos ? 0 : slash + 1;
}

bool IsRegularFile(std::u16string_view name) {
    const std::string path = NativePath(name);
    if (path.empty()) return false;
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts as one; a folder or device
    // does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(std::u16string_view name) {
    const std::string path = NativePath(name);
    if (path.empty()) return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Any failure gives -1, which keeps it apart from an empty file's 0. The kind of file is not
// checked here.
int64_t FileBytes(std::u16string_view name) {
    const std::string path = NativePath(name);
    if (path.empty()) return -1;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool DeleteFileAt(std::u16string_view name) {
    const std::string path = NativePath(name);
    if (path.empty()) return false;
    // unlink refuses folders and reports missing files and denied access.
    return ::unlink(path.c_str()) == 0;
}

bool ReplaceByRename(std::u16string_view from, std::u16string_view to) {
    const std::string f = NativePath(from), t = NativePath(to);
    if (f.empty() || t.empty()) return false;
    // rename puts the new file in place of an existing target in one step, but fails when the two
    // names lie on different file systems.
    return ::rename(f.c_str(), t.c_str()) == 0;
}

TOutputTarget ExamineOutput(std::u16string_view name) {
    const std::string path = NativePath(name);
    if (path.empty()) return {};
    try {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            if (IsStream(st.st_mode)) return {TOutputKind::Stream, std::u16string(name)};
            if (!S_ISREG(st.st_mode)) return {};
            struct stat own {};
            if (::lstat(path.c_str(), &own) != 0 || !S_ISLNK(own.st_mode))
                return {TOutputKind::File, std::u16string(name)};
            // Replaced in its own folder, under its own name.
            char* real = ::realpath(path.c_str(), nullptr);
            if (real == nullptr) return {};
            const std::u16string file = FromUtf8(real);
            std::free(real);
            return {TOutputKind::File, file};
        }
        if (errno == ELOOP) return {};
        if (errno != ENOENT) return {TOutputKind::File, std::u16string(name)};
        // No file, perhaps behind a link that names none yet: created there.
        const std::string end = DanglingEnd(path);
        if (end.empty()) return {};
        return {TOutputKind::File, end == path ? std::u16string(name) : FromUtf8(end)};
    } catch (...) {
        return {};
    }
}

// Gives bare entry names without the folder, in whatever order the system lists them. An empty
// folder name stands for the current directory, and a folder that cannot be opened gives an empty
// list.
std::vector<std::u16string> FolderEntriesStartingWith(std::u16string_view folder,
                                                      std::u16string_view prefix) {
    std::vector<std::u16string> out;
    try {
        const std::string path = folder.empty() ? std::string(".") : NativePath(folder);
        if (path.empty()) return out;
        // Converted once, so that each entry is compared byte for byte in UTF-8, case included,
        // and only matches are converted back.
        const std::string want = ToUtf8(prefix);
        DIR* d = ::opendir(path.c_str());
        if (d == nullptr) return out;
        while (const dirent* e = ::readdir(d)) {
            const std::string_view name(e->d_name);
            if (name.starts_with(want)) out.push_back(FromUtf8(name));
        }
        ::closedir(d);
    } catch (...) {}
    return out;
}

std::u16string ExecutablePath() {
    std::string buf(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink neither ends the text with NUL nor reports that it cut it. A result that fills
        // the buffer may therefore be cut: with 4096 bytes, 4095 is accepted, while 4096 leads to
        // another try with 8192.
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            return FromUtf8(buf);
        }
        buf.resize(buf.size() * 2);
    }
}

uint32_t ProcessId() { return static_cast<uint32_t>(::getpid()); }

bool ProcessRuns(uint32_t pid) {
    // kill takes 0 and negative numbers as process groups, and a value above INT_MAX could turn
    // negative in the cast.
    if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX)) return false;
    // Signal 0 only asks whether the process can be signalled. Being refused permission still
    // proves that it exists, so ESRCH alone means it is gone.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

TReadFile::~TReadFile() {
    if (handle_ != -1) ::close(Fd(handle_));
}

bool TReadFile::Open(std::u16string_view name) {
    // One object holds one file; opening over a held descriptor would lose it.
    if (handle_ != -1) return false;
    const std::string path = NativePath(name);
    if (path.empty()) return false;
    // Without waiting: opening a FIFO for reading waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    // The check is made on the open descriptor, not the name, so the file checked is the one later
    // read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Not waiting was needed only for the open itself; reads go back to the ordinary blocking
    // mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

// Returns 0 at the end of the file and may return fewer than n bytes before it, so callers go on
// until 0. A read interrupted by a signal is simply tried again.
std::ptrdiff_t TReadFile::Read(char* buf, std::size_t n) {
    if (handle_ == -1) return -1;
    for (;;) {
        const ssize_t got = ::read(Fd(handle_), buf, n);
        if (got >= 0) return got;
        if (errno != EINTR) return -1;
    }
}

TWriteFile::~TWriteFile() { Close(); }

bool TWriteFile::CreateNew(std::u16string_view name) {
    if (handle_ != -1) return false;
    const std::string path = NativePath(name);
    if (path.empty()) return false;
    // O_EXCL makes the open fail when the name exists, so no existing file is overwritten. The
    // process's umask narrows the 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    handle_ = fd;
    return true;
}

bool TWriteFile::OpenStream(std::u16string_view name) {
    if (handle_ != -1) return false;
    const std::string path = NativePath(name);
    if (path.empty()) return false;
    // No O_TRUNC and no O_CREAT: a stream is written as it is, and a name
    // that is no stream by now is left alone. A terminal opened here does
    // not become the process's controlling terminal.
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            fd = ConnectSocket(path);
            if (fd < 0) fd = StandardStreamCopy(st);
        }
    }
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !IsStream(st.st_mode)) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    stream_ = true;
    return true;
}

bool TWriteFile::Write(std::string_view bytes) {
    if (handle_ == -1) return false;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t w =
            stream_ ? WriteWithoutPipeSignal(Fd(handle_), p, left) : ::write(Fd(handle_), p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    return true;
}

bool TWriteFile::Close() {
    if (handle_ == -1) return true;
    const bool ok = ::close(Fd(handle_)) == 0;
    handle_ = -1;
    stream_ = false;
    return ok;
}

}  // namespace jww::platform
