// The picture of any store: the input is either an exchange file (first
// byte even) or a run of adder calls with raw doubles, NaN and infinities
// included (first byte odd); its last bytes choose the views, the highlight
// and the pointer, and whether texts are drawn from glyphs or as boxes.
// Every view draws without a crash or a hang, the same pixels in one band
// as in three, the hit test answers an entry or none, and the SVG is whole.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "picture/Picture.h"
#include "picture/SvgWriter.h"
#include "picture/ViewState.h"

namespace {

// Reads values off the input, front to back; zeros once it runs out.
class TBytes {
public:
    TBytes(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    bool Left() const { return at_ < n_; }
    uint8_t U8() { return at_ < n_ ? p_[at_++] : 0; }
    double Real() {
        // Mostly small numbers of a drawing; sometimes any bit pattern.
        const uint8_t how = U8();
        if (how < 200) return (static_cast<int32_t>(U8()) - 128) * 8.0 + U8() / 16.0;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | U8();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    int32_t Int() { return static_cast<int32_t>(static_cast<int8_t>(U8())); }

private:
    const uint8_t* p_;
    std::size_t n_;
    std::size_t at_ = 0;
};

void AddEntities(TJGdata& d, TBytes& b) {
    for (int32_t n = 0; b.Left() && n < 400; ++n) {
        switch (b.U8() % 20) {
            case 0: d.A_Line(b.Real(), b.Real(), b.Real(), b.Real()); break;
            case 1: d.A_Circle(b.Real(), b.Real(), b.Real()); break;
            case 2:
                d.A_Arc(b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real());
                break;
            case 3: {
                std::u16string t(b.U8() % 8 + 1, u'字');
                t[0] = static_cast<char16_t>(b.U8() << 8 | b.U8());
                d.A_Text(b.Int(), b.Real(), b.Real(), b.Real(), b.Real(), t);
                break;
            }
            case 4: d.A_Ten(b.Real(), b.Real()); break;
            case 5: d.A_Mark(b.Real(), b.Real(), b.Real(), b.Real(), b.Int()); break;
            case 6:
                d.A_Dim(b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(),
                        b.Real(), u"");
                break;
            case 7: d.A_Solid2(b.Real(), b.Real(), b.Real(), b.Real()); break;
            case 8: d.A_Solid3(b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real()); break;
            case 9:
                d.A_Solid4(b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(),
                           b.Real());
                break;
            case 10:
                d.A_SolidC(b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(),
                           b.Int() % 2 == 0 ? 0 : 5);
                break;
            case 11:
                d.A_SolidD(b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(),
                           100);
                break;
            case 12:
                d.A_SolidO(b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(),
                           b.Real());
                break;
            case 13:
                d.A_SolidG(b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(), b.Real(),
                           b.Real());
                break;
            case 14: d.A_Col(b.Int(), 0); break;
            case 15: d.A_Ltp(b.Int(), 0); break;
            case 16: d.A_Wid(b.Int() * 100); break;
            case 17:
                d.A_LGrp(b.Int() % 17);
                d.A_Lay(b.Int() % 17);
                break;
            case 18: d.A_SCol(b.Int() * 65793); break;
            default: d.LGrpScale[b.U8() % 16] = b.Real(); break;
        }
    }
}

}  // namespace

// The picture splits its work by the processors it may use, and hands
// parts to threads that look for work a while before they sleep: on all
// fifteen processors of a loaded machine an input's few small pictures
// waited for threads far longer than they took to draw (6 inputs a
// second; 30 on two processors, as on one). Two: the bands drawn at once
// still run on threads of their own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzcheck::LimitProcessors(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The last 24 bytes steer the pictures; the rest is the drawing.
    const std::size_t steer = size > 25 ? 24 : 0;
    TBytes s(data + size - steer, steer);
    TJGdata d;
    if (data[0] % 2 == 0) {
        const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1 - steer);
        d.OpenTempFile(fuzzcheck::InputFile(bytes));
    } else {
        TBytes b(data + 1, size - 1 - steer);
        AddEntities(d, b);
    }

    picture::TPicture pic(d);
    const int32_t w = 1 + s.U8() % 96, h = 1 + s.U8() % 80;
    std::vector<picture::TView> views{picture::FitView(pic.Extent(), w, h)};
    views.push_back(
        picture::ZoomAbout(views[0], s.U8() % 100, s.U8() % 80, std::exp2(s.Int() / 4.0)));
    views.push_back(picture::Pan(views[1], s.Int() * 3.0, s.Int() * 3.0));
    if (s.U8() % 2 == 0) {
        std::vector<int32_t> lit;
        for (int32_t m = 0; m < d.EntN; ++m)
            if ((m + s.U8()) % 3 == 0) lit.push_back(m);
        pic.SetHighlight(lit);
    }
    // Texts drawn from glyphs (the picture's own), or every text drawn as
    // its box.
    const uint8_t how = s.U8();
    const bool plain = how % 2 == 0, lettered = how / 2 % 2 == 0;
    for (const picture::TView& v : views) {
        std::vector<picture::TPixel> one(static_cast<std::size_t>(v.width) *
                                         static_cast<std::size_t>(v.height));
        std::vector<picture::TPixel> three(one.size());
        picture::TDrawOptions o;
        o.plain = plain;
        if (!lettered) o.minTextPx = 1e300;
        o.marked = d.EntN > 0 ? s.U8() % d.EntN : -1;
        o.threads = 1;
        // Afresh: a view moved by whole pixels from the last one would move
        // the kept pixels, which may differ from a fresh picture by a pixel's
        // rounding (picture_test compares the two).
        pic.Invalidate();
        pic.Draw(v, o, one.data(), v.width);
        o.threads = 3;
        pic.Invalidate();
        pic.Draw(v, o, three.data(), v.width);
        FUZZ_CHECK(one == three, "the same pixels in one band and in three");
        const int32_t hit = pic.HitTest(v, s.U8() % (v.width + 1), s.U8() % (v.height + 1));
        FUZZ_CHECK(hit >= -1 && hit < d.EntN, "the hit test answers an entry or none");
    }
    // The zoomed view, then the same moved by whole pixels: the kept
    // pixels are moved and only the strips that come in are drawn.
    {
        std::vector<picture::TPixel> pixels(static_cast<std::size_t>(w) *
                                            static_cast<std::size_t>(h));
        picture::TDrawOptions o;
        o.plain = plain;
        if (!lettered) o.minTextPx = 1e300;
        o.threads = 3;
        pic.Invalidate();
        pic.Draw(views[1], o, pixels.data(), w);
        pic.Draw(views[2], o, pixels.data(), w);
    }
    picture::TViewState vs;
    vs.Resize(w, h);
    vs.Fit(pic);
    for (int i = 0; i < 3; ++i) {
        vs.Step(pic, 1);
        FUZZ_CHECK(vs.view.Valid(), "stepping keeps a view that can be drawn");
    }

    picture::TSvgOptions so;
    so.view = views[s.U8() % 3];
    so.plain = plain;
    so.highlight = pic.Highlighting() ? &pic.Highlighted() : nullptr;
    std::string svg;
    FUZZ_CHECK(picture::WriteSvg(d, so,
                                 [&svg](std::string_view p) {
                                     svg.append(p);
                                     return true;
                                 }),
               "the SVG is written");
    FUZZ_CHECK(svg.size() >= 7 && svg.compare(svg.size() - 7, 7, "</svg>\n") == 0,
               "the SVG is whole");
    return 0;
}
