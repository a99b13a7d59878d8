#include "util/AnsiTable.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "util/platform/AnsiCodePage.h"

namespace jww::detail {
namespace {

// One entry of a table: 0 while the converter has not been asked. Else
// kKnown, with either the answer or kConverter (an answer of a shape the
// entry cannot hold; the converter is asked every time then).
constexpr uint32_t kKnown = 0x80000000u;
constexpr uint32_t kConverter = 0x40000000u;
// Decoding: one unit, or U+FFFD followed by what the trail byte gives on
// its own (a lead byte with a byte that cannot follow it).
constexpr uint32_t kThenTrail = 0x20000000u;
// Encoding: the number of bytes (1 or 2) in bits 16..17.
constexpr unsigned kLengthShift = 16;

constexpr char16_t kReplacement = 0xFFFD;

// Entries are filled by whichever thread meets the character first; two
// threads that meet it together write the same answer.
struct TTables {
    std::atomic<uint32_t> single[256];      // a byte on its own
    std::atomic<uint32_t> pair[256 * 256];  // a lead byte and the byte after it
    std::atomic<uint32_t> unit[65536];      // a UTF-16 unit
};

TTables& Tables() {
    static TTables t{};  // zero: nothing asked yet
    return t;
}

bool Served() {
    static const bool served = AnsiTableServes(platform::AnsiCodePage());
    return served;
}

// The lead bytes, as the platform names them.
struct TLeads {
    bool lead[256];
    TLeads() {
        for (int b = 0; b < 256; ++b)
            lead[b] = platform::IsAnsiLeadByte(static_cast<unsigned char>(b));
    }
};

const TLeads& Leads() {
    static const TLeads leads;
    return leads;
}

uint32_t AskSingle(unsigned char b) {
    std::u16string u;
    platform::DecodeAnsiRun(&b, 1, u);
    return u.size() == 1 ? kKnown | u[0] : kKnown | kConverter;
}

uint32_t AskPair(const unsigned char* p) {
    std::u16string u;
    platform::DecodeAnsiRun(p, 2, u);
    if (u.size() == 1) return kKnown | u[0];
    std::u16string trail;
    platform::DecodeAnsiRun(p + 1, 1, trail);
    if (u.size() == 2 && u[0] == kReplacement && trail.size() == 1 && u[1] == trail[0])
        return kKnown | kThenTrail | u[1];
    return kKnown | kConverter;
}

uint32_t AskUnit(char16_t c) {
    std::string b;
    platform::EncodeAnsiRun(&c, 1, b);
    if (b.size() == 1) return kKnown | (1u << kLengthShift) | static_cast<unsigned char>(b[0]);
    if (b.size() == 2)
        return kKnown | (2u << kLengthShift) | static_cast<unsigned char>(b[0]) |
               static_cast<uint32_t>(static_cast<unsigned char>(b[1])) << 8;
    return kKnown | kConverter;
}

uint32_t SingleEntry(unsigned char b) {
    std::atomic<uint32_t>& e = Tables().single[b];
    uint32_t v = e.load(std::memory_order_relaxed);
    if (v == 0) [[unlikely]] {
        v = AskSingle(b);
        e.store(v, std::memory_order_relaxed);
    }
    return v;
}

uint32_t PairEntry(const unsigned char* p) {
    std::atomic<uint32_t>& e = Tables().pair[static_cast<std::size_t>(p[0]) << 8 | p[1]];
    uint32_t v = e.load(std::memory_order_relaxed);
    if (v == 0) [[unlikely]] {
        v = AskPair(p);
        e.store(v, std::memory_order_relaxed);
    }
    return v;
}

uint32_t UnitEntry(char16_t c) {
    std::atomic<uint32_t>& e = Tables().unit[c];
    uint32_t v = e.load(std::memory_order_relaxed);
    if (v == 0) [[unlikely]] {
        v = AskUnit(c);
        e.store(v, std::memory_order_relaxed);
    }
    return v;
}

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

bool AnsiTableServes(unsigned codePage) {
    switch (codePage) {
        case 874:  // Thai
        case 932:  // Japanese
        case 936:  // Simplified Chinese
        case 949:  // Korean
        case 950:  // Traditional Chinese
            return true;
        default: return codePage >= 1250 && codePage <= 1258;  // the single-byte Windows code pages
    }
}

void DecodeAnsiRunCached(const unsigned char* p, std::size_t n, std::u16string& out) {
    if (!Served()) {
        platform::DecodeAnsiRun(p, n, out);
        return;
    }
    DecodeAnsiCached(std::string_view(reinterpret_cast<const char*>(p), n), out);
}

bool DecodeAnsiCached(std::string_view bytes, std::u16string& out) {
    if (!Served()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = p + bytes.size();
    const bool* const lead = Leads().lead;
    // A character gives at most one unit per byte.
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char16_t* o = out.data() + start;
    while (p < end) {
        const unsigned b = *p;
        if (b < 0x80) {
            // ASCII as it is. Inside a text it mostly comes a byte or two at
            // a time; a longer run (a whole line of numbers) goes eight bytes
            // at a time while they are all ASCII.
            *o++ = static_cast<char16_t>(b);
            ++p;
            if (p < end && *p < 0x80) {
                for (; end - p >= 8; p += 8, o += 8) {
                    uint64_t w;
                    std::memcpy(&w, p, 8);
                    if (w & 0x8080808080808080ull) break;
                    for (int k = 0; k < 8; ++k) o[k] = p[k];
                }
                while (p < end && *p < 0x80) *o++ = *p++;
            }
            continue;
        }
        uint32_t v;
        std::size_t len;
        if (lead[b] && end - p > 1) {
            v = PairEntry(p);
            len = 2;
        } else {
            v = SingleEntry(static_cast<unsigned char>(b));
            len = 1;
        }
        if ((v & (kConverter | kThenTrail)) == 0) [[likely]] {
            *o++ = static_cast<char16_t>(v);
        } else if (v & kConverter) {
            // Through the converter itself, between what is already written.
            const std::size_t at = static_cast<std::size_t>(o - out.data());
            out.resize(at);
            platform::DecodeAnsiRun(p, len, out);
            const std::size_t now = out.size();
            out.resize(now + static_cast<std::size_t>(end - p) - len);
            o = out.data() + now;
        } else {
            *o++ = kReplacement;
            *o++ = static_cast<char16_t>(v);
        }
        p += len;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return true;
}

void EncodeAnsiRunCached(const char16_t* p, std::size_t n, std::string& out) {
    if (!Served()) {
        platform::EncodeAnsiRun(p, n, out);
        return;
    }
    // At most two bytes a unit ("?" for a surrogate pair is one).
    const std::size_t start = out.size();
    out.resize(start + 2 * n);
    char* o = out.data() + start;
    std::size_t i = 0;
    while (i < n) {
        const char16_t c = p[i];
        if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(p[i + 1])) [[unlikely]] {
            // A character beyond the units' table: the converter decides.
            const std::size_t at = static_cast<std::size_t>(o - out.data());
            out.resize(at);
            platform::EncodeAnsiRun(p + i, 2, out);
            const std::size_t now = out.size();
            out.resize(now + 2 * (n - i - 2));
            o = out.data() + now;
            i += 2;
            continue;
        }
        const uint32_t v = UnitEntry(c);
        if (v & kConverter) [[unlikely]] {
            const std::size_t at = static_cast<std::size_t>(o - out.data());
            out.resize(at);
            platform::EncodeAnsiRun(p + i, 1, out);
            const std::size_t now = out.size();
            out.resize(now + 2 * (n - i - 1));
            o = out.data() + now;
        } else {
            o[0] = static_cast<char>(v & 0xFF);
            o[1] = static_cast<char>((v >> 8) & 0xFF);
            o += (v >> kLengthShift) & 3;
        }
        ++i;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}

}  // namespace jww::detail
