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
__attribute__((always_inline)) inline uint64_t EightDigits(uint64_t v) {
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

// Where number characters (digits, points, minus signs), points, minus
// signs and blanks or tabs are among the 64 bytes at p: bit i for byte i.
struct TMasks {
    uint64_t numeric = 0, points = 0, minus = 0, blanks = 0;
};

inline TMasks Classify(const char* p, std::size_t len) {
    TMasks m;
    // The fourth block only for the rare line that reaches into it.
    const int blocks = len > 48 ? 4 : 3;
    for (int k = 0; k < blocks; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        // '-' '.' '/' '0' ... '9' are 0x2D ... 0x39: a range less the slash.
        const __m128i numeric =
            _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')),
                             _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('-' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1))));
        const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
        const int shift = 16 * k;
        const auto bits = [shift](__m128i x) {
            return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x))) << shift;
        };
        m.numeric |= bits(numeric);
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

// The number in bytes [from, to) of p (to <= 63), a run of number
// characters in m with a minus sign at most at its start. Plain: at most
// one point, at most eight digits on each side of it, one digit at least.
// The digits on each side are taken with one 8-byte read that ends where
// they end, so that they are already aligned to the right; the bytes
// before them are masked off.
__attribute__((always_inline)) inline bool TakeApart(const char* p, const TMasks& m, unsigned from, unsigned to,
                                                     TPlainNumber& out) {
    const uint64_t point = m.points & ((uint64_t{1} << to) - (uint64_t{1} << from));
    if ((point & (point - 1)) != 0) return false;
    const unsigned negative = static_cast<unsigned>(m.minus >> from) & 1;
    const unsigned q = static_cast<unsigned>(std::countr_zero(point | (uint64_t{1} << to)));
    const unsigned whole = q - from - negative;
    const unsigned fraction = to - q - (point ? 1 : 0);
    if (whole > 8 || fraction > 8 || whole + fraction == 0) return false;
    uint64_t w, f;
    std::memcpy(&w, p + q - 8, 8);
    std::memcpy(&f, p + to - 8, 8);
    w = (w ^ kZeros) & kHighBytes[whole];
    f = (f ^ kZeros) & kHighBytes[fraction];
    uint64_t mantissa;
    if (whole + fraction <= 8) {
        // Both sides fit in one word: the whole digits moved down next to
        // the fraction's ("27377.225" is the eight digits 27377225).
        mantissa = EightDigits((fraction < 8 ? w >> (8 * fraction) : 0) | f);
    } else {
        mantissa = EightDigits(w) * kPow10Int[fraction] + EightDigits(f);
    }
    // As TextToReal: a mantissa and a power of ten that are both exact give
    // the correctly rounded value in one division. 16 digits can exceed 2^53.
    if (mantissa > (uint64_t{1} << 53)) return false;
    out = TPlainNumber{mantissa, fraction, negative != 0};
    return true;
}

// The division last and the sign without a branch, so that the divisions
// of the numbers of a line overlap.
inline double ValueOf(const TPlainNumber& n) {
    const double value = static_cast<double>(n.mantissa) / kPow10[n.fraction];
    return std::bit_cast<double>(std::bit_cast<uint64_t>(value) | (uint64_t{n.negative} << 63));
}

// Bits of the runs of number characters in `numeric` that begin at a
// minus sign or hold one only there: false when a minus sign stands
// anywhere but at the start of a number.
inline bool SignsOnlyFirst(const TMasks& m, uint64_t numeric) {
    const uint64_t starts = numeric & ~(numeric << 1);
    return (m.minus & numeric & ~starts) == 0;
}

}  // namespace

bool ScanPlainDecimal(const char* p, std::size_t len, double& out) {
    if (len == 0 || len > 17) return false;
    const TMasks m = Classify(p, len);
    const uint64_t token = (uint64_t{1} << len) - 1;
    TPlainNumber n;
    if ((m.numeric & token) != token || !SignsOnlyFirst(m, token) ||
        !TakeApart(p, m, 0, static_cast<unsigned>(len), n))
        return false;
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
    // The start and end of a polyline, each a line of its own.
    if (len <= 2) {
        if (len == 1 && p[0] == '#') {
            GroupEnd();
            return true;
        }
        if (len == 2 && p[0] == 'p' && p[1] == 'l') {
            PolylineStart();
            return true;
        }
        return false;
    }
    // Circles, arcs and points: the keyword "ci" or "pt" as a token of its
    // own in front of the numbers.
    char key = 0;
    if (p[2] == ' ' || p[2] == '\t') {
        if (p[0] == 'c' && p[1] == 'i') key = 'c';
        else if (p[0] == 'p' && p[1] == 't') key = 'p';
    }
    const TMasks m = Classify(p, len);
    const uint64_t inLine = ((uint64_t{1} << len) - 1) & ~uint64_t{key ? 3u : 0u};
    const uint64_t numeric = m.numeric & inLine;
    // Only blanks, tabs and number characters; no blank at the end (that
    // would make one more, empty, token); minus signs only in front.
    if ((numeric | (m.blanks & inLine)) != inLine || !((numeric >> (len - 1)) & 1) || !SignsOnlyFirst(m, numeric))
        return false;
    // The numbers: runs of number characters, seven at most.
    uint64_t starts = numeric & ~(numeric << 1);
    uint64_t ends = numeric & ~(numeric >> 1);
    TPlainNumber n[7];
    int count = 0;
    for (; starts != 0 && count < 7; ++count) {
        const auto from = static_cast<unsigned>(std::countr_zero(starts));
        const auto to = static_cast<unsigned>(std::countr_zero(ends)) + 1;
        starts &= starts - 1;
        ends &= ends - 1;
        if (!TakeApart(p, m, from, to, n[count])) return false;
    }
    if (starts != 0) return false;
    switch (key) {
        case 0:
            if (count != 4) return false;
            FourNumberLine(ValueOf(n[0]), ValueOf(n[1]), ValueOf(n[2]), ValueOf(n[3]));
            return true;
        case 'c':
            if (count == 3) {
                Circle(ValueOf(n[0]), ValueOf(n[1]), ValueOf(n[2]));
                return true;
            }
            if (count == 7) {
                Arc({ValueOf(n[0]), ValueOf(n[1]), ValueOf(n[2]), ValueOf(n[3]), ValueOf(n[4]), ValueOf(n[5]),
                     ValueOf(n[6])});
                return true;
            }
            return false;
        default:
            if (count != 2) return false;
            Point(ValueOf(n[0]), ValueOf(n[1]));
            return true;
    }
}

#else

bool ScanPlainDecimal(const char*, std::size_t, double&) { return false; }

bool TJwwReader::ReadPlainLine(std::string_view) { return false; }

#endif
