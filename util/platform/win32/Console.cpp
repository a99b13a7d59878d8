// Windows programs: the arguments from the wide command line, the standard
// streams set to binary mode, and text to a console as UTF-16.
//
// Only the kernel and the C runtime are asked: a command-line program that
// loaded the shell's or the window manager's library (CommandLineToArgvW is
// the shell's) would pay for their start on every run, some 0.15 s of
// processor time under Wine.
//
// A console shows the bytes a program writes in its own code page, 932 on
// a Japanese system, where UTF-8 comes out garbled; WriteConsoleW takes
// characters, whatever the code page. Files and pipes get UTF-8 bytes, the
// same on every system.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "util/CodePage.h"
#include "util/platform/Console.h"

// The C runtime's own splitting of the wide command line, the one that
// gives a wide main() its arguments (the runtime's documented entry point
// for it; its last argument only asks for the runtime's new-handler mode).
extern "C" int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env,
                                      int expandWildcards, int* newMode);

namespace jww::platform {

namespace {

struct TStdState {
    explicit TStdState(std::FILE* f) : file(f) {}
    std::FILE* file;
    bool known = false;        // whether `console` has been looked up
    HANDLE console = nullptr;  // the stream's console, or null
    std::string held;          // the start of a character cut by the last write
};

TStdState& StateOf(TStdStream stream) {
    static TStdState out{stdout}, err{stderr};
    TStdState& s = stream == TStdStream::Out ? out : err;
    if (!s.known) {
        // The stream's own handle: the runtime's descriptor, as fwrite uses it.
        const intptr_t os = ::_get_osfhandle(::_fileno(s.file));
        HANDLE h = reinterpret_cast<HANDLE>(os);
        DWORD mode = 0;
        if (os != -1 && h && ::GetConsoleMode(h, &mode)) s.console = h;
        s.known = true;
    }
    return s;
}

// How many bytes at the end of `s` begin a character that is not complete.
std::size_t CutTail(std::string_view s) {
    for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        const auto c = static_cast<unsigned char>(s[s.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

bool WriteConsoleText(HANDLE console, std::string_view utf8) {
    const std::u16string text = FromUtf8(utf8);  // invalid bytes become U+FFFD
    std::size_t at = 0;
    while (at < text.size()) {
        // Pieces of at most 8,192 units (older consoles refuse larger
        // writes), never between the two halves of a pair.
        std::size_t n = std::min<std::size_t>(text.size() - at, 8192);
        if (at + n < text.size() && text[at + n - 1] >= 0xD800 && text[at + n - 1] <= 0xDBFF) --n;
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data() + at, static_cast<DWORD>(n), &written, nullptr) ||
            written == 0)
            return false;
        at += written;
    }
    return true;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    int n = 0;
    wchar_t** wide = nullptr;
    wchar_t** env = nullptr;
    int newMode = 0;
    // The same rules as `argv`'s (quotes, backslashes, the program's name),
    // so the two split alike; the runtime keeps the strings.
    if (::__wgetmainargs(&n, &wide, &env, 0, &newMode) >= 0 && wide) {
        for (int i = 0; i < n && wide[i]; ++i) {
            const std::wstring_view w(wide[i]);
            args.push_back(ToUtf8(std::u16string(w.begin(), w.end())));
        }
        if (static_cast<int>(args.size()) == argc) return args;
    }
    // The wide command line did not split as the runtime's did: keep the
    // runtime's arguments.
    args.clear();
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

void UseBinaryStandardStreams() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

bool IsConsole(TStdStream stream) { return StateOf(stream).console != nullptr; }

bool WriteText(TStdStream stream, std::string_view utf8) {
    TStdState& s = StateOf(stream);
    if (!s.console) return std::fwrite(utf8.data(), 1, utf8.size(), s.file) == utf8.size();
    // Whatever went out through the runtime's buffer goes first.
    std::fflush(s.file);
    std::string text = std::move(s.held);
    s.held.clear();
    text.append(utf8);
    const std::size_t cut = CutTail(text);
    s.held.assign(text, text.size() - cut, cut);
    text.resize(text.size() - cut);
    return WriteConsoleText(s.console, text);
}

bool FlushText(TStdStream stream) {
    TStdState& s = StateOf(stream);
    bool ok = true;
    if (s.console && !s.held.empty()) {
        // A character that never came whole shows as U+FFFD.
        ok = WriteConsoleText(s.console, s.held);
        s.held.clear();
    }
    return std::fflush(s.file) == 0 && !std::ferror(s.file) && ok;
}

}  // namespace jww::platform
