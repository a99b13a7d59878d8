// The toolkit's own texts in Japanese: the buttons, labels and menus Qt
// makes itself (the save dialog's "保存", "キャンセル", its columns and
// context menu, a message box's "OK"), so that they match the program's
// texts, which are all Japanese, whatever the system's language.
#pragma once

class QCoreApplication;

// Loads Qt's Japanese translations ("qtbase_ja" from Qt's translations
// folder) into `app`. Answers whether they were found; without them the
// toolkit's texts stay in English.
bool InstallToolkitTranslations(QCoreApplication& app);
