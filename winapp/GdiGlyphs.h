// The picture's glyphs from GDI: each character of the Japanese face read
// once per size as an antialiased outline bitmap (GetGlyphOutlineW), which
// the picture keeps, scales to the character's cell and turns with its
// text. The calls go to a memory device context of the source's own, one
// at a time (the picture never asks two at once). GetGlyphOutlineW knows
// nothing of the font linking that gives ExtTextOutW the glyphs a face
// lacks: a character is taken from the first of a few Japanese faces that
// has it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <utility>

#include "picture/Glyphs.h"

class TGdiGlyphs final : public picture::TGlyphSource {
public:
    TGdiGlyphs();
    ~TGdiGlyphs() override;
    TGdiGlyphs(const TGdiGlyphs&) = delete;
    TGdiGlyphs& operator=(const TGdiGlyphs&) = delete;

    bool Render(char32_t ch, int32_t emPx, picture::TGlyph& out) override;

private:
    // The face of rank `face` (kFaces) at `emPx`, made the first time.
    HFONT FontFor(int32_t emPx, std::size_t face);

    HDC dc_;
    std::map<std::pair<int32_t, std::size_t>, HFONT> fonts_;
};
