// The entity records of the drawing data store, plain value types. Their
// fields, by name, for a program that goes through all of them, are listed in
// JwwFields.h: a member added here is added there too, or the library does
// not build.
#pragma once

#include <cstdint>
#include <string>

// The fifteen entity kinds, as TJwwEntNo::yn holds them (an int32_t, so that
// a hand-filled order list may hold any number; only these name a record).
enum class TJwwKind : int32_t {
    Line = 1,
    Circle = 2,
    Arc = 3,  // arc or elliptic arc
    Text = 4,
    Point = 5,
    Mark = 6,
    Dim = 7,     // dimension
    Block = 8,   // block reference
    Solid2 = 9,  // solids with two, three and four corners
    Solid3 = 10,
    Solid4 = 11,
    SolidC = 12,  // curved solids "sc", "se", "so", "sg"
    SolidE = 13,
    SolidO = 14,
    SolidG = 15,
};
inline constexpr int32_t kJwwKindCount = 15;

// The attributes every entity carries.
struct TJwwEntAttr {
    int32_t IPNo = 0;  // index point number from a preceding "hhp"; 0 when none
    int32_t LGrp = 0;  // layer group
    int32_t Lay = 0;   // layer within the group
    int32_t Col = 0;  // line colour; text style colour for texts; point colour for points and marks
    int32_t Ltp = 0;  // line type
    int32_t Wid = 0;  // line width
    int32_t Attr = 0;  // attribute bits 1, 2, 4, 8, 16 ("z1" .. "z5")
};

// Kind 1. Lines of one polyline share CrvNo > 0; 0 for a line of no polyline.
struct TJwwEntLine {
    TJwwEntAttr att;
    int32_t CrvNo = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Kind 2.
struct TJwwEntCircle {
    TJwwEntAttr att;
    double cx = 0, cy = 0, cr = 0;
};

// Kind 3: arc or elliptic arc.
struct TJwwEntArc {
    TJwwEntAttr att;
    double cx = 0, cy = 0, cr = 0;
    double sa = 0, ea = 0;  // the two bounding angles, as the file gives them
    double he = 0;          // flatness ratio
    double ka = 0;          // tilt angle
};

// Kind 4, and the text part of a dimension.
struct TJwwEntText {
    TJwwEntAttr att;
    int32_t no = 0;                 // text kind code 0..9: ch cv cs cr co cp ct ck cz c2
    int32_t cc = 0;                 // text base code 0..8
    int32_t cn = 0;                 // text style number; 1..10 names a Mojisyu entry
    double mw = 0, mh = 0, md = 0;  // character width, height, spacing
    double x1 = 0, y1 = 0;          // start point
    double x2 = 0, y2 = 0;          // direction components
    std::u16string fo;              // font name
    std::u16string st;              // the text
};

// Kind 5.
struct TJwwEntPnt {
    TJwwEntAttr att;
    double px = 0, py = 0;
};

// Kind 6.
struct TJwwEntMark {
    TJwwEntAttr att;
    double px = 0, py = 0;
    double bai = 0;  // scale factor
    double ang = 0;
    int32_t cod = 0;  // mark code
};

// Kind 7.
struct TJwwEntDim {
    TJwwEntAttr att;  // the dimension's own attributes
    TJwwEntLine lin;  // the dimension line; CrvNo is always 0
    TJwwEntText txt;  // the dimension text; no is always 2
};

// Kind 8.
struct TJwwEntBlk {
    TJwwEntAttr att;
    double px = 0, py = 0;
    std::u16string nam;
};

// Kinds 9, 10, 11. Color is an RGB value r + g*256 + b*65536.
struct TJwwEntSld2 {
    TJwwEntAttr att;
    int32_t Color = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct TJwwEntSld3 {
    TJwwEntAttr att;
    int32_t Color = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};
struct TJwwEntSld4 {
    TJwwEntAttr att;
    int32_t Color = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

// Kinds 12 ("sc") and 13 ("se").
struct TJwwEntSldC {
    TJwwEntAttr att;
    int32_t Color = 0;
    double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0;
    int32_t fl = 0;  // code of the solid
};

// Kinds 14 ("so") and 15 ("sg").
struct TJwwEntSldD {
    TJwwEntAttr att;
    int32_t Color = 0;
    double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0;
    double ri = 0;  // inner radius
};

// One entry of the entity order list.
struct TJwwEntNo {
    int32_t yn = 0;  // kind 1..15, a TJwwKind
    int32_t no = 0;  // 0-based index into that kind's array
};

// One index point ("hp"). sta: 0 none, 1 "-", 2 "ln", 3 "ci", 4 "ch".
struct TJwwIndPoint {
    bool flg = false;
    double x = 0, y = 0;
    int32_t sta = 0;
};

// One segment of the writer's pending polyline.
struct TJwwPLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One text style.
struct TJwwMojisyu {
    double W = 0, H = 0, D = 0;
    int32_t C = 0;
};
