// The tool's output and its messages go through the platform's console
// writer: to a console as characters, to a file or a pipe as UTF-8 bytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "gaibu/write/AtomicFile.h"
#include "util/CodePage.h"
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

// Where a command's output goes: standard output, or the file that -o
// names, written whole or not at all (a redirect cannot be: the shell
// makes the file before the command runs, and a failure midway leaves
// part of the output in it). A file of that name stays until the new one
// replaces it whole.
class TCommandOutput {
public:
    // `file` empty: standard output.
    explicit TCommandOutput(const std::string& file) {
        if (!file.empty())
            file_ = std::make_unique<jww::detail::TAtomicFile>(
                FromUtf8(file), jww::detail::TOldFile::KeepUntilReplaced);
    }
    bool ToFile() const { return file_ != nullptr; }
    bool Write(std::string_view bytes) { return file_ ? file_->Write(bytes) : Print(bytes); }
    // Standard output sent on, or the file given its name; false when
    // anything written was lost.
    bool Finish() { return file_ ? file_->Commit() : FlushOutput(); }

private:
    std::unique_ptr<jww::detail::TAtomicFile> file_;
};

// What --help says of -o.
inline constexpr const char* kOutputOptionNote =
    "-o FILE writes the output whole or not at all: FILE is replaced only by\n"
    "the complete new output, and on any failure stays as it was. A redirect\n"
    "(> FILE) cannot do that: the shell empties FILE before the command runs,\n"
    "and a failure midway (a full disk) leaves part of the output in it.";
