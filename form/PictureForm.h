// The picture window of q418 without its toolkit: the picture of the
// store with the entities of the chosen count highlighted, the view the
// user moves, the entity stepped to or clicked, and what the window says
// of them. Both windows (Qt in app/, Win32 in winapp/) derive their picture
// window from it; the window hands its events here and paints what Render
// gives, and the form asks the window, through the hooks below, only for
// what a toolkit does: paint, set its texts, copy, ask for a file name,
// close.
//
// The form follows the main window's grids: the window calls Select with
// the grid's current selection (or a label) whenever it changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "count/CountSets.h"
#include "form/PictureDesign.h"
#include "gaibu/JwwGaibu.h"
#include "picture/Picture.h"
#include "picture/ViewState.h"

// A key as both toolkits can name it.
enum class TPictureKey {
    Other,
    Letter,  // `letter` tells which, upper case
    Left,
    Right,
    Up,
    Down,
    Home,
    PageUp,
    PageDown,
    Plus,   // "+" or "=" on the main keys, or the keypad's
    Minus,  // "-" on the main keys, or the keypad's
    F3,
    Escape,
};
struct TKeyPress {
    TPictureKey key = TPictureKey::Other;
    char16_t letter = 0;  // 'A' .. 'Z' for a Letter
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The action of a key in the picture window:
// - N, F3, Page Down: next highlighted entity; P, Shift+N, Shift+F3,
//   Page Up: previous;
// - F, Home: the whole drawing, ending a step (no frame, no place in the
//   top line; the panel keeps its entity); + and -: zoom about the centre;
// - the arrows: pan by an eighth of the picture;
// - L: plain lines on and off;
// - Ctrl+C: copy; Ctrl+S: save; Escape: close.
// Keys with Alt are the toolkit's (a button's mnemonic): None.
TPictureAction PictureActionOf(const TKeyPress& k);

// Whether a file name asks for SVG (it ends in ".svg", any case); any other
// name is saved as PNG.
bool IsSvgName(std::u16string_view path);

class TPictureForm {
public:
    virtual ~TPictureForm();
    TPictureForm(const TPictureForm&) = delete;
    TPictureForm& operator=(const TPictureForm&) = delete;

    const TJGdata& Store() const { return jg_; }
    picture::TPicture& Picture() { return pic_; }
    const picture::TViewState& ViewState() const { return vs_; }
    const TCountSelection& Selection() const { return sel_; }
    // Whether a selection is shown (false: the whole drawing, nothing dimmed).
    bool Selecting() const { return selecting_; }
    bool Plain() const { return plain_; }
    // The entry the info panel describes: the one clicked or stepped to;
    // -1 none.
    int32_t Described() const { return described_; }

    // ---- handlers ----
    // The main window's choice: the entities that `sel` counts are
    // highlighted; a selection of no cells shows the drawing undimmed. The
    // view stays where the user put it. The entity described (and framed)
    // stays only when the new choice highlights it; otherwise the panel
    // shows the hint again and nothing is framed.
    void Select(const TCountSelection& sel);
    // The picture area's size in pixels; the first one fits the drawing.
    void PictureResized(int32_t width, int32_t height);
    // A key, or a button's action.
    void KeyDown(const TKeyPress& k) { Do(PictureActionOf(k)); }
    void Do(TPictureAction a);
    // The wheel at picture point (px, py): `notches` up (positive) zooms in
    // by 1.25 a notch, down zooms out; fractions of a notch count.
    void Wheel(double px, double py, double notches);
    // The left button: a drag pans, the drawing following the pointer; a
    // press and release that moved no more than kClickSlop pixels is a
    // click, which describes the entity under the pointer (or none).
    void MouseDown(double px, double py);
    void MouseMove(double px, double py);
    void MouseUp(double px, double py);
    static constexpr double kClickSlop = 3;

    // ---- what the window shows ----
    // The picture of the view, width x height pixels (0xAARRGGBB, rows one
    // after another), drawn again only when something changed.
    const picture::TPixel* Render();
    int32_t Width() const { return vs_.view.width; }
    int32_t Height() const { return vs_.view.height; }
    // Where the picture's texts take their glyphs from: the platform's
    // Japanese face, which the window gives once it is made.
    void SetGlyphSource(std::shared_ptr<picture::TGlyphSource> source);
    // Bytes the picture keeps for the glyphs it has met.
    std::size_t GlyphMemoryBytes() const { return pic_.GlyphMemoryBytes(); }
    // What is shown and how many, in the grids' own words ("線 0－F: 3"),
    // and which of them is stepped to ("線 0－F: 3 (2／3)"); the whole
    // drawing's entity count without a selection.
    std::u16string SelectionLine() const;
    // The info panel's text: the described entity (EntityText), or the hint.
    std::u16string InfoText() const;

    // Writes the view as SVG to `path`, whole or not at all: the entities it
    // shows, found through the picture's index.
    bool SaveSvg(const std::u16string& path);
    // Writes `bytes` (a PNG the toolkit encoded) to `path`, whole or not at all.
    static bool SaveBytes(const std::u16string& path, std::string_view bytes);
    // Saves to `path` as its name asks: SVG from the form, PNG from the
    // bytes that `encodePng` gives (empty when the toolkit could not encode).
    template <class F>
    bool SaveAs(const std::u16string& path, F encodePng) {
        if (IsSvgName(path)) return SaveSvg(path);
        const std::string png = encodePng();
        return !png.empty() && SaveBytes(path, png);
    }

protected:
    // `walked`: the entries the counting pass looked at (TCountPass::Walked),
    // so that a cell highlights what it counted.
    TPictureForm(const TJGdata& jg, int32_t walked);

    // ---- what the window does ----
    // The picture changed: paint it again (Render).
    virtual void RepaintPicture() = 0;
    // The selection line, the info panel or the plain button's state changed.
    virtual void ShowTexts() = 0;
    // Ctrl+C: put the picture as shown, texts included, on the clipboard.
    virtual void CopyPicture() = 0;
    // Ctrl+S and the save button: ask for a file name, then SaveAs.
    virtual void SavePicture() = 0;
    // Escape: close the window.
    virtual void ClosePicture() = 0;

private:
    void Changed();  // the picture must be drawn again
    void Describe(int32_t m);

    const TJGdata& jg_;
    int32_t walked_;
    picture::TPicture pic_;
    picture::TViewState vs_;
    TCountSelection sel_;
    bool selecting_ = false;
    bool plain_ = false;
    bool sized_ = false;
    int32_t described_ = -1;
    bool dirty_ = true;
    std::vector<picture::TPixel> pixels_;
    // The left button: where it went down, where the pointer was last, and
    // whether it has moved far enough to be a drag.
    bool pressed_ = false;
    bool dragging_ = false;
    double downX_ = 0, downY_ = 0, lastX_ = 0, lastY_ = 0;
};
