// Any bytes as the exchange file, read into a new store by OpenTempFile as
// every program reads it: no crash, no read out of bounds, and a store that
// keeps its invariants. A second read into the same store adds to the first
// and keeps them too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string& fn = fuzzcheck::InputFile(bytes);

    TJGdata d;
    FUZZ_CHECK(d.OpenTempFile(fn), "an existing file is read");
    fuzzcheck::CheckStore(d);
    const int32_t first = d.EntN;
    FUZZ_CHECK(d.OpenTempFile(fn), "an existing file is read again");
    fuzzcheck::CheckStore(d);
    FUZZ_CHECK(d.EntN >= first, "a second read only adds");
    d.DataInit();
    fuzzcheck::CheckStore(d);
    FUZZ_CHECK(d.EntN == 0 && d.EntLineN == 0, "DataInit empties the store");
    return 0;
}
