// What the tool says of the names it is given, before it reads or writes
// anything: an input that is no file, an output that no save may take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Why `name` cannot be read as an exchange file ("no such file", "a
// folder, not a file"); nullopt when it is a file.
std::optional<std::string> InputFault(const std::string& name);

// Why `name` cannot take the command's output; nullopt when it can. A
// folder, or what is neither a file nor a stream (a block device), is
// refused. A name of a file must end in `extension` (".svg"; any case)
// when one is given: the command writes nothing else. A device, a FIFO
// or a socket takes the output whatever its name.
std::optional<std::string> OutputFault(const std::string& name, std::string_view extension = {});

// What --help says of output names, for every command that writes a file.
inline constexpr const char* kOutputNamesNote =
    "OUT is written whole or not at all: a file of that name is replaced\n"
    "only by the complete new one. A symbolic link is followed and stays; a\n"
    "device, a FIFO or a socket (/dev/stdout, /dev/null, NUL) is written\n"
    "through as the output comes and never replaced; a folder is refused.";
