// What every window of q418 on Qt shares of the design: the platform's UI
// font at the design's size with a Japanese face behind it for every
// character it lacks, the money-green window and buttons, and the form's
// texts as Qt's.
#pragma once

#include <QString>

#include <string_view>

class QWidget;

// Gives `w` the design's font and colour.
void ApplyFormLook(QWidget& w);

// A UTF-16 text of the design as Qt's.
inline QString Q(std::u16string_view s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
