// The value rules that the writer's attribute commands and the adders'
// setters share: what a colour, line type, width, text style, text base
// code, font, solid colour or set of attribute bits becomes before it is
// written or stored. One place, so that a value stored by a setter is the
// value the writer would have written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gaibu/JwwGaibu.h"

namespace jww::rules {

// A text style: its number, and the sizes and colour that go with it.
struct TTextStyle {
    int32_t no = 0;              // 0: the free sizes below; 1..10: an entry of the style table
    double w = 0, h = 0, d = 0;  // character width, height, spacing
    int32_t col = 0;
};

// What the rules read of the running state, which TJGdata keeps to itself.
struct TRunningState {
    // The attributes the next entity receives (SetEntAttr).
    static TJwwEntAttr EntAttr(const TJGdata& d) {
        return {d.w_IPNo, d.w_LGrp, d.w_Lay, d.w_Col, d.w_Ltp, d.w_Wid, d.w_Attr};
    }
    static TTextStyle TextStyle(const TJGdata& d) {
        return {d.w_Mjs, d.w_MjsW, d.w_MjsH, d.w_MjsD, d.w_MjsC};
    }
    static int32_t TextBase(const TJGdata& d) { return d.w_Mbs; }
    static const std::u16string& Font(const TJGdata& d) { return d.w_Font; }
};

// Index arithmetic of the mappings on values far outside any sensible range
// wraps around instead of overflowing.
inline int32_t AddWrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Colour index to the host's colour number: 1 .. 9 are the standard colours,
// indexes from 10 on are the extended colours that the host numbers from
// 101; 0 and below the exchange file's current colour.
inline int32_t GetColNo(const TJGdata& d, int32_t col) {
    if (col <= 0) return d.CurCol;
    if (col <= 9) return col;
    return AddWrapping(col, 91);
}

// Line-type index to the host's line-type number: 1 .. 9 unchanged, 10 .. 18
// are the host's 11 .. 19, and from 19 on the host numbers from 31; 0 and
// below the exchange file's current line type.
inline int32_t GetLtpNo(const TJGdata& d, int32_t ltp) {
    if (ltp <= 0) return d.CurLtp;
    if (ltp <= 9) return ltp;
    if (ltp <= 18) return ltp + 1;
    return AddWrapping(ltp, 12);
}

// A colour or line type given as an index (mode 1) is first mapped to the
// host's number; any other mode gives the host's number itself.
inline int32_t ColourNo(const TJGdata& d, int32_t col, int32_t mode) {
    return mode == 1 ? GetColNo(d, col) : col;
}
inline int32_t LineTypeNo(const TJGdata& d, int32_t ltp, int32_t mode) {
    return mode == 1 ? GetLtpNo(d, ltp) : ltp;
}

// -1 is the exchange file's current width; anything outside 0..30000 is 0.
inline int32_t LineWidth(const TJGdata& d, int32_t wid) {
    const int32_t v = wid == -1 ? d.CurWid : wid;
    return (v < 0 || v > 30000) ? 0 : v;
}

// A style number outside 0..10 is the file's current style; when that is the
// free style, its sizes and colour come with it.
inline TTextStyle CheckedStyle(const TJGdata& d, const TTextStyle& s) {
    if (s.no >= 0 && s.no <= 10) return s;
    if (d.CurMjs != 0) return {d.CurMjs, s.w, s.h, s.d, s.col};
    return {0, d.CurMjsW, d.CurMjsH, d.CurMjsD, d.CurMjsC};
}

// Whether a style number names an entry of the style table.
inline bool IsTableStyle(int32_t no) { return no >= 1 && no <= 10; }

// The style a text takes from the running state: an entry of the style
// table gives its sizes and colour; any other style number, the running free
// sizes and colour.
inline TTextStyle RunningTextStyle(const TJGdata& d) {
    const TTextStyle s = TRunningState::TextStyle(d);
    if (!IsTableStyle(s.no)) return s;
    const TJwwMojisyu& m = d.Mojisyu[static_cast<std::size_t>(s.no)];
    return {s.no, m.W, m.H, m.D, m.C};
}

// Gives a new text (an entity of its own or the text of a dimension) the
// running style, base code and font. A text takes the colour of its style,
// not the line colour. The reader builds its texts the same way, so that an
// added text is the text that its command lines read back as.
inline void TakeRunningTextStyle(const TJGdata& d, TJwwEntText& t) {
    const TTextStyle s = RunningTextStyle(d);
    t.cc = TRunningState::TextBase(d);
    t.cn = s.no;
    t.mw = s.w;
    t.mh = s.h;
    t.md = s.d;
    t.att.Col = s.col;
    t.fo = TRunningState::Font(d);
}

// Text base codes are 0..8; anything else is 0.
inline int32_t TextBase(int32_t mbs) { return (mbs < 0 || mbs > 8) ? 0 : mbs; }

// An empty font name, or "<>", is the exchange file's current font.
inline const std::u16string& FontName(const TJGdata& d, const std::u16string& fnt) {
    return (fnt.empty() || fnt == u"<>") ? d.CurFont : fnt;
}

// A solid colour is an RGB value 0..0xFFFFFF; anything else is 0.
inline int32_t SolidColour(int32_t col) { return (col < 0 || col > 0xFFFFFF) ? 0 : col; }

// An RGB value from components, each outside 0..255 counting as 0.
inline int32_t Rgb(int32_t r, int32_t g, int32_t b) {
    auto part = [](int32_t c) { return (c < 0 || c > 255) ? 0 : c; };
    return part(r) + 256 * part(g) + 65536 * part(b);
}

// The attribute bits that count: 1, 2, 4 and 16 ("z1", "z2", "z3", "z5")
// as given; 8 ("z4") only without 16, the two excluding each other. Higher
// bits are dropped.
inline int32_t AttrBits(int32_t att) {
    const int32_t v = att & (1 | 2 | 4 | 16);
    return (att & 8) != 0 && (att & 16) == 0 ? v | 8 : v;
}

}  // namespace jww::rules
