// Runs the built command-line tool through the system's shell, the same
// way on every platform: arguments in double quotes, output redirected.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include "util/CodePage.h"
#else
#include <sys/wait.h>
#endif

namespace toolrun {

#if defined(_WIN32)
inline const std::string kTool = JWW_BINARY_DIR "/tools/gaibu.exe";
inline constexpr const char* kNull = "NUL";
#else
inline const std::string kTool = JWW_BINARY_DIR "/tools/gaibu";
inline constexpr const char* kNull = "/dev/null";
#endif

inline std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// cmd.exe takes away the first and the last quote of a command line that
// holds more than two; one more pair around it keeps the rest intact.
inline std::string ShellLine(const std::string& cmd) {
#if defined(_WIN32)
    return "\"" + cmd + "\"";
#else
    return cmd;
#endif
}

#if defined(_WIN32)
// Command lines are UTF-8 here; Windows takes them wide, names of any
// script intact.
inline std::wstring Wide(const std::string& utf8) {
    const std::u16string w = FromUtf8(utf8);
    return std::wstring(w.begin(), w.end());
}
#endif

inline int ExitStatus(int raw) {
#if defined(_WIN32)
    return raw;
#else
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
}

// Runs a shell command line; its exit status, -1 when it did not end normally.
inline int System(const std::string& cmd) {
#if defined(_WIN32)
    // -1: the shell could not be started (see Capture); tried again.
    int status = -1;
    for (int attempt = 0; attempt < 5 && status == -1; ++attempt)
        status = ExitStatus(::_wsystem(Wide(ShellLine(cmd)).c_str()));
    return status;
#else
    return ExitStatus(std::system(cmd.c_str()));
#endif
}

// Runs a command line and collects what it writes to its standard output.
inline int CaptureOnce(const std::string& cmd, std::string& out) {
#if defined(_WIN32)
    FILE* p = ::_wpopen(Wide(ShellLine(cmd)).c_str(), L"rb");
#else
    FILE* p = ::popen(cmd.c_str(), "r");
#endif
    if (!p) return -1;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
#if defined(_WIN32)
    return ExitStatus(::_pclose(p));
#else
    return ExitStatus(::pclose(p));
#endif
}

inline int Capture(const std::string& cmd, std::string& out) {
#if defined(_WIN32)
    // On Windows -1 is no exit status of a program (a crash gives its
    // exception code): the shell could not be started or waited for, which
    // Wine does now and then on a busy machine. Such a run is tried again;
    // a run that printed anything is never.
    for (int attempt = 1;; ++attempt) {
        const int status = CaptureOnce(cmd, out);
        if (status != -1 || !out.empty() || attempt == 5) return status;
    }
#else
    return CaptureOnce(cmd, out);
#endif
}

}  // namespace toolrun
