// Attribute commands of the writer.
//
// Each attribute keeps the value written last; its command is written again
// only when the value changes or when the attribute's force flag is set
// (S_Init sets them all). A caller can therefore ask for the attributes of
// every entity before the entity without repeating them in the result file.
#include <cstdint>
#include <string>
#include <utility>

#include "gaibu/rules/AttrRules.h"
#include "gaibu/JwwGaibu.h"
#include "gaibu/write/Writer.h"

using jww::detail::PushLine;
using jww::detail::TNumLine;

namespace {

namespace rules = jww::rules;

}  // namespace

void TJGdata::S_Area() {
    TNumLine(u"hn").Real(AreaX1).Real(AreaY1).Real(AreaX2).Real(AreaY2).SendTo(*this);
}

void TJGdata::S_LGrp(int32_t lgrp) {
    if (!w_FlgLGrp && lgrp == w_LGrp) return;
    TNumLine(u"lg").Glued().Hex(lgrp).SendTo(*this);
    w_LGrp = lgrp;
    w_FlgLGrp = false;
    // The host reads a layer relative to the current group, so the layer
    // must follow a new group even when its number did not change.
    w_FlgLay = true;
}

void TJGdata::S_Lay(int32_t lay) {
    if (!w_FlgLay && lay == w_Lay) return;
    TNumLine(u"ly").Glued().Hex(lay).SendTo(*this);
    w_Lay = lay;
    w_FlgLay = false;
}

void TJGdata::S_Col(int32_t col, int32_t mode) {
    const int32_t v = rules::ColourNo(*this, col, mode);
    if (!w_FlgCol && v == w_Col) return;
    TNumLine(u"lc").Glued().Int(v).SendTo(*this);
    w_Col = v;
    w_FlgCol = false;
    w_FlgSCol = false;
}

void TJGdata::S_Ltp(int32_t ltp, int32_t mode) {
    const int32_t v = rules::LineTypeNo(*this, ltp, mode);
    if (!w_FlgLtp && v == w_Ltp) return;
    TNumLine(u"lt").Glued().Int(v).SendTo(*this);
    w_Ltp = v;
    w_FlgLtp = false;
}

void TJGdata::S_Wid(int32_t wid) {
    // Widths go back only to a host that sent one in its exchange file.
    if (!WidF) return;
    const int32_t v = rules::LineWidth(*this, wid);
    if (!w_FlgWid && v == w_Wid) return;
    TNumLine(u"lw").Glued().Int(v).SendTo(*this);
    w_Wid = v;
    w_FlgWid = false;
}

void TJGdata::S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
    const rules::TTextStyle s =
        rules::CheckedStyle(*this, {mjs, mw, mh, md, rules::ColourNo(*this, col, mode)});
    const bool sizesDiffer =
        s.no == 0 && (s.w != w_MjsW || s.h != w_MjsH || s.d != w_MjsD || s.col != w_MjsC);
    if (!w_FlgMjs && s.no == w_Mjs && !sizesDiffer) return;
    if (s.no != 0) {
        TNumLine(u"cn").Glued().Int(s.no).SendTo(*this);
    } else {
        // Text style 0 carries its own sizes and colour.
        TNumLine(u"cn0").Real(s.w).Real(s.h).Real(s.d).Int(s.col).SendTo(*this);
        w_MjsW = s.w;
        w_MjsH = s.h;
        w_MjsD = s.d;
        w_MjsC = s.col;
    }
    w_Mjs = s.no;
    w_FlgMjs = false;
}

void TJGdata::S_Mbs(int32_t mbs) {
    const int32_t v = rules::TextBase(mbs);
    if (!w_FlgMbs && v == w_Mbs) return;
    TNumLine(u"cc").Glued().Int(v).SendTo(*this);
    w_Mbs = v;
    w_FlgMbs = false;
}

void TJGdata::S_Font(const std::u16string& fnt) {
    const std::u16string& given = rules::FontName(*this, fnt);
    // The common case, an unchanged name, costs no copy.
    if (!w_FlgFont && given == w_Font) return;
    // The name as it will stand in the line is the value remembered, so that
    // a name with a line break in it is not written again on every call.
    std::u16string name;
    jww::detail::AppendMended(name, given);
    if (!w_FlgFont && name == w_Font) return;
    // The quote lets the name hold blanks; the reader drops it.
    std::u16string line;
    line.reserve(4 + name.size());
    line += u"cn\"$";
    line += name;
    PushLine(*this, line);
    w_Font = std::move(name);
    w_FlgFont = false;
}

void TJGdata::S_PCol(int32_t col, int32_t mode) {
    const int32_t v = rules::ColourNo(*this, col, mode);
    if (!w_FlgPCol && v == w_PtCol) return;
    TNumLine(u"pn").Glued().Int(v).SendTo(*this);
    w_PtCol = v;
    w_FlgPCol = false;
}

// The solid colour travels in the line-colour command as colour 10 with an
// RGB value, so it is written again whenever the line colour has moved away
// from 10, and it leaves the line colour at 10.
void TJGdata::S_SCol(int32_t col) {
    const int32_t v = rules::SolidColour(col);
    if (!w_FlgCol && w_Col == 10 && !w_FlgSCol && v == w_SlCol) return;
    TNumLine(u"lc10").Int(v).SendTo(*this);
    w_SlCol = v;
    w_FlgSCol = false;
    w_Col = 10;
    w_FlgCol = false;
}

void TJGdata::S_SColRGB(int32_t r, int32_t g, int32_t b) { S_SCol(rules::Rgb(r, g, b)); }

// One line for each attribute bit that counts, "z1" for 1 to "z5" for 16;
// "z4" and "z5" are never written together, "z5" wins.
void TJGdata::S_Attr(int32_t att) {
    const int32_t bits = rules::AttrBits(att);
    if ((bits & 1) != 0) PushLine(*this, u"z1");
    if ((bits & 2) != 0) PushLine(*this, u"z2");
    if ((bits & 4) != 0) PushLine(*this, u"z3");
    if ((bits & 8) != 0) PushLine(*this, u"z4");
    if ((bits & 16) != 0) PushLine(*this, u"z5");
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
    S_Attr((at1 ? 1 : 0) | (at2 ? 2 : 0) | (at3 ? 4 : 0) | (at4 ? 8 : 0) | (at5 ? 16 : 0));
}

void TJGdata::S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5) {
    S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}
