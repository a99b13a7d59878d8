// Entity commands of the writer.
//
// Each operation turns one entity into command lines and appends them to the
// output buffer; the entity takes the attributes written before it. An
// entity the host could not draw (zero length, zero radius, zero flatness,
// no text, coinciding corners) is dropped without a word. Coordinates go out
// exactly as given.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "gaibu/rules/EntityRules.h"
#include "gaibu/rules/Geometry.h"
#include "gaibu/JwwGaibu.h"
#include "gaibu/write/Writer.h"

using jww::detail::PushLine;
using jww::detail::TNumLine;

namespace {

namespace rules = jww::rules;

// A line of numbers followed by the text marker (a blank and a double quote)
// and a caller's text. The quote makes the rest of the line one token, blanks
// included; there is no closing quote.
void SendWithText(TJGdata& d, const TNumLine& head, std::u16string_view text) {
    const std::size_t h = head.Size();
    char16_t* p = d.t_Mem.Prepare(jww::detail::NewLine(d), h + 2 + text.size(), TNumLine::kSlot);
    head.JoinTo(p);
    p += h;
    *p++ = u' ';
    *p++ = u'"';
    jww::detail::PutMended(p, text);
}

}  // namespace

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
    if (rules::Coincide(x1, y1, x2, y2)) return;
    // A line segment has no keyword: four numbers make one.
    TNumLine(u"").Real(x1).Real(y1).Real(x2).Real(y2).SendTo(*this);
}

void TJGdata::S_PLineStart() { PushLine(*this, u"pl"); }

void TJGdata::S_PLineEnd() { PushLine(*this, u"#"); }

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
    if (t_PLineN < 0 || static_cast<std::size_t>(t_PLineN) > t_PLine.size()) {
        t_PLineN = static_cast<int32_t>(t_PLine.size());
    }
    const auto n = static_cast<std::size_t>(t_PLineN);
    t_PLine.SetLength(n + 1);
    t_PLine[n] = TJwwPLine{px1, py1, px2, py2};
    ++t_PLineN;
}

void TJGdata::S_PLine() {
    const std::size_t n =
        t_PLineN > 0 ? std::min(static_cast<std::size_t>(t_PLineN), t_PLine.size()) : 0;
    if (n == 0) return;
    if (n == 1) {
        S_Line(t_PLine[0].x1, t_PLine[0].y1, t_PLine[0].x2, t_PLine[0].y2);
        return;
    }
    S_PLineStart();
    for (std::size_t i = 0; i < n; ++i) {
        const TJwwPLine& s = t_PLine[i];
        S_Line(s.x1, s.y1, s.x2, s.y2);
    }
    S_PLineEnd();
}

void TJGdata::S_PLineReset() {
    t_PLineN = 0;
    t_PLine.clear();
}

void TJGdata::S_Ten(double x, double y) { TNumLine(u"pt").Real(x).Real(y).SendTo(*this); }

void TJGdata::S_Mark(double x, double y, double bai, double ang, int32_t cod) {
    TNumLine(u"pt")
        .Real(x)
        .Real(y)
        .Real(rules::MarkSize(bai))
        .Real(ang)
        .Int(rules::MarkCode(cod))
        .SendTo(*this);
}

void TJGdata::S_Circle(double x, double y, double r) {
    if (rules::RadiusZero(r)) return;
    TNumLine(u"ci").Real(x).Real(y).Real(r).SendTo(*this);
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
    if (rules::ArcDegenerate(r, h)) return;
    // Always the seven-number form, even for a full circle: the reader tells
    // the two forms apart by their number of fields.
    TNumLine(u"ci").Real(x).Real(y).Real(r).Real(sa).Real(ea).Real(h).Real(ka).SendTo(*this);
}

void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2,
                     const std::u16string& m) {
    if (rules::NoDirection(x2, y2) || !rules::HasText(m)) return;
    static constexpr std::u16string_view kKeys[] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                    u"cp", u"ct", u"ck", u"cz", u"c2"};
    const std::u16string_view key = kKeys[rules::TextKind(no)];
    TNumLine head(key);
    head.Real(x1).Real(y1).Real(x2).Real(y2);
    SendWithText(*this, head, m);
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
    if (rules::Coincide(lx1, ly1, lx2, ly2) || rules::NoDirection(tx2, ty2)) return;
    TNumLine head(u"cs");
    head.Real(tx1).Real(ty1).Real(tx2).Real(ty2);
    char16_t measured[jww::detail::kMaxRealText];
    const std::u16string_view text = rules::DimText(m, lx1, ly1, lx2, ly2, measured);
    PushLine(*this, u"msg");
    TNumLine(u"").Real(lx1).Real(ly1).Real(lx2).Real(ly2).SendTo(*this);
    SendWithText(*this, head, text);
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
    if (rules::Coincide(x1, y1, x2, y2)) return;
    TNumLine(u"sl").Real(x1).Real(y1).Real(x2).Real(y2).SendTo(*this);
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (rules::TriangleDegenerate(x1, y1, x2, y2, x3, y3)) return;
    TNumLine(u"sl").Real(x1).Real(y1).Real(x2).Real(y2).Real(x3).Real(y3).SendTo(*this);
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
    const rules::TSolidCorners s = rules::ReduceSolid4(x1, y1, x2, y2, x3, y3, x4, y4);
    const double* c = s.c;
    if (s.n == 3) {
        S_Solid3(c[0], c[1], c[2], c[3], c[4], c[5]);
    } else if (s.n == 4) {
        TNumLine(u"sl")
            .Real(c[0])
            .Real(c[1])
            .Real(c[2])
            .Real(c[3])
            .Real(c[4])
            .Real(c[5])
            .Real(c[6])
            .Real(c[7])
            .SendTo(*this);
    }
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
    if (rules::ArcDegenerate(r, h) || !rules::SolidCCode(cod)) return;
    TNumLine(u"sc").Real(x).Real(y).Real(r).Real(h).Real(ka).Real(sa).Real(da).Int(cod).SendTo(
        *this);
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int32_t cod) {
    if (rules::ArcDegenerate(r, h) || !rules::SolidDCode(cod)) return;
    TNumLine(u"se").Real(x).Real(y).Real(r).Real(h).Real(ka).Real(sa).Real(da).Int(cod).SendTo(
        *this);
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
    if (rules::RingDegenerate(r, h, ri)) return;
    TNumLine(u"so").Real(x).Real(y).Real(r).Real(h).Real(ka).Real(sa).Real(da).Real(ri).SendTo(
        *this);
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
    if (rules::RingDegenerate(r, h, ri)) return;
    TNumLine(u"sg").Real(x).Real(y).Real(r).Real(h).Real(ka).Real(sa).Real(da).Real(ri).SendTo(
        *this);
}
