// The common lines of the exchange file taken straight from their bytes.
//
// Three lines in four of a large drawing are line segments: four plain
// decimal numbers and nothing else ("27377.225 9390 25991.415 9390"). Such a
// line is recognised and converted from the bytes of the file, before it is
// decoded to UTF-16, split into tokens and looked at test by test; that is
// most of the time a load takes. The same goes for circles, arcs and points
// of plain numbers ("ci 5165 13432.601 1199.836", "pt 1 2") and for the
// lines "pl" and "#" around polylines. Everything else, and every line that
// is not exactly of one of these forms, goes the general way, which gives
// the same result for these lines: a line of four numbers has four tokens,
// the first beginning with a digit, a point or a minus sign, so that no
// keyword test can hold and it is a four-number line; "ci" with three or
// seven numbers is a circle or an arc, "pt" with two a point.
//
// Texts ("ch 2500 1200 1 0 "居間") take the same way up to their quote:
// the keyword, four plain numbers and the blank before the quote are read
// from the bytes, and only the text behind the quote is decoded, straight
// into the record. The general way gives the same: everything before the
// quote is ASCII, so the quote is a character of its own in either
// encoding and the decoded text is the tail of the decoded line; the
// tokens are the keyword, the four numbers and, because a blank came before
// the quote, a sixth token that holds the rest of the line as it is.
//
// Numbers of up to sixteen digits on each side of the point and nineteen in
// all are converted from the bytes too: a program that writes the shortest
// form that reads back the same double writes 16 or 17 significant digits,
// and its lines run past 64 bytes. Lines of up to 127 bytes are looked at
// whole, with 128-bit masks where 64 bits do not reach. Only what is longer
// still, or of more digits, is taken number by number, each converted by
// from_chars. Every way gives the correctly rounded value, the one that
// TextToReal gives.
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "gaibu/read/ExchangeReader.h"
#include "gaibu/read/TakenLine.h"
#include "gaibu/read/TextDecode.h"
#include "util/CodePage.h"
#include "util/Compiler.h"
#include "util/VectorOps.h"

namespace jww::detail {

// The quick way wants the byte masks in a few instructions, 64-bit
// little-endian words and 128-bit masks for the longer lines (JWW_RAW_LINES).
#if JWW_RAW_LINES

namespace {

// The value of eight decimal digits, one per byte (digit values, not
// characters), the first digit in the lowest byte: pairs, then fours, then
// the eight, each step a multiply and a shift of the whole word (SWAR
// eight-digit conversion).
JWW_ALWAYS_INLINE uint64_t EightDigits(uint64_t v) {
    v = v * 10 + (v >> 8);
    return (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
           32;
}

constexpr uint64_t kPow10Int[] = {1,
                                  10,
                                  100,
                                  1000,
                                  10000,
                                  100000,
                                  1000000,
                                  10000000,
                                  100000000,
                                  1000000000,
                                  10000000000,
                                  100000000000,
                                  1000000000000,
                                  10000000000000,
                                  100000000000000,
                                  1000000000000000,
                                  10000000000000000,
                                  100000000000000000,
                                  1000000000000000000,
                                  10000000000000000000u};
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
// The highest n bytes of a word.
constexpr uint64_t kHighBytes[] = {0,
                                   0xFF00000000000000ull,
                                   0xFFFF000000000000ull,
                                   0xFFFFFF0000000000ull,
                                   0xFFFFFFFF00000000ull,
                                   0xFFFFFFFFFF000000ull,
                                   0xFFFFFFFFFFFF0000ull,
                                   0xFFFFFFFFFFFFFF00ull,
                                   ~0ull};
constexpr uint64_t kZeros = 0x3030303030303030ull;

// A line of up to 127 bytes has one bit per byte in a 128-bit mask; the
// usual line, up to 63 bytes, in a 64-bit one.
using TMask128 = TUInt128;

inline unsigned LowestBit(uint64_t m) { return static_cast<unsigned>(std::countr_zero(m)); }
inline unsigned LowestBit(TMask128 m) {
    const auto low = static_cast<uint64_t>(m);
    return low != 0 ? static_cast<unsigned>(std::countr_zero(low))
                    : 64 + static_cast<unsigned>(std::countr_zero(static_cast<uint64_t>(m >> 64)));
}

// Where number characters (digits, points, minus signs), points, minus
// signs and blanks or tabs are among the bytes at p: bit i for byte i.
template <class M>
struct TMasks {
    M numeric = 0, points = 0, minus = 0, blanks = 0;
};

// The masks of the first `len` bytes at p (len < 8 * sizeof(M)); the bits
// past them mean nothing. Whole blocks of 16 bytes are read.
template <class M>
inline TMasks<M> Classify(const char* p, std::size_t len) {
    using namespace jww::detail;
    TMasks<M> m;
    M digits = 0;
    // The fourth block of a short line only for the rare line that reaches
    // into it; a long line as far as it goes.
    const int blocks = sizeof(M) == 8 ? (len > 48 ? 4 : 3) : static_cast<int>((len + 15) / 16);
    for (int k = 0; k < blocks; ++k) {
        const TBytes16 v = LoadBytes16(p + 16 * k);
        const int shift = 16 * k;
        digits |= M{BytesInRange(v, '0', '9')} << shift;
        m.points |= M{BytesEqualAny(v, '.')} << shift;
        m.minus |= M{BytesEqualAny(v, '-')} << shift;
        m.blanks |= M{BytesEqualAny(v, ' ', '\t')} << shift;
    }
    // Number characters: digits, points and minus signs.
    m.numeric = digits | m.points | m.minus;
    return m;
}

// A plain number taken apart: its value is mantissa / 10^fraction.
// Left uninitialised in arrays: only the entries taken apart are read.
struct TPlainNumber {
    uint64_t mantissa;
    unsigned fraction;
    bool negative;
};

// The value of the `count` digits (0..16) that end at p + end, with one or
// two 8-byte reads that end where they end, so that the digits are already
// aligned to the right; the bytes before them are masked off.
JWW_ALWAYS_INLINE uint64_t DigitsBefore(const char* p, unsigned end, unsigned count) {
    uint64_t low;
    std::memcpy(&low, p + end - 8, 8);
    low = (low ^ kZeros) & kHighBytes[count < 8 ? count : 8];
    uint64_t value = EightDigits(low);
    if (count > 8) [[unlikely]] {
        uint64_t high;
        std::memcpy(&high, p + end - 16, 8);
        value += EightDigits((high ^ kZeros) & kHighBytes[count - 8]) * 100000000;
    }
    return value;
}

// The number in bytes [from, to) of p, a run of number characters in m with
// a minus sign at most at its start. Plain: at most one point, at most
// sixteen digits on each side of it and nineteen in all (so that the
// mantissa fits in 64 bits), one digit at least.
template <class M>
JWW_ALWAYS_INLINE bool TakeApart(const char* p, const TMasks<M>& m, unsigned from, unsigned to,
                                 TPlainNumber& out) {
    const M point = m.points & ((M{1} << to) - (M{1} << from));
    // Two points or more: a bit left once the lowest is cleared (power-of-two test).
    if ((point & (point - 1)) != 0) return false;
    const unsigned negative = static_cast<unsigned>(m.minus >> from) & 1;
    const unsigned q = LowestBit(point | (M{1} << to));
    const unsigned whole = q - from - negative;
    const unsigned fraction = to - q - (point ? 1 : 0);
    uint64_t mantissa;
    if (whole + fraction - 1 < 8) [[likely]] {
        // Both sides fit in one word: the whole digits moved down next to
        // the fraction's ("27377.225" is the eight digits 27377225).
        uint64_t w, f;
        std::memcpy(&w, p + q - 8, 8);
        std::memcpy(&f, p + to - 8, 8);
        w = (w ^ kZeros) & kHighBytes[whole];
        f = (f ^ kZeros) & kHighBytes[fraction];
        mantissa = EightDigits((fraction < 8 ? w >> (8 * fraction) : 0) | f);
    } else {
        if (whole + fraction == 0 || whole + fraction > 19 || whole > 16 || fraction > 16)
            return false;
        mantissa = DigitsBefore(p, q, whole) * kPow10Int[fraction] + DigitsBefore(p, to, fraction);
    }
    out = TPlainNumber{mantissa, fraction, negative != 0};
    return true;
}

// mantissa / 10^fraction correctly rounded, for a mantissa above 2^53,
// where a division of doubles would round the mantissa first: the quotient
// to 55 or 56 bits by one division of 128-bit integers, rounded to 53 bits
// (half to even, the remainder deciding ties), then scaled by a power of
// two, which is exact.
JWW_NOINLINE double ExactQuotient(uint64_t mantissa, unsigned fraction) {
    const uint64_t divisor = kPow10Int[fraction];
    // 2^54 < mantissa * 2^shift / divisor < 2^56.
    const int shift =
        55 + static_cast<int>(std::bit_width(divisor)) - static_cast<int>(std::bit_width(mantissa));
    TMask128 num = mantissa, den = divisor;
    if (shift >= 0)
        num <<= shift;
    else
        den <<= -shift;
    const auto q = static_cast<uint64_t>(num / den);
    const bool inexact = num - TMask128{q} * den != 0;
    const int drop = static_cast<int>(std::bit_width(q)) - 53;  // 2 or 3
    uint64_t bits = q >> drop;
    const uint64_t rest = q & ((uint64_t{1} << drop) - 1);
    const uint64_t half = uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (inexact || (bits & 1) != 0))) ++bits;
    // bits <= 2^53 is exact as a double; 2^(drop - shift) lies well inside
    // the normal range (shift is -8 .. 119).
    const int exponent = drop - shift;
    return static_cast<double>(bits) *
           std::bit_cast<double>(static_cast<uint64_t>(1023 + exponent) << 52);
}

// The division last and the sign without a branch, so that the divisions
// of the numbers of a line overlap. Exact mantissa, exact power of ten: one
// correctly rounded division (the exact fast path of decimal conversion).
JWW_ALWAYS_INLINE double ValueOf(const TPlainNumber& n) {
    const double value = n.mantissa <= (uint64_t{1} << 53)
                             ? static_cast<double>(n.mantissa) / kPow10[n.fraction]
                             : ExactQuotient(n.mantissa, n.fraction);
    return std::bit_cast<double>(std::bit_cast<uint64_t>(value) | (uint64_t{n.negative} << 63));
}

// Bits of the runs of number characters in `numeric` that begin at a
// minus sign or hold one only there: false when a minus sign stands
// anywhere but at the start of a number.
template <class M>
inline bool SignsOnlyFirst(const TMasks<M>& m, M numeric) {
    // The first bit of each run of set bits (run starts by shift-and-mask).
    const M starts = numeric & ~(numeric << 1);
    return (m.minus & numeric & ~starts) == 0;
}

// Lines longer than the 127 bytes looked at whole, or with numbers of more
// digits than the quick way takes: the numbers of bytes [0, n) of p one by one, runs of plain
// numbers separated by blanks or tabs, into out, each converted by from_chars, correctly rounded as
// TextToReal converts them; their count, or -1 when anything else is there or there are more than
// `max`.
int ScanNumberRuns(const char* p, std::size_t n, double* out, int max) {
    int count = 0;
    std::size_t i = 0;
    while (i < n) {
        if (p[i] == ' ' || p[i] == '\t') {
            ++i;
            continue;
        }
        const std::size_t from = i;
        if (p[i] == '-') ++i;
        std::size_t digits = 0, points = 0;
        for (; i < n && p[i] != ' ' && p[i] != '\t'; ++i) {
            if (p[i] >= '0' && p[i] <= '9')
                ++digits;
            else if (p[i] == '.')
                ++points;
            else
                return -1;
        }
        if (digits == 0 || points > 1 || count == max) return -1;
        const auto r = std::from_chars(p + from, p + i, out[count], std::chars_format::fixed);
        if (r.ec != std::errc() || r.ptr != p + i) return -1;
        ++count;
    }
    return count;
}

// 'c' for a line that starts with the keyword "ci", 'p' for one that starts
// with "pt", each as a token of its own; 0 for any other line. Three bytes
// of the line can be read.
inline char NumberLineKey(const char* p) {
    if (p[2] != ' ' && p[2] != '\t') return 0;
    if (p[0] == 'c' && p[1] == 'i') return 'c';
    if (p[0] == 'p' && p[1] == 't') return 'p';
    return 0;
}

// The kind of a line of `count` numbers after the key NumberLineKey gave
// (a count of -1: not numbers only); false for a line of no kind.
inline bool KindOfNumberLine(char key, int count, TTakenLine& out) {
    using K = TTakenLine::TKind;
    switch (key) {
        case 0: out.kind = K::Segment; return count == 4;
        case 'c': out.kind = count == 3 ? K::Circle : K::Arc; return count == 3 || count == 7;
        default: out.kind = K::Point; return count == 2;
    }
}

}  // namespace

// Lines number by number: more than 127 bytes, or numbers of more digits
// than the quick way takes.
static bool TakeLongPlainLine(std::string_view bytes, TTakenLine& out) {
    const char* p = bytes.data();
    std::size_t len = bytes.size();
    // No blank at the end (that would make one more, empty, token).
    if (p[len - 1] == ' ' || p[len - 1] == '\t') return false;
    const char key = NumberLineKey(p);
    if (key) {
        p += 2;
        len -= 2;
    }
    const int count = ScanNumberRuns(p, len, out.v, 7);
    return KindOfNumberLine(key, count, out);
}

bool ScanPlainDecimal(const char* p, std::size_t len, double& out) {
    if (len == 0 || len > 63) return false;
    const TMasks<uint64_t> m = Classify<uint64_t>(p, len);
    const uint64_t token = (uint64_t{1} << len) - 1;
    TPlainNumber n;
    if ((m.numeric & token) != token || !SignsOnlyFirst(m, token) ||
        !TakeApart(p, m, 0, static_cast<unsigned>(len), n))
        return false;
    out = ValueOf(n);
    return true;
}

template <class M>
static JWW_ALWAYS_INLINE bool TakeNumberLine(std::string_view bytes, TTakenLine& out) {
    const char* p = bytes.data();
    const std::size_t len = bytes.size();
    // Circles, arcs and points: the keyword "ci" or "pt" as a token of its
    // own in front of the numbers.
    const char key = NumberLineKey(p);
    const TMasks<M> m = Classify<M>(p, len);
    const M inLine = ((M{1} << len) - 1) & ~M{key ? 3u : 0u};
    const M numeric = m.numeric & inLine;
    // Only blanks, tabs and number characters; no blank at the end (that
    // would make one more, empty, token); minus signs only in front.
    if ((numeric | (m.blanks & inLine)) != inLine || !((numeric >> (len - 1)) & 1) ||
        !SignsOnlyFirst(m, numeric))
        return false;
    // The numbers: runs of number characters, seven at most.
    M starts = numeric & ~(numeric << 1);
    M ends = numeric & ~(numeric >> 1);
    TPlainNumber n[7];
    int count = 0;
    for (; starts != 0 && count < 7; ++count) {
        const unsigned from = LowestBit(starts);
        const unsigned to = LowestBit(ends) + 1;
        starts &= starts - 1;
        ends &= ends - 1;
        // Too many digits for the quick way: number by number.
        if (!TakeApart(p, m, from, to, n[count])) return TakeLongPlainLine(bytes, out);
    }
    if (starts != 0) return false;
    for (int k = 0; k < count; ++k) out.v[k] = ValueOf(n[k]);
    return KindOfNumberLine(key, count, out);
}

static JWW_ALWAYS_INLINE bool TakePlainLineHere(std::string_view bytes, TTakenLine& out) {
    // Lines of up to 127 bytes are looked at whole: the blocks of 16 bytes
    // that hold them can be read (the line's own and the padding after it).
    static_assert(kRawLinePadding >= 64 && kRawLineLead >= 16);
    const std::size_t len = bytes.size();
    if (len == 0) return false;
    const char* p = bytes.data();
    // The start and end of a polyline, each a line of its own.
    if (len <= 2) {
        if (len == 1 && p[0] == '#') {
            out.kind = TTakenLine::TKind::GroupEnd;
            return true;
        }
        if (len == 2 && p[0] == 'p' && p[1] == 'l') {
            out.kind = TTakenLine::TKind::PolylineStart;
            return true;
        }
        return false;
    }
    if (len <= 63) [[likely]]
        return TakeNumberLine<uint64_t>(bytes, out);
    if (len <= 127) return TakeNumberLine<TMask128>(bytes, out);
    return TakeLongPlainLine(bytes, out);
}

// The four numbers between a text's keyword and its quote at q (q below
// 8 * sizeof(M)).
template <class M>
static bool PrefixNumbers(const char* p, unsigned q, double* v) {
    const TMasks<M> m = Classify<M>(p, q);
    const M inPrefix = ((M{1} << q) - 1) & ~M{3};
    const M numeric = m.numeric & inPrefix;
    // Between keyword and quote only blanks, tabs and number characters, a
    // blank or tab right before the quote, minus signs only in front.
    if ((numeric | (m.blanks & inPrefix)) != inPrefix || ((numeric >> (q - 1)) & 1) ||
        !SignsOnlyFirst(m, numeric))
        return false;
    M starts = numeric & ~(numeric << 1);
    M ends = numeric & ~(numeric >> 1);
    TPlainNumber n[4];
    for (int k = 0; k < 4; ++k) {
        if (starts == 0) return false;  // fewer than four
        const unsigned from = LowestBit(starts);
        const unsigned to = LowestBit(ends) + 1;
        starts &= starts - 1;
        ends &= ends - 1;
        if (!TakeApart(p, m, from, to, n[k])) return ScanNumberRuns(p + 2, q - 2, v, 4) == 4;
    }
    if (starts != 0) return false;  // more than four
    for (int k = 0; k < 4; ++k) v[k] = ValueOf(n[k]);
    return true;
}

// The text kind code of a text keyword ("ch" 0 ... "c2" 9); -1 for any
// other two characters.
static int32_t TextKindCode(char a, char b) {
    if (a != 'c') return -1;
    switch (b) {
        case 'h': return 0;
        case 'v': return 1;
        case 's': return 2;
        case 'r': return 3;
        case 'o': return 4;
        case 'p': return 5;
        case 't': return 6;
        case 'k': return 7;
        case 'z': return 8;
        case '2': return 9;
        default: return -1;
    }
}

// A text line of plain numbers ("ch 1 2 1 0 "..."): the text behind the
// quote decoded and appended to `text`, which is left as it was for any
// other line.
static bool TakeTextLine(std::string_view bytes, bool utf8, TTakenLine& out, std::u16string& text) {
    static_assert(kRawLinePadding >= 64 && kRawLineLead >= 8);
    const std::size_t len = bytes.size();
    if (len < 4) return false;
    const char* p = bytes.data();
    const int32_t code = TextKindCode(p[0], p[1]);
    if (code < 0 || (p[2] != ' ' && p[2] != '\t')) return false;
    const void* quote = std::memchr(p + 3, '"', len - 3);
    if (quote == nullptr) return false;
    const auto q = static_cast<std::size_t>(static_cast<const char*>(quote) - p);
    if (p[q - 1] != ' ' && p[q - 1] != '\t') return false;
    bool plain;
    if (q <= 63) [[likely]]
        plain = PrefixNumbers<uint64_t>(p, static_cast<unsigned>(q), out.v);
    else if (q <= 127)
        plain = PrefixNumbers<TMask128>(p, static_cast<unsigned>(q), out.v);
    else  // too far to be looked at whole
        plain = ScanNumberRuns(p + 2, q - 2, out.v, 4) == 4;
    if (!plain) return false;
    const std::string_view rest = bytes.substr(q + 1);
    const std::size_t at = text.size();
    if (utf8)
        Utf8ToUtf16(rest, text);
    else
        AnsiToUtf16(rest, text);
    out.kind = TTakenLine::TKind::Text;
    out.code = static_cast<int8_t>(code);
    // A line holds at most kMaxLineBytes bytes, and a reader hands over
    // its buffer long before that many characters are in it.
    out.textAt = static_cast<uint32_t>(at);
    out.textLen = static_cast<uint32_t>(text.size() - at);
    return true;
}

bool TakeRawLine(std::string_view bytes, bool utf8, TTakenLine& out, std::u16string& text) {
    // A line that begins with "c" but not "ci" is no plain line.
    if (bytes.size() > 2 && bytes[0] == 'c' && bytes[1] != 'i')
        return TakeTextLine(bytes, utf8, out, text);
    return TakePlainLineHere(bytes, out);
}

bool TJwwReader::ReadRawLine(std::string_view bytes, bool utf8) {
    text_.clear();
    TTakenLine t;
    if (!TakeRawLine(bytes, utf8, t, text_)) return false;
    Apply(t, text_);
    return true;
}

#else

bool ScanPlainDecimal(const char*, std::size_t, double&) { return false; }

bool TakeRawLine(std::string_view, bool, TTakenLine&, std::u16string&) { return false; }

bool TJwwReader::ReadRawLine(std::string_view, bool) { return false; }

#endif

}  // namespace jww::detail
