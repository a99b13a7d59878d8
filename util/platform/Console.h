// What a command-line program needs of its platform: its arguments as
// UTF-8, whatever the system's code page, and text that reaches a person
// readable, whether the standard streams are a console or a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jww::platform {

// The program's arguments, argv[0] included, as UTF-8. Windows hands
// `argv` over in its ANSI code page, where a name of other characters is
// lost, so the arguments are taken from the wide command line there.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes the standard output and error streams write their bytes as they
// are: no line-end translation (Windows would turn LF into CR LF).
void UseBinaryStandardStreams();

enum class TStdStream { Out, Err };

// True when the stream is a console (a terminal), not a file or a pipe.
bool IsConsole(TStdStream stream);

// Writes UTF-8 text to a standard stream. A console gets it as characters:
// a Windows console shows bytes in its own code page (932 on a Japanese
// system), so the text goes to it as UTF-16 through WriteConsoleW there. A
// file or a pipe gets the UTF-8 bytes as they are. A character cut between
// two calls is held until the next. False when the stream did not take
// all of it.
bool WriteText(TStdStream stream, std::string_view utf8);

// Sends on what the stream buffers. False when any write to it failed.
bool FlushText(TStdStream stream);

}  // namespace jww::platform
