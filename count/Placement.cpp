#include "count/Placement.h"

#include <algorithm>

#include "gaibu/read/TextDecode.h"
#include "gaibu/write/TextEncode.h"
#include "util/MyFunc.h"
#include "util/platform/Files.h"

using namespace jww::detail;

namespace {

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Rectangles in 64 bits, so that no value read from a file can overflow.
struct TBox {
    int64_t x, y, w, h;
};

TBox Overlap(const TBox& a, const TBox& b) {
    const int64_t l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    const int64_t r = std::min(a.x + a.w, b.x + b.w), btm = std::min(a.y + a.h, b.y + b.h);
    return {l, t, std::max<int64_t>(0, r - l), std::max<int64_t>(0, btm - t)};
}

int64_t Gap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    return a1 < b0 ? b0 - a1 : (b1 < a0 ? a0 - b1 : 0);
}

TScreenRect Rect(int64_t x, int64_t y, int64_t w, int64_t h) {
    return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
            static_cast<int32_t>(h)};
}

}  // namespace

std::u16string FolderOf(const std::u16string& exePath) {
    return exePath.substr(0, jww::platform::FolderLength(exePath));
}

std::u16string DatFileOf(const std::u16string& exePath) {
    // The extension starts at the last "." of the file name, if any.
    const std::size_t folder = jww::platform::FolderLength(exePath);
    const std::size_t dot = exePath.rfind(u'.');
    if (dot != std::u16string::npos && dot >= folder) return exePath.substr(0, dot) + u".dat";
    return exePath + u".dat";
}

TPlacement ReadPlacement(const std::u16string& datFile) {
    TPlacement p;
    if (!ExistFile(datFile)) return p;
    std::vector<std::u16string> lines;
    if (!LoadTextLines(datFile, lines)) return p;
    int32_t* const fields[4] = {&p.left, &p.top, &p.width, &p.height};
    for (std::size_t i = 0; i < lines.size() && i < 4; ++i) *fields[i] = TextToInt(lines[i]);
    return p;
}

void WritePlacement(const std::u16string& datFile, const TPlacement& p) {
    const std::vector<std::u16string> lines{IntToText(p.left), IntToText(p.top), IntToText(p.width),
                                            IntToText(p.height)};
    // The old file stays until the new one replaces it whole, so a save that
    // fails (a full disk, a folder it cannot write) or is cut short leaves
    // the last placement, never part of a file.
    ReplaceTextLines(datFile, lines, true);
}

TScreenRect UsablePlacement(int64_t left, int64_t top, int64_t width, int64_t height,
                            const std::vector<TScreenRect>& screens) {
    std::vector<TBox> areas;
    for (const TScreenRect& s : screens) {
        if (s.width > 0 && s.height > 0) areas.push_back({s.left, s.top, s.width, s.height});
    }
    int64_t w = std::max<int64_t>(width, kMinOuterWidth);
    int64_t h = std::max<int64_t>(height, kMinOuterHeight);
    if (areas.empty()) {
        w = std::min<int64_t>(w, kMaxOuterSize);
        h = std::min<int64_t>(h, kMaxOuterSize);
        return Rect(Clamp64(left, INT32_MIN / 2, INT32_MAX / 2),
                    Clamp64(top, INT32_MIN / 2, INT32_MAX / 2), w, h);
    }
    // A window far larger than the whole desktop has its buttons beyond it:
    // it gets the desktop's size. A maximised window's frame reaches a few
    // pixels past the screen's edges and keeps its size.
    int64_t dl = areas[0].x, dt = areas[0].y, dr = dl + areas[0].w, db = dt + areas[0].h;
    for (const TBox& a : areas) {
        dl = std::min(dl, a.x);
        dt = std::min(dt, a.y);
        dr = std::max(dr, a.x + a.w);
        db = std::max(db, a.y + a.h);
    }
    constexpr int64_t kFrameSlack = 64;
    if (w > dr - dl + kFrameSlack) w = std::max<int64_t>(dr - dl, kMinOuterWidth);
    if (h > db - dt + kFrameSlack) h = std::max<int64_t>(db - dt, kMinOuterHeight);

    const TBox want{left, top, w, h};
    for (const TBox& a : areas) {
        const TBox o = Overlap(want, a);
        if (o.w >= kMinOuterWidth && o.h >= kMinOuterHeight) return Rect(left, top, w, h);
    }
    // Out of sight: onto the nearest screen, whole, as close as it can be
    // to where it was meant to be.
    const TBox* best = &areas[0];
    double bestDist = -1;
    for (const TBox& a : areas) {
        const int64_t dx = Gap(want.x, want.x + want.w, a.x, a.x + a.w);
        const int64_t dy = Gap(want.y, want.y + want.h, a.y, a.y + a.h);
        // A placement file may hold any 32-bit values: gaps reach 2^33 and
        // their squares overflow 64 bits, so the comparison is in doubles
        // (exact for any gap a real screen shows).
        const double d = static_cast<double>(dx) * static_cast<double>(dx) +
                         static_cast<double>(dy) * static_cast<double>(dy);
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = &a;
        }
    }
    const int64_t nw = std::min(w, best->w);
    const int64_t nh = std::min(h, best->h);
    return Rect(Clamp64(left, best->x, best->x + best->w - nw),
                Clamp64(top, best->y, best->y + best->h - nh), nw, nh);
}
