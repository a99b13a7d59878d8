// The common line of the exchange file taken straight from its bytes.
//
// Three lines in four of a large drawing are line segments: four plain
// decimal numbers and nothing else ("27377.225 9390 25991.415 9390"). Such a
// line is recognised and converted from the bytes of the file, before it is
// decoded to UTF-16, split into tokens and looked at test by test; that is
// most of the time a load takes. Everything else, and every line that is
// not exactly of that form, goes the general way, which gives the same
// result for these lines: four tokens, the first beginning with a digit,
// a point or a minus sign, so that no keyword test can hold and the line is
// a four-number line.
#include <bit>
#include <cstdint>
#include <cstring>

#include "gaibu/ReaderDetail.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define JWW_PLAIN_LINES 1
#endif

#if defined(JWW_PLAIN_LINES)

namespace {

// The value of eight decimal digits, one per byte (digit values, not
// characters), the first digit in the lowest byte.
inline uint64_t EightDigits(uint64_t v) {
    v = v * 10 + (v >> 8);
    return (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
}

constexpr uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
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

// Where digits, points, minus signs and blanks or tabs are among the 64
// bytes at p: bit i for byte i.
struct TMasks {
    uint64_t digits = 0, points = 0, minus = 0, blanks = 0;
};

inline TMasks Classify(const char* p) {
    TMasks m;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                            _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
        const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
        const auto bits = [k](__m128i x) {
            return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x))) << (16 * k);
        };
        m.digits |= bits(digit);
        m.points |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
        m.minus |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')));
        m.blanks |= bits(blank);
    }
    return m;
}

// A plain number taken apart: its value is mantissa / 10^fraction.
struct TPlainNumber {
    uint64_t mantissa = 0;
    unsigned fraction = 0;
    bool negative = false;
};

// The number in bytes [from, to) of p (to <= 63), classified in m. Plain:
// an optional minus sign, digits with at most one point, at most eight
// digits on each side of it. The digits on each side are taken with one
// 8-byte read that ends where they end, so that they are already aligned
// to the right; the bytes before them are masked off.
inline bool TakeApart(const char* p, const TMasks& m, unsigned from, unsigned to, TPlainNumber& out) {
    const uint64_t token = (uint64_t{1} << to) - (uint64_t{1} << from);
    const bool negative = (m.minus >> from) & 1;
    const uint64_t sign = uint64_t{negative} << from;
    const uint64_t point = m.points & token;
    if ((token & ~m.digits & ~point & ~sign) != 0 || (point & (point - 1)) != 0) return false;
    const unsigned q = point ? static_cast<unsigned>(std::countr_zero(point)) : to;
    const unsigned whole = q - from - (negative ? 1 : 0);
    const unsigned fraction = point ? to - q - 1 : 0;
    if (whole > 8 || fraction > 8 || whole + fraction == 0) return false;
    uint64_t w, f;
    std::memcpy(&w, p + q - 8, 8);
    std::memcpy(&f, p + to - 8, 8);
    const uint64_t mantissa = EightDigits((w ^ kZeros) & kHighBytes[whole]) * kPow10Int[fraction] +
                              EightDigits((f ^ kZeros) & kHighBytes[fraction]);
    // As TextToReal: a mantissa and a power of ten that are both exact give
    // the correctly rounded value in one division. 16 digits can exceed 2^53.
    if (mantissa > (uint64_t{1} << 53)) return false;
    out = TPlainNumber{mantissa, fraction, negative};
    return true;
}

// The division last and the sign without a branch, so that the divisions
// of the numbers of a line overlap.
inline double ValueOf(const TPlainNumber& n) {
    const double value = static_cast<double>(n.mantissa) / kPow10[n.fraction];
    return std::bit_cast<double>(std::bit_cast<uint64_t>(value) | (uint64_t{n.negative} << 63));
}

}  // namespace

bool ScanPlainDecimal(const char* p, std::size_t len, double& out) {
    if (len == 0 || len > 17) return false;
    TPlainNumber n;
    if (!TakeApart(p, Classify(p), 0, static_cast<unsigned>(len), n)) return false;
    out = ValueOf(n);
    return true;
}

bool TJwwReader::ReadPlainLine(std::string_view bytes) {
    // Lines of up to 63 bytes are looked at whole: 64 bytes from the start
    // can be read (the line's own and the padding after it).
    static_assert(kRawLinePadding >= 64 && kRawLineLead >= 8);
    const std::size_t len = bytes.size();
    if (len == 0 || len > 63) return false;
    const char* p = bytes.data();
    const TMasks m = Classify(p);
    const uint64_t inLine = (uint64_t{1} << len) - 1;
    const uint64_t numeric = (m.digits | m.points | m.minus) & inLine;
    // Only blanks, tabs and number characters; no blank at the end (that
    // would make a fifth, empty token); exactly four tokens.
    if ((numeric | (m.blanks & inLine)) != inLine || !((numeric >> (len - 1)) & 1)) return false;
    uint64_t starts = numeric & ~(numeric << 1);
    TPlainNumber n[4];
    for (TPlainNumber& x : n) {
        if (starts == 0) return false;
        const auto from = static_cast<unsigned>(std::countr_zero(starts));
        starts &= starts - 1;
        const auto to = from + static_cast<unsigned>(std::countr_zero(~numeric >> from));
        if (!TakeApart(p, m, from, to, x)) return false;
    }
    if (starts != 0) return false;
    FourNumberLine(ValueOf(n[0]), ValueOf(n[1]), ValueOf(n[2]), ValueOf(n[3]));
    return true;
}

#else

bool ScanPlainDecimal(const char*, std::size_t, double&) { return false; }

bool TJwwReader::ReadPlainLine(std::string_view) { return false; }

#endif
