// The reading thread of a two-thread load (LinePipeline.h).
#include "gaibu/read/LinePipeline.h"

#include <system_error>
#include <utility>

namespace jww::detail {

namespace {

int64_t g_pipelineBytes = kPipelineBytes;

// Thrown on the reading thread when the applying thread has stopped the
// read; the line reader catches it and gives up.
struct TStopped {};

}  // namespace

int64_t SetPipelineBytes(int64_t bytes) noexcept { return std::exchange(g_pipelineBytes, bytes); }

int64_t PipelineBytes() noexcept { return g_pipelineBytes; }

// Converts the lines into batches, as OpenTempFile's own sink would apply
// them: a line that begins with "c" but not "ci" may be a text, any other
// may be plain numbers, and the rest comes decoded.
class TLinePipeline::TSink final : public TLineSink {
public:
    TSink(TLinePipeline& pipe, const TTextEncoding& enc)
        : pipe_(pipe), enc_(enc), batch_(pipe.Hand(nullptr)) {}

    bool RawLine(std::string_view bytes) override {
        TTakenLine& t = batch_->lines[batch_->count];
        const bool taken = bytes.size() > 2 && bytes[0] == 'c' && bytes[1] != 'i'
                               ? TakeTextLine(bytes, enc_ == TTextEncoding::Utf8, t, batch_->text)
                               : TakePlainLine(bytes, t);
        if (!taken) return false;
        Added();
        return true;
    }

    void Line(std::u16string_view line) override {
        TTakenLine& t = batch_->lines[batch_->count];
        t.kind = TTakenLine::TKind::Other;
        // A line holds at most kMaxLineBytes bytes; a batch is handed over
        // once it holds kBatchText characters.
        t.textAt = static_cast<uint32_t>(batch_->text.size());
        t.textLen = static_cast<uint32_t>(line.size());
        batch_->text.append(line);
        Added();
    }

    // Hands over what is left at the end.
    void Flush() {
        if (batch_->count != 0) batch_ = pipe_.Hand(std::move(batch_));
    }

private:
    void Added() {
        if (++batch_->count == kBatchLines || batch_->text.size() >= kBatchText)
            batch_ = pipe_.Hand(std::move(batch_));
    }

    TLinePipeline& pipe_;
    const TTextEncoding& enc_;
    std::unique_ptr<TTakenBatch> batch_;
};

std::unique_ptr<TLinePipeline> TLinePipeline::Start(const std::u16string& path) {
    std::unique_ptr<TLinePipeline> pipe(new TLinePipeline);
    try {
        pipe->thread_ = std::thread([p = pipe.get(), path] { p->Run(path); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return pipe;
}

TLinePipeline::~TLinePipeline() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TLinePipeline::Run(const std::u16string& path) {
    bool ok = false;
    TTextEncoding enc = TTextEncoding::Ansi;
    try {
        TSink sink(*this, enc);
        ok = ReadTextLinesTo(path, sink, &enc, kTextReadChunk);
        if (ok) sink.Flush();
    } catch (...) {
        // Stopped, or out of memory for a batch: the read ends here.
        ok = false;
    }
    {
        const std::lock_guard<std::mutex> hold(lock_);
        done_ = true;
        ok_ = ok;
        enc_ = enc;
    }
    changed_.notify_all();
}

std::unique_ptr<TTakenBatch> TLinePipeline::Hand(std::unique_ptr<TTakenBatch> full) {
    std::unique_lock<std::mutex> hold(lock_);
    if (full) {
        full_.push_back(std::move(full));
        changed_.notify_all();
    }
    changed_.wait(hold, [this] { return stop_ || !spare_.empty() || made_ < kBatches; });
    if (stop_) throw TStopped{};
    if (!spare_.empty()) {
        std::unique_ptr<TTakenBatch> b = std::move(spare_.back());
        spare_.pop_back();
        b->count = 0;
        b->text.clear();
        return b;
    }
    ++made_;
    hold.unlock();
    return std::make_unique<TTakenBatch>(kBatchLines);
}

const TTakenBatch* TLinePipeline::Next() {
    std::unique_lock<std::mutex> hold(lock_);
    if (taken_) {
        spare_.push_back(std::move(taken_));
        changed_.notify_all();
    }
    changed_.wait(hold, [this] { return done_ || !full_.empty(); });
    if (full_.empty()) return nullptr;
    taken_ = std::move(full_.front());
    full_.pop_front();
    return taken_.get();
}

}  // namespace jww::detail
