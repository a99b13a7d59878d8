// The common lines of the exchange file taken from their bytes, before
// any store is at hand (ReadPlainLine.cpp): what the reader and the
// converting threads of a large file share. The reader applies a taken
// line (ExchangeReader.h); a converting thread only takes lines and hands
// them over (LinePipeline.h). Private to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gaibu/read/TextDecode.h"
#include "util/Compiler.h"

namespace jww::detail {

// Whether this build takes the common lines straight from their bytes
// (ReadPlainLine.cpp): it needs SSE2, 64-bit little-endian words and
// 128-bit integers. Without them ScanPlainDecimal and TakeRawLine take
// nothing, and every line goes the general way, with the same result.
#if JWW_SSE2 && JWW_X86_64 && JWW_HAS_UINT128
#define JWW_RAW_LINES 1
#else
#define JWW_RAW_LINES 0
#endif

// The value of a plain decimal number of the exchange file ("-1787.758":
// an optional minus sign, then digits with at most one point, at most
// sixteen digits on each side and nineteen in all), the same that
// TextToReal gives. False for any
// other text, which is then for TextToReal to convert. 8 bytes before p and
// 64 from p on can be read, whatever `len`.
bool ScanPlainDecimal(const char* p, std::size_t len, double& out);

// A common line taken from its bytes, not yet applied to a store: what the
// reader's ReadRawLine converts before it applies it, and what a
// converting thread (LinePipeline.h) hands to the thread that fills the
// store, which applies it with the reader's Apply.
struct TTakenLine {
    enum class TKind : uint8_t {
        Segment,        // four numbers
        Circle,         // "ci" and three
        Arc,            // "ci" and seven
        Point,          // "pt" and two
        PolylineStart,  // "pl"
        GroupEnd,       // "#"
        Text,           // a text keyword, four numbers and the text
        Other           // any other line, decoded, for ReadLine
    };
    TKind kind;
    int8_t code;      // Text: the kind code 0..9 of its keyword
    uint32_t textAt;  // Text and Other: where the characters are in their buffer
    uint32_t textLen;
    double v[7];  // the numbers, as many as the kind has
};

// Converts a line of code page 932 or UTF-8 bytes when it is a common line
// (ReadPlainLine.cpp): plain numbers, "pl", "#", or a text line of plain
// numbers ("ch 1 2 1 0 "..."), whose text behind the quote is decoded (as
// UTF-8 when `utf8`, else as code page 932) and appended to `text`, where
// out.textAt and out.textLen find it. False for any other line, `text` left
// as it was. kRawLineLead bytes before the line and kRawLinePadding bytes
// past its end can be read.
bool TakeRawLine(std::string_view bytes, bool utf8, TTakenLine& out, std::u16string& text);

}  // namespace jww::detail
