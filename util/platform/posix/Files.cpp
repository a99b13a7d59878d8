// Files on POSIX systems: names are UTF-8 paths.
#include "util/platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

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

bool TWriteFile::Write(std::string_view bytes) {
    if (handle_ == -1) return false;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may take only part of the bytes; the loop goes on from where it stopped. After a
        // failure, part of the data may already be in the file.
        const ssize_t w = ::write(Fd(handle_), p, left);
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
    // The handle is forgotten even when close fails, since its number may soon belong to another
    // file. A second Close then returns true, and the destructor has nothing left to do after an
    // explicit one. The destructor drops the result, so a caller who must know of a failed close
    // calls Close itself.
    handle_ = -1;
    return ok;
}

}  // namespace jww::platform
