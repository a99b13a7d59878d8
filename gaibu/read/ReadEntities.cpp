// The entity commands of the exchange file: each builds one record from the
// tokens and the running attribute state, appends it to its kind's array and
// to the entity order list, and updates the state for the next line.
//
// The attribute bits ("z1" ... "z5") and the index point number ("hhp") apply
// to exactly one entity. Every entity other than a four-number line closes an
// open polyline and abandons an unfinished dimension; four-number lines leave
// both open, so the segments of a polyline keep their number one after
// another and a dimension stays open for its text.
#include <cmath>

#include "gaibu/read/ExchangeReader.h"
#include "gaibu/rules/AttrRules.h"
#include "gaibu/store/StoreGrowth.h"

namespace jww::detail {

namespace {

struct TPt {
    double x, y;
};

// Corners closer than this in x and in y are one corner. The tolerance is
// absolute: the host writes coordinates of one drawing in one unit, and a
// coincident corner it writes twice comes out as the same digits.
constexpr double kSame = 1e-12;

bool Same(const TPt& p, const TPt& q) {
    return std::fabs(p.x - q.x) <= kSame && std::fabs(p.y - q.y) <= kSame;
}

}  // namespace

void TJwwReader::EndEntity() {
    d_.w_Attr = 0;
    d_.w_IPNo = 0;
    d_.w_CrvFl = false;
    d_.w_DimFl = false;
}

void TJwwReader::Circle(double cx, double cy, double cr) {
    TJwwEntCircle& c = AppendOf(d_, TJwwKind::Circle, d_.EntCirc, d_.EntCircN);
    c.cx = cx;
    c.cy = cy;
    c.cr = cr;
    EndEntity();
}

void TJwwReader::Arc(const double (&v)[7]) {
    TJwwEntArc& a = AppendOf(d_, TJwwKind::Arc, d_.EntArc, d_.EntArcN);
    a.cx = v[0];
    a.cy = v[1];
    a.cr = v[2];
    a.sa = v[3];
    a.ea = v[4];
    a.he = v[5];
    a.ka = v[6];
    EndEntity();
}

TJwwEntText& TJwwReader::BeginText(bool cs, int32_t code) {
    TJwwEntText* t;
    if (d_.w_DimFl && cs) {
        // "msg", the pending line, and now the "cs" text: one dimension.
        const int32_t i = d_.AppendEnt(TJwwKind::Dim);
        TJwwEntDim& dm = d_.EntDim[static_cast<std::size_t>(i)];
        const TJwwEntLine& sun = d_.EntSunLine;
        dm.lin.att = sun.att;
        dm.lin.CrvNo = 0;
        dm.lin.x1 = sun.x1;
        dm.lin.y1 = sun.y1;
        dm.lin.x2 = sun.x2;
        dm.lin.y2 = sun.y2;
        d_.SetEntAttr(dm.txt.att);
        dm.txt.no = 2;
        t = &dm.txt;
    } else {
        t = &AppendOf(d_, TJwwKind::Text, d_.EntText, d_.EntTextN);
        t->no = code;
    }
    // The style, base code and font as an added text takes them.
    jww::rules::TakeRunningTextStyle(d_, *t);
    return *t;
}

void TJwwReader::Text(std::u16string_view t0, int32_t code) {
    TJwwEntText& t = BeginText(t0 == u"cs", code);
    t.x1 = R(1);
    t.y1 = R(2);
    t.x2 = R(3);
    t.y2 = R(4);
    t.st = tk_[5];
    EndEntity();
}

void TJwwReader::Point(double px, double py) {
    TJwwEntPnt& p = AppendOf(d_, TJwwKind::Point, d_.EntPnt, d_.EntPntN);
    p.px = px;
    p.py = py;
    p.att.Col = d_.w_PtCol;
    EndEntity();
}

void TJwwReader::Mark() {
    const int32_t i = d_.AppendEnt(TJwwKind::Mark);
    TJwwEntMark& m = d_.EntMark[static_cast<std::size_t>(i)];
    m.px = R(1);
    m.py = R(2);
    m.att.Col = d_.w_PtCol;
    m.bai = R(3);
    m.ang = R(4);
    m.cod = I(5);
    EndEntity();
}

void TJwwReader::Block() {
    const int32_t i = d_.AppendEnt(TJwwKind::Block);
    TJwwEntBlk& b = d_.EntBlk[static_cast<std::size_t>(i)];
    b.px = R(1);
    b.py = R(2);
    b.nam = tk_[3];
    EndEntity();
}

void TJwwReader::Solid(int32_t n) {
    const TPt p1{R(1), R(2)}, p2{R(3), R(4)}, p3{R(5), R(6)}, p4{R(7), R(8)};

    auto two = [this](const TPt& a, const TPt& b) {
        const int32_t i = d_.AppendEnt(TJwwKind::Solid2);
        TJwwEntSld2& s = d_.EntSld2[static_cast<std::size_t>(i)];
        s.Color = d_.w_SlCol;
        s.x1 = a.x;
        s.y1 = a.y;
        s.x2 = b.x;
        s.y2 = b.y;
    };
    auto three = [this](const TPt& a, const TPt& b, const TPt& c) {
        const int32_t i = d_.AppendEnt(TJwwKind::Solid3);
        TJwwEntSld3& s = d_.EntSld3[static_cast<std::size_t>(i)];
        s.Color = d_.w_SlCol;
        s.x1 = a.x;
        s.y1 = a.y;
        s.x2 = b.x;
        s.y2 = b.y;
        s.x3 = c.x;
        s.y3 = c.y;
    };

    if (n == 5) {
        two(p1, p2);
    } else if (n == 7) {
        // Coincident corners merge: the first rule that holds decides.
        if (Same(p1, p2))
            two(p1, p3);
        else if (Same(p2, p3))
            two(p1, p2);
        else
            three(p1, p2, p3);
    } else {
        if (Same(p1, p2) && Same(p1, p3))
            two(p1, p4);
        else if (Same(p2, p3) && Same(p2, p4))
            two(p1, p2);
        else if (Same(p1, p2) && Same(p3, p4))
            two(p1, p3);
        else if (Same(p4, p1) || Same(p4, p2) || Same(p4, p3))
            three(p1, p2, p3);
        else if (Same(p3, p1) || Same(p3, p2))
            three(p1, p2, p4);
        else if (Same(p2, p1))
            three(p1, p3, p4);
        else {
            const int32_t i = d_.AppendEnt(TJwwKind::Solid4);
            TJwwEntSld4& s = d_.EntSld4[static_cast<std::size_t>(i)];
            s.Color = d_.w_SlCol;
            s.x1 = p1.x;
            s.y1 = p1.y;
            s.x2 = p2.x;
            s.y2 = p2.y;
            s.x3 = p3.x;
            s.y3 = p3.y;
            s.x4 = p4.x;
            s.y4 = p4.y;
        }
    }
    EndEntity();
}

void TJwwReader::CurvedSolid(TJwwKind kind) {
    auto fill = [this](auto& s) {
        s.Color = d_.w_SlCol;
        s.cx = R(1);
        s.cy = R(2);
        s.cr = R(3);
        s.he = R(4);
        s.ka = R(5);
        s.sa = R(6);
        s.da = R(7);
    };
    const int32_t i = d_.AppendEnt(kind);
    const auto k = static_cast<std::size_t>(i);
    switch (kind) {
        case TJwwKind::SolidC:
            fill(d_.EntSldC[k]);
            d_.EntSldC[k].fl = I(8);
            break;
        case TJwwKind::SolidE:
            fill(d_.EntSldE[k]);
            d_.EntSldE[k].fl = I(8);
            break;
        case TJwwKind::SolidO:
            fill(d_.EntSldO[k]);
            d_.EntSldO[k].ri = R(8);
            break;
        default:
            fill(d_.EntSldG[k]);
            d_.EntSldG[k].ri = R(8);
            break;
    }
    EndEntity();
}

}  // namespace jww::detail
