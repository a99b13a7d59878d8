#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallToolkitTranslations(QCoreApplication& app) {
    // One for the program's run: the application keeps a pointer to it.
    static QTranslator* translator = nullptr;
    if (translator != nullptr) return true;
    auto* t = new QTranslator(&app);
    // Always Japanese, as every text of the program is: the toolkit's texts
    // in the language of a system set to English would stand out amid them.
    if (!t->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(t)) {
        delete t;
        return false;
    }
    translator = t;
    return true;
}
