// The design of q418's picture window, the same for every toolkit that
// draws it: its title, size, the buttons along its top with their captions,
// the place of the line that says what is shown, the panel that describes
// the entity clicked, and where the window opens beside the main window.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "count/Placement.h"
#include "form/FormDesign.h"

// The window's title.
inline constexpr std::u16string_view kPictureTitle = u"q418－要素の図";

// The inside of the window when it opens.
inline constexpr int32_t kPictureClientWidth = 900;
inline constexpr int32_t kPictureClientHeight = 600;

// What a key or a button asks of the picture window.
enum class TPictureAction {
    None,
    Previous,  // the previous highlighted entity, zoomed to and marked
    Next,      // the next one
    Fit,       // the whole drawing
    ZoomIn,    // about the picture's centre
    ZoomOut,
    PanLeft,  // shows more of what lies to the left
    PanRight,
    PanUp,
    PanDown,
    TogglePlain,  // every line thin and solid, or as drawn
    Copy,         // the picture to the clipboard as an image
    Save,         // the picture to a PNG or SVG file the user names
    Close,
};

// The bar along the top: the buttons, left to right, then the line that
// says what is shown and how many.
inline constexpr int32_t kPictureBarHeight = 30;
inline constexpr int32_t kPictureButtonTop = 3;
inline constexpr int32_t kPictureButtonHeight = 24;
inline constexpr int32_t kPictureButtonGap = 4;
struct TPictureButton {
    std::u16string_view caption;  // "&" before the letter that Alt takes
    TPictureAction action;
    int32_t width;
};
inline constexpr std::array<TPictureButton, 8> kPictureButtons{{
    {u"前へ(&P)", TPictureAction::Previous, 72},
    {u"次へ(&N)", TPictureAction::Next, 72},
    {u"全体(&F)", TPictureAction::Fit, 72},
    {u"拡大(+)", TPictureAction::ZoomIn, 64},
    {u"縮小(-)", TPictureAction::ZoomOut, 64},
    {u"細線(&L)", TPictureAction::TogglePlain, 72},  // shown pressed while lines are plain
    {u"保存(&S)", TPictureAction::Save, 72},
    // As the main window closes with its button, so does this one (and Escape).
    {u"閉じる(&X)", TPictureAction::Close, 80},
}};

// The panel along the right that describes the entity clicked or stepped
// to; the picture takes the rest of the window below the bar.
inline constexpr int32_t kPictureInfoWidth = 250;
inline constexpr int32_t kPictureInfoMargin = 6;
// What the panel says while no entity is chosen.
inline constexpr std::u16string_view kPictureInfoHint =
    u"要素をクリックすると、その種類・レイヤ・線色・線種・線幅と、数えている欄を表示します。\n\n"
    u"次へ N・F3  前へ P・Shift+F3\n全体 F・Home  拡大 +  縮小 -\n移動 矢印・ドラッグ  拡大縮小 "
    u"ホイール\n"
    u"細線 L  コピー Ctrl+C  保存 Ctrl+S  閉じる Esc";

// The save dialog's choices.
inline constexpr std::u16string_view kPictureSaveTitle = u"図の保存";
inline constexpr std::u16string_view kPicturePngFilter = u"PNG 画像 (*.png)";
inline constexpr std::u16string_view kPictureSvgFilter = u"SVG 図 (*.svg)";
inline constexpr std::u16string_view kPictureDefaultName = u"q418.png";

// The entry of the grids' and the labels' context menu that opens the
// picture window (a double-click on a cell or a label does the same).
inline constexpr std::u16string_view kPictureMenuCaption = u"図で表示(&D)";

// The outer bounds the picture window opens at, `outerWidth` x `outerHeight`
// with its frame: right of the main window's outer bounds `main`, top edges
// level, when it fits there on the main window's screen; else left of it;
// else the nearest usable place on the screens.
TScreenRect PicturePlacement(const TScreenRect& main, int32_t outerWidth, int32_t outerHeight,
                             const std::vector<TScreenRect>& screens);
