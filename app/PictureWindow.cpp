/*
 * Shows the picture that TPictureForm renders and passes the user's input back to it. TPictureView
 * hands sizes, keys, wheel turns and mouse moves to the window, which is itself the form; the form
 * answers through the hooks at the end, which repaint, show texts, copy, save or close. The size
 * must be told to the form before Render, so that the pixels fit the view. Those pixels belong to
 * the form: painting borrows them, while copying and saving to PNG take a copy of their own.
 */
#include "app/PictureWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/FormLook.h"
#include "form/CountForm.h"
#include "form/FormDesign.h"
#include "app/QtGlyphs.h"

namespace {

// What the window says when a file could not be written; nothing of it is
// left under the name.
constexpr std::u16string_view kSaveFailed = u"図を保存できませんでした。";

// The folder the user last saved a picture to, for the program's run.
QString& LastSaveFolder() {
    // One folder for all picture windows, empty until the first save. Returning a reference lets
    // SavePicture assign to it.
    static QString folder;
    return folder;
}

}  // namespace

// ---- keys --------------------------------------------------------------------

TKeyPress KeyPressOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    TKeyPress k;
    k.shift = (modifiers & Qt::ShiftModifier) != 0;
    k.ctrl = (modifiers & Qt::ControlModifier) != 0;
    k.alt = (modifiers & Qt::AltModifier) != 0;
    using K = TPictureKey;
    // Qt numbers the letter keys in sequence, so Key_C is two past Key_A and gives 'C'. The letter
    // is a capital whatever Shift does; k.shift tells that apart.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        k.key = K::Letter;
        k.letter = static_cast<char16_t>(u'A' + (qtKey - Qt::Key_A));
        return k;
    }
    switch (qtKey) {
        case Qt::Key_Left: k.key = K::Left; break;
        case Qt::Key_Right: k.key = K::Right; break;
        case Qt::Key_Up: k.key = K::Up; break;
        case Qt::Key_Down: k.key = K::Down; break;
        case Qt::Key_Home: k.key = K::Home; break;
        case Qt::Key_PageUp: k.key = K::PageUp; break;
        case Qt::Key_PageDown: k.key = K::PageDown; break;
        // "+" comes with Shift on most layouts, "=" is the same key without.
        case Qt::Key_Plus:
        case Qt::Key_Equal: k.key = K::Plus; break;
        case Qt::Key_Minus: k.key = K::Minus; break;
        case Qt::Key_F3: k.key = K::F3; break;
        case Qt::Key_Escape: k.key = K::Escape; break;
        default: k.key = K::Other; break;
    }
    return k;
}

// ---- TPictureView ------------------------------------------------------------

TPictureView::TPictureView(TPictureWindow& window, QWidget* parent)
    : QWidget(parent), window_(window) {
    setObjectName(QStringLiteral("PictureView"));
    // Every pixel is the picture's: nothing to fill first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Takes the focus by Tab as well as by click; without it no key would reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);
}

void TPictureView::paintEvent(QPaintEvent*) {
    // Told again here, although resizeEvent does so too, so that Render works at the widget's
    // present size whichever event came first.
    window_.PictureResized(width(), height());
    // The image below only wraps these pixels, so nothing may render again until drawImage is
    // done. Each row takes four bytes per pixel: 800 pixels make 3200 bytes.
    const picture::TPixel* px = window_.Render();
    QPainter p(this);
    // The form's buffer as it is, without a copy.
    const QImage image(reinterpret_cast<const uchar*>(px), window_.Width(), window_.Height(),
                       static_cast<qsizetype>(window_.Width()) * 4, QImage::Format_RGB32);
    p.drawImage(0, 0, image);
}

void TPictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    window_.PictureResized(width(), height());
}

void TPictureView::keyPressEvent(QKeyEvent* event) {
    const TKeyPress k = KeyPressOf(event->key(), event->modifiers());
    if (PictureActionOf(k) == TPictureAction::None) {
        // Not the picture's: an access key or the window's.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    window_.KeyDown(k);
}

void TPictureView::wheelEvent(QWheelEvent* event) {
    const QPointF at = event->position();
    // Qt reports 120 for one notch of a common wheel, so a notch becomes 1.0 and a finer step of
    // 30 becomes 0.25. The sign keeps the direction.
    window_.Wheel(at.x(), at.y(), event->angleDelta().y() / 120.0);
    event->accept();
}

void TPictureView::mousePressEvent(QMouseEvent* event) {
    // The base class ignores the event, which lets the parent widget have the other buttons.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    window_.MouseDown(event->position().x(), event->position().y());
}

void TPictureView::mouseMoveEvent(QMouseEvent* event) {
    // A move has no button of its own, so the held ones are tested here, unlike in the press and
    // release handlers.
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    window_.MouseMove(event->position().x(), event->position().y());
}

void TPictureView::mouseReleaseEvent(QMouseEvent* event) {
    // By now the released button is gone from buttons(); only button() still names it.
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    window_.MouseUp(event->position().x(), event->position().y());
}

// ---- TPictureWindow ----------------------------------------------------------

TPictureWindow::TPictureWindow(const TJGdata& jg, int32_t walked, QWidget* parent)
    : QWidget(parent, Qt::Window), TPictureForm(jg, walked) {
    // Set before the controls exist, so no paint can ask for glyphs too early.
    SetGlyphSource(std::make_shared<TQtGlyphs>());
    BuildControls();
}

TPictureWindow::~TPictureWindow() = default;

void TPictureWindow::BuildControls() {
    setObjectName(QStringLiteral("PictureWindow"));
    setWindowTitle(Q(kPictureTitle));
    ApplyFormLook(*this);  // the main window's font and colour

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The bar: the buttons from the left, then the selection line.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PictureBar"));
    bar->setFixedHeight(kPictureBarHeight);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(kPictureButtonGap, kPictureButtonTop, kPictureButtonGap,
                                  kPictureBarHeight - kPictureButtonTop - kPictureButtonHeight);
    barLayout->setSpacing(kPictureButtonGap);
    // Buttons[i] always belongs to kPictureButtons[i]; ButtonOf relies on the two sharing an
    // index.
    for (std::size_t i = 0; i < kPictureButtons.size(); ++i) {
        const TPictureButton& d = kPictureButtons[i];
        auto* b = new QPushButton(Q(d.caption), bar);
        b->setFixedSize(d.width, kPictureButtonHeight);
        // The keys stay with the picture; a button is pressed with the
        // mouse or its access key.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCheckable(d.action == TPictureAction::TogglePlain);
        const TPictureAction a = d.action;
        // The clicked signal is not sent by setChecked, so ShowTexts can set the plain button
        // without running Do again.
        connect(b, &QPushButton::clicked, this, [this, a] { Do(a); });
        barLayout->addWidget(b);
        Buttons[i] = b;
    }
    SelectionLabel = new QLabel(bar);
    SelectionLabel->setObjectName(QStringLiteral("SelectionLabel"));
    // Plain text shows characters such as "<" as they are instead of reading them as markup.
    SelectionLabel->setTextFormat(Qt::PlainText);
    SelectionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets a long selection line be cut off rather than force the window wider.
    SelectionLabel->setMinimumWidth(1);
    barLayout->addWidget(SelectionLabel, 1);
    outer->addWidget(bar, 0);

    // Below the bar: the picture, and the info panel along the right.
    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    View = new TPictureView(*this, this);
    InfoPanel = new QLabel(this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setTextFormat(Qt::PlainText);
    InfoPanel->setWordWrap(true);
    InfoPanel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    InfoPanel->setMargin(kPictureInfoMargin);
    InfoPanel->setFixedWidth(kPictureInfoWidth);
    InfoPanel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The picture takes all spare width; the panel keeps its fixed one.
    body->addWidget(View, 1);
    body->addWidget(InfoPanel, 0);
    outer->addLayout(body, 1);

    // Focus given to the window goes on to the picture, where the keys are handled.
    setFocusProxy(View);
    setMinimumSize(kMinOuterWidth, kMinOuterHeight);
    resize(kPictureClientWidth, kPictureClientHeight);
    // Comes last, since it writes to the labels and the plain button made above.
    ShowTexts();
}

// Null for an action that has no button, so callers have to check.
QPushButton* TPictureWindow::ButtonOf(TPictureAction a) const {
    for (std::size_t i = 0; i < kPictureButtons.size(); ++i)
        if (kPictureButtons[i].action == a) return Buttons[i];
    return nullptr;
}

// Renders at the view's present size, so it does not depend on an earlier paint. The copy is
// needed because the form's buffer may change with the next render.
QImage TPictureWindow::ShownImage() {
    PictureResized(View->width(), View->height());
    const picture::TPixel* px = Render();
    return QImage(reinterpret_cast<const uchar*>(px), Width(), Height(),
                  static_cast<qsizetype>(Width()) * 4, QImage::Format_RGB32)
        .copy();
}

std::string TPictureWindow::ShownPng() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // An empty string is the sign that the image could not be encoded.
    if (!buffer.open(QIODevice::WriteOnly) || !ShownImage().save(&buffer, "PNG")) return {};
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Prefers the folder of the last save, then the program's folder, then the current directory.
QString TPictureWindow::DefaultSavePath() {
    QString folder = LastSaveFolder();
    if (folder.isEmpty()) folder = QString::fromStdU16String(ProgramFolder);
    if (folder.isEmpty()) folder = QDir::currentPath();
    return QDir(folder).filePath(Q(kPictureDefaultName));
}

// ---- the form's hooks ----------------------------------------------------------

void TPictureWindow::RepaintPicture() { View->update(); }

void TPictureWindow::ShowTexts() {
    SelectionLabel->setText(QString::fromStdU16String(SelectionLine()));
    InfoPanel->setText(QString::fromStdU16String(InfoText()));
    // The button follows the form's state, which also covers a change that did not come from a
    // click on it.
    if (QPushButton* plain = ButtonOf(TPictureAction::TogglePlain)) plain->setChecked(Plain());
}

void TPictureWindow::CopyPicture() { QApplication::clipboard()->setImage(ShownImage()); }

void TPictureWindow::SavePicture() {
    const QString png = Q(kPicturePngFilter), svg = Q(kPictureSvgFilter);
    // PNG is listed first and so is the filter at the start, matching the default suffix set
    // below.
    QFileDialog dialog(this, Q(kPictureSaveTitle), DefaultSavePath(), png + ";;" + svg);
    dialog.setObjectName(QStringLiteral("PictureSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(DefaultSavePath());
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // A name typed without its ending takes the one of the kind chosen.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, svg](const QString& f) {
        dialog.setDefaultSuffix(f == svg ? QStringLiteral("svg") : QStringLiteral("png"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    // Remembered before the file is written, so the next dialog opens here even if saving fails.
    LastSaveFolder() = QFileInfo(path).absolutePath();
    // The PNG maker is passed as a function, so the image is rendered and encoded only if SaveAs
    // calls it.
    if (!SaveAs(path.toStdU16String(), [this] { return ShownPng(); }))
        QMessageBox::warning(this, Q(kPictureTitle), Q(kSaveFailed) + "\n" + path);
}

// Even with WA_DeleteOnClose Qt defers the deletion, so the key or click handler that led here can
// still finish.
void TPictureWindow::ClosePicture() { close(); }
