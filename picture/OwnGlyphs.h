// The picture's own glyphs: the same on every machine, for tests and for
// a picture that no window has given a face. Each character is a pattern
// of bars that its code point chooses, with edges that fall between
// pixels, so that coverage, scaling and turning are all exercised.
#pragma once

#include "picture/Glyphs.h"

namespace picture {

class TOwnGlyphs final : public TGlyphSource {
public:
    bool Render(char32_t ch, int32_t emPx, TGlyph& out) override;
};

}  // namespace picture
