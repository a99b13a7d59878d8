// Any bytes as the window placement file, read as every window of q418
// reads it, then written back and read again: the values survive, the bytes
// written are exactly the file's form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "count/Placement.h"
#include "fuzz/FuzzCheck.h"
#include "util/MyFunc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string& dat = fuzzcheck::InputFile(bytes, 0);
    const TPlacement p = ReadPlacement(dat);

    const std::u16string& out = fuzzcheck::InputFile("old", 1);
    WritePlacement(out, p);
    std::string want = "\xEF\xBB\xBF";
    for (int32_t v : {p.left, p.top, p.width, p.height}) {
        want += std::to_string(v);
        want += "\r\n";
    }
    FUZZ_CHECK(fuzzcheck::ReadFile(out) == want, "the placement file's bytes");
    const TPlacement q = ReadPlacement(out);
    FUZZ_CHECK(q.left == p.left && q.top == p.top && q.width == p.width && q.height == p.height,
               "the placement read back");

    // The placement applied stays on the screen whatever the file holds.
    const std::vector<TScreenRect> screens{{0, 0, 1280, 1024}, {1280, -200, 1920, 1080}};
    const TScreenRect r = UsablePlacement(p.left, p.top, p.width, p.height, screens);
    FUZZ_CHECK(r.width >= kMinOuterWidth && r.height >= kMinOuterHeight, "a usable size");
    return 0;
}
