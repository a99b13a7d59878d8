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

#if defined(__SSE2__) && defined(__SIZEOF_INT128__)
#include <emmintrin.h>
#define JWW_PLAIN_LINES 1
#endif

#if defined(JWW_PLAIN_LINES)

namespace {

__extension__ typedef unsigned __int128 TUint128;

// The value of eight decimal digits, one per byte (digit values, not
// characters), the first digit in the lowest byte.
inline uint64_t EightDigits(uint64_t v) {
    v = v * 10 + (v >> 8);
    return (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
}

// The inverses of 5^k modulo 2^64: a number known to be a multiple of 5^k
// is divided by it exactly with one multiplication.
struct TInverses {
    uint64_t v[9];
};
constexpr TInverses MakeInverses() {
    TInverses t{};
    uint64_t p = 1;
    for (int k = 0; k <= 8; ++k) {
        uint64_t x = p;  // Newton's iteration doubles the correct low bits.
        for (int i = 0; i < 6; ++i) x *= 2 - p * x;
        t.v[k] = x;
        p *= 5;
    }
    return t;
}
constexpr TInverses kInverse5 = MakeInverses();

constexpr uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
constexpr uint64_t kLowBytes[] = {0,
                                  0xFFull,
                                  0xFFFFull,
                                  0xFFFFFFull,
                                  0xFFFFFFFFull,
                                  0xFFFFFFFFFFull,
                                  0xFFFFFFFFFFFFull,
                                  0xFFFFFFFFFFFFFFull,
                                  ~0ull};
alignas(16) constexpr char kIota[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

__m128i IsDigit(__m128i v) {
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
}

// ScanPlainDecimal, inline for the line below.
inline bool ScanDecimal(const char* p, std::size_t len, double& out) {
    const bool negative = len > 0 && p[0] == '-';
    if (negative) {
        ++p;
        --len;
    }
    if (len == 0 || len > 16) return false;
    // The bytes of the number, and zeros past its end.
    const __m128i iota = _mm_load_si128(reinterpret_cast<const __m128i*>(kIota));
    const __m128i inside = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(len)), iota);
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), inside);
    const __m128i isDigit = IsDigit(v);
    const unsigned inText = (1u << len) - 1;
    const auto digits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
    const auto points = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
    // Digits, and at most one point among them; at most eight digits on
    // either side of it. Anything else is left to the general conversion.
    const auto point = static_cast<unsigned>(std::countr_zero(points | (1u << len)));
    const unsigned fraction = points ? static_cast<unsigned>(len) - point - 1 : 0;
    if (digits == 0 || (inText & ~digits & ~points) != 0 || (points & (points - 1)) != 0 || point > 8 ||
        fraction > 8)
        return false;
    // Digit values in place of the characters (the point becomes 0).
    const __m128i d = _mm_and_si128(_mm_sub_epi8(v, _mm_set1_epi8('0')), isDigit);
    const auto lo = static_cast<uint64_t>(_mm_cvtsi128_si64(d));
    const auto hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(d, d)));
    // Each side as eight digits with zeros after it, then divided down
    // exactly: the integer part of "-1787.758" is 17870000 / 10^4.
    const uint64_t whole8 = EightDigits(lo & kLowBytes[point]);
    const auto fractionBytes = static_cast<uint64_t>((TUint128{lo} | (TUint128{hi} << 64)) >> (8 * (point + 1)));
    const uint64_t fraction8 = EightDigits(fractionBytes);
    const uint64_t whole = (whole8 >> (8 - point)) * kInverse5.v[8 - point];
    const uint64_t part = (fraction8 >> (8 - fraction)) * kInverse5.v[8 - fraction];
    const uint64_t mantissa = whole * kPow10Int[fraction] + part;
    // As TextToReal: a mantissa and a power of ten that are both exact give
    // the correctly rounded value in one division. 16 digits can exceed 2^53.
    if (mantissa > (uint64_t{1} << 53)) return false;
    const double value = static_cast<double>(mantissa) / kPow10[fraction];
    out = negative ? -value : value;
    return true;
}

}  // namespace

bool ScanPlainDecimal(const char* p, std::size_t len, double& out) { return ScanDecimal(p, len, out); }

bool TJwwReader::ReadPlainLine(std::string_view bytes) {
    // Lines of up to 63 bytes are looked at whole: 64 bytes from the start
    // can be read (the line's own and the padding after it).
    static_assert(kRawLinePadding >= 64);
    const std::size_t len = bytes.size();
    if (len == 0 || len > 63) return false;
    const char* p = bytes.data();
    uint64_t blanks = 0, numeric = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
        const __m128i number = _mm_or_si128(IsDigit(v), _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')),
                                                                     _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
        blanks |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(blank))) << (16 * k);
        numeric |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(number))) << (16 * k);
    }
    const uint64_t inLine = (uint64_t{1} << len) - 1;
    blanks &= inLine;
    numeric &= inLine;
    // Only blanks, tabs and number characters; no blank at the end (that
    // would make a fifth, empty token); exactly four tokens.
    if ((blanks | numeric) != inLine || !((numeric >> (len - 1)) & 1)) return false;
    uint64_t starts = numeric & ~(numeric << 1);
    double v[4];
    for (double& x : v) {
        if (starts == 0) return false;
        const auto from = static_cast<unsigned>(std::countr_zero(starts));
        starts &= starts - 1;
        const auto length = static_cast<std::size_t>(std::countr_zero(~numeric >> from));
        if (!ScanDecimal(p + from, length, x)) return false;
    }
    if (starts != 0) return false;
    FourNumberLine(v[0], v[1], v[2], v[3]);
    return true;
}

#else

bool ScanPlainDecimal(const char*, std::size_t, double&) { return false; }

bool TJwwReader::ReadPlainLine(std::string_view) { return false; }

#endif
