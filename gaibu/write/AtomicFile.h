// Files written whole or not at all: the result file and the window
// placement file.
#pragma once

#include <string>
#include <string_view>

#include "util/platform/Files.h"

namespace jww::detail {

// What a save does with the file of the target's name that is there.
enum class TOldFile {
    // Removed as the save starts, and no file of the name is left when it
    // fails or is killed: for a result file, which a host that found the
    // old one would apply a second time.
    RemoveAtStart,
    // Kept until the new file replaces it whole; a save that fails or is
    // killed leaves it as it was.
    KeepUntilReplaced,
};

// A file written whole or not at all, in pieces: they go to a temporary
// file in the same folder, which Commit renames over the target. When a
// piece cannot be written, Commit fails or the object goes away without a
// Commit, the temporary file is removed and the old file of the target's
// name is treated as `old` says; a name that is empty or holds NUL names
// nothing, and nothing is removed then.
//
// What the name is decides the way (jww::platform::ExamineOutput):
// - no file, or a regular file: as above;
// - a symbolic link: followed; the file it names (or would name) is the
//   target, and the link stays a link;
// - a character device, a FIFO or a socket: never replaced or removed; the
//   pieces are written through to it in order (`/dev/stdout`, `/dev/null`,
//   a pipe a reader waits on), and Commit answers whether all went out. A
//   failure midway leaves what went out before it with the reader;
// - a folder, or anything else: refused; nothing is touched, every Write
//   and the Commit fail.
//
// The temporary file is named "." + the target's name + "." + the process
// number + "." + six random letters or digits. A save removes such files of
// its target that a process no longer running left behind (a save killed
// before it could clean up), so that they do not pile up.
class TAtomicFile {
public:
    explicit TAtomicFile(const std::u16string& path, TOldFile old = TOldFile::RemoveAtStart);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    bool Write(std::string_view bytes);
    bool Commit();

private:
    void Abandon() noexcept;

    void RemoveStaleTemps(const std::u16string& dir, const std::u16string& prefix) noexcept;

    std::u16string target_;
    std::u16string temp_;
    jww::platform::TWriteFile file_;
    bool committed_ = false;
    bool stream_ = false;  // written through, not replaced
    TOldFile old_ = TOldFile::RemoveAtStart;
};

// The points a save passes, in order: the temporary file is open (and a
// result's old file gone), a piece has been written, the new file is about
// to be renamed over the target.
enum class TSaveStep { Begun, PieceWritten, Renaming };

// A function a test installs to stop a process at a chosen point of a save,
// so that what a kill there leaves can be checked without guessing a
// moment. Programs install none; the probe is process-wide and not for use
// while saves run on several threads.
using TSaveProbe = void (*)(TSaveStep step);
void SetSaveProbe(TSaveProbe probe) noexcept;

// Writes `bytes` as the whole file `path`, replacing any file of that name.
// The data goes to a temporary file in the same folder that is renamed over
// the target, so a reader never sees a half-written file. A file of that
// name goes as the write starts: on any failure, or when the process is
// killed, no file of that name is left, old or new, and no temporary file
// stays for long (the next write of the name removes what a killed one
// left); the answer is false. Links, devices, FIFOs and folders are taken
// as TAtomicFile takes them.
bool WriteFileAtomically(const std::u16string& path, std::string_view bytes);

}  // namespace jww::detail
