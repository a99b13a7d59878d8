// Reading a large exchange file on several threads, private to the library.
//
// Converting threads take the file a block of whole lines at a time (a
// quarter megabyte, cut after its last line end; the rest of the last line
// opens the next block) and convert every line of their block: the common
// lines from their bytes (numbers, texts up to their quote, the text
// decoded), every other line decoded whole. The calling thread takes the
// blocks' lines in the order of the file and applies them to the store.
// Converting is most of the work of a load; applying is the rest (mostly
// the first touch of the store's fresh memory). With two converting
// threads the processors share the converting while the store is filled,
// and a machine of more processors converts faster still. The store is
// touched by the calling thread only; the converting threads own nothing
// of it.
//
// Only a few blocks are converted ahead of the one applied: the memory a
// read takes stays a few megabytes, however large the file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gaibu/read/TakenLine.h"
#include "gaibu/read/TextDecode.h"
#include "util/Assert.h"
#include "util/platform/Files.h"

namespace jww::detail {

// The converted lines of one block in the order of the file, and the
// characters their textAt and textLen find. Entries past `count` are not
// set: a line is written once, where it is converted.
struct TTakenBatch {
    std::unique_ptr<TTakenLine[]> lines;
    std::size_t count = 0;
    std::size_t capacity = 0;
    std::u16string text;

    // The entry for the next line; it counts once Keep is called.
    TTakenLine& Slot() {
        if (count == capacity) Grow();
        return lines[count];
    }
    void Keep() {
        JWW_ASSERT(count < capacity);
        ++count;
    }

private:
    void Grow();
};

class TLinePipeline {
public:
    // The bytes a converting thread reads at once, and the blocks that may
    // be converted ahead of the one applied.
    static constexpr std::size_t kBlockBytes = kTextReadChunk;
    static constexpr std::size_t kAhead = 8;

    // Starts reading `path` on threads of their own. Null when it cannot:
    // no thread can be started, or the file is UTF-16, which is read on the
    // caller's thread. Nothing has been read then.
    static std::unique_ptr<TLinePipeline> Start(const std::u16string& path);
    // Stops the converting threads, wherever they are, and waits for them.
    ~TLinePipeline();
    TLinePipeline(const TLinePipeline&) = delete;
    TLinePipeline& operator=(const TLinePipeline&) = delete;

    // The next block's lines, or null once every line has come. The batch
    // stays valid until the next call.
    const TTakenBatch* Next();
    // Once Next answered null: whether the whole file was read (false when
    // it could not be opened, a read failed or a line was too long; the
    // lines before have come all the same).
    bool Ok() const { return result_; }
    // The file's encoding, from its byte-order mark: known once Start has
    // answered (the converting threads only read it).
    TTextEncoding Encoding() const { return enc_; }

private:
    class TSink;
    TLinePipeline() = default;
    // Opens the file and looks at its byte-order mark.
    bool Open(const std::u16string& path);
    // A converting thread.
    void Work();
    // With the lock held: the next block of whole lines into `area` (at
    // kRawLineLead, padded); its length, or 0 when there is none.
    std::size_t ReadBlock(std::vector<char>& area);
    // With the lock held: no block from `block` on will come.
    void EndAt(uint64_t block, bool failed);

    std::mutex lock_;
    std::condition_variable changed_;
    // The file's side.
    jww::platform::TReadFile file_;
    std::string carry_;  // read, not yet in a block: the start of a line
    bool eof_ = false;
    uint64_t nextBlock_ = 0;  // the number the next block read gets
    // The applying side.
    std::map<uint64_t, std::unique_ptr<TTakenBatch>> ready_;
    std::vector<std::unique_ptr<TTakenBatch>> spare_;
    std::unique_ptr<TTakenBatch> taken_;  // the batch Next answered last
    uint64_t nextOut_ = 0;                // the block Next answers next
    uint64_t end_ = UINT64_MAX;           // the number of blocks, once known
    bool stop_ = false;
    bool ok_ = true;
    bool result_ = false;  // ok_ as Next found it at the end
    TTextEncoding enc_ = TTextEncoding::Ansi;
    std::size_t blockBytes_ = kBlockBytes;
    std::vector<std::thread> threads_;
};

// Reads `path` through a TLinePipeline and applies each line with
// apply(line, text); `enc` receives the encoding before the first line.
// Answers nothing when it cannot be read that way (nothing applied), else
// whether the file was read whole.
template <class F>
std::optional<bool> ReadTakenLines(const std::u16string& path, TTextEncoding& enc, F&& apply) {
    std::unique_ptr<TLinePipeline> pipe = TLinePipeline::Start(path);
    if (!pipe) return std::nullopt;
    enc = pipe->Encoding();
    while (const TTakenBatch* b = pipe->Next()) {
        const std::u16string_view text = b->text;
        for (std::size_t i = 0; i < b->count; ++i) apply(b->lines[i], text);
    }
    return pipe->Ok();
}

// Files of at least this many bytes are read on several threads; for a
// smaller one, starting threads costs more than it saves.
inline constexpr int64_t kPipelineBytes = int64_t{1} << 20;
// The size from which a file is read on several threads (kPipelineBytes
// until set); answers the one before. For tests that take both ways with
// small files; not for use while another thread reads.
int64_t SetPipelineBytes(int64_t bytes) noexcept;
int64_t PipelineBytes() noexcept;
// The bytes a converting thread reads at once (TLinePipeline::kBlockBytes
// until set, at least 1); answers the one before. For tests and fuzzing,
// that cut blocks at every place of small files.
std::size_t SetPipelineBlockBytes(std::size_t bytes) noexcept;

}  // namespace jww::detail
