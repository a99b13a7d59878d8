// Files by UTF-16 name: what the library needs of the file system, the
// same on every platform. Windows takes the names as they are (wide APIs),
// other systems as UTF-8 paths. A name that is empty or holds NUL names no
// file: every call then fails.
//
// No call throws or reports anything beyond its answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jww::platform {

// The path separators of this platform.
bool IsPathSeparator(char16_t c);
// The length of the folder part of `path`, trailing separator included
// ("a/b.txt" gives 2, "b.txt" 0); on Windows also after a drive's ":".
std::size_t FolderLength(std::u16string_view path);

// True when `name` is a file, not a folder, symbolic links followed.
bool IsRegularFile(std::u16string_view name);
// True when `name` is a folder, symbolic links followed.
bool IsFolder(std::u16string_view name);
// The size of the file in bytes, links followed; -1 when it cannot be had.
int64_t FileBytes(std::u16string_view name);
// Deletes the file; false when the system reports an error (a folder,
// a missing file, denied access, a file in use).
bool DeleteFileAt(std::u16string_view name);
// Gives the file `from` the name `to`, replacing a file of that name, in
// one step: a reader of `to` sees the old file or the new one, never part.
bool ReplaceByRename(std::u16string_view from, std::u16string_view to);

// What writing a name would reach, links followed.
enum class TOutputKind {
    // No file of that name, or a regular file: a file to write whole.
    File,
    // A character device, a FIFO or a socket (a pipe on Windows): a stream
    // that takes the bytes as they come and must never be replaced.
    Stream,
    // A folder, or anything else: never written.
    Refused,
};
struct TOutputTarget {
    TOutputKind kind = TOutputKind::Refused;
    // For a file, the name to create or replace: the name itself, or the
    // name its symbolic links lead to, so that the links stay and the file
    // they name is the one written.
    std::u16string file;
};
// Examines `name` without opening a stream or changing anything. A name
// that cannot be examined (a missing folder, denied access) counts as a
// file, whose creation then fails.
TOutputTarget ExamineOutput(std::u16string_view name);

// The names (without the folder) of the entries of `folder` (a path with
// its trailing separator, or empty for the current folder) whose names
// begin with `prefix`; empty when the folder cannot be read.
std::vector<std::u16string> FolderEntriesStartingWith(std::u16string_view folder,
                                                      std::u16string_view prefix);

// The full path of the running executable; empty when it cannot be had.
std::u16string ExecutablePath();
// A number of this process, for names that other processes must not take.
uint32_t ProcessId();
// False only when no process of that number runs: a process that cannot
// be asked counts as running.
bool ProcessRuns(uint32_t pid);

// A file opened for reading, closed with the object.
class TReadFile {
public:
    TReadFile() = default;
    ~TReadFile();
    TReadFile(const TReadFile&) = delete;
    TReadFile& operator=(const TReadFile&) = delete;

    // Opens an existing regular file (links followed): never a folder, a
    // FIFO or a device, whose reads could wait for ever.
    bool Open(std::u16string_view name);
    // Reads up to `n` bytes: the count read, 0 at the end, -1 on an error.
    std::ptrdiff_t Read(char* buf, std::size_t n);

private:
    std::intptr_t handle_ = -1;
};

// A new file opened for writing, closed with the object (or by Close).
class TWriteFile {
public:
    TWriteFile() = default;
    ~TWriteFile();
    TWriteFile(const TWriteFile&) = delete;
    TWriteFile& operator=(const TWriteFile&) = delete;

    // Creates the file; false when a file of that name exists already or
    // it cannot be made.
    bool CreateNew(std::u16string_view name);
    // Opens what ExamineOutput calls a stream for writing through, links
    // followed: false when it cannot be opened or is no stream (any more).
    // A FIFO waits for its reader, as every writer of one does; a reader
    // that goes away fails the writes, it does not end the process.
    bool OpenStream(std::u16string_view name);
    bool IsOpen() const { return handle_ != -1; }
    // Writes all of `bytes`, or answers false.
    bool Write(std::string_view bytes);
    // Closes the file; false when the system reports that data was lost.
    bool Close();

private:
    std::intptr_t handle_ = -1;
    bool stream_ = false;
};

}  // namespace jww::platform
