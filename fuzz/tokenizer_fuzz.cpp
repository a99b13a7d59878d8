// Any line through the line tokenizer, against the rules read plainly, and
// then through the line reader into a store that keeps its invariants.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "gaibu/read/Tokenizer.h"
#include "tests/ReferenceTokenizer.h"
#include "tests/TestAccess.h"

using namespace jww::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Two bytes a code unit, low byte first; an odd last byte stands alone.
    std::u16string line;
    line.reserve(size / 2 + 1);
    for (std::size_t k = 0; k < size; k += 2)
        line += static_cast<char16_t>(data[k] | (k + 1 < size ? data[k + 1] << 8 : 0));

    TJwwTokenizer tk;
    tk.Split(line);
    const std::vector<std::u16string> ref = ReferenceTokens(line);
    const int32_t n =
        static_cast<int32_t>(std::min<std::size_t>(ref.size(), TJwwTokenizer::kSlots));
    FUZZ_CHECK(tk.N() == n, "token count");
    for (int32_t k = 0; k < n; ++k)
        FUZZ_CHECK(tk[k] == ref[static_cast<std::size_t>(k)], "token " + std::to_string(k));
    FUZZ_CHECK(tk[n].empty() && tk[-1].empty(), "slots outside the count are empty");
    FUZZ_CHECK(tk.Empty() == (n == 1 && ref[0].empty()), "empty line");

    // The same line twice through the reader of one store, as two lines of
    // a file.
    TJGdata d;
    TJGdataAccess::ReadTempLine(d, line);
    TJGdataAccess::ReadTempLine(d, line);
    fuzzcheck::CheckStore(d);
    return 0;
}
