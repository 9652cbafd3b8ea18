#include "Program.h"

#include <QApplication>

#include "DemoClicks.h"
#include "ProgramEnd.h"
#include "ProgramFolder.h"
#include "ProgramWindow.h"

namespace brevix {

int RunProgram() {
    ProgramWindow program(PluginFolder());
    MainWindow& window = program.Window();
    window.CentreOnScreen();
    window.show();
    StartDemoClicksIfAsked(window);
    return EndAfterEventLoop(QApplication::exec());
}

}  // namespace brevix
