// q418: shows how many entities of each kind the host CAD program handed over
// in "JWC_TEMP.TXT", by layer, colour, line type and width.
#include <QApplication>

#include "app/KeyProbe.h"
#include "app/Unit1.h"

int main(int argc, char** argv) {
    // The layout and the placement file are in screen pixels: no scaling to
    // the screen's pixel density.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    // The window's title is the program's name; a top-level window has its
    // own taskbar button.
    const QString title = QStringLiteral(u"q418－要素数表示");
    QApplication::setApplicationName(QStringLiteral("q418"));
    QApplication::setApplicationDisplayName(title);
    InstallEscProbe();

    int result = 0;
    {
        TForm1 form;
        Form1 = &form;
        form.show();
        result = QApplication::exec();
        Form1 = nullptr;
    }
    RemoveEscProbe();
    ProgramFolder.clear();
    return result;
}
