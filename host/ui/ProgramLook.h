#pragma once

#include <QIcon>

class QCoreApplication;
class QTranslator;

namespace brevix {

// The program's icon, drawn from the resources at each size it ships in.
QIcon ProgramIcon();

// Qt's own texts (the buttons of a question, the file dialogs) in Chinese, from the
// translation Debian installs with qt6-translations-l10n. The translator installed, owned by
// `app`; nothing, and Qt's English kept, when the translation cannot be read.
QTranslator* InstallQtChinese(QCoreApplication& app);

}  // namespace brevix
