// Adding entities to the store in memory: the display colour of a colour
// number, the setters of the running attribute state and the adders.
//
// The adders apply the rules of the entity commands of the writer
// (gaibu/rules/), the same functions, so that everything added here is
// written out again by the re-emitters.
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "gaibu/rules/AttrRules.h"
#include "gaibu/rules/EntityRules.h"
#include "gaibu/rules/Geometry.h"
#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"

namespace {

namespace rules = jww::rules;

std::size_t At(int32_t idx) { return static_cast<std::size_t>(idx); }

// The overloads with `at`: copy `at` first (it may name a record that the
// append moves), add as without it, and give the new record the copy when the
// kind's count grew.
template <class A, class F>
void AddWithAttr(const TJwwEntAttr& at, const int32_t& count, A& arr, F&& add) {
    const TJwwEntAttr a = at;
    const int32_t n = count;
    add();
    if (count > n) arr[At(count - 1)].att = a;
}

}  // namespace

// ---- display colours --------------------------------------------------------

int32_t TJGdata::GetColorDisp(int32_t col) const {
    switch (col) {
        case 1: return MakeRGB(0, 192, 192);
        case 2: return MakeRGB(0, 0, 0);
        case 3: return MakeRGB(0, 192, 0);
        case 4: return MakeRGB(192, 192, 0);
        case 5: return MakeRGB(192, 0, 192);
        case 6: return MakeRGB(0, 0, 255);
        case 7: return MakeRGB(0, 128, 128);
        case 8: return MakeRGB(255, 0, 128);
        case 9: return MakeRGB(255, 128, 255);
        case 101: return MakeRGB(0, 0, 0);
        case 102: return MakeRGB(255, 0, 0);
        case 103: return MakeRGB(0, 255, 0);
        case 104: return MakeRGB(0, 0, 255);
        case 105: return MakeRGB(255, 255, 0);
        case 106: return MakeRGB(255, 0, 255);
        case 107: return MakeRGB(0, 255, 255);
        case 108: return MakeRGB(0, 0, 0);
        case 109: return MakeRGB(192, 0, 128);
        case 110: return MakeRGB(192, 128, 64);
        case 111: return MakeRGB(255, 128, 0);
        case 112: return MakeRGB(128, 192, 128);
        case 113: return MakeRGB(0, 128, 255);
        case 114: return MakeRGB(128, 64, 255);
        case 115: return MakeRGB(192, 192, 192);
        case 116: return MakeRGB(128, 128, 128);
        default: return 0;
    }
}

// ---- setters ------------------------------------------------------------------

// Layer group and layer are stored as given; the reader guards its own tables
// against values outside 0..15 and the counting pass leaves such entities out.
void TJGdata::A_LGrp(int32_t lgrp) { w_LGrp = lgrp; }

void TJGdata::A_Lay(int32_t lay) { w_Lay = lay; }

void TJGdata::A_Col(int32_t col, int32_t mode) {
    w_Col = rules::ColourNo(*this, col, mode);
    aCol = GetColorDisp(w_Col);
}

void TJGdata::A_Ltp(int32_t ltp, int32_t mode) { w_Ltp = rules::LineTypeNo(*this, ltp, mode); }

void TJGdata::A_Wid(int32_t wid) { w_Wid = rules::LineWidth(*this, wid); }

void TJGdata::A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
    const rules::TTextStyle s =
        rules::CheckedStyle(*this, {mjs, mw, mh, md, rules::ColourNo(*this, col, mode)});
    // The sizes are kept for every style number, not only for the free one.
    w_MjsW = s.w;
    w_MjsH = s.h;
    w_MjsD = s.d;
    w_MjsC = s.col;
    w_Mjs = s.no;
    aCol = GetColorDisp(s.col);
}

void TJGdata::A_Mbs(int32_t mbs) { w_Mbs = rules::TextBase(mbs); }

void TJGdata::A_Font(const std::u16string& fnt) { w_Font = rules::FontName(*this, fnt); }

void TJGdata::A_PCol(int32_t col, int32_t mode) {
    w_PtCol = rules::ColourNo(*this, col, mode);
    aCol = GetColorDisp(w_PtCol);
}

void TJGdata::A_SCol(int32_t col) {
    w_SlCol = rules::SolidColour(col);
    aSCol = w_SlCol;
}

void TJGdata::A_SColRGB(int32_t r, int32_t g, int32_t b) {
    const int32_t v = rules::Rgb(r, g, b);
    w_SlCol = v;
    aSCol = v;
}

void TJGdata::A_Attr(int32_t att) { w_Attr = rules::AttrBits(att); }

// ---- adders without an attribute record ------------------------------------------

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
    if (rules::Coincide(ax1, ay1, ax2, ay2)) return;
    TJwwEntLine& r = EntLine[At(AppendEnt(TJwwKind::Line))];
    r.CrvNo = 0;
    r.x1 = ax1;
    r.y1 = ay1;
    r.x2 = ax2;
    r.y2 = ay2;
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
    if (rules::RadiusZero(ar)) return;
    TJwwEntCircle& r = EntCirc[At(AppendEnt(TJwwKind::Circle))];
    r.cx = ax;
    r.cy = ay;
    r.cr = ar;
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
    if (rules::RadiusZero(ar)) return;
    if (rules::NearZero(ah)) ah = 1.0;
    TJwwEntArc& r = EntArc[At(AppendEnt(TJwwKind::Arc))];
    r.cx = ax;
    r.cy = ay;
    r.cr = ar;
    r.sa = asa;
    r.ea = aea;
    r.he = ah;
    r.ka = aka;
}

// Fills a new text (an entity of its own or the text of a dimension): the
// running style, base code and font, then where it stands and what it says.
static void FillText(const TJGdata& d, TJwwEntText& t, int32_t no, double ax1, double ay1,
                     double ax2, double ay2, std::u16string text) {
    rules::TakeRunningTextStyle(d, t);
    t.no = no;
    t.x1 = ax1;
    t.y1 = ay1;
    t.x2 = ax2;
    t.y2 = ay2;
    t.st = std::move(text);
}

void TJGdata::A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
    if (rules::NoDirection(ax2, ay2) || !rules::HasText(am)) return;
    // Copied first: `am` may name a text held in the store, which the append
    // below can move.
    std::u16string text = am;
    TJwwEntText& t = EntText[At(AppendEnt(TJwwKind::Text))];
    FillText(*this, t, rules::TextKind(ano), ax1, ay1, ax2, ay2, std::move(text));
}

void TJGdata::A_Ten(double ax, double ay) {
    TJwwEntPnt& r = EntPnt[At(AppendEnt(TJwwKind::Point))];
    r.att.Col = w_PtCol;
    r.px = ax;
    r.py = ay;
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int32_t acod) {
    TJwwEntMark& r = EntMark[At(AppendEnt(TJwwKind::Mark))];
    r.att.Col = w_PtCol;
    r.px = ax;
    r.py = ay;
    r.bai = rules::MarkSize(abai);
    r.ang = aang;
    r.cod = rules::MarkCode(acod);
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
    if (rules::Coincide(lx1, ly1, lx2, ly2) || rules::NoDirection(tx2, ty2)) return;
    // Copied first, as for a text.
    char16_t measured[jww::detail::kMaxRealText];
    std::u16string text(rules::DimText(m, lx1, ly1, lx2, ly2, measured));
    TJwwEntDim& d = EntDim[At(AppendEnt(TJwwKind::Dim))];
    SetEntAttr(d.lin.att);
    d.lin.CrvNo = 0;
    d.lin.x1 = lx1;
    d.lin.y1 = ly1;
    d.lin.x2 = lx2;
    d.lin.y2 = ly2;
    SetEntAttr(d.txt.att);
    FillText(*this, d.txt, 2, tx1, ty1, tx2, ty2, std::move(text));
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
    if (rules::Coincide(ax1, ay1, ax2, ay2)) return;
    TJwwEntSld2& r = EntSld2[At(AppendEnt(TJwwKind::Solid2))];
    r.Color = w_SlCol;
    r.x1 = ax1;
    r.y1 = ay1;
    r.x2 = ax2;
    r.y2 = ay2;
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
    if (rules::TriangleDegenerate(ax1, ay1, ax2, ay2, ax3, ay3)) return;
    TJwwEntSld3& r = EntSld3[At(AppendEnt(TJwwKind::Solid3))];
    r.Color = w_SlCol;
    r.x1 = ax1;
    r.y1 = ay1;
    r.x2 = ax2;
    r.y2 = ay2;
    r.x3 = ax3;
    r.y3 = ay3;
}

void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
    // Coinciding corners reduce the solid as the writer reduces it, so that
    // the stored solid is the one the writer would emit.
    const rules::TSolidCorners s = rules::ReduceSolid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4);
    const double* c = s.c;
    if (s.n == 3) {
        A_Solid3(c[0], c[1], c[2], c[3], c[4], c[5]);
        return;
    }
    if (s.n != 4) return;
    TJwwEntSld4& r = EntSld4[At(AppendEnt(TJwwKind::Solid4))];
    r.Color = w_SlCol;
    r.x1 = c[0];
    r.y1 = c[1];
    r.x2 = c[2];
    r.y2 = c[3];
    r.x3 = c[4];
    r.y3 = c[5];
    r.x4 = c[6];
    r.y4 = c[7];
}

namespace {

template <class R>
void FillCurvedSolid(R& r, int32_t color, double ax, double ay, double ar, double ah, double aka,
                     double asa, double ada) {
    r.Color = color;
    r.cx = ax;
    r.cy = ay;
    r.cr = ar;
    r.he = ah;
    r.ka = aka;
    r.sa = asa;
    r.da = ada;
}

}  // namespace

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
    if (rules::ArcDegenerate(ar, ah) || !rules::SolidCCode(acod)) return;
    TJwwEntSldC& r = EntSldC[At(AppendEnt(TJwwKind::SolidC))];
    FillCurvedSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    r.fl = acod;
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
    if (rules::ArcDegenerate(ar, ah) || !rules::SolidDCode(acod)) return;
    TJwwEntSldC& r = EntSldE[At(AppendEnt(TJwwKind::SolidE))];
    FillCurvedSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    r.fl = acod;
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
    if (rules::RingDegenerate(ar, ah, ari)) return;
    TJwwEntSldD& r = EntSldO[At(AppendEnt(TJwwKind::SolidO))];
    FillCurvedSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    r.ri = ari;
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
    if (rules::RingDegenerate(ar, ah, ari)) return;
    TJwwEntSldD& r = EntSldG[At(AppendEnt(TJwwKind::SolidG))];
    FillCurvedSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
    r.ri = ari;
}

// ---- adders with an attribute record ---------------------------------------------
//
// Each copies `at` before anything else (it may be a record of the store that
// the append moves), adds through the plain overload and, when that added a
// record, gives the new record the copied attributes.

void TJGdata::A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
    AddWithAttr(at, EntLineN, EntLine, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar) {
    AddWithAttr(at, EntCircN, EntCirc, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
                    double ah, double aka) {
    AddWithAttr(at, EntArcN, EntArc, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

void TJGdata::A_Text(const TJwwEntAttr& at, int32_t ano, double ax1, double ay1, double ax2,
                     double ay2, const std::u16string& am) {
    AddWithAttr(at, EntTextN, EntText, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); });
}

void TJGdata::A_Ten(const TJwwEntAttr& at, double ax, double ay) {
    AddWithAttr(at, EntPntN, EntPnt, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang,
                     int32_t acod) {
    AddWithAttr(at, EntMarkN, EntMark, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

void TJGdata::A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const std::u16string& m) {
    const TJwwEntAttr a = at;
    const int32_t n = EntDimN;
    A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m);
    if (EntDimN <= n) return;
    TJwwEntDim& d = EntDim[At(EntDimN - 1)];
    d.att = a;
    d.lin.att = a;
    d.txt.att = a;
    // The text of a dimension keeps the colour of its style.
    if (rules::IsTableStyle(d.txt.cn)) d.txt.att.Col = Mojisyu[At(d.txt.cn)].C;
}

void TJGdata::A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
    AddWithAttr(at, EntSld2N, EntSld2, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3) {
    AddWithAttr(at, EntSld3N, EntSld3, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

// Only a four-corner result takes `at`: a solid reduced to three corners
// keeps the running attributes.
void TJGdata::A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4) {
    AddWithAttr(at, EntSld4N, EntSld4, [&] { A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4); });
}

void TJGdata::A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int32_t acod) {
    AddWithAttr(at, EntSldCN, EntSldC, [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int32_t acod) {
    AddWithAttr(at, EntSldEN, EntSldE, [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
    AddWithAttr(at, EntSldON, EntSldO, [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
    AddWithAttr(at, EntSldGN, EntSldG, [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}
