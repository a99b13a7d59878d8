// Reading the exchange file: loading it, recognising each line's command in
// the fixed order of recognition, and the settings, layer, attribute, index
// point and structure commands. The entity commands are in ReadEntities.cpp.
//
// The order of recognition (first test that holds wins):
//    1  t0 contains "file="            24-26  "z3" "z4" "z5"
//    2  "hk" N>=2                         27  begins "pn"
//    3  "hs" N>=17                        28  "pl"
//    4  "hzs" N>=3                        29  "msg"
//  5-8  "hcw" "hch" "hcd" "hcc" N>=11     30  "#"
//    9  "bz"                              31  begins "hp", N>=3
//   10  "hn" N>=5                         32  begins "hhp"
//   11  "hrgb" N>=9                       33  "ci" N=4 (circle)
//   12  begins "lgn"                      34  "ci" N>=8 (arc)
//   13  begins "lyn"                      35  text keywords N>=6 (text, dimension)
//   14  begins "lg"                    36-37  "pt" N=3 (point), N>=6 (mark)
//   15  begins "ly"                       38  "BL" N>=4
// 16-18  begins "lc" "lt" "lw"          39-41  "sl" N=5, N=7, N>=9
//   19  begins "cn$"                   42-45  "sc" "se" "so" "sg" N>=9
//   20  begins "cn"                       46  N=4: four-number line
//   21  begins "cc"
// 22-23  "z1" "z2"
//
// A line of four tokens is a line segment exactly when no earlier test holds.
// Tests that only ask for a beginning take any token count, so such a line
// never reaches test 46.
//
// Test 1 looks anywhere in t0 and is tried first. The others are tried by
// the first character of t0, only the tests of that letter and in their
// order; tests of different letters can never both hold. Where a keyword
// matches but its token count does not, the line goes straight on to test
// 46: no later test of the same letter can hold for that keyword ("hk" does
// not begin with "hp" or "hhp", "ci" matches no text keyword, and so on).

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "gaibu/read/ExchangeReader.h"
#include "gaibu/read/LinePipeline.h"
#include "gaibu/read/TextDecode.h"
#include "util/platform/Files.h"

using namespace jww::detail;

namespace jww::detail {

namespace {

// The entry at idx of one of the store's tables, or null when idx lies
// outside it. Indexes computed from a file, or from a running state that a
// caller set to an odd value, never reach outside a table.
template <class A>
auto* Entry(A& arr, int64_t idx) {
    return (idx >= 0 && idx < static_cast<int64_t>(arr.size()))
               ? &arr[static_cast<std::size_t>(idx)]
               : nullptr;
}

// The layer group or layer selected by the one character after "lg" / "ly",
// read as a hexadecimal digit; any other character, or none, selects 0.
int32_t HexDigit(std::u16string_view t0, std::size_t pos) {
    if (pos >= t0.size()) return 0;
    const char16_t c = t0[pos];
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 0;
}

bool InTable(int32_t v) { return v >= 0 && v <= 15; }

// The text kind code of a text keyword ("ch" 0 ... "c2" 9); -1 for none.
int32_t TextCode(std::u16string_view t0) {
    if (t0.size() != 2 || t0[0] != u'c') return -1;
    switch (t0[1]) {
        case u'h': return 0;
        case u'v': return 1;
        case u's': return 2;
        case u'r': return 3;
        case u'o': return 4;
        case u'p': return 5;
        case u't': return 6;
        case u'k': return 7;
        case u'z': return 8;
        case u'2': return 9;
        default: return -1;
    }
}

}  // namespace

void TJwwReader::ReadLine(std::u16string_view s) {
    tk_.Split(s);
    if (tk_.Empty()) return;
    const std::u16string_view t0 = tk_[0];
    const int32_t n = tk_.N();

    // Test 1 looks anywhere in t0. A t0 that a blank closed holds no equals
    // sign (an equals sign or a quote would have ended the plain part in it),
    // so only a line of one token can hold "file=".
    if (n == 1 && t0.find(u"file=") != std::u16string_view::npos) {
        d_.ZumenFile = std::u16string(t0.substr(5));
        return;
    }
    if (Dispatch(t0, n)) return;
    if (n == 4) FourNumberLine();
}

bool TJwwReader::Dispatch(std::u16string_view t0, int32_t n) {
    switch (t0[0]) {
        case u'h': {
            if (t0 == u"hk") {
                if (n < 2) return false;
                d_.Jikukaku = R(1);
                return true;
            }
            if (t0 == u"hs") {
                if (n < 17) return false;
                for (int32_t j = 0; j < 16; ++j)
                    d_.LGrpScale[static_cast<std::size_t>(j)] = R(j + 1);
                return true;
            }
            if (t0 == u"hzs") {
                if (n < 3) return false;
                d_.ZumenXsize = R(1);
                d_.ZumenYsize = R(2);
                return true;
            }
            if (t0.size() == 3 && t0[0] == u'h' && t0[1] == u'c') {
                double TJwwMojisyu::*field = nullptr;
                switch (t0[2]) {
                    case u'w': field = &TJwwMojisyu::W; break;
                    case u'h': field = &TJwwMojisyu::H; break;
                    case u'd': field = &TJwwMojisyu::D; break;
                    case u'c': break;
                    default: return false;
                }
                if (n < 11) return false;
                for (int32_t k = 1; k <= 10; ++k) {
                    auto& m = d_.Mojisyu[static_cast<std::size_t>(k)];
                    if (field)
                        m.*field = R(k);
                    else
                        m.C = I(k);
                }
                return true;
            }
            if (t0 == u"hn") {
                if (n < 5) return false;
                d_.AreaX1 = R(1);
                d_.AreaY1 = R(2);
                d_.AreaX2 = R(3);
                d_.AreaY2 = R(4);
                return true;
            }
            if (t0 == u"hrgb") {
                if (n < 9) return false;
                // The table has 356 entries: values beyond them are dropped.
                const int32_t last =
                    std::min<int32_t>(n - 1, static_cast<int32_t>(d_.RGB.size()) - 1);
                for (int32_t k = 1; k <= last; ++k) d_.RGB[static_cast<std::size_t>(k)] = I(k);
                return true;
            }
            if (t0.starts_with(u"hp")) {
                if (n < 3) return false;
                IndexPoint(t0);
                return true;
            }
            if (t0.starts_with(u"hhp")) {
                IndexPointNo(t0);
                return true;
            }
            return false;
        }
        case u'b':
            if (t0 != u"bz") return false;
            d_.Zusun = true;
            return true;
        case u'l':
            if (t0.starts_with(u"lgn")) {
                TableName(t0, n, false);
                return true;
            }
            if (t0.starts_with(u"lyn")) {
                TableName(t0, n, true);
                return true;
            }
            if (t0.starts_with(u"lg")) {
                LayerGroup(t0, n);
                return true;
            }
            if (t0.starts_with(u"ly")) {
                Layer(t0, n);
                return true;
            }
            if (t0.starts_with(u"lc")) {
                LineColour(t0, n);
                return true;
            }
            if (t0.starts_with(u"lt")) {
                LineType(t0);
                return true;
            }
            if (t0.starts_with(u"lw")) {
                LineWidth(t0);
                return true;
            }
            return false;
        case u'c': {
            if (t0.starts_with(u"cn$")) {
                Font(t0);
                return true;
            }
            if (t0.starts_with(u"cn")) {
                TextStyle(t0, n);
                return true;
            }
            if (t0.starts_with(u"cc")) {
                TextBase(t0);
                return true;
            }
            if (t0 == u"ci") {
                if (n == 4) {
                    Circle();
                    return true;
                }
                if (n >= 8) {
                    Arc();
                    return true;
                }
                return false;
            }
            const int32_t code = TextCode(t0);
            if (code < 0 || n < 6) return false;
            Text(t0, code);
            return true;
        }
        case u'z': {
            if (t0.size() != 2 || t0[1] < u'1' || t0[1] > u'5') return false;
            // A bit already set stays set: the value is not added twice.
            d_.w_Attr |= 1 << (t0[1] - u'1');
            return true;
        }
        case u'p':
            if (t0.starts_with(u"pn")) {
                d_.w_PtCol = TextToInt(t0.substr(2));
                d_.w_CrvFl = false;
                return true;
            }
            if (t0 == u"pl") {
                PolylineStart();
                return true;
            }
            if (t0 == u"pt") {
                if (n == 3) {
                    Point();
                    return true;
                }
                if (n >= 6) {
                    Mark();
                    return true;
                }
            }
            return false;
        case u'm':
            if (t0 != u"msg") return false;
            d_.w_DimFl = true;
            d_.w_CrvFl = false;
            return true;
        case u'#':
            if (t0.size() != 1) return false;
            GroupEnd();
            return true;
        case u'B':
            if (t0 != u"BL" || n < 4) return false;
            Block();
            return true;
        case u's': {
            if (t0.size() != 2) return false;
            switch (t0[1]) {
                case u'l':
                    if (n != 5 && n != 7 && n < 9) return false;
                    Solid(n);
                    return true;
                case u'c':
                    if (n < 9) return false;
                    CurvedSolid(TJwwKind::SolidC);
                    return true;
                case u'e':
                    if (n < 9) return false;
                    CurvedSolid(TJwwKind::SolidE);
                    return true;
                case u'o':
                    if (n < 9) return false;
                    CurvedSolid(TJwwKind::SolidO);
                    return true;
                case u'g':
                    if (n < 9) return false;
                    CurvedSolid(TJwwKind::SolidG);
                    return true;
                default: return false;
            }
        }
        default: return false;
    }
}

void TJwwReader::PolylineStart() {
    ++d_.w_CrvNo;
    d_.w_CrvFl = true;
    d_.w_DimFl = false;
}

void TJwwReader::GroupEnd() {
    d_.w_CrvFl = false;
    d_.w_DimFl = false;
}

void TJwwReader::LayerGroup(std::u16string_view t0, int32_t n) {
    const int32_t b = HexDigit(t0, 2);
    if (d_.w_FlgLGrp) {
        d_.CurLGrp = b;
        d_.w_FlgLGrp = false;
    }
    d_.w_LGrp = b;
    if (n >= 2) {
        if (auto* e = Entry(d_.LGrpStat, d_.w_LGrp)) *e = I(1);
    }
    d_.w_CrvFl = false;
}

void TJwwReader::Layer(std::u16string_view t0, int32_t n) {
    const int32_t b = HexDigit(t0, 2);
    if (d_.w_FlgLay) {
        d_.CurLay = b;
        d_.w_FlgLay = false;
    }
    d_.w_Lay = b;
    // A layer group outside 0..15 (set by a caller) names no entry.
    if (n >= 2 && InTable(d_.w_LGrp)) {
        if (auto* e = Entry(d_.LayStat, int64_t{d_.w_LGrp} * 16 + d_.w_Lay)) *e = I(1);
    }
    d_.w_CrvFl = false;
}

void TJwwReader::TableName(std::u16string_view t0, int32_t n, bool layer) {
    std::u16string name(t0.substr(3));
    for (int32_t k = 1; k < n; ++k) {
        name += u' ';
        name += tk_[k];
    }
    if (!InTable(d_.w_LGrp)) return;
    if (!layer) {
        if (auto* e = Entry(d_.LGrpName, d_.w_LGrp)) *e = std::move(name);
    } else if (InTable(d_.w_Lay)) {
        if (auto* e = Entry(d_.LayName, int64_t{d_.w_LGrp} * 16 + d_.w_Lay)) *e = std::move(name);
    }
}

void TJwwReader::LineColour(std::u16string_view t0, int32_t n) {
    const int32_t b = TextToInt(t0.substr(2));
    if (d_.w_FlgCol) {
        d_.CurCol = b;
        d_.w_FlgCol = false;
    }
    d_.w_Col = b;
    // Colour 10 is the one that carries the solid colour.
    if (d_.w_Col == 10 && n >= 2) d_.w_SlCol = I(1);
    d_.w_CrvFl = false;
}

void TJwwReader::LineType(std::u16string_view t0) {
    const int32_t b = TextToInt(t0.substr(2));
    if (d_.w_FlgLtp) {
        d_.CurLtp = b;
        d_.w_FlgLtp = false;
    }
    d_.w_Ltp = b;
    d_.w_CrvFl = false;
}

void TJwwReader::LineWidth(std::u16string_view t0) {
    const int32_t b = TextToInt(t0.substr(2));
    if (d_.w_FlgWid) {
        d_.CurWid = b;
        d_.w_FlgWid = false;
    }
    d_.w_Wid = b;
    d_.w_CrvFl = false;
    d_.WidF = true;
}

void TJwwReader::Font(std::u16string_view t0) {
    const std::u16string_view name = t0.substr(3);
    // The current font is the first name that is not empty.
    if (d_.CurFont.empty()) d_.CurFont = name;
    d_.w_Font = name;
    d_.w_CrvFl = false;
}

void TJwwReader::TextStyle(std::u16string_view t0, int32_t n) {
    const int32_t b = TextToInt(t0.substr(2));
    // Style 0 means free sizes; they come with it only when all four are given.
    const bool sizes = b == 0 && n >= 5;
    if (d_.w_FlgMjs) {
        d_.CurMjs = b;
        if (sizes) {
            d_.CurMjsW = R(1);
            d_.CurMjsH = R(2);
            d_.CurMjsD = R(3);
            d_.CurMjsC = I(4);
        }
        d_.w_FlgMjs = false;
    }
    d_.w_Mjs = b;
    if (sizes) {
        d_.w_MjsW = R(1);
        d_.w_MjsH = R(2);
        d_.w_MjsD = R(3);
        d_.w_MjsC = I(4);
    }
    d_.w_CrvFl = false;
}

void TJwwReader::TextBase(std::u16string_view t0) {
    // Only the one character after "cc" counts; anything but 0..8 selects 0.
    const char16_t c = t0.size() > 2 ? t0[2] : u'\0';
    d_.w_Mbs = (c >= u'0' && c <= u'8') ? c - u'0' : 0;
    d_.w_CrvFl = false;
}

void TJwwReader::IndexPoint(std::u16string_view t0) {
    // "hp" + number + optional suffix; a later suffix in the list wins.
    std::u16string_view s = t0.substr(2);
    int32_t sta = 0;
    struct Suffix {
        std::u16string_view text;
        int32_t code;
    };
    static constexpr Suffix kSuffixes[] = {{u"-", 1}, {u"ln", 2}, {u"ci", 3}, {u"ch", 4}};
    for (const Suffix& sfx : kSuffixes) {
        const std::size_t p = t0.find(sfx.text);
        // t0 begins with "hp", which holds none of the suffixes: p >= 2.
        if (p != std::u16string_view::npos && p >= 2) {
            s = t0.substr(2, p - 2);
            sta = sfx.code;
        }
    }
    const int32_t no = TextToInt(s);
    if (no < 1 || no > 99) return;
    if (auto* e = Entry(d_.IPoints, no)) {
        e->flg = true;
        e->x = R(1);
        e->y = R(2);
        e->sta = sta;
        ++d_.IPointN;
    }
}

void TJwwReader::IndexPointNo(std::u16string_view t0) {
    // "hhp" + number + optional suffix "ln", "ci" or "ch"; the number ends
    // where the suffix found last in this order begins.
    std::size_t f = t0.size();
    for (std::u16string_view sfx :
         {std::u16string_view(u"ln"), std::u16string_view(u"ci"), std::u16string_view(u"ch")}) {
        const std::size_t p = t0.find(sfx);
        if (p != std::u16string_view::npos && p >= 3) f = p - 3;
    }
    d_.w_IPNo = t0.size() > 3 ? TextToInt(t0.substr(3, f)) : 0;
}

}  // namespace jww::detail

void TJGdata::ReadTempLine(std::u16string_view s) {
    TJwwReader reader(*this);
    reader.ReadLine(s);
}

namespace {

// Receives the lines of a file that is read on this thread. The file is
// streamed line by line: a large file is never held whole in memory next to
// the store that it fills. Lines of four plain numbers are taken from their
// bytes; the rest is decoded first. So are texts up to their quote.
template <class TAfterLine>
class TReaderSink final : public TLineSink {
public:
    TReaderSink(TJwwReader& r, const TTextEncoding& enc, TAfterLine& afterLine)
        : r_(r), enc_(enc), afterLine_(afterLine) {}

    bool RawLine(std::string_view bytes) override {
        // The encoding is known before the first line comes.
        const bool took = r_.ReadRawLine(bytes, enc_ == TTextEncoding::Utf8);
        if (took) afterLine_();
        return took;
    }
    void Line(std::u16string_view line) override {
        r_.ReadLine(line);
        afterLine_();
    }

private:
    TJwwReader& r_;
    const TTextEncoding& enc_;
    TAfterLine& afterLine_;
};

// Reads the file into the store and calls afterLine() after every line,
// where no command is half applied. Answers whether the file was read,
// MojiCode set; throws only what memory and afterLine throw. `enc` holds
// the file's encoding from before the first line on.
template <class TAfterLine>
bool ReadExchange(TJGdata& d, const std::u16string& fn, TTextEncoding& enc,
                  TAfterLine&& afterLine) {
    TJwwReader reader(d);
    // A large file is cut and converted on other threads while this one
    // fills the store (LinePipeline.h).
    std::optional<bool> loaded;
    if (jww::platform::FileBytes(fn) >= PipelineBytes()) {
        loaded = ReadTakenLines(fn, enc, [&](const TTakenLine& t, std::u16string_view text) {
            reader.Apply(t, text);
            afterLine();
        });
    }
    if (!loaded) {
        TReaderSink<std::remove_reference_t<TAfterLine>> sink(reader, enc, afterLine);
        loaded = ReadTextLinesTo(fn, sink, &enc, kTextReadChunk);
    }
    if (!*loaded) return false;
    d.MojiCode = enc == TTextEncoding::Utf8;
    return true;
}

}  // namespace

bool TJGdata::OpenTempFile(const std::u16string& fn) {
    MojiCode = false;
    if (!ExistFile(fn)) return false;
    try {
        TTextEncoding enc = TTextEncoding::Ansi;
        return ReadExchange(*this, fn, enc, [] {});
    } catch (...) {
        // Only running out of memory can get here; the library throws nothing.
        return false;
    }
}

bool TJGdata::OpenTempFileInParts(const std::u16string& fn, int32_t partEntities,
                                  const std::function<void(const TJGdata&)>& onPart) {
    MojiCode = false;
    if (!ExistFile(fn)) return false;
    try {
        const int32_t part = partEntities < 1 ? 1 : partEntities;
        TTextEncoding enc = TTextEncoding::Ansi;
        // A line adds at most one entity, so a part holds just `part` of them.
        const bool read = ReadExchange(*this, fn, enc, [&] {
            if (EntN < part) return;
            MojiCode = enc == TTextEncoding::Utf8;
            onPart(*this);
            jww::detail::EmptyEntities(*this);
        });
        if (!read) return false;
        onPart(*this);
        return true;
    } catch (...) {
        // Out of memory, or onPart gave up: the library lets nothing through.
        return false;
    }
}
