// Any bytes as the exchange file, written back by S_EntAll or S_EntAllp
// with forcing values taken from the input's last bytes, saved as a result
// file, read back and written again.
//
// What must hold:
//   - every result file is complete: it ends with CR LF, and a UTF-8 one
//     (the exchange file began with the UTF-8 mark) starts with the mark;
//   - once rewritten, a result stays as it is: the third result equals
//     the second up to their closing layer group and layer commands;
//   - the second result holds the entity lines of the first, in the same
//     order and with the same bytes: nothing of an entity changes after
//     one rewrite.
// The first and the second result may differ: the first keeps attribute
// commands written for entities that the writer then leaves out (blocks,
// degenerate geometry, solid codes it does not write), which no entity
// follows in the second, and a polyline's "pl" and "#" around nothing when
// its lines were all degenerate (the two are written whatever comes
// between), which the second no longer has; and the closing layer group and layer are those
// of the file read, the input for the first, the first result (whose
// first layer commands are its first entity's) for the second. So the
// records read back from the two may differ in attributes their kind does
// not write (a text's line type, for one), which the reader takes from
// the attribute commands in force. For the same reason the closing layer
// commands of the second and the third may still differ: the second closes
// on the first layer of the first result, which may have come from such a
// left-over command.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"

namespace {

struct TForce {
    bool polylines = false;
    int32_t a[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// Values that mean something to one parameter or other: the keeping
// values, the edges of the ranges the emitters check, and far outside.
constexpr int32_t kValues[] = {-1,    0,  1,        2,         5,         9,
                               10,    15, 16,       100,       255,       30000,
                               30001, -2, 0xFFFFFF, 0x1000000, INT32_MIN, INT32_MAX};

TForce ForceOf(std::string_view bytes) {
    TForce f;
    if (bytes.size() < 9) return f;  // all keeping values
    const auto* tail = reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - 9);
    f.polylines = tail[0] & 1;
    for (int k = 0; k < 8; ++k) {
        const unsigned b = tail[k + 1];
        // Half the time a value of the table, else the byte itself.
        f.a[k] = (b & 0x80) ? kValues[(b & 0x7F) % std::size(kValues)]
                            : static_cast<int32_t>(b & 0x7F) - 1;
    }
    return f;
}

// Reads `fn` into a new store, writes every entity back and saves the
// result as file `which`; answers its bytes.
std::string Rewrite(const std::u16string& fn, const TForce& f, int which, TJGdata& d) {
    FUZZ_CHECK(d.OpenTempFile(fn), "an existing file is read");
    fuzzcheck::CheckStore(d);
    d.S_Init();
    if (f.polylines)
        d.S_EntAllp(f.a[0], f.a[1], f.a[2], f.a[3], f.a[4], f.a[5], f.a[6], f.a[7]);
    else
        d.S_EntAll(f.a[0], f.a[1], f.a[2], f.a[3], f.a[4], f.a[5], f.a[6], f.a[7]);
    fuzzcheck::CheckStore(d);
    const std::u16string& out = fuzzcheck::InputFile({}, which);
    FUZZ_CHECK(d.SaveTempFile(out), "the result file is written");
    std::string bytes = fuzzcheck::ReadFile(out);
    FUZZ_CHECK(bytes.size() >= 4 && bytes.ends_with("\r\n"), "a result file ends with CR LF");
    FUZZ_CHECK(bytes.starts_with("\xEF\xBB\xBF") == d.MojiCode, "the mark goes with MojiCode");
    return bytes;
}

// A result without its closing layer group and layer commands (at most two
// lines at its end; no entity line begins with "lg" or "ly").
std::string_view Body(std::string_view bytes) {
    for (int k = 0; k < 2 && bytes.size() >= 2; ++k) {
        const std::size_t end =
            bytes.size() > 2 ? bytes.rfind("\r\n", bytes.size() - 3) : std::string_view::npos;
        const std::size_t start = end == std::string_view::npos ? 0 : end + 2;
        const std::string_view last = bytes.substr(start);
        if (!(last.starts_with("lg") || last.starts_with("ly"))) break;
        bytes = bytes.substr(0, start);
    }
    return bytes;
}

// The lines of a result that are not attribute commands: the entities,
// "pl" and "#" (but for a "pl" and "#" with nothing between), "bz", "hq".
std::string EntityLines(std::string_view r) {
    static constexpr std::string_view kAttr[] = {"lg", "ly", "lc", "lt", "lw", "cn", "cc",
                                                 "z1", "z2", "z3", "z4", "z5", "pn"};
    std::string out;
    std::size_t at = r.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (at < r.size()) {
        std::size_t end = r.find("\r\n", at);
        if (end == std::string_view::npos) end = r.size();
        const std::string_view line = r.substr(at, end - at);
        bool attr = false;
        for (std::string_view k : kAttr) attr = attr || line.starts_with(k);
        if (line == "#" && out.ends_with("pl\r\n") &&
            (out.size() == 4 || out.ends_with("\npl\r\n"))) {
            out.resize(out.size() - 4);  // a polyline of nothing
        } else if (!attr) {
            out += line;
            out += "\r\n";
        }
        at = end + 2;
    }
    return out;
}

// Where two results part: the line number and both lines, for the message.
std::string FirstDifference(std::string_view a, std::string_view b) {
    std::size_t line = 0, at = 0;
    while (true) {
        const std::size_t ea = a.find("\r\n", at), eb = b.find("\r\n", at);
        const std::string_view la = a.substr(at, ea == std::string_view::npos ? a.npos : ea - at);
        const std::string_view lb = b.substr(at, eb == std::string_view::npos ? b.npos : eb - at);
        if (la != lb || ea == std::string_view::npos || eb == std::string_view::npos)
            return "line " + std::to_string(line) + ": '" + std::string(la.substr(0, 200)) +
                   "' against '" + std::string(lb.substr(0, 200)) + "'";
        at = ea + 2;
        ++line;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TForce f = ForceOf(bytes);

    TJGdata d1, d2, d3;
    const std::string r1 = Rewrite(fuzzcheck::InputFile(bytes, 0), f, 1, d1);
    const std::string r2 = Rewrite(fuzzcheck::InputFile(r1, 2), f, 3, d2);
    const std::string r3 = Rewrite(fuzzcheck::InputFile(r2, 4), f, 5, d3);

    FUZZ_CHECK(Body(r2) == Body(r3),
               "a rewritten result is rewritten to the same bytes; " + FirstDifference(r2, r3));
    const std::string e1 = EntityLines(r1), e2 = EntityLines(r2);
    FUZZ_CHECK(e1 == e2, "a rewrite keeps the entity lines; " + FirstDifference(e1, e2));
    return 0;
}
