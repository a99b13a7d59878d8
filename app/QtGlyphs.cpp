/*
 * Draws a character in white on a black greyscale image one em high and hands its pixels over as
 * coverage; a refused character returns false before `out` is touched.
 */
#include "app/QtGlyphs.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>

QFont PictureTextFont() {
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans CJK"),
                   QStringLiteral("Source Han Sans JP"), QStringLiteral("Yu Gothic"),
                   QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
    f.setStyleHint(QFont::SansSerif);
    return f;
}

bool TQtGlyphs::Render(char32_t ch, int32_t emPx, picture::TGlyph& out) {
    // Blanks leave no ink to draw, and surrogates or values past 0x10FFFF are no characters.
    if (emPx < 1 || emPx > 256 || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF) || ch < 0x21 ||
        ch == 0x3000)
        return false;
    const char32_t one[1] = {ch};
    const QString text = QString::fromUcs4(one, 1);
    QFont font = PictureTextFont();
    font.setPixelSize(emPx);
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    // Bounds the bitmap: at 20 px it is at most 80 columns wide.
    if (!(advance > 0) || !std::isfinite(advance) || advance > 4.0 * emPx) return false;
    const int width = static_cast<int>(std::ceil(advance));
    QImage image(width, emPx, QImage::Format_Grayscale8);
    image.fill(0);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPointF(0, picture::kEmBaseline * emPx), text);
    }
    out.width = width;
    out.height = emPx;
    out.advance = advance;
    out.coverage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(emPx));
    // Copied row by row, as QImage pads scan lines to 4 bytes: a width of 11 takes 12 there but 11
    // in `coverage`.
    for (int y = 0; y < emPx; ++y)
        std::memcpy(
            out.coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
            image.constScanLine(y), static_cast<std::size_t>(width));
    return true;
}
