#include "form/PictureForm.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "count/SelectionText.h"
#include "gaibu/write/AtomicFile.h"
#include "picture/SvgWriter.h"
#include "util/MyFunc.h"

namespace {

// How much a key or a notch of the wheel zooms.
constexpr double kZoomStep = 1.25;
// A pan key moves the picture by this part of its size.
constexpr int32_t kPanPart = 8;

}  // namespace

TPictureAction PictureActionOf(const TKeyPress& k) {
    if (k.alt) return TPictureAction::None;
    using A = TPictureAction;
    using K = TPictureKey;
    if (k.ctrl) {
        if (k.key == K::Letter && k.letter == u'C') return A::Copy;
        if (k.key == K::Letter && k.letter == u'S') return A::Save;
        return A::None;
    }
    switch (k.key) {
        case K::Letter:
            switch (k.letter) {
                case u'N': return k.shift ? A::Previous : A::Next;
                case u'P': return A::Previous;
                case u'F': return A::Fit;
                case u'L': return A::TogglePlain;
                default: return A::None;
            }
        case K::F3: return k.shift ? A::Previous : A::Next;
        case K::PageDown: return A::Next;
        case K::PageUp: return A::Previous;
        case K::Home: return A::Fit;
        case K::Plus: return A::ZoomIn;
        case K::Minus: return A::ZoomOut;
        case K::Left: return A::PanLeft;
        case K::Right: return A::PanRight;
        case K::Up: return A::PanUp;
        case K::Down: return A::PanDown;
        case K::Escape: return A::Close;
        case K::Other: return A::None;
    }
    return A::None;
}

bool IsSvgName(std::u16string_view path) {
    if (path.size() < 4) return false;
    const std::u16string_view ext = path.substr(path.size() - 4);
    const char16_t want[] = u".svg";
    for (std::size_t i = 0; i < 4; ++i) {
        char16_t c = ext[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != want[i]) return false;
    }
    return true;
}

TPictureForm::TPictureForm(const TJGdata& jg, int32_t walked)
    : jg_(jg), walked_(walked), pic_(jg) {}

TPictureForm::~TPictureForm() = default;

void TPictureForm::Changed() {
    dirty_ = true;
    RepaintPicture();
}

void TPictureForm::Describe(int32_t m) {
    vs_.current = m;
    described_ = m;
}

void TPictureForm::Select(const TCountSelection& sel) {
    sel_ = sel;
    // A rectangle of no cells, as a default selection is, chooses nothing.
    selecting_ = sel.IsLabel() || (sel.Bottom() >= sel.Top() && sel.Right() >= sel.Left());
    if (selecting_)
        pic_.SetHighlight(SelectEntities(jg_, sel, walked_));
    else
        pic_.ClearHighlight();
    // The panel and the frame stay on the entity only while the new choice
    // holds it (Next then goes on from it): a description of an entity the
    // grids no longer point at reads as one of what they point at now.
    if (described_ >= 0 && !(selecting_ && pic_.IsHighlighted(described_))) described_ = -1;
    if (vs_.current != described_) vs_.current = -1;
    ShowTexts();
    Changed();
}

void TPictureForm::PictureResized(int32_t width, int32_t height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (sized_ && width == vs_.view.width && height == vs_.view.height) return;
    vs_.Resize(width, height);
    if (!sized_) {
        vs_.Fit(pic_);
        sized_ = true;
    }
    Changed();
}

void TPictureForm::Do(TPictureAction a) {
    const int32_t w = vs_.view.width, h = vs_.view.height;
    switch (a) {
        case TPictureAction::None: return;
        case TPictureAction::Previous:
        case TPictureAction::Next:
            Describe(vs_.Step(pic_, a == TPictureAction::Next ? +1 : -1));
            ShowTexts();
            break;
        case TPictureAction::Fit:
            // The whole drawing: the step ends, and its frame and its place
            // in the top line go with the close view (Next starts again at
            // the first); the panel keeps what it describes.
            vs_.Fit(pic_);
            vs_.current = -1;
            ShowTexts();
            break;
        case TPictureAction::ZoomIn: vs_.ZoomAbout(w / 2, h / 2, kZoomStep); break;
        case TPictureAction::ZoomOut: vs_.ZoomAbout(w / 2, h / 2, 1 / kZoomStep); break;
        // Whole pixels, so that the picture moves what it has and draws only
        // what comes in.
        case TPictureAction::PanLeft: vs_.Pan(std::max(w / kPanPart, 1), 0); break;
        case TPictureAction::PanRight: vs_.Pan(-std::max(w / kPanPart, 1), 0); break;
        case TPictureAction::PanUp: vs_.Pan(0, std::max(h / kPanPart, 1)); break;
        case TPictureAction::PanDown: vs_.Pan(0, -std::max(h / kPanPart, 1)); break;
        case TPictureAction::TogglePlain:
            plain_ = !plain_;
            ShowTexts();
            break;
        case TPictureAction::Copy: CopyPicture(); return;
        case TPictureAction::Save: SavePicture(); return;
        case TPictureAction::Close: ClosePicture(); return;
    }
    Changed();
}

void TPictureForm::Wheel(double px, double py, double notches) {
    if (!std::isfinite(notches) || notches == 0) return;
    notches = std::clamp(notches, -10.0, 10.0);
    vs_.ZoomAbout(px, py, std::pow(kZoomStep, notches));
    Changed();
}

void TPictureForm::MouseDown(double px, double py) {
    pressed_ = true;
    dragging_ = false;
    downX_ = lastX_ = px;
    downY_ = lastY_ = py;
}

void TPictureForm::MouseMove(double px, double py) {
    if (!pressed_) return;
    if (!dragging_ && std::abs(px - downX_) <= kClickSlop && std::abs(py - downY_) <= kClickSlop)
        return;
    dragging_ = true;
    // Whole pixels; the rest waits for the next move.
    const double dx = std::round(px - lastX_), dy = std::round(py - lastY_);
    if (dx == 0 && dy == 0) return;
    lastX_ += dx;
    lastY_ += dy;
    vs_.Pan(dx, dy);
    Changed();
}

void TPictureForm::MouseUp(double px, double py) {
    if (!pressed_) return;
    MouseMove(px, py);
    pressed_ = false;
    if (dragging_) return;
    Describe(pic_.HitTest(vs_.view, px, py, 3, plain_));
    ShowTexts();
    Changed();
}

void TPictureForm::SetGlyphSource(std::shared_ptr<picture::TGlyphSource> source) {
    pic_.SetGlyphSource(std::move(source));
    dirty_ = true;
}

const picture::TPixel* TPictureForm::Render() {
    const std::size_t n =
        static_cast<std::size_t>(vs_.view.width) * static_cast<std::size_t>(vs_.view.height);
    if (dirty_ || pixels_.size() != n) {
        pixels_.resize(n);
        picture::TDrawOptions o;
        o.plain = plain_;
        o.marked = vs_.current;
        pic_.Draw(vs_.view, o, pixels_.data(), vs_.view.width);
        dirty_ = false;
    }
    return pixels_.data();
}

std::u16string TPictureForm::SelectionLine() const {
    if (!selecting_) return u"すべての要素: " + IntToText(jg_.EntN);
    const std::vector<int32_t>& h = pic_.Highlighted();
    std::u16string s = SelectionText(sel_, static_cast<int32_t>(h.size()));
    const auto it = std::lower_bound(h.begin(), h.end(), vs_.current);
    if (vs_.current >= 0 && it != h.end() && *it == vs_.current)
        s.append(u" (")
            .append(IntToText(static_cast<int32_t>(it - h.begin()) + 1))
            .append(u"／")
            .append(IntToText(static_cast<int32_t>(h.size())))
            .append(u")");
    return s;
}

std::u16string TPictureForm::InfoText() const {
    if (described_ < 0) return std::u16string(kPictureInfoHint);
    std::u16string s = EntityText(jg_, described_);
    return s.empty() ? std::u16string(kPictureInfoHint) : s;
}

bool TPictureForm::SaveSvg(const std::u16string& path) {
    picture::TSvgOptions o;
    o.view = vs_.view;
    o.plain = plain_;
    if (selecting_) o.highlight = &pic_.Highlighted();
    // What the view shows, not the whole drawing behind a zoomed view.
    const std::vector<int32_t> shown = pic_.EntriesShown(vs_.view);
    o.entries = &shown;
    // A file the user had under that name stays until the new one is whole.
    jww::detail::TAtomicFile file(path, jww::detail::TOldFile::KeepUntilReplaced);
    const bool written =
        picture::WriteSvg(jg_, o, [&file](std::string_view piece) { return file.Write(piece); });
    return written && file.Commit();
}

bool TPictureForm::SaveBytes(const std::u16string& path, std::string_view bytes) {
    jww::detail::TAtomicFile file(path, jww::detail::TOldFile::KeepUntilReplaced);
    return file.Write(bytes) && file.Commit();
}
