#include "ProgramLook.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

// The icons live in this static library: naming their initialiser here keeps the linker from
// dropping them. Q_INIT_RESOURCE must be used outside any namespace.
static void LoadIconResources() {
    Q_INIT_RESOURCE(ProgramIcon);
}

namespace brevix {

QIcon ProgramIcon() {
    LoadIconResources();
    QIcon icon;
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/brevix-%1.png").arg(side), QSize(side, side));
    }
    return icon;
}

QTranslator* InstallQtChinese(QCoreApplication& app) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return nullptr;
    }
    translator->setParent(&app);  // the application owns it from here on
    return translator.release();
}

}  // namespace brevix
