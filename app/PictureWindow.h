// PictureWindow: q418's picture window on Qt. It shows the entities of the
// count the user chose in the main window, highlighted over the rest of the
// drawing dimmed, beside the main window and not modal. What it does and
// when is the form's (form/PictureForm.h); this unit holds the widgets: the
// bar of buttons with the line that says what is shown, the picture, the
// panel that describes the entity clicked, and hands their events to the
// form's handlers.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "form/PictureForm.h"

class QPainter;
class TPictureWindow;

// The picture itself: paints the form's buffer and the texts over it, and
// hands the size, keys, wheel and left button to the form.
class TPictureView : public QWidget {
    Q_OBJECT
public:
    explicit TPictureView(TPictureWindow& window, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TPictureWindow& window_;
};

// A key event as the form names keys; Other for a key it has no name for.
TKeyPress KeyPressOf(int qtKey, Qt::KeyboardModifiers modifiers);

class TPictureWindow : public QWidget, public TPictureForm {
    Q_OBJECT
public:
    // `jg` must outlive the window; `walked` as TCountPass::Walked gives it.
    TPictureWindow(const TJGdata& jg, int32_t walked, QWidget* parent = nullptr);
    ~TPictureWindow() override;

    // Controls: the bar's buttons in the order of kPictureButtons, the
    // selection line, the picture and the info panel.
    std::array<QPushButton*, kPictureButtons.size()> Buttons{};
    QLabel* SelectionLabel = nullptr;
    TPictureView* View = nullptr;
    QLabel* InfoPanel = nullptr;

    // The button of an action; null for one without a button.
    QPushButton* ButtonOf(TPictureAction a) const;

    // The picture as shown.
    QImage ShownImage();
    // ShownImage as PNG bytes; empty when Qt cannot encode it.
    std::string ShownPng();
    // The name the save dialog offers first: kPictureDefaultName in the
    // folder last saved to, or the program's folder before any.
    static QString DefaultSavePath();

protected:
    // The form's hooks.
    void RepaintPicture() override;
    void ShowTexts() override;
    void CopyPicture() override;
    void SavePicture() override;
    void ClosePicture() override;

private:
    void BuildControls();
};
