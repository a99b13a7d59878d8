// Windows programs: the arguments from the wide command line, and the
// standard streams set to binary mode.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "util/CodePage.h"
#include "util/platform/Console.h"

namespace jww::platform {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    int n = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &n)) {
        for (int i = 0; i < n; ++i) {
            const std::wstring_view w(wide[i]);
            args.push_back(ToUtf8(std::u16string(w.begin(), w.end())));
        }
        ::LocalFree(wide);
        if (n == argc) return args;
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

}  // namespace jww::platform
