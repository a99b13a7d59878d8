// q418: shows how many entities of each kind the host CAD program handed over
// in "JWC_TEMP.TXT", by layer, colour, line type and width.
#include <QApplication>

#include "app/KeyProbe.h"
#include "app/Translations.h"
#include "app/Unit1.h"

int main(int argc, char** argv) {
    // The form keeps its pixel figures and does not scale itself. On a
    // screen of more than 96 dpi Qt scales the whole window by the screen's
    // factor (its default), as Windows scales the Win32 window: the window
    // and its text are as large as other programs', drawn at the screen's
    // resolution, and the window, its screens and the placement file share
    // the same unscaled pixels at every setting.
    QApplication app(argc, argv);
    // Each window's title is its own: a display name set for the program
    // would be appended to every other window's title (the picture window's
    // and the dialogs').
    QApplication::setApplicationName(QStringLiteral("q418"));
    InstallToolkitTranslations(app);
    InstallEscProbe();

    int result = 0;
    {
        TForm1 form;
        form.show();
        result = QApplication::exec();
    }
    RemoveEscProbe();
    ProgramFolder.clear();
    return result;
}
