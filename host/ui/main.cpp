// Brevix start to end: the window, centred and shown, and its event loop. Nothing is loaded
// at start; the plug-ins are listed when the user presses "刷新". With a clipboard mode
// (--shorten-clipboard) no window is shown: the program works on the clipboard and ends;
// --help and an option it does not know are answered on the terminal, without a window.
#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "BrevixVersion.h"
#include "ClipboardRun.h"
#include "ProgramLook.h"
#include "ProgramOptions.h"
#include "ProgramWindow.h"
#include "ServicePlaces.h"

int main(int argc, char* argv[]) {
    // --help and a mistyped option are answered before Qt needs a display.
    if (const std::optional<brevix::ProgramOptionsAnswer> answer = brevix::AnswerProgramOptions(
            std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc))) {
        std::fputs(answer->out.c_str(), stdout);
        std::fputs(answer->err.c_str(), stderr);
        return std::fflush(stdout) == 0 ? answer->status : 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(brevix::version::kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(brevix::version::kFileVersion));
    // Ties the window to the installed desktop entry (its icon and name in the task bar).
    // The window class is the application name: the desktop entry's StartupWMClass.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(brevix::version::kAppId));
    QApplication::setWindowIcon(brevix::ProgramIcon());
    brevix::InstallQtChinese(app);

    if (const std::optional<brevix::ClipboardWork> work =
            brevix::ClipboardModeOf(QApplication::arguments())) {
        return brevix::RunOnClipboard(*work);
    }

    brevix::ProgramWindow program(brevix::DefaultPluginFolder());
    program.Window().CentreOnScreen();
    program.Window().show();
    return QApplication::exec();
}
