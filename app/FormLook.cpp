/*
 * Gives a widget the system's general font at a fixed pixel size and one shared colour for its
 * window and buttons.
 */
#include "app/FormLook.h"

#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include "form/FormDesign.h"

void ApplyFormLook(QWidget& w) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setFamilies(
        {font.family(), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans CJK")});
    font.setPixelSize(kFontPixels);
    w.setFont(font);

    const QColor moneyGreen(kMoneyGreen.r, kMoneyGreen.g, kMoneyGreen.b);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, moneyGreen);
    pal.setColor(QPalette::Button, moneyGreen);
    w.setPalette(pal);
    // A child widget fills itself with its Window colour only when this is set.
    w.setAutoFillBackground(true);
}
