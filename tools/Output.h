// The tool's output and its messages go through the platform's console
// writer: to a console as characters, to a file or a pipe as UTF-8 bytes.
#pragma once

#include <string_view>

#include "util/platform/Console.h"

// Standard output. False when it could not be written.
inline bool Print(std::string_view text) {
    return jww::platform::WriteText(jww::platform::TStdStream::Out, text);
}
// Sends on what standard output still holds. False when any write failed.
inline bool FlushOutput() { return jww::platform::FlushText(jww::platform::TStdStream::Out); }

// A message on standard error, a line of its own.
inline void Complain(std::string_view line) {
    using jww::platform::TStdStream;
    jww::platform::WriteText(TStdStream::Err, line);
    jww::platform::WriteText(TStdStream::Err, "\n");
    jww::platform::FlushText(TStdStream::Err);
}
