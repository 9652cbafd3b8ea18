// Brevix start to end: the window, centred and shown, and its event loop. Nothing is loaded
// at start; the plug-ins are listed when the user presses "刷新".
#include <QApplication>

#include "BrevixVersion.h"
#include "ProgramLook.h"
#include "ProgramWindow.h"
#include "ServicePlaces.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(brevix::version::kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(brevix::version::kFileVersion));
    // Ties the window to the installed desktop entry (its icon and name in the task bar).
    // The window class is the application name: the desktop entry's StartupWMClass.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(brevix::version::kAppId));
    QApplication::setWindowIcon(brevix::ProgramIcon());
    brevix::InstallQtChinese(app);

    brevix::ProgramWindow program(brevix::DefaultPluginFolder());
    program.Window().CentreOnScreen();
    program.Window().show();
    return QApplication::exec();
}
