// The picture's glyphs from Qt: each character of the Japanese face drawn
// once per size into a coverage bitmap, which the picture keeps, scales to
// the character's cell and turns with its text.
#pragma once

#include <QFont>

#include "picture/Glyphs.h"

// The faces the drawing's texts are drawn in: a Japanese one first, as the
// host program's drawings are mostly Japanese, and its Latin letters with
// it, so that both keep one look; the SVG names the same.
QFont PictureTextFont();

class TQtGlyphs final : public picture::TGlyphSource {
public:
    bool Render(char32_t ch, int32_t emPx, picture::TGlyph& out) override;
};
