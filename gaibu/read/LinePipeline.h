// Reading a large exchange file on two threads, private to the library.
//
// One thread reads the file a quarter megabyte at a time, cuts it into
// lines and converts them: the common lines from their bytes (numbers,
// texts up to their quote, the text decoded), every other line decoded
// whole. The calling thread takes the converted lines in the order of the
// file and applies them to the store. Converting is most of the work of a
// load and applying the rest (mostly the first touch of the store's fresh
// memory), so on two processors a large file takes about the time of the
// longer of the two instead of their sum. The store itself is touched by
// the calling thread only; the reading thread owns nothing of it.
//
// Lines travel in batches of some thousand, through a queue of a few: the
// memory a read takes stays a few megabytes, however large the file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gaibu/read/ExchangeReader.h"
#include "gaibu/read/TextDecode.h"

namespace jww::detail {

// Converted lines in the order of the file, and the characters their
// textAt and textLen find. The entries past `count` are not set: a line is
// written once, where it is converted.
struct TTakenBatch {
    explicit TTakenBatch(std::size_t capacity) : lines(new TTakenLine[capacity]) {}
    std::unique_ptr<TTakenLine[]> lines;
    std::size_t count = 0;
    std::u16string text;
};

class TLinePipeline {
public:
    // Lines and characters a batch holds before it is handed over, and the
    // batches that exist at most.
    static constexpr std::size_t kBatchLines = 4096;
    static constexpr std::size_t kBatchText = std::size_t{64} << 10;
    static constexpr std::size_t kBatches = 4;

    // Starts reading `path` on a thread of its own; null when no thread can
    // be started (the caller then reads on its own thread).
    static std::unique_ptr<TLinePipeline> Start(const std::u16string& path);
    // Stops the reading thread, wherever it is, and waits for it.
    ~TLinePipeline();
    TLinePipeline(const TLinePipeline&) = delete;
    TLinePipeline& operator=(const TLinePipeline&) = delete;

    // The next batch, or null once every line has come. The batch stays
    // valid until the next call.
    const TTakenBatch* Next();
    // Once Next answered null: whether the whole file was read (false when
    // it could not be opened or a read failed; the lines before a failed
    // read have come all the same), and its encoding.
    bool Ok() const { return ok_; }
    TTextEncoding Encoding() const { return enc_; }

private:
    class TSink;
    TLinePipeline() = default;
    void Run(const std::u16string& path);
    // The reading thread: hands a full batch over and answers an empty one.
    // Throws when the reader stopped the read.
    std::unique_ptr<TTakenBatch> Hand(std::unique_ptr<TTakenBatch> full);

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<TTakenBatch>> full_;
    std::vector<std::unique_ptr<TTakenBatch>> spare_;
    std::unique_ptr<TTakenBatch> taken_;  // the batch Next answered last
    std::size_t made_ = 0;
    bool done_ = false;
    bool stop_ = false;
    bool ok_ = false;
    TTextEncoding enc_ = TTextEncoding::Ansi;
    std::thread thread_;
};

// Reads `path` through a TLinePipeline and applies each line with
// apply(line, text). Answers nothing when no thread could be started
// (nothing applied), else whether the file was read whole.
template <class F>
std::optional<bool> ReadTakenLines(const std::u16string& path, TTextEncoding& enc, F&& apply) {
    std::unique_ptr<TLinePipeline> pipe = TLinePipeline::Start(path);
    if (!pipe) return std::nullopt;
    while (const TTakenBatch* b = pipe->Next()) {
        const std::u16string_view text = b->text;
        for (std::size_t i = 0; i < b->count; ++i) apply(b->lines[i], text);
    }
    enc = pipe->Encoding();
    return pipe->Ok();
}

// Files of at least this many bytes are read on two threads; for a smaller
// one, starting a thread costs more than it saves.
inline constexpr int64_t kPipelineBytes = int64_t{1} << 20;
// The size from which a file is read on two threads (kPipelineBytes until
// set); answers the one before. For tests that take both ways with small
// files; not for use while another thread reads.
int64_t SetPipelineBytes(int64_t bytes) noexcept;
int64_t PipelineBytes() noexcept;

}  // namespace jww::detail
