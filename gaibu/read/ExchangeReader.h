// The exchange-file reader, private to the library.
//
// One reader applies the lines of one file to a store, line by line: it
// splits a line into tokens, finds the command by the fixed order of
// recognition and applies it. Settings, attribute and structure commands live
// in ExchangeReader.cpp, the entity commands in ReadEntities.cpp.
//
// The reader owns no state of the drawing: everything that lasts from one line
// to the next (current attributes, polyline and dimension flags, the pending
// dimension line) is in the store, so lines read through different readers
// continue one another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gaibu/JwwGaibu.h"
#include "gaibu/read/TakenLine.h"
#include "gaibu/read/Tokenizer.h"
#include "gaibu/store/StoreGrowth.h"
#include "util/Compiler.h"
#include "util/MyFunc.h"

namespace jww::detail {

class TJwwReader {
public:
    explicit TJwwReader(TJGdata& d) : d_(d) {}

    // Applies one line of the exchange file, given without its line end.
    void ReadLine(std::u16string_view s);
    // Applies a line of code page 932 or UTF-8 bytes when TakeRawLine
    // takes it; false, applying nothing, for any other line.
    bool ReadRawLine(std::string_view bytes, bool utf8);
    // Applies a line taken from its bytes; `text` holds the characters that
    // its textAt and textLen find.
    void Apply(const TTakenLine& t, std::u16string_view text);

private:
    // Token k as a real or an integer; 0 when it is not a number or missing.
    double R(int32_t k) const { return TextToReal(tk_[k]); }
    int32_t I(int32_t k) const { return TextToInt(tk_[k]); }

    // The commands recognised by their first character; false when the line
    // is none of them (it may still be a four-number line).
    bool Dispatch(std::u16string_view t0, int32_t n);

    // Settings, layers, attributes, structure (ExchangeReader.cpp).
    void PolylineStart();  // "pl"
    void GroupEnd();       // "#"
    void LayerGroup(std::u16string_view t0, int32_t n);
    void Layer(std::u16string_view t0, int32_t n);
    void TableName(std::u16string_view t0, int32_t n, bool layer);
    void LineColour(std::u16string_view t0, int32_t n);
    void LineType(std::u16string_view t0);
    void LineWidth(std::u16string_view t0);
    void Font(std::u16string_view t0);
    void TextStyle(std::u16string_view t0, int32_t n);
    void TextBase(std::u16string_view t0);
    void IndexPoint(std::u16string_view t0);
    void IndexPointNo(std::u16string_view t0);

    // Entities (ReadEntities.cpp).
    void EndEntity();
    void Circle() { Circle(R(1), R(2), R(3)); }
    void Circle(double cx, double cy, double cr);
    void Arc() { Arc({R(1), R(2), R(3), R(4), R(5), R(6), R(7)}); }
    void Arc(const double (&v)[7]);
    void Text(std::u16string_view t0, int32_t code);
    // The record of a text command (a "cs" that completes a dimension
    // gives the dimension's text), appended, with its attributes, kind and
    // style; its coordinates and text are the caller's, then EndEntity.
    TJwwEntText& BeginText(bool cs, int32_t code);
    void Point() { Point(R(1), R(2)); }
    void Point(double px, double py);
    void Mark();
    void Block();
    void Solid(int32_t n);
    void CurvedSolid(TJwwKind kind);
    void FourNumberLine() { FourNumberLine(R(0), R(1), R(2), R(3)); }
    void FourNumberLine(double x1, double y1, double x2, double y2);

    TJGdata& d_;
    TJwwTokenizer tk_;
    std::u16string text_;  // a text decoded from bytes, reused line by line
};

// Inline: the plain-line path calls it for three lines in four.
JWW_ALWAYS_INLINE void TJwwReader::FourNumberLine(double x1, double y1, double x2, double y2) {
    if (!d_.w_DimFl) {
        // Three entities in four of a large drawing come this way: AppendOf
        // is all inline, no call.
        TJwwEntLine& l = AppendOf(d_, TJwwKind::Line, d_.EntLine, d_.EntLineN);
        l.CrvNo = d_.w_CrvFl ? d_.w_CrvNo : 0;
        l.x1 = x1;
        l.y1 = y1;
        l.x2 = x2;
        l.y2 = y2;
    } else {
        // Inside a dimension the line waits for the "cs" text; a later line
        // replaces it, and no entity is appended.
        TJwwEntLine& l = d_.EntSunLine;
        d_.SetEntAttr(l.att);
        l.CrvNo = 0;
        l.x1 = x1;
        l.y1 = y1;
        l.x2 = x2;
        l.y2 = y2;
    }
    d_.w_Attr = 0;
    d_.w_IPNo = 0;
}

inline void TJwwReader::Apply(const TTakenLine& t, std::u16string_view text) {
    using K = TTakenLine::TKind;
    switch (t.kind) {
        case K::Segment: FourNumberLine(t.v[0], t.v[1], t.v[2], t.v[3]); return;
        case K::Circle: Circle(t.v[0], t.v[1], t.v[2]); return;
        case K::Arc: Arc(t.v); return;
        case K::Point: Point(t.v[0], t.v[1]); return;
        case K::PolylineStart: PolylineStart(); return;
        case K::GroupEnd: GroupEnd(); return;
        case K::Text: {
            TJwwEntText& e = BeginText(t.code == 2, t.code);
            e.x1 = t.v[0];
            e.y1 = t.v[1];
            e.x2 = t.v[2];
            e.y2 = t.v[3];
            // Built to its length and moved in: assigning into the empty
            // string would grow it as for an append.
            e.st = std::u16string(text.substr(t.textAt, t.textLen));
            EndEntity();
            return;
        }
        case K::Other: ReadLine(text.substr(t.textAt, t.textLen)); return;
    }
}

}  // namespace jww::detail
