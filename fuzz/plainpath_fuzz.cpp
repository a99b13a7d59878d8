// The reader's fast path for lines of plain numbers against its general
// path: any bytes must give the same store either way, field by field and
// doubles bit for bit. The fast path is also run with a read size taken
// from the input, so that lines cross the reads at every place, and on the
// converting threads with blocks of that size, cut at every place.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "gaibu/read/ExchangeReader.h"
#include "gaibu/read/LinePipeline.h"

using namespace jww::detail;

namespace {

// The lines of a file as OpenTempFile hands them to the reader, with the
// fast path taken (`plain`) or refused, so that every line is decoded,
// split into tokens and looked at test by test.
class TSink final : public TLineSink {
public:
    TSink(TJwwReader& r, bool plain, const TTextEncoding& enc) : r_(r), plain_(plain), enc_(enc) {}
    bool RawLine(std::string_view bytes) override {
        return plain_ && r_.ReadRawLine(bytes, enc_ == TTextEncoding::Utf8);
    }
    void Line(std::u16string_view line) override { r_.ReadLine(line); }

private:
    TJwwReader& r_;
    bool plain_;
    const TTextEncoding& enc_;
};

void Read(TJGdata& d, const std::u16string& fn, bool plain, std::size_t chunk) {
    TJwwReader reader(d);
    TTextEncoding enc = TTextEncoding::Ansi;
    TSink sink(reader, plain, enc);
    FUZZ_CHECK(ReadTextLinesTo(fn, sink, &enc, chunk), "an existing file is read");
    d.MojiCode = enc == TTextEncoding::Utf8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string& fn = fuzzcheck::InputFile(bytes);

    TJGdata fast;
    FUZZ_CHECK(fast.OpenTempFile(fn), "an existing file is read");
    TJGdata general;
    Read(general, fn, false, kTextReadChunk);
    fuzzcheck::CheckSameStore(fast, general, "fast path against general path");

    const std::size_t chunk = size == 0 ? 1 : 1 + data[size - 1] % 97;
    TJGdata pieces;
    Read(pieces, fn, true, chunk);
    fuzzcheck::CheckSameStore(pieces, general, "fast path in small reads against general path");

    const int64_t fromBefore = SetPipelineBytes(0);
    const std::size_t blockBefore = SetPipelineBlockBytes(chunk);
    TJGdata threads;
    const bool threadsRead = threads.OpenTempFile(fn);
    SetPipelineBlockBytes(blockBefore);
    SetPipelineBytes(fromBefore);
    FUZZ_CHECK(threadsRead, "an existing file is read on the converting threads");
    fuzzcheck::CheckSameStore(threads, general, "converting threads against general path");
    fuzzcheck::CheckStore(fast);
    return 0;
}
