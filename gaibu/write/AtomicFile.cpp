// Files written whole or not at all (see AtomicFile.h).
#include "gaibu/write/AtomicFile.h"

#include <atomic>
#include <chrono>
#include <cstdint>

#include "util/platform/Files.h"

namespace jww::detail {

namespace {

// A name for the temporary file that is unlikely to be taken; the caller
// creates it exclusively and tries again if it is.
std::string TempSuffix() {
    static std::atomic<uint64_t> counter{0};
    uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    x ^= static_cast<uint64_t>(jww::platform::ProcessId()) << 32;
    x += counter.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    // Mix the bits so that neighbouring calls give unrelated names.
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(6, 'X');
    for (char& c : s) {
        c = kChars[x % 62];
        x /= 62;
    }
    return s;
}

std::atomic<TSaveProbe> gSaveProbe{nullptr};

void Probe(TSaveStep step) {
    if (const TSaveProbe probe = gSaveProbe.load(std::memory_order_relaxed)) probe(step);
}

}  // namespace

void SetSaveProbe(TSaveProbe probe) noexcept { gSaveProbe.store(probe); }

TAtomicFile::TAtomicFile(const std::u16string& path, TOldFile old) : old_(old) {
    try {
        if (path.empty() || path.find(u'\0') != std::u16string::npos) return;  // names nothing
        const jww::platform::TOutputTarget out = jww::platform::ExamineOutput(path);
        switch (out.kind) {
            case jww::platform::TOutputKind::Refused:
                // A folder, or what no file may replace: nothing is touched.
                return;
            case jww::platform::TOutputKind::Stream:
                // A device, a FIFO or a socket takes the bytes as they come:
                // there is nothing to replace and nothing to remove.
                if (file_.OpenStream(path)) {
                    stream_ = true;
                    Probe(TSaveStep::Begun);
                }
                return;
            case jww::platform::TOutputKind::File: break;
        }
        // Where a link leads, so that the link stays and the file it names
        // is the one replaced.
        target_ = out.file;
        const std::size_t folder = jww::platform::FolderLength(target_);
        const std::u16string dir = target_.substr(0, folder);
        const std::u16string base = target_.substr(folder);
        if (base.empty() || base == u"." || base == u"..") {
            target_.clear();
            return;
        }

        // From here on a reader must not find the old result: were this save
        // killed, it would be taken for the new one.
        if (old_ == TOldFile::RemoveAtStart) jww::platform::DeleteFileAt(target_);

        // Keep the temporary name within the length a file name may have.
        const std::u16string tempBase = base.size() > 200 ? base.substr(0, 200) : base;
        const std::u16string prefix = u"." + tempBase + u".";
        RemoveStaleTemps(dir, prefix);
        const std::string pid = std::to_string(jww::platform::ProcessId());
        for (int attempt = 0; attempt < 100 && !file_.IsOpen(); ++attempt) {
            const std::string suffix = pid + "." + TempSuffix();
            temp_ = dir + prefix + std::u16string(suffix.begin(), suffix.end());
            if (!file_.CreateNew(temp_) && jww::platform::IsRegularFile(temp_)) continue;  // taken
            break;
        }
        if (!file_.IsOpen()) {
            temp_.clear();
            return;
        }
        Probe(TSaveStep::Begun);
    } catch (...) {
        file_.Close();
        temp_.clear();
    }
}

void TAtomicFile::RemoveStaleTemps(const std::u16string& dir,
                                   const std::u16string& prefix) noexcept {
    try {
        const uint32_t self = jww::platform::ProcessId();
        for (const std::u16string& name : jww::platform::FolderEntriesStartingWith(dir, prefix)) {
            // The rest must be: process number, ".", six letters or digits.
            const std::u16string_view rest = std::u16string_view(name).substr(prefix.size());
            std::size_t i = 0;
            uint64_t pid = 0;
            while (i < rest.size() && i < 10 && rest[i] >= u'0' && rest[i] <= u'9')
                pid = pid * 10 + (rest[i++] - u'0');
            if (i == 0 || rest.size() != i + 7 || rest[i] != u'.') continue;
            bool suffix = true;
            for (std::size_t k = i + 1; k < rest.size(); ++k) {
                const char16_t c = rest[k];
                suffix = suffix && ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
                                    (c >= u'a' && c <= u'z'));
            }
            if (!suffix || pid > 0xFFFFFFFFu) continue;
            // A running process may be saving it now; this process's own
            // are removed by the saves that made them.
            const auto p = static_cast<uint32_t>(pid);
            if (p == self || jww::platform::ProcessRuns(p)) continue;
            jww::platform::DeleteFileAt(dir + name);
        }
    } catch (...) {
        // Left for a later save.
    }
}

TAtomicFile::~TAtomicFile() {
    if (!committed_) Abandon();
}

bool TAtomicFile::Write(std::string_view bytes) {
    if (!file_.IsOpen()) return false;
    if (file_.Write(bytes)) {
        Probe(TSaveStep::PieceWritten);
        return true;
    }
    Abandon();
    return false;
}

bool TAtomicFile::Commit() {
    if (!file_.IsOpen()) {
        Abandon();
        return false;
    }
    const bool closed = file_.Close();
    if (stream_) {
        // Written through: done when every piece went out.
        committed_ = closed;
        return closed;
    }
    // A result file's old file went when the save started; should one have
    // come since, it goes now. (Renamed over it, the new one would also make
    // some file systems (ext4) allocate and start writing back all its
    // blocks there and then, which costs a large result file more than
    // writing it.) A file kept until replaced is renamed over in one step.
    if (closed && old_ == TOldFile::RemoveAtStart) jww::platform::DeleteFileAt(target_);
    if (closed) Probe(TSaveStep::Renaming);
    if (closed && jww::platform::ReplaceByRename(temp_, target_)) {
        committed_ = true;
        return true;
    }
    Abandon();
    return false;
}

void TAtomicFile::Abandon() noexcept {
    file_.Close();
    if (!temp_.empty()) {
        jww::platform::DeleteFileAt(temp_);
        temp_.clear();
    }
    // The host must never pick up an old or half-written file in place of
    // the new one, so a failed write leaves no file of that name; a file
    // kept until replaced stays as it was.
    if (!target_.empty() && old_ == TOldFile::RemoveAtStart) {
        jww::platform::DeleteFileAt(target_);
        target_.clear();
    }
}

bool WriteFileAtomically(const std::u16string& path, std::string_view bytes) {
    TAtomicFile file(path);
    return file.Write(bytes) && file.Commit();
}

}  // namespace jww::detail
