// What a command-line program needs of its platform: its arguments as
// UTF-8, whatever the system's code page, and output that goes out byte
// for byte.
#pragma once

#include <string>
#include <vector>

namespace jww::platform {

// The program's arguments, argv[0] included, as UTF-8. Windows hands
// `argv` over in its ANSI code page, where a name of other characters is
// lost, so the arguments are taken from the wide command line there.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes the standard output and error streams write their bytes as they
// are: no line-end translation (Windows would turn LF into CR LF).
void UseBinaryStandardStreams();

}  // namespace jww::platform
