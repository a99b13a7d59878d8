#include "picture/SvgWriter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "picture/BandPlan.h"
#include "picture/Bounds.h"
#include "picture/EntityShapes.h"
#include "picture/Records.h"
#include "picture/Style.h"
#include "picture/TextLayout.h"
#include "util/CodePage.h"
#include "util/platform/Processors.h"

namespace picture {

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;
// One past the last real slot, 15 * 16 + 15 = 255, so these entries sort after all layers.
constexpr int32_t kOtherSlot = 256;  // layer groups or layers outside 0..15
constexpr int32_t kLitWiden = 1;     // as the pixel picture widens highlighted lines

// The document, handed on a megabyte at a time.
class TOut {
public:
    // Spill is called between layers only, so the string can pass kPiece; the extra 64 KB saves a
    // reallocation when the overrun is small.
    explicit TOut(const std::function<bool(std::string_view)>& sink) : sink_(sink) {
        s.reserve(kPiece + 65536);
    }
    std::string s;
    // Hands the string on once it has reached kPiece, or whatever is left when `all` is set. After
    // the sink has answered false it is not called again, and every later call answers false.
    bool Spill(bool all = false) {
        if (ok_ && (s.size() >= kPiece || (all && !s.empty()))) {
            ok_ = sink_(s);
            s.clear();
        }
        return ok_;
    }
    bool Ok() const { return ok_; }

private:
    // Kept by reference, so the sink must outlive this object.
    const std::function<bool(std::string_view)>& sink_;
    bool ok_ = true;
};

// Numbers to a fixed number of decimals, without trailing zeros, the
// digits formed in a buffer of their own and added to the text at once (a
// picture of a million entities writes some ten million numbers).
class TNumbers {
public:
    explicit TNumbers(int32_t decimals)
        : decimals_(std::clamp(decimals, 0, 9)), pow_(std::pow(10.0, decimals_)) {}
    void Put(std::string& out, double v) const {
        char buf[kBuf];
        bool negative = false;
        const char* p = Format(buf, v, negative);
        out.append(p, static_cast<std::size_t>(buf + kBuf - p));
    }
    // A coordinate in whole units of the last decimal kept (a thousandth of
    // a pixel): path data is written in these, so that a relative step is
    // the difference of two whole numbers and the steps of a long path add
    // up to exactly where each point lies.
    int64_t Units(double v) const {
        const double f = v * pow_;
        return static_cast<int64_t>(f >= 0 ? f + 0.5 : f - 0.5);
    }
    // A number of units in path data, in its shortest form: no zeros after
    // the last decimal, none before the point (".5", "-.25"), and a blank
    // before it only where it would otherwise run into the number before
    // (a sign, or a point after a number that has one, parts them).
    void PutUnits(std::string& out, int64_t u) const {
        char buf[kBuf];
        char* end = buf + kBuf;
        const bool negative = u < 0;
        auto a = static_cast<uint64_t>(negative ? -u : u);
        char* p = end;
        bool any = false;
        for (int32_t i = 0; i < decimals_; ++i, a /= 10) {
            const auto digit = static_cast<char>('0' + a % 10);
            if (any || digit != '0') {
                *--p = digit;
                any = true;
            }
        }
        if (any) *--p = '.';
        if (a != 0 || !any) {
            do {
                *--p = static_cast<char>('0' + a % 10);
                a /= 10;
            } while (a != 0);
        }
        if (negative) {
            *--p = '-';
        } else if (!out.empty() && NeedsBlank(out, *p)) {
            *--p = ' ';
        }
        out.append(p, static_cast<std::size_t>(end - p));
    }

private:
    static constexpr int32_t kBuf = 48;

    // Whether a number starting with `first` ('.' or a digit) would read as
    // part of the number that ends `out`.
    static bool NeedsBlank(const std::string& out, char first) {
        const char last = out.back();
        if (!(last >= '0' && last <= '9') && last != '.') return false;  // a command letter
        if (first != '.') return true;
        // A point parts them only when the number before has one already.
        for (std::size_t i = out.size(); i-- > 0;) {
            const char c = out[i];
            if (c == '.') return false;
            if (!(c >= '0' && c <= '9')) return true;
        }
        return true;
    }

    // The number's text at the end of buf[kBuf], with room for one more
    // character before it; its start.
    char* Format(char (&buf)[kBuf], double v, bool& negative) const {
        char* end = buf + kBuf;
        const double f = v * pow_;
        if (!(std::fabs(f) < 9e15)) {
            // Huge or not finite: the shortest form that reads back the same.
            char tmp[32];
            char* e = std::to_chars(tmp, tmp + sizeof tmp, v).ptr;
            const auto n = static_cast<std::size_t>(e - tmp);
            std::copy(tmp, e, end - n);
            negative = f < 0;
            return end - n;
        }
        // To the nearest, halves away from zero.
        const auto n = static_cast<int64_t>(f >= 0 ? f + 0.5 : f - 0.5);
        negative = n < 0;
        auto u = static_cast<uint64_t>(negative ? -n : n);
        char* p = end;
        bool any = false;  // a decimal kept: the zeros after it are dropped
        for (int32_t i = 0; i < decimals_; ++i, u /= 10) {
            const auto digit = static_cast<char>('0' + u % 10);
            if (any || digit != '0') {
                *--p = digit;
                any = true;
            }
        }
        if (any) *--p = '.';
        do {
            *--p = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (negative) *--p = '-';
        return p;
    }

    int32_t decimals_;
    double pow_;
};

// Writes the shortest text that reads back as the same double; the angles passed here are rounded
// to six decimals first, so they stay short.
void PutFull(std::string& out, double v) {
    char buf[32];
    auto* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end);
}

void PutColour(std::string& out, TPixel c) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '#';
    // Starts at bit 20 and so leaves out the alpha byte: 0xFFFF0066 gives "#ff0066".
    for (int s = 20; s >= 0; s -= 4) out += kHex[c >> s & 0xF];
}

// Text for XML: the markup characters escaped, and characters XML cannot
// hold (controls, U+FFFE, U+FFFF) as U+FFFD.
void PutText(std::string& out, std::u16string_view t) {
    // Replaced while still UTF-16, where each of these characters is a single unit.
    std::u16string clean;
    clean.reserve(t.size());
    for (char16_t c : t) {
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
            c = 0xFFFD;
        clean += c;
    }
    std::string u;
    Utf16ToUtf8(clean, u);
    // Escaping byte by byte is sound in UTF-8, since the bytes of a multi-byte character are all
    // 0x80 or above and cannot equal a markup character. The quote is escaped because names also
    // go into attribute values.
    for (char c : u) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
}

// The dash pattern's runs, in pixels, for stroke-dasharray: on, off, ...
std::string DashArray(TDash d) {
    // Walks the 32 bits from bit 0 and counts equal neighbours. The chain pattern gives "20 4 4
    // 4"; a pattern whose bit 0 is clear starts with a run of 0, so that the first number is still
    // a drawn one.
    std::string s;
    int32_t at = 0;
    bool on = true;
    while (at < 32) {
        int32_t n = 0;
        while (at < 32 && ((d >> at & 1) != 0) == on) {
            ++n;
            ++at;
        }
        if (!s.empty()) s += ' ';
        s += std::to_string(n);
        on = !on;
    }
    if (!on) s += " 0";  // an odd count would swap dashes and gaps on the next round
    return s;
}

// Texts of layers written already, emptied and kept with their room for
// the next layer's: a layer's paths run to megabytes, and room taken anew
// for each is room the system clears anew, page by page.
struct TSpare {
    std::vector<std::string> strings;
    std::string Take() {
        if (strings.empty()) return {};
        std::string t = std::move(strings.back());
        strings.pop_back();
        return t;
    }
    void Give(std::string& t) {
        t.clear();
        strings.push_back(std::move(t));
    }
};

// One <path> of a layer: a stroke style or a fill colour, lit or not.
struct TBatch {
    bool fill = false;
    bool lit = false;
    TPixel colour = 0;
    int32_t width = 1;
    TDash dash = kSolid;
    bool dot = false;  // squares of `width` pixels about each point (zero-length pieces)
    std::string d;
    // Where the path data in `d` has its pen, in units: the end of the last
    // command, the start of its subpath, and the command that a bare pair of
    // numbers would continue ('l' after a move or a line, 'a', 'h', 'v';
    // 0 after a close or at the start).
    int64_t x = 0, y = 0, sx = 0, sy = 0;
    char mode = 0;
};

// Texts of one colour in a layer.
struct TTextBatch {
    TPixel colour = 0;
    bool lit = false;
    std::string elements;
};

// Path data are written relative to the pen, so that a shape costs the
// size of its steps, not of its place in the picture. Points this far out
// of the picture (in pixels) are first cut to it: past them nothing shows,
// and their units stay far within what a whole number of 64 bits holds.
constexpr double kFarPx = 1e9;

// A straight piece cut to the square of kFarPx about the picture (Liang and
// Barsky); false when nothing of it lies within.
bool ClipFar(double& x0, double& y0, double& x1, double& y1) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, x0 + kFarPx) || !edge(dx, kFarPx - x0) || !edge(-dy, y0 + kFarPx) ||
        !edge(dy, kFarPx - y0))
        return false;
    const double ax = x0, ay = y0;
    if (t1 < 1) x1 = ax + t1 * dx, y1 = ay + t1 * dy;
    if (t0 > 0) x0 = ax + t0 * dx, y0 = ay + t0 * dy;
    return true;
}

bool Near(double x, double y) { return std::fabs(x) <= kFarPx && std::fabs(y) <= kFarPx; }

// Twice the area of a ring, positive when it runs counterclockwise with the
// y axis up (as the path data has it).
double RingArea(const TPoint* p, int32_t n) {
    double a = 0;
    for (int32_t i = 0, j = n - 1; i < n; j = i++) a += (p[j].x - p[i].x) * (p[j].y + p[i].y);
    return a;
}

// Whether pieces a-b and c-d cross at a point inside both.
bool Cross(TPoint a, TPoint b, TPoint c, TPoint d, TPoint& at) {
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    if (!(std::fabs(den) > 0)) return false;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
    const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
    if (!(t > 0 && t < 1 && u > 0 && u < 1)) return false;
    at = {a.x + t * rx, a.y + t * ry};
    return true;
}

// The shapes of EntityShapes, written as path data in picture pixels with
// the y axis up.
//
// Fills of one colour share a path under the nonzero rule, each ring turned
// counterclockwise (a ring's hole clockwise): overlapping fills then stay
// filled where they overlap, each area filled as the pixel picture fills it
// on its own (by the even-odd rule), and one path still holds them all. A
// four-corner solid whose sides cross is the two triangles it fills.
struct TSvgShapes {
    static constexpr bool kOutlineFills = false;  // a fill is exact here

    const TView& v;
    const TNumbers& num;
    std::vector<TBatch>& batches;
    bool dimOthers = false;
    bool lit = false;
    std::size_t last = 0;  // the batch written last
    TSpare* spare = nullptr;

    // Picture pixels with the y axis up (the root group flips it).
    double WX(double px) const { return px; }
    // Undone by the root matrix: in a picture 100 high, pixel row 30 is written as 70 and shown at
    // 30 again.
    double WY(double py) const { return v.height - py; }

    TPixel Shown(TPixel c) const { return lit ? kHighlight : dimOthers ? Dimmed(c) : c; }
    TBatch& Batch(bool fill, TPixel colour, int32_t width, TDash dash, bool dot = false) {
        const TPixel c = Shown(colour);
        if (lit) width += dot ? kHighlightDotGrow : kLitWiden;
        if (fill) {
            width = 0;
            dash = kSolid;
        }
        // Entities one after another mostly share their style: the last
        // batch first.
        auto same = [&](const TBatch& b) {
            return b.fill == fill && b.lit == lit && b.colour == c && b.width == width &&
                   b.dash == dash && b.dot == dot;
        };
        if (last < batches.size() && same(batches[last])) return batches[last];
        for (std::size_t i = 0; i < batches.size(); ++i) {
            if (same(batches[i])) {
                last = i;
                return batches[i];
            }
        }
        last = batches.size();
        TBatch b;
        b.fill = fill;
        b.lit = lit;
        b.colour = c;
        b.width = width;
        b.dash = dash;
        b.dot = dot;
        b.d = spare->Take();
        batches.push_back(std::move(b));
        return batches.back();
    }

    // ---- path data, relative to the pen ----
    void Command(TBatch& b, char c) const {
        if (b.mode != c) b.d += c;
        b.mode = c;
    }
    // The pen to (x, y), in units; a new subpath unless it is there already
    // (a piece that goes on from the last one's end needs no move).
    void MoveTo(TBatch& b, int64_t x, int64_t y) const {
        if (b.mode != 0 && b.mode != 'z' && x == b.x && y == b.y) return;
        b.d += 'm';
        num.PutUnits(b.d, x - b.x);
        num.PutUnits(b.d, y - b.y);
        b.mode = 'l';  // a pair after a move is a line
        b.x = b.sx = x;
        b.y = b.sy = y;
    }
    void LineTo(TBatch& b, int64_t x, int64_t y) const {
        if (y == b.y && x != b.x) {
            Command(b, 'h');
            num.PutUnits(b.d, x - b.x);
        } else if (x == b.x && y != b.y) {
            Command(b, 'v');
            num.PutUnits(b.d, y - b.y);
        } else {
            Command(b, 'l');
            num.PutUnits(b.d, x - b.x);
            num.PutUnits(b.d, y - b.y);
        }
        b.x = x;
        b.y = y;
    }
    void Close(TBatch& b) const {
        b.d += 'z';
        b.mode = 'z';
        b.x = b.sx;
        b.y = b.sy;
    }

    void Seg(const TPen& p, double x0, double y0, double x1, double y1, double) {
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
            return;
        x0 = WX(x0), y0 = WY(y0), x1 = WX(x1), y1 = WY(y1);
        if (!ClipFar(x0, y0, x1, y1)) return;
        const int64_t ux0 = num.Units(x0), uy0 = num.Units(y0);
        const int64_t ux1 = num.Units(x1), uy1 = num.Units(y1);
        if (ux1 == ux0 && uy1 == uy0) {
            // Shorter than a unit: a dot of the pen's width, as the pixel
            // picture draws it (a renderer draws nothing of a piece of no
            // length).
            DotAt(p.colour, x0, y0, p.width);
            return;
        }
        TBatch& b = Batch(false, p.colour, p.width, p.dash);
        MoveTo(b, ux0, uy0);
        LineTo(b, ux1, uy1);
    }
    void Arc(const TPen& p, const TEllipse& e, double t0, double sweep) {
        if (!e.Finite() || !std::isfinite(t0) || !std::isfinite(sweep)) return;
        // The ellipse with the y axis up.
        const double ax = e.ax, ay = -e.ay, bx = e.bx, by = -e.by;
        const double cx = WX(e.cx), cy = WY(e.cy);
        const double rx = std::sqrt(ax * ax + ay * ay), ry = std::sqrt(bx * bx + by * by);
        auto at = [&](double t, double& x, double& y) {
            x = cx + ax * std::cos(t) + bx * std::sin(t);
            y = cy + ay * std::cos(t) + by * std::sin(t);
        };
        sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);
        const bool far = !(Near(cx, cy) && rx < kFarPx && ry < kFarPx);
        if (far || !(rx > 0 && ry > 0 && std::isfinite(rx) && std::isfinite(ry) &&
                     rx * 1e-12 < ry && ry * 1e-12 < rx)) {
            // Flat, or reaching far out: the pieces, as the pixel picture
            // takes them (near the picture only).
            const TBox box = far ? FillBox() : TBox{-1e300, -1e300, 1e300, 1e300};
            TraceArc(e, t0, sweep, box,
                     [&](double x0, double y0, double x1, double y1, bool, double) {
                         Seg(p, x0, y0, x1, y1, 0);
                     });
            return;
        }
        TBatch& b = Batch(false, p.colour, p.width, p.dash);
        double x = 0, y = 0;
        at(t0, x, y);
        MoveTo(b, num.Units(x), num.Units(y));
        // Counterclockwise in the drawing when b is a quarter turn after a.
        const bool ccw = (ax * by - ay * bx > 0) == (sweep > 0);
        const int64_t urx = num.Units(rx), ury = num.Units(ry);
        // A circle's turn is no matter.
        const double rot =
            urx == ury ? 0 : std::round(std::atan2(ay, ax) * (180 / kPi) * 1e6) / 1e6;
        const int32_t halves = std::fabs(sweep) > kPi * (1 - 1e-9) ? 2 : 1;
        for (int32_t h = 1; h <= halves; ++h) {
            at(t0 + sweep * h / halves, x, y);
            const int64_t ux = num.Units(x), uy = num.Units(y);
            Command(b, 'a');
            num.PutUnits(b.d, urx);
            num.PutUnits(b.d, ury);
            b.d += ' ';
            PutFull(b.d, rot);
            b.d += halves == 1 && std::fabs(sweep) > kPi ? " 1" : " 0";
            b.d += ccw ? " 1" : " 0";
            num.PutUnits(b.d, ux - b.x);
            num.PutUnits(b.d, uy - b.y);
            b.x = ux;
            b.y = uy;
        }
    }
    // One ring, run forwards or backwards, its points already with the y
    // axis up and near the picture.
    void Ring(TBatch& b, const TPoint* pts, int32_t n, bool backwards) const {
        if (n <= 0) return;
        for (int32_t k = 0; k < n; ++k) {
            const TPoint& q = pts[backwards ? n - 1 - k : k];
            const int64_t x = num.Units(q.x), y = num.Units(q.y);
            if (k == 0) {
                b.mode = 0;  // every ring a subpath of its own
                MoveTo(b, x, y);
            } else if (x != b.x || y != b.y) {
                LineTo(b, x, y);
            }
        }
        Close(b);
    }
    void Fill(TPixel c, const TPoint* pts, const int32_t* rings, int32_t ringCount) {
        // The rings with the y axis up, cut to the far square where they
        // reach beyond it, their areas.
        thread_local std::vector<TPoint> up;
        thread_local std::vector<int32_t> sizes;
        thread_local std::vector<double> areas;
        up.clear();
        sizes.clear();
        areas.clear();
        for (int32_t r = 0; r < ringCount; ++r) {
            const int32_t n = rings[r];
            const std::size_t from = up.size();
            bool far = false;
            for (int32_t i = 0; i < n; ++i) {
                const double x = WX(pts[i].x), y = WY(pts[i].y);
                if (!std::isfinite(x) || !std::isfinite(y)) continue;
                far = far || !Near(x, y);
                up.push_back({x, y});
            }
            pts += n;
            if (far) CutToFar(up, from);
            sizes.push_back(static_cast<int32_t>(up.size() - from));
            areas.push_back(RingArea(up.data() + from, sizes.back()));
        }
        TBatch& b = Batch(true, c, 0, kSolid);
        // The ring of the largest area counterclockwise, the others (the
        // hole of a ring) the other way.
        std::size_t outer = 0;
        for (std::size_t r = 1; r < areas.size(); ++r)
            if (std::fabs(areas[r]) > std::fabs(areas[outer])) outer = r;
        const TPoint* q = up.data();
        for (std::size_t r = 0; r < sizes.size(); ++r) {
            const int32_t n = sizes[r];
            TPoint at;
            if (sizes.size() == 1 && n == 4 &&
                (Cross(q[0], q[1], q[2], q[3], at) || Cross(q[1], q[2], q[3], q[0], at))) {
                // Sides that cross: the two triangles on either side.
                const bool first = Cross(q[0], q[1], q[2], q[3], at);
                const TPoint t1[3] = {q[0], at, q[3]}, t2[3] = {at, q[1], q[2]};
                const TPoint u1[3] = {q[1], at, q[0]}, u2[3] = {at, q[2], q[3]};
                for (const TPoint* t : {first ? t1 : u1, first ? t2 : u2})
                    Ring(b, t, 3, RingArea(t, 3) < 0);
            } else {
                const bool ccw = r == outer;
                Ring(b, q, n, (areas[r] < 0) == ccw);
            }
            q += n;
        }
    }
    // Cuts the ring up[from..] to the far square (Sutherland and Hodgman).
    static void CutToFar(std::vector<TPoint>& up, std::size_t from) {
        std::vector<TPoint> in(up.begin() + static_cast<std::ptrdiff_t>(from), up.end()), out;
        for (int side = 0; side < 4 && !in.empty(); ++side) {
            const auto inside = [side](const TPoint& p) {
                switch (side) {
                    case 0: return p.x >= -kFarPx;
                    case 1: return p.x <= kFarPx;
                    case 2: return p.y >= -kFarPx;
                    default: return p.y <= kFarPx;
                }
            };
            const auto cut = [side](const TPoint& a, const TPoint& b) {
                const double edge = side == 0 || side == 2 ? -kFarPx : kFarPx;
                const double t = side < 2 ? (edge - a.x) / (b.x - a.x) : (edge - a.y) / (b.y - a.y);
                return side < 2 ? TPoint{edge, a.y + t * (b.y - a.y)}
                                : TPoint{a.x + t * (b.x - a.x), edge};
            };
            out.clear();
            for (std::size_t i = 0; i < in.size(); ++i) {
                const TPoint& a = in[(i + in.size() - 1) % in.size()];
                const TPoint& b = in[i];
                if (inside(b)) {
                    if (!inside(a)) out.push_back(cut(a, b));
                    out.push_back(b);
                } else if (inside(a)) {
                    out.push_back(cut(a, b));
                }
            }
            in.swap(out);
        }
        up.resize(from);
        up.insert(up.end(), in.begin(), in.end());
    }
    // A dot is a square of its size about its point, as the pixel picture
    // draws it: a piece as long as its size, stroked as wide (a stroke that
    // scales, as a fill would), half the path data of its outline filled.
    void Dot(TPixel c, double x, double y, int32_t size) { DotAt(c, WX(x), WY(y), size); }
    void DotAt(TPixel c, double wx, double wy, int32_t size) {
        if (!std::isfinite(wx) || !std::isfinite(wy) || !Near(wx, wy) || size <= 0) return;
        TBatch& b = Batch(false, c, size, kSolid, true);
        const int64_t s = num.Units(b.width);
        MoveTo(b, num.Units(wx) - s / 2, num.Units(wy));
        Command(b, 'h');
        num.PutUnits(b.d, s);
        b.x += s;
    }
    // A filled ellipse (a filled round mark): two halves of its outline,
    // counterclockwise as every fill of a shared path runs.
    void FillEllipse(TPixel c, const TEllipse& e) {
        if (!e.Finite()) return;
        const double ax = e.ax, ay = -e.ay, bx = e.bx, by = -e.by;
        const double cx = WX(e.cx), cy = WY(e.cy);
        const double rx = std::sqrt(ax * ax + ay * ay), ry = std::sqrt(bx * bx + by * by);
        if (!(Near(cx, cy) && rx < kFarPx && ry < kFarPx && rx > 0 && ry > 0 && rx * 1e-12 < ry &&
              ry * 1e-12 < rx)) {
            std::array<TPoint, 24> ring;
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const double t = 2 * kPi * static_cast<double>(i) / ring.size();
                ring[i] = {e.X(t), e.Y(t)};
            }
            const auto n = static_cast<int32_t>(ring.size());
            Fill(c, ring.data(), &n, 1);
            return;
        }
        TBatch& b = Batch(true, c, 0, kSolid);
        b.mode = 0;
        MoveTo(b, num.Units(cx + ax), num.Units(cy + ay));
        const int64_t urx = num.Units(rx), ury = num.Units(ry);
        const double rot =
            urx == ury ? 0 : std::round(std::atan2(ay, ax) * (180 / kPi) * 1e6) / 1e6;
        for (const double sign : {-1.0, 1.0}) {
            const int64_t ux = num.Units(cx + sign * ax), uy = num.Units(cy + sign * ay);
            Command(b, 'a');
            num.PutUnits(b.d, urx);
            num.PutUnits(b.d, ury);
            b.d += ' ';
            PutFull(b.d, rot);
            // The positive way round with the y axis up: counterclockwise.
            b.d += " 0 1";
            num.PutUnits(b.d, ux - b.x);
            num.PutUnits(b.d, uy - b.y);
            b.x = ux;
            b.y = uy;
        }
        Close(b);
    }
    void Symbol(double, double, double) {}
    bool Listed(double) const { return true; }  // texts are <text> elements
    void TextBox(const TPen&, const TPoint (&)[4]) {}
    TBox FillBox() const { return {-16.0, -16.0, v.width + 16.0, v.height + 16.0}; }
};

struct TWriter {
    const TJGdata& jg;
    const TSvgOptions& o;
    TOut& out;
    TStyle style;
    TNumbers num;
    // One bit for each order-list entry, 64 to a word; filled at the start of Run.
    std::vector<uint64_t> litBits;

    TWriter(const TJGdata& j, const TSvgOptions& opt, TOut& w, int32_t decimals)
        : jg(j), o(opt), out(w), style(j), num(decimals) {}

    bool Lit(int32_t m) const {
        // Entry 70 is bit 6 of word 1. The size test comes first and answers false for entries
        // past the end, and for negative ones, which become huge as size_t.
        return static_cast<std::size_t>(m) / 64 < litBits.size() &&
               (litBits[static_cast<std::size_t>(m) / 64] >> (m % 64) & 1) != 0;
    }

    // A text element in a group flipped back upright: at (x, -y), turned
    // by the drawing's angle the other way round.
    void PutTextElement(std::string& s, double x, double y, double angle, double height,
                        double length, std::u16string_view text) const {
        // For angle 90 at (10, 20) this gives x="10" y="-20" and rotate(-90 10 -20), turning about
        // the text's own start.
        s += "<text x=\"";
        num.Put(s, x);
        s += "\" y=\"";
        num.Put(s, -y);
        s += "\" font-size=\"";
        num.Put(s, height);
        s += '"';
        // Stretches or squeezes the glyphs to the laid-out length, whichever font the viewer
        // finds; with 0 the text keeps its natural width.
        if (length > 0) {
            s += " textLength=\"";
            num.Put(s, length);
            s += "\" lengthAdjust=\"spacingAndGlyphs\"";
        }
        if (angle != 0) {
            s += " transform=\"rotate(";
            PutFull(s, std::round(-angle * 1e6) / 1e6);
            s += ' ';
            num.Put(s, x);
            s += ' ';
            num.Put(s, -y);
            s += ")\"";
        }
        s += '>';
        PutText(s, text);
        s += "</text>";
    }

    std::string& TextBatch(TSpare& spare, std::vector<TTextBatch>& texts, TPixel colour, bool lit,
                           bool dim) const {
        const TPixel c = lit ? kHighlight : dim ? Dimmed(colour) : colour;
        for (TTextBatch& t : texts)
            if (t.colour == c && t.lit == lit) return t.elements;
        texts.push_back({c, lit, spare.Take()});
        return texts.back().elements;
    }

    void Text(TSpare& spare, std::vector<TTextBatch>& texts, const TJwwEntText& t, bool lit,
              bool dim) const {
        const TTextPlace p = PlaceText(jg, t);
        if (!p.valid || t.st.empty()) return;
        const TView& v = o.view;
        PutTextElement(TextBatch(spare, texts, style.Colour(t.att.Col), lit, dim), v.ToX(p.x),
                       v.height - v.ToY(p.y), std::atan2(p.uy, p.ux) * (180 / kPi),
                       p.height * v.scale, p.length * v.scale, t.st);
    }

    void BlockName(TSpare& spare, std::vector<TTextBatch>& texts, const TJwwEntBlk& b, bool lit,
                   bool dim) const {
        if (!std::isfinite(b.px) || !std::isfinite(b.py) || b.nam.empty()) return;
        const TView& v = o.view;
        PutTextElement(TextBatch(spare, texts, style.Colour(b.att.Col), lit, dim),
                       v.ToX(b.px) + kBlockPx / 2.0 + 3, v.height - v.ToY(b.py) - kBlockNamePx / 2,
                       0, kBlockNamePx, 0, b.nam);
    }

    static void PutBatches(std::string& s, const std::vector<TBatch>& batches, bool fills,
                           bool lit) {
        for (const TBatch& b : batches) {
            if (b.fill != fills || b.lit != lit || b.d.empty()) continue;
            s += "<path fill=\"";
            if (fills) {
                // Areas, in the picture's pixels: nothing of a stroke.
                PutColour(s, b.colour);
                s += '"';
            } else {
                s += "none\" stroke=\"";
                PutColour(s, b.colour);
                s += "\" stroke-width=\"" + std::to_string(b.width) + '"';
                if (b.dash != kSolid) s += " stroke-dasharray=\"" + DashArray(b.dash) + '"';
                // Lines keep their width at any zoom; dots are squares of
                // the picture's pixels, as fills are.
                if (!b.dot) s += " vector-effect=\"non-scaling-stroke\"";
            }
            s += " d=\"";
            s += b.d;
            s += "\"/>\n";
        }
    }

    static void PutTexts(std::string& s, const std::vector<TTextBatch>& texts, bool lit) {
        for (const TTextBatch& t : texts) {
            if (t.lit != lit || t.elements.empty()) continue;
            s += "<g class=\"text\" fill=\"";
            PutColour(s, t.colour);
            // Undoes the root group's flip, which would show the letters upside down;
            // PutTextElement negates y to match.
            s += "\" transform=\"scale(1 -1)\">";
            s += t.elements;
            s += "</g>\n";
        }
    }

    // The opening of layer group g's <g> (16: entities of no group 0..15).
    void OpenGroup(std::string& s, int32_t g, const char* suffix) const {
        // This group has no number or name to show; the suffix keeps its id distinct from its
        // highlighted copy's.
        if (g == 16) {
            s += "<g id=\"lg-other";
            s += suffix;
            s += "\" class=\"layer-group\" data-name=\"\"><title>other</title>\n";
            return;
        }
        const auto gi = static_cast<std::size_t>(g);
        // A list shorter than sixteen names leaves the others empty.
        const std::u16string name = gi < jg.LGrpName.size() ? jg.LGrpName[gi] : std::u16string();
        s += "<g id=\"lg" + std::to_string(g) + suffix + "\" class=\"layer-group\" data-group=\"" +
             std::to_string(g) + "\" data-name=\"";
        PutText(s, name);
        // The title shows the group as one hexadecimal digit, so group 10 is "[A]", while the id
        // and data-group keep the decimal number.
        s += "\"><title>[" + std::string(1, "0123456789ABCDEF"[g]) + "] ";
        PutText(s, name);
        s += "</title>\n";
    }

    // The opening of the <g> of layer slot g * 16 + l (kOtherSlot: no layer).
    void OpenLayer(std::string& s, int32_t slot, const char* suffix) const {
        if (slot == kOtherSlot) {
            s += "<g class=\"layer\">\n";
            return;
        }
        // Slot 18 is group 1, layer 2: id "ly1-2". LayName is one flat list indexed by the slot
        // itself.
        const int32_t g = slot / 16, l = slot % 16;
        const auto li = static_cast<std::size_t>(slot);
        const std::u16string name = li < jg.LayName.size() ? jg.LayName[li] : std::u16string();
        s += "<g id=\"ly" + std::to_string(g) + '-' + std::to_string(l) + suffix +
             "\" class=\"layer\" data-layer=\"" + std::to_string(l) + "\" data-name=\"";
        PutText(s, name);
        s += "\"><title>";
        s += "0123456789ABCDEF"[g];
        s += "\xEF\xBC\x8D";  // the fullwidth hyphen of the grids
        s += "0123456789ABCDEF"[l];
        s += ' ';
        PutText(s, name);
        s += "</title>\n";
    }

    // What one thread keeps from one layer to the next.
    struct TLayerWork {
        std::vector<TBatch> batches;
        std::vector<TTextBatch> texts;
        TSpare spare;
    };
    // A layer's <g> with its paths and texts, apart for its highlighted entities.
    struct TLayerText {
        std::string plain, lit;
    };

    // Forms the layer of `slot`: the entities order[start[slot]] ..
    // order[start[slot + 1] - 1].
    void Layer(TLayerWork& w, const TShapeContext& ctx, const std::vector<int32_t>& order,
               const std::vector<int32_t>& start, int32_t slot, TLayerText& outText) const {
        const bool dim = o.highlight != nullptr;
        for (TBatch& b : w.batches) w.spare.Give(b.d);
        for (TTextBatch& t : w.texts) w.spare.Give(t.elements);
        w.batches.clear();
        w.texts.clear();
        TSvgShapes shapes{o.view, num, w.batches, dim, false};
        shapes.spare = &w.spare;
        const int32_t from = start[static_cast<std::size_t>(slot)];
        const int32_t to = start[static_cast<std::size_t>(slot) + 1];
        for (int32_t k = from; k < to; ++k) {
            const int32_t m = order[static_cast<std::size_t>(k)];
            shapes.lit = Lit(m);
            VisitEntry(jg, m, [&](int32_t kind, const auto& rec) {
                using R = std::decay_t<decltype(rec)>;
                if (BoundsOf(jg, rec).Empty()) return;  // no place in the drawing
                TShapeOf<TSvgShapes>{ctx, shapes}(kind, rec);
                if constexpr (std::is_same_v<R, TJwwEntText>)
                    Text(w.spare, w.texts, rec, shapes.lit, dim);
                if constexpr (std::is_same_v<R, TJwwEntDim>)
                    Text(w.spare, w.texts, rec.txt, shapes.lit, dim);
                if constexpr (std::is_same_v<R, TJwwEntBlk>)
                    BlockName(w.spare, w.texts, rec, shapes.lit, dim);
            });
        }
        // Areas under lines, lines under texts.
        for (bool isLit : {false, true}) {
            bool any = false;
            for (const TBatch& b : w.batches) any = any || (b.lit == isLit && !b.d.empty());
            for (const TTextBatch& t : w.texts)
                any = any || (t.lit == isLit && !t.elements.empty());
            if (!any) continue;
            std::string& dst = isLit ? outText.lit : outText.plain;
            OpenLayer(dst, slot, isLit ? "-lit" : "");
            PutBatches(dst, w.batches, true, isLit);
            PutBatches(dst, w.batches, false, isLit);
            PutTexts(dst, w.texts, isLit);
            dst += "</g>\n";
        }
    }

    bool Run() {
        const TView& v = o.view;
        const bool dim = o.highlight != nullptr;
        const int32_t n =
            std::min<int32_t>(std::max(jg.EntN, 0), static_cast<int32_t>(jg.EntNo.size()));
        litBits.assign((static_cast<std::size_t>(n) + 63) / 64, 0);
        if (o.highlight != nullptr) {
            for (int32_t m : *o.highlight)
                if (m >= 0 && m < n)
                    litBits[static_cast<std::size_t>(m) / 64] |= uint64_t{1} << (m % 64);
        }

        // The entries written: the ones given, or every one.
        std::vector<int32_t> all;
        if (o.entries == nullptr) {
            all.resize(static_cast<std::size_t>(n));
            for (int32_t m = 0; m < n; ++m) all[static_cast<std::size_t>(m)] = m;
        }
        const std::vector<int32_t>& entries = o.entries != nullptr ? *o.entries : all;

        // The entries of each layer, in the order of the list.
        std::vector<int32_t> slotOf(entries.size(), -1);
        std::vector<int32_t> start(kOtherSlot + 2, 0);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const int32_t m = entries[k];
            if (m < 0 || m >= n) continue;
            int32_t slot = -1;
            VisitEntry(jg, m, [&](int32_t, const auto& rec) {
                const TJwwEntAttr& a = rec.att;
                slot = a.LGrp >= 0 && a.LGrp <= 15 && a.Lay >= 0 && a.Lay <= 15
                           ? a.LGrp * 16 + a.Lay
                           : kOtherSlot;
            });
            slotOf[k] = slot;
            if (slot >= 0) ++start[static_cast<std::size_t>(slot) + 1];
        }
        for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
        std::vector<int32_t> order(static_cast<std::size_t>(start.back()));
        {
            std::vector<int32_t> at(start.begin(), start.end() - 1);
            for (std::size_t k = 0; k < entries.size(); ++k) {
                const int32_t slot = slotOf[k];
                if (slot >= 0)
                    order[static_cast<std::size_t>(at[static_cast<std::size_t>(slot)]++)] =
                        entries[k];
            }
        }
        all = {};
        slotOf = {};

        std::string& s = out.s;
        s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        s += "<svg xmlns=\"http://www.w3.org/2000/svg\" "
             "xml:lang=\"ja\" width=\"" +
             std::to_string(v.width) + "\" height=\"" + std::to_string(v.height) +
             "\" viewBox=\"0 0 " + std::to_string(v.width) + ' ' + std::to_string(v.height) +
             "\">\n";
        if (!jg.ZumenFile.empty()) {
            s += "<title>";
            PutText(s, jg.ZumenFile);
            s += "</title>\n";
        }
        s +=
            "<style>text{font-family:\"Noto Sans CJK JP\",\"Source Han Sans JP\",\"Yu Gothic\","
            "\"Meiryo\",\"MS Gothic\",\"Hiragino Sans\",\"IPAexGothic\",\"TakaoGothic\",sans-serif;"
            "white-space:pre}</style>\n";
        s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
        // The one flip of the y axis: the content is in the picture's
        // pixels with y up, as the drawing has it.
        const std::string root = "matrix(1 0 0 -1 0 " + std::to_string(v.height) + ")";
        s += "<g id=\"drawing\" transform=\"" + root + "\">\n";

        // The layers' content is formed on every processor, a round of
        // layers at a time, and written in their order: forming the numbers
        // and texts is most of the work, and each layer is one of its own.
        const TShapeContext ctx(jg, v, style, o.plain);
        std::vector<int32_t> slots;
        for (int32_t slot = 0; slot <= kOtherSlot; ++slot)
            if (start[static_cast<std::size_t>(slot)] != start[static_cast<std::size_t>(slot) + 1])
                slots.push_back(slot);
        const unsigned cores = jww::platform::UsableProcessors();
        const int32_t threads = static_cast<int32_t>(std::clamp(cores, 1u, 64u));
        const std::size_t roundSize = static_cast<std::size_t>(threads);
        std::vector<TLayerWork> work(static_cast<std::size_t>(threads));
        std::vector<TLayerText> round(std::min(roundSize, slots.size()));
        // The highlighted entities go to a second set of the same groups,
        // written after all the rest, so that they lie over it.
        std::string lit;
        int32_t group = -1, litGroup = -1;  // the layer groups open
        for (std::size_t r0 = 0; r0 < slots.size(); r0 += roundSize) {
            const std::size_t count = std::min(roundSize, slots.size() - r0);
            std::atomic<std::size_t> next{0};
            std::exception_ptr fault;
            std::mutex faultMutex;
            TBandPlan::RunParts(static_cast<int32_t>(std::min<std::size_t>(threads, count)),
                                [&](int32_t part) {
                                    try {
                                        for (std::size_t i = next++; i < count; i = next++)
                                            Layer(work[static_cast<std::size_t>(part)], ctx, order,
                                                  start, slots[r0 + i], round[i]);
                                    } catch (...) {
                                        std::lock_guard<std::mutex> lock(faultMutex);
                                        fault = std::current_exception();
                                        next = count;
                                    }
                                });
            if (fault) std::rethrow_exception(fault);
            for (std::size_t i = 0; i < count; ++i) {
                const int32_t slot = slots[r0 + i];
                const int32_t g = slot == kOtherSlot ? 16 : slot / 16;
                for (bool isLit : {false, true}) {
                    std::string& text = isLit ? round[i].lit : round[i].plain;
                    if (text.empty()) continue;
                    std::string& dst = isLit ? lit : s;
                    int32_t& open = isLit ? litGroup : group;
                    if (open != g) {
                        if (open >= 0) dst += "</g>\n";
                        OpenGroup(dst, g, isLit ? "-lit" : "");
                        open = g;
                    }
                    dst += text;
                    text.clear();
                }
                if (!out.Spill()) return false;
            }
        }
        if (group >= 0) s += "</g>\n";
        if (litGroup >= 0) lit += "</g>\n";
        if (dim) {
            s += "<g id=\"highlight\" class=\"highlight\">\n";
            s += lit;
            s += "</g>\n";
        }
        s += "</g>\n";
        s += "</svg>\n";
        return out.Spill(true);
    }
};

}  // namespace

bool WriteSvg(const TJGdata& jg, const TSvgOptions& o,
              const std::function<bool(std::string_view)>& sink) {
    // A copy, so that the caller's options stay as they are when the view is replaced; the writer
    // refers to it and must not outlive it.
    TSvgOptions opt = o;
    // A view that is not valid is fitted to the whole drawing, at the width and height asked for.
    if (!opt.view.Valid()) opt.view = FitView(StoreExtent(jg), opt.view.width, opt.view.height);
    // Coordinates to a thousandth of a pixel.
    TOut out(sink);
    TWriter w(jg, opt, out, 3);
    return w.Run() && out.Ok();
}

}  // namespace picture
