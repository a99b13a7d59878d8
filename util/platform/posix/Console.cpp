// POSIX programs get their arguments as bytes, which are UTF-8 here, and
// their streams carry bytes as they are: a terminal shows UTF-8 itself.
#include "util/platform/Console.h"

#include <unistd.h>

#include <cstdio>

namespace jww::platform {

namespace {

std::FILE* FileOf(TStdStream stream) { return stream == TStdStream::Out ? stdout : stderr; }

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

void UseBinaryStandardStreams() {}

bool IsConsole(TStdStream stream) { return ::isatty(::fileno(FileOf(stream))) == 1; }

bool WriteText(TStdStream stream, std::string_view utf8) {
    return std::fwrite(utf8.data(), 1, utf8.size(), FileOf(stream)) == utf8.size();
}

bool FlushText(TStdStream stream) {
    std::FILE* f = FileOf(stream);
    return std::fflush(f) == 0 && !std::ferror(f);
}

}  // namespace jww::platform
