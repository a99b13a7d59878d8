// The converting threads of a load on several threads (LinePipeline.h).
#include "gaibu/read/LinePipeline.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "util/Assert.h"
#include "util/platform/Processors.h"

namespace jww::detail {

namespace {

int64_t g_pipelineBytes = kPipelineBytes;
std::size_t g_blockBytes = TLinePipeline::kBlockBytes;

// Converting threads: two on any machine (on two processors they share
// the converting with the applying thread's idle time), one for each
// processor beyond the applying one's on a larger machine, at most four.
std::size_t ThreadCount() {
    const unsigned n = jww::platform::UsableProcessors();
    return n <= 3 ? 2 : std::min<std::size_t>(n - 1, 4);
}

}  // namespace

int64_t SetPipelineBytes(int64_t bytes) noexcept { return std::exchange(g_pipelineBytes, bytes); }

int64_t PipelineBytes() noexcept { return g_pipelineBytes; }

std::size_t SetPipelineBlockBytes(std::size_t bytes) noexcept {
    return std::exchange(g_blockBytes, bytes < 1 ? 1 : bytes);
}

void TTakenBatch::Grow() {
    const std::size_t more = capacity == 0 ? 4096 : 2 * capacity;
    std::unique_ptr<TTakenLine[]> bigger(new TTakenLine[more]);
    if (count != 0) std::memcpy(bigger.get(), lines.get(), count * sizeof(TTakenLine));
    lines = std::move(bigger);
    capacity = more;
}

// Converts the lines of a block into its batch: the common lines from their
// bytes, as OpenTempFile's own sink would apply them, the rest decoded.
class TLinePipeline::TSink final : public TLineSink {
public:
    TSink(TTakenBatch& batch, TTextEncoding enc)
        : batch_(batch), utf8_(enc == TTextEncoding::Utf8) {}

    bool RawLine(std::string_view bytes) override {
        TTakenLine& t = batch_.Slot();
        const bool taken = TakeRawLine(bytes, utf8_, t, batch_.text);
        if (taken) batch_.Keep();
        return taken;
    }

    void Line(std::u16string_view line) override {
        TTakenLine& t = batch_.Slot();
        t.kind = TTakenLine::TKind::Other;
        // A block holds a quarter megabyte and one line of at most
        // kMaxLineBytes bytes: its characters are counted in 32 bits.
        JWW_ASSERT(batch_.text.size() + line.size() <= UINT32_MAX);
        t.textAt = static_cast<uint32_t>(batch_.text.size());
        t.textLen = static_cast<uint32_t>(line.size());
        batch_.text.append(line);
        batch_.Keep();
    }

private:
    TTakenBatch& batch_;
    const bool utf8_;
};

std::unique_ptr<TLinePipeline> TLinePipeline::Start(const std::u16string& path) {
    std::unique_ptr<TLinePipeline> pipe(new TLinePipeline);
    pipe->blockBytes_ = g_blockBytes;
    if (!pipe->Open(path)) return nullptr;
    const std::size_t n = ThreadCount();
    try {
        for (std::size_t i = 0; i < n; ++i)
            pipe->threads_.emplace_back([p = pipe.get()] { p->Work(); });
    } catch (const std::system_error&) {
        // Those started convert the file on their own; none: the caller reads.
        if (pipe->threads_.empty()) return nullptr;
    }
    return pipe;
}

bool TLinePipeline::Open(const std::u16string& path) {
    if (!file_.Open(path)) return false;  // the caller's read reports it
    // The byte-order mark, from the first bytes (a read may give fewer).
    char head[3];
    std::size_t got = 0;
    while (got < 3) {
        const std::ptrdiff_t r = file_.Read(head + got, 3 - got);
        if (r < 0) return false;  // the caller's read reports it
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    const std::size_t mark = ByteOrderMark(std::string_view(head, got), enc_);
    if (enc_ == TTextEncoding::Utf16LE || enc_ == TTextEncoding::Utf16BE) return false;
    carry_.assign(head + mark, got - mark);
    if (got < 3) eof_ = true;
    return true;
}

TLinePipeline::~TLinePipeline() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void TLinePipeline::EndAt(uint64_t block, bool failed) {
    // A block past the end already known changes nothing: the read ended
    // before it.
    if (block >= end_) return;
    end_ = block;
    ok_ = !failed;
    changed_.notify_all();
}

std::size_t TLinePipeline::ReadBlock(std::vector<char>& area) {
    // The block begins with the rest of the last line of the block before.
    std::size_t have = carry_.size();
    if (area.size() < kRawLineLead + have + blockBytes_ + kRawLinePadding)
        area.resize(kRawLineLead + have + blockBytes_ + kRawLinePadding);
    std::memcpy(area.data() + kRawLineLead, carry_.data(), have);
    carry_.clear();
    for (;;) {
        char* const data = area.data() + kRawLineLead;
        std::ptrdiff_t got = 0;
        if (!eof_) {
            got = file_.Read(data + have, blockBytes_);
            if (got < 0) {
                EndAt(nextBlock_, true);
                return 0;
            }
            if (got == 0) eof_ = true;
        }
        const std::size_t total = have + static_cast<std::size_t>(got);
        std::size_t cut = total;  // at the end of the file the last line needs no line end
        if (!eof_) {
            // Only the new bytes can end a line, and a CR just before them.
            const std::size_t from = have == 0 ? 0 : have - 1;
            const std::size_t end = WholeLinesEnd(std::string_view(data + from, total - from));
            cut = end == 0 ? 0 : from + end;
        }
        if (cut != 0) {
            // The block's lines lie whole in the area, with the lead before
            // them and the padding after them that the raw lines may read.
            JWW_ASSERT(cut <= total && kRawLineLead + cut + kRawLinePadding <= area.size());
            carry_.assign(data + cut, total - cut);
            std::memset(area.data(), 0, kRawLineLead);
            std::memset(data + cut, 0, kRawLinePadding);
            return cut;
        }
        if (eof_) {
            EndAt(nextBlock_, false);  // nothing left
            return 0;
        }
        if (total > kMaxLineBytes) {
            EndAt(nextBlock_, true);  // a line too long to be read
            return 0;
        }
        // No line ends yet: read on behind what is there.
        have = total;
        if (area.size() < kRawLineLead + have + blockBytes_ + kRawLinePadding)
            area.resize(kRawLineLead + have + blockBytes_ + kRawLinePadding);
    }
}

void TLinePipeline::Work() {
    std::vector<char> area;
    for (;;) {
        std::unique_ptr<TTakenBatch> batch;
        uint64_t block = 0;
        std::size_t bytes = 0;
        {
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [this] {
                return stop_ || nextBlock_ >= end_ || nextBlock_ < nextOut_ + kAhead;
            });
            if (stop_ || nextBlock_ >= end_) return;
            block = nextBlock_;
            try {
                bytes = ReadBlock(area);
            } catch (...) {
                EndAt(block, true);  // out of memory for the block
            }
            if (bytes == 0) return;
            ++nextBlock_;
            if (!spare_.empty()) {
                batch = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        bool converted = true;
        try {
            if (!batch) batch = std::make_unique<TTakenBatch>();
            batch->count = 0;
            batch->text.clear();
            TSink sink(*batch, enc_);
            DecodeLineBlock(std::string_view(area.data() + kRawLineLead, bytes), enc_, sink);
        } catch (...) {
            converted = false;  // out of memory: the read ends before this block
        }
        const std::lock_guard<std::mutex> hold(lock_);
        if (!converted) {
            EndAt(block, true);
            return;
        }
        // Blocks are taken in order and at most kAhead past the one applied.
        JWW_ASSERT(block >= nextOut_ && block < nextOut_ + kAhead);
        if (block < end_) ready_.emplace(block, std::move(batch));
        changed_.notify_all();
    }
}

const TTakenBatch* TLinePipeline::Next() {
    std::unique_lock<std::mutex> hold(lock_);
    if (taken_) {
        spare_.push_back(std::move(taken_));
        ++nextOut_;
        changed_.notify_all();
    }
    changed_.wait(hold, [this] { return nextOut_ >= end_ || ready_.count(nextOut_) != 0; });
    const auto it = ready_.find(nextOut_);
    if (nextOut_ >= end_ || it == ready_.end()) {
        result_ = ok_;
        return nullptr;
    }
    JWW_ASSERT(it->second != nullptr && it->second->count <= it->second->capacity);
    JWW_ASSERT(ready_.size() <= kAhead);
    taken_ = std::move(it->second);
    ready_.erase(it);
    return taken_.get();
}

}  // namespace jww::detail
