#include "winapp/GdiGlyphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// The faces of the drawing's texts: the Japanese face of the system's own
// dialogs first, then the others a Japanese Windows has, then those of a
// system without them (Wine takes its host's).
constexpr const wchar_t* kFaces[] = {L"MS UI Gothic", L"Yu Gothic UI",     L"Meiryo UI",
                                     L"MS Gothic",    L"Noto Sans CJK JP", L"Source Han Sans JP"};

}  // namespace

TGdiGlyphs::TGdiGlyphs() : dc_(CreateCompatibleDC(nullptr)) {}

TGdiGlyphs::~TGdiGlyphs() {
    if (dc_) {
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        DeleteDC(dc_);
    }
    for (auto& [size, font] : fonts_) DeleteObject(font);
}

HFONT TGdiGlyphs::FontFor(int32_t emPx, std::size_t face) {
    const auto it = fonts_.find({emPx, face});
    if (it != fonts_.end()) return it->second;
    LOGFONTW lf{};
    lf.lfHeight = -emPx;  // the em, not the cell with its leading
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    std::wcsncpy(lf.lfFaceName, kFaces[face], LF_FACESIZE - 1);
    HFONT f = CreateFontIndirectW(&lf);
    fonts_.emplace(std::pair{emPx, face}, f);
    return f;
}

bool TGdiGlyphs::Render(char32_t ch, int32_t emPx, picture::TGlyph& out) {
    if (!dc_ || emPx < 1 || emPx > 256 || ch < 0x21 || ch == 0x3000 || ch > 0x10FFFF ||
        (ch >= 0xD800 && ch <= 0xDFFF))
        return false;
    // The first face that has the character, by its glyph index; the
    // first of them all where none has it.
    wchar_t units[2] = {static_cast<wchar_t>(ch), 0};
    int count = 1;
    if (ch > 0xFFFF) {
        units[0] = static_cast<wchar_t>(0xD800 + ((ch - 0x10000) >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
        count = 2;
    }
    WORD index = 0xFFFF;
    HFONT chosen = nullptr;
    for (std::size_t face = 0; face < std::size(kFaces) && index == 0xFFFF; ++face) {
        HFONT f = FontFor(emPx, face);
        if (!f) continue;
        SelectObject(dc_, f);
        WORD found[2] = {0xFFFF, 0xFFFF};
        if (GetGlyphIndicesW(dc_, units, count, found, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR &&
            found[0] != 0xFFFF) {
            index = found[0];
            chosen = f;
        }
    }
    if (chosen == nullptr) {
        chosen = FontFor(emPx, 0);
        if (!chosen) return false;
        SelectObject(dc_, chosen);
    }
    // By the glyph index where one was found (a character beyond the basic
    // plane has no other way in), else by the character itself.
    UINT code = static_cast<UINT>(units[0]);
    UINT format = GGO_GRAY8_BITMAP;
    if (index != 0xFFFF) {
        code = index;
        format |= GGO_GLYPH_INDEX;
    } else if (ch > 0xFFFF) {
        return false;
    }
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm{};
    const DWORD size = GetGlyphOutlineW(dc_, code, format, &gm, 0, nullptr, &identity);
    if (size == GDI_ERROR) return false;
    const double advance = gm.gmCellIncX;
    if (!(advance > 0) || advance > 4.0 * emPx) return false;
    out.width = static_cast<int32_t>(std::ceil(advance));
    out.height = emPx;
    out.advance = advance;
    out.coverage.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(emPx), 0);
    if (size == 0) return true;  // a glyph with nothing to draw
    std::vector<BYTE> bits(size);
    if (GetGlyphOutlineW(dc_, code, format, &gm, size, bits.data(), &identity) == GDI_ERROR)
        return false;
    // Rows of the black box, each a multiple of four bytes, 0 .. 64 a pixel;
    // its top left gmptGlyphOrigin from the origin on the baseline.
    const auto boxW = static_cast<int32_t>(gm.gmBlackBoxX),
               boxH = static_cast<int32_t>(gm.gmBlackBoxY);
    const int32_t pitch = (boxW + 3) & ~3;
    if (static_cast<std::size_t>(pitch) * static_cast<std::size_t>(boxH) > bits.size())
        return false;
    const auto baseline = static_cast<int32_t>(std::lround(picture::kEmBaseline * emPx));
    const int32_t left = gm.gmptGlyphOrigin.x, top = baseline - gm.gmptGlyphOrigin.y;
    for (int32_t y = 0; y < boxH; ++y) {
        const int32_t ty = top + y;
        if (ty < 0 || ty >= emPx) continue;
        for (int32_t x = 0; x < boxW; ++x) {
            const int32_t tx = left + x;
            if (tx < 0 || tx >= out.width) continue;
            const uint32_t v = bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) +
                                    static_cast<std::size_t>(x)];
            out.coverage[static_cast<std::size_t>(ty) * static_cast<std::size_t>(out.width) +
                         static_cast<std::size_t>(tx)] =
                static_cast<uint8_t>(std::min<uint32_t>(255, (v * 255 + 32) / 64));
        }
    }
    return true;
}
