// The shapes of characters, as the platform's Japanese face draws them:
// what a window hands the picture so that the picture draws its texts
// itself, in the same pixels as everything else (under the highlight,
// kept and moved with the rest), while staying free of any toolkit.
//
// A glyph is the coverage of one character in an em square of `emPx`
// pixels: a bitmap as wide as the character's advance (rounded up) and
// `emPx` high, its top row the em's top, the baseline kEmBaseline of the em
// below it, the character's origin at column 0. The picture scales it to
// the character's cell (TextLayout.h) and turns it with the text.
#pragma once

#include <cstdint>
#include <vector>

namespace picture {

// Where the baseline lies in the em, from its top: a Japanese face's
// ideographic em box reaches an eighth of the em below the baseline.
inline constexpr double kEmBaseline = 0.88;

struct TGlyph {
    int32_t width = 0;              // columns
    int32_t height = 0;             // rows: the em
    double advance = 0;             // pixels from this character's origin to the next one's
    std::vector<uint8_t> coverage;  // width x height, row by row: 0 none .. 255 full
};

class TGlyphSource {
public:
    virtual ~TGlyphSource() = default;
    // The glyph of code point `ch` in an em of `emPx` pixels (1 .. 256) into
    // `out`; false when there is none to draw (`out` is then ignored). The
    // picture asks once for each character and size it meets, from any of
    // its drawing threads, never two calls at once.
    virtual bool Render(char32_t ch, int32_t emPx, TGlyph& out) = 0;
};

}  // namespace picture
