// POSIX programs get their arguments as bytes, which are UTF-8 here, and
// their streams carry bytes as they are.
#include "util/platform/Console.h"

namespace jww::platform {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

void UseBinaryStandardStreams() {}

}  // namespace jww::platform
