#include "Program.h"

#include <QApplication>

#include "DemoClicks.h"
#include "ProgramEnd.h"
#include "ProgramFolder.h"
#include "ProgramWindow.h"

namespace brevix {

int RunProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("Brevix"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.3.25"));
    ProgramWindow program(PluginFolder());
    MainWindow& window = program.Window();
    window.CentreOnScreen();
    window.show();
    StartDemoClicksIfAsked(window);
    return EndAfterEventLoop(QApplication::exec());
}

}  // namespace brevix
