// Files on Windows: names go to the wide (UTF-16) APIs as they are, so that
// a folder of any name works, whatever the ANSI code page.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "util/platform/Files.h"

#include <cwctype>
#include <limits>

namespace jww::platform {
namespace {

// The name as a wide string; empty when the name is empty or holds NUL.
std::wstring WidePath(std::u16string_view name) {
    // A NUL inside the name would end it early for the Win32 calls and so reach another file.
    // Callers take the empty result as failure and go no further.
    if (name.empty() || name.find(u'\0') != std::u16string_view::npos) return {};
    try {
        return std::wstring(name.begin(), name.end());
    } catch (...) {
        return {};
    }
}

HANDLE H(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
std::intptr_t I(HANDLE h) {
    return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(h);
}

}  // namespace

bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::size_t FolderLength(std::u16string_view path) {
    // The colon ends a folder part too: C:\a\b.txt gives 5 (C:\a\), C:x gives 2 (C:) and a bare
    // name gives 0.
    const std::size_t sep = path.find_last_of(u"\\/:");
    return sep == std::u16string_view::npos ? 0 : sep + 1;
}

bool IsRegularFile(std::u16string_view name) {
    const std::wstring path = WidePath(name);
    if (path.empty()) return false;
    // Opening the file follows links to their target, as a plain attribute
    // query would not.
    HANDLE h =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // The open can fail for a file that exists, for want of rights for example. Its attributes
    // then decide; a link is refused, as they describe the link and not its target.
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD attr = ::GetFileAttributesW(path.c_str());
        return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY) &&
               !(attr & FILE_ATTRIBUTE_REPARSE_POINT);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    return ok && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Links are not followed, but a link made to a folder carries the directory attribute itself and
// so counts as a folder.
bool IsFolder(std::u16string_view name) {
    const std::wstring path = WidePath(name);
    if (path.empty()) return false;
    const DWORD attr = ::GetFileAttributesW(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t FileBytes(std::u16string_view name) {
    const std::wstring path = WidePath(name);
    if (path.empty()) return -1;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301. The high half is
    // widened first, as a 32-bit value cannot be shifted by 32.
    return static_cast<int64_t>((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

bool DeleteFileAt(std::u16string_view name) {
    const std::wstring path = WidePath(name);
    if (path.empty()) return false;
    return ::DeleteFileW(path.c_str()) != 0;
}

bool ReplaceByRename(std::u16string_view from, std::u16string_view to) {
    const std::wstring f = WidePath(from), t = WidePath(to);
    if (f.empty() || t.empty()) return false;
    // The call returns once the move has reached the disk. Copying is not allowed for, so a move
    // to another volume fails instead of turning into a copy.
    return ::MoveFileExW(f.c_str(), t.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

namespace {

// A named pipe: opening one takes one of its instances, so it is known by
// its name alone.
bool IsPipeName(std::wstring_view path) {
    // The path alone is lowered, so the prefixes passed in must be in lower case.
    auto startsWith = [&](std::wstring_view p) {
        if (path.size() < p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::towlower(path[i]) != p[i]) return false;
        return true;
    };
    return startsWith(L"\\\\.\\pipe\\") || startsWith(L"\\\\?\\pipe\\");
}

// The name of the file an open handle reaches, links followed.
std::u16string FinalName(HANDLE h) {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        // On success the count leaves out the closing NUL; when the buffer is too small it is the
        // size needed, NUL included. A name of 300 units gives 301 against the first 260, and the
        // next round has room.
        const DWORD n = ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0 || n > 32768) return {};
        if (n < buf.size()) return std::u16string(buf.begin(), buf.begin() + n);
        buf.resize(n + 1);
    }
}

}  // namespace

// Here attr describes the name itself and the handle what it leads to; together they tell a link
// from its target. A default-made target comes back for a refused name, a folder, a link that
// cannot be followed, another kind of handle or an exception.
TOutputTarget ExamineOutput(std::u16string_view name) {
    const std::wstring path = WidePath(name);
    if (path.empty()) return {};
    try {
        if (IsPipeName(path)) return {TOutputKind::Stream, std::u16string(name)};
        const DWORD attr = ::GetFileAttributesW(path.c_str());
        // Opening with no access reads what the name is without writing or
        // taking anything; links are followed.
        HANDLE h =
            ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // A link to nothing: where it would lead is not read here.
            if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT)) return {};
            if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) return {};
            return {TOutputKind::File, std::u16string(name)};
        }
        TOutputTarget out{};
        switch (::GetFileType(h)) {
            case FILE_TYPE_CHAR:
            case FILE_TYPE_PIPE: out = {TOutputKind::Stream, std::u16string(name)}; break;
            case FILE_TYPE_DISK: {
                BY_HANDLE_FILE_INFORMATION info{};
                if (!::GetFileInformationByHandle(h, &info) ||
                    (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    break;
                // A link is reported by its target's name, since a rename onto the link's own name
                // would replace the link. If that name cannot be had, the default stays.
                if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT)) {
                    const std::u16string file = FinalName(h);
                    if (!file.empty()) out = {TOutputKind::File, file};
                } else {
                    out = {TOutputKind::File, std::u16string(name)};
                }
                break;
            }
            default: break;
        }
        ::CloseHandle(h);
        return out;
    } catch (...) {
        return {};
    }
}

std::vector<std::u16string> FolderEntriesStartingWith(std::u16string_view folder,
                                                      std::u16string_view prefix) {
    std::vector<std::u16string> out;
    try {
        if (folder.find(u'\0') != std::u16string_view::npos ||
            prefix.find(u'\0') != std::u16string_view::npos)
            return out;
        std::wstring pattern(folder.begin(), folder.end());
        pattern.append(L"*");
        WIN32_FIND_DATAW found{};
        HANDLE h = ::FindFirstFileW(pattern.c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) return out;
        do {
            const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
            // The prefix is compared here and kept out of the pattern, so a * or ? in it has no
            // special meaning. Subfolders are listed as files are, in the file system's order.
            if (name.starts_with(prefix)) out.push_back(name);
        } while (::FindNextFileW(h, &found));
        ::FindClose(h);
    } catch (...) {}
    return out;
}

std::u16string ExecutablePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        // A path cut short returns the full buffer size, so a smaller count means a whole path.
        // The buffer doubles from 260 to 33280 at most.
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return std::u16string(buf.begin(), buf.begin() + n);
        if (buf.size() >= 32768) return {};
        buf.resize(buf.size() * 2);
    }
}

uint32_t ProcessId() { return static_cast<uint32_t>(::GetCurrentProcessId()); }

bool ProcessRuns(uint32_t pid) {
    if (pid == 0) return false;
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    // Another failure, such as access denied, means that the process is there but closed to us, so
    // it counts as running.
    if (h == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, hence the exit
    // code. If that cannot be read, the process counts as running.
    const bool ended = ::GetExitCodeProcess(h, &code) && code != STILL_ACTIVE;
    ::CloseHandle(h);
    return !ended;
}

TReadFile::~TReadFile() {
    if (handle_ != -1) ::CloseHandle(H(handle_));
}

bool TReadFile::Open(std::u16string_view name) {
    if (handle_ != -1) return false;
    const std::wstring path = WidePath(name);
    if (path.empty()) return false;
    // The host may still hold its file open; reading shares it.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return false;
    }
    handle_ = I(h);
    return true;
}

std::ptrdiff_t TReadFile::Read(char* buf, std::size_t n) {
    if (handle_ == -1) return -1;
    // ReadFile counts in 32 bits, and a plain cast would turn 4 GiB into 0, which reads like the
    // end of the file. Callers must expect fewer bytes than they asked for; 0 is the end, -1 a
    // failure.
    const DWORD want = n > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(n);
    DWORD got = 0;
    if (!::ReadFile(H(handle_), buf, want, &got, nullptr)) return -1;
    return static_cast<std::ptrdiff_t>(got);
}

TWriteFile::~TWriteFile() { Close(); }

bool TWriteFile::CreateNew(std::u16string_view name) {
    if (handle_ != -1) return false;
    const std::wstring path = WidePath(name);
    if (path.empty()) return false;
    // Shared for deletion, so that the file can be renamed or removed while
    // open; no one else writes it.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = I(h);
    return true;
}

bool TWriteFile::OpenStream(std::u16string_view name) {
    if (handle_ != -1) return false;
    const std::wstring path = WidePath(name);
    if (path.empty()) return false;
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD type = ::GetFileType(h);
    // The kind is checked on the open handle and not on the name, so a disk file is closed again
    // with nothing written.
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
        ::CloseHandle(h);
        return false;
    }
    handle_ = I(h);
    stream_ = true;
    return true;
}

bool TWriteFile::Write(std::string_view bytes) {
    if (handle_ == -1) return false;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD want = left > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(left);
        DWORD wrote = 0;
        // A write may take part of the bytes, and the loop goes on from there; one that takes none
        // is a failure, or the loop would not end. After false, some bytes may be out already.
        if (!::WriteFile(H(handle_), p, want, &wrote, nullptr) || wrote == 0) return false;
        p += wrote;
        left -= wrote;
    }
    return true;
}

// The handle is forgotten even when closing fails, so it is not closed twice and the object can be
// opened again. The destructor drops the result; callers who need it must call Close themselves.
bool TWriteFile::Close() {
    if (handle_ == -1) return true;
    const bool ok = ::CloseHandle(H(handle_)) != 0;
    handle_ = -1;
    stream_ = false;
    return ok;
}

}  // namespace jww::platform
