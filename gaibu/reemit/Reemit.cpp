// Re-emission: every stored entity written back as command lines, with
// optional forced attributes, for the host CAD program to take back.
//
// Everything but the "bz" line goes through the attribute and entity
// commands, so an attribute line is written only when it changes, and a
// degenerate entity is dropped by its entity command.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"

namespace {

std::size_t At(int32_t idx) { return static_cast<std::size_t>(idx); }

// An order-list entry names a record only when its index lies inside both the
// count and the array of its kind. The store keeps that true by itself; this
// check keeps a caller that edited the public arrays from reading past them.
template <class A>
bool Holds(const A& arr, int32_t count, int32_t no) {
    return no >= 0 && no < count && At(no) < arr.size();
}

// Layer group and layer, each forced when its parameter lies in 0..15.
void ForceLayer(TJGdata& d, const TJwwEntAttr& att, int32_t a1, int32_t a2) {
    d.S_LGrp(a1 >= 0 && a1 <= 15 ? a1 : att.LGrp);
    d.S_Lay(a2 >= 0 && a2 <= 15 ? a2 : att.Lay);
}

// Line colour (written unchanged, mode 0), line type and width, each forced
// unless its parameter is -1.
void ForceLine(TJGdata& d, const TJwwEntAttr& att, int32_t a3, int32_t a4, int32_t a5) {
    d.S_Col(a3 != -1 ? a3 : att.Col, 0);
    d.S_Ltp(a4 != -1 ? a4 : att.Ltp, 0);
    d.S_Wid(a5 != -1 ? a5 : att.Wid);
}

// The Escape key is looked at only every 100 entries, so that the test costs
// little on large stores.
constexpr int32_t kEscEvery = 100;

// The attribute bits ("z1" .. "z5") apply to the next entity the host reads.
// When the entity command drops the entity as degenerate, its bit lines are
// taken back out of the buffer; left there they would attach to whatever
// entity follows. The other attribute lines stay: they only set what is
// current, and the writer remembers them as written.
template <class F>
void BitsAndEntity(TJGdata& d, int32_t attr, F&& emit) {
    const int32_t before = d.t_MemN;
    d.S_Attr(attr);
    const int32_t afterBits = d.t_MemN;
    emit();
    if (d.t_MemN == afterBits && afterBits > before && before >= 0 &&
        At(afterBits) <= d.t_Mem.size()) {
        for (int32_t k = before; k < afterBits; ++k) d.t_Mem[At(k)].clear();
        d.t_MemN = before;
    }
}

// Number of order-list entries that can be read: EntN, unless a caller left
// the list shorter than its count.
int32_t OrderLength(int32_t entN, std::size_t listLen) {
    if (entN <= 0) return 0;
    return static_cast<std::size_t>(entN) <= listLen ? entN : static_cast<int32_t>(listLen);
}

}  // namespace

// ---- the re-emitters ---------------------------------------------------------------

void TJGdata::S_EntLine(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    if (!Holds(EntLine, EntLineN, a_no)) return;
    const TJwwEntLine& r = EntLine[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    ForceLine(*this, r.att, a3, a4, a5);
    BitsAndEntity(*this, r.att.Attr, [&] { S_Line(r.x1, r.y1, r.x2, r.y2); });
}

void TJGdata::S_EntLinep(int32_t a_no, int32_t a_pos, int32_t& a_crv, int32_t a1, int32_t a2,
                         int32_t a3, int32_t a4, int32_t a5) {
    if (!Holds(EntLine, EntLineN, a_no)) return;
    const TJwwEntLine& r = EntLine[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    ForceLine(*this, r.att, a3, a4, a5);
    if (r.CrvNo > 0 && r.CrvNo != a_crv) {
        S_PLineStart();
        a_crv = r.CrvNo;
    }
    BitsAndEntity(*this, r.att.Attr, [&] { S_Line(r.x1, r.y1, r.x2, r.y2); });

    // The block stays open while the entry right after a_pos is a line of the
    // same curve; otherwise it is closed here.
    const int32_t n = OrderLength(EntN, EntNo.size());
    bool keepOpen = false;
    if (a_pos >= -1 && a_pos < n - 1 && a_crv > 0) {
        const TJwwEntNo& e = EntNo[At(a_pos + 1)];
        keepOpen = e.yn == static_cast<int32_t>(TJwwKind::Line) && Holds(EntLine, EntLineN, e.no) &&
                   EntLine[At(e.no)].CrvNo == a_crv;
    }
    if (!keepOpen) {
        if (a_crv > 0) S_PLineEnd();
        a_crv = 0;
    }
}

void TJGdata::S_EntCirc(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    if (!Holds(EntCirc, EntCircN, a_no)) return;
    const TJwwEntCircle& r = EntCirc[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    ForceLine(*this, r.att, a3, a4, a5);
    BitsAndEntity(*this, r.att.Attr, [&] { S_Circle(r.cx, r.cy, r.cr); });
}

void TJGdata::S_EntArc(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    if (!Holds(EntArc, EntArcN, a_no)) return;
    const TJwwEntArc& r = EntArc[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    ForceLine(*this, r.att, a3, a4, a5);
    BitsAndEntity(*this, r.att.Attr, [&] { S_Arc(r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka); });
}

void TJGdata::S_EntText(int32_t a_no, int32_t a1, int32_t a2, int32_t a6, int32_t a7) {
    if (!Holds(EntText, EntTextN, a_no)) return;
    const TJwwEntText& r = EntText[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    // A forced text colour needs the free style: a numbered style carries the
    // colour of its table entry.
    if (a6 == -1)
        S_Mjs(r.cn, r.mw, r.mh, r.md, r.att.Col, 0);
    else
        S_Mjs(0, r.mw, r.mh, r.md, a6, 0);
    S_Mbs(a7 != -1 ? a7 : r.cc);
    S_Font(r.fo);
    BitsAndEntity(*this, r.att.Attr, [&] { S_Text(r.no, r.x1, r.y1, r.x2, r.y2, r.st); });
}

void TJGdata::S_EntPnt(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a5) {
    if (!Holds(EntPnt, EntPntN, a_no)) return;
    const TJwwEntPnt& r = EntPnt[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    S_PCol(a3 != -1 ? a3 : r.att.Col, 0);
    S_Wid(a5 != -1 ? a5 : r.att.Wid);
    BitsAndEntity(*this, r.att.Attr, [&] { S_Ten(r.px, r.py); });
}

void TJGdata::S_EntMark(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a5) {
    if (!Holds(EntMark, EntMarkN, a_no)) return;
    const TJwwEntMark& r = EntMark[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    S_PCol(a3 != -1 ? a3 : r.att.Col, 0);
    S_Wid(a5 != -1 ? a5 : r.att.Wid);
    BitsAndEntity(*this, r.att.Attr, [&] { S_Mark(r.px, r.py, r.bai, r.ang, r.cod); });
}

void TJGdata::S_EntDim(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                       int32_t a6, int32_t a7) {
    if (!Holds(EntDim, EntDimN, a_no)) return;
    const TJwwEntDim& d = EntDim[At(a_no)];
    const TJwwEntLine& lin = d.lin;
    const TJwwEntText& txt = d.txt;
    // Layer and attribute bits are the dimension's own; colour, type and
    // width those of its line.
    ForceLayer(*this, d.att, a1, a2);
    ForceLine(*this, lin.att, a3, a4, a5);
    if (a6 == -1)
        S_Mjs(txt.cn, txt.mw, txt.mh, txt.md, txt.att.Col, 0);
    else
        S_Mjs(0, txt.mw, txt.mh, txt.md, a6, 0);
    S_Mbs(a7 != -1 ? a7 : txt.cc);
    S_Font(txt.fo);
    BitsAndEntity(*this, d.att.Attr, [&] {
        S_Dim(lin.x1, lin.y1, lin.x2, lin.y2, txt.x1, txt.y1, txt.x2, txt.y2, txt.st);
    });
}

namespace {

// Solid colour: kept, as the stored RGB value when the stored colour is 10;
// forced to the RGB value a8 by a3 = 10; otherwise forced to colour a3.
template <class R>
void SolidColour(TJGdata& d, const R& r, int32_t a3, int32_t a8) {
    if (a3 == -1) {
        if (r.att.Col == 10)
            d.S_SCol(r.Color);
        else
            d.S_Col(r.att.Col, 0);
    } else if (a3 == 10) {
        d.S_SCol(a8);
    } else {
        d.S_Col(a3, 0);
    }
}

}  // namespace

void TJGdata::S_EntSld2(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8, int32_t a5) {
    if (!Holds(EntSld2, EntSld2N, a_no)) return;
    const TJwwEntSld2& r = EntSld2[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    SolidColour(*this, r, a3, a8);
    S_Wid(a5 != -1 ? a5 : r.att.Wid);
    BitsAndEntity(*this, r.att.Attr, [&] { S_Solid2(r.x1, r.y1, r.x2, r.y2); });
}

void TJGdata::S_EntSld3(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
    if (!Holds(EntSld3, EntSld3N, a_no)) return;
    const TJwwEntSld3& r = EntSld3[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    SolidColour(*this, r, a3, a8);
    BitsAndEntity(*this, r.att.Attr, [&] { S_Solid3(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3); });
}

void TJGdata::S_EntSld4(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
    if (!Holds(EntSld4, EntSld4N, a_no)) return;
    const TJwwEntSld4& r = EntSld4[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    SolidColour(*this, r, a3, a8);
    BitsAndEntity(*this, r.att.Attr,
                  [&] { S_Solid4(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4); });
}

void TJGdata::S_EntSldC(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
    if (!Holds(EntSldC, EntSldCN, a_no)) return;
    const TJwwEntSldC& r = EntSldC[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    SolidColour(*this, r, a3, a8);
    BitsAndEntity(*this, r.att.Attr,
                  [&] { S_SolidC(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl); });
}

void TJGdata::S_EntSldE(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8, int32_t a5) {
    if (!Holds(EntSldE, EntSldEN, a_no)) return;
    const TJwwEntSldC& r = EntSldE[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    SolidColour(*this, r, a3, a8);
    S_Wid(a5 != -1 ? a5 : r.att.Wid);
    BitsAndEntity(*this, r.att.Attr,
                  [&] { S_SolidD(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl); });
}

void TJGdata::S_EntSldO(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
    if (!Holds(EntSldO, EntSldON, a_no)) return;
    const TJwwEntSldD& r = EntSldO[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    SolidColour(*this, r, a3, a8);
    BitsAndEntity(*this, r.att.Attr,
                  [&] { S_SolidO(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri); });
}

void TJGdata::S_EntSldG(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8) {
    if (!Holds(EntSldG, EntSldGN, a_no)) return;
    const TJwwEntSldD& r = EntSldG[At(a_no)];
    ForceLayer(*this, r.att, a1, a2);
    SolidColour(*this, r, a3, a8);
    BitsAndEntity(*this, r.att.Attr,
                  [&] { S_SolidG(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri); });
}

// ---- the whole store ---------------------------------------------------------------

// One entry of the order list written back with the forced attributes each
// kind takes. Blocks are not written; numbers that name no kind neither.
void TJGdata::ReemitEntity(const TJwwEntNo& e, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                           int32_t a5, int32_t a6, int32_t a7, int32_t a8) {
    switch (static_cast<TJwwKind>(e.yn)) {
        case TJwwKind::Line: S_EntLine(e.no, a1, a2, a3, a4, a5); break;
        case TJwwKind::Circle: S_EntCirc(e.no, a1, a2, a3, a4, a5); break;
        case TJwwKind::Arc: S_EntArc(e.no, a1, a2, a3, a4, a5); break;
        case TJwwKind::Text: S_EntText(e.no, a1, a2, a6, a7); break;
        case TJwwKind::Point: S_EntPnt(e.no, a1, a2, a3, a5); break;
        case TJwwKind::Mark: S_EntMark(e.no, a1, a2, a3, a5); break;
        case TJwwKind::Dim: S_EntDim(e.no, a1, a2, a3, a4, a5, a6, a7); break;
        case TJwwKind::Block: break;
        case TJwwKind::Solid2: S_EntSld2(e.no, a1, a2, a3, a8, a5); break;
        case TJwwKind::Solid3: S_EntSld3(e.no, a1, a2, a3, a8); break;
        case TJwwKind::Solid4: S_EntSld4(e.no, a1, a2, a3, a8); break;
        case TJwwKind::SolidC: S_EntSldC(e.no, a1, a2, a3, a8); break;
        case TJwwKind::SolidE: S_EntSldE(e.no, a1, a2, a3, a8, a5); break;
        case TJwwKind::SolidO: S_EntSldO(e.no, a1, a2, a3, a8); break;
        case TJwwKind::SolidG: S_EntSldG(e.no, a1, a2, a3, a8); break;
    }
}

void TJGdata::S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8) {
    if (Zusun) SendMem(u"bz");
    const int32_t n = OrderLength(EntN, EntNo.size());
    for (int32_t i = 0; i < n; ++i) {
        if (i % kEscEvery == 0 && EscPressed()) {
            StopJwwGaibu();
            break;
        }
        const TJwwEntNo e = EntNo[At(i)];
        ReemitEntity(e, a1, a2, a3, a4, a5, a6, a7, a8);
    }
    // The host is left on the layer that was current when it wrote the file.
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
}

// Like S_EntAll, but the lines of each polyline come out together as one
// "pl" ... "#" block, after all other entities, in ascending curve number.
//
// The lines of all curves are grouped by curve number once, keeping their
// order in the list, so the second pass costs one visit per line instead of
// one walk of the whole list per curve number. Each line is then written
// with the position just before the next line of its curve, or past the end
// of the list for the last one, which is what keeps its block open or
// closes it.
void TJGdata::S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8) {
    if (Zusun) SendMem(u"bz");
    const int32_t n = OrderLength(EntN, EntNo.size());
    int32_t c = 0;
    int32_t m = 0;
    bool aborted = false;
    // Positions of the polyline lines with their curve numbers.
    std::vector<std::pair<int32_t, int32_t>> crvLines;  // (CrvNo, position)

    for (int32_t i = 0; i < n; ++i) {
        if (i % kEscEvery == 0 && EscPressed()) {
            aborted = true;
            break;
        }
        const TJwwEntNo e = EntNo[At(i)];
        if (e.yn != static_cast<int32_t>(TJwwKind::Line)) {
            ReemitEntity(e, a1, a2, a3, a4, a5, a6, a7, a8);
        } else if (Holds(EntLine, EntLineN, e.no) && EntLine[At(e.no)].CrvNo > 0) {
            // Held back for its curve's block after everything else.
            const int32_t crv = EntLine[At(e.no)].CrvNo;
            m = std::max(m, crv);
            crvLines.emplace_back(crv, i);
        } else {
            S_EntLinep(e.no, i, c, a1, a2, a3, a4, a5);
        }
    }

    if (!aborted && m > 0) {
        // Group by curve number, keeping list order inside a curve: a
        // counting sort when the curve numbers are dense enough, a sort
        // otherwise, so that one huge curve number costs no huge table.
        const std::size_t lines = crvLines.size();
        if (static_cast<std::size_t>(m) <= 4 * lines + 1024) {
            std::vector<int32_t> start(static_cast<std::size_t>(m) + 2, 0);
            for (const auto& cl : crvLines) ++start[At(cl.first) + 1];
            for (std::size_t j = 1; j < start.size(); ++j) start[j] += start[j - 1];
            std::vector<std::pair<int32_t, int32_t>> grouped(lines);
            for (const auto& cl : crvLines) grouped[At(start[At(cl.first)]++)] = cl;
            crvLines.swap(grouped);
        } else {
            // Positions are distinct, so ordering the pairs orders by curve
            // and, within a curve, by position.
            std::sort(crvLines.begin(), crvLines.end());
        }

        std::size_t k = 0;  // next grouped line
        for (int32_t j = 1; j <= m; ++j) {
            if (EscPressed()) {
                aborted = true;
                break;
            }
            c = 0;
            for (; k < lines && crvLines[k].first == j; ++k) {
                const bool more = k + 1 < lines && crvLines[k + 1].first == j;
                // Past the end of the list: the block is closed after this line.
                const int32_t past = n < std::numeric_limits<int32_t>::max() ? n + 1 : n;
                const int32_t p = more ? crvLines[k + 1].second - 1 : past;
                S_EntLinep(EntNo[At(crvLines[k].second)].no, p, c, a1, a2, a3, a4, a5);
            }
            if (j == std::numeric_limits<int32_t>::max()) break;  // j + 1 would overflow
        }
    }

    if (aborted) StopJwwGaibu();
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
}
