#pragma once

#include "MainWindow.h"
#include "QtControls.h"
#include "Text.h"
#include "WindowLogic.h"

namespace brevix {

// The window joined to its logic: clicks go to WindowLogic, which works on the window through
// QtControls. While it exists, file searches on the GUI thread keep the window's events
// flowing. Lives on the GUI thread, until the program ends.
class ProgramWindow {
  public:
    // `pluginFolder`: GBK path of the folder searched for plug-ins (the program passes
    // PluginFolder()).
    explicit ProgramWindow(Text pluginFolder);
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    MainWindow& Window() { return window_; }
    WindowLogic& Logic() { return logic_; }

  private:
    MainWindow window_;
    QtControls controls_;
    WindowLogic logic_;
};

// What the program does once its event loop has returned. While a worker still runs (waiting
// on the closed window, or inside a plug-in call), the process ends at once with exit code 0:
// nothing waits for the worker and no exit handler runs under it. Otherwise returns
// `loopResult` for main to return.
int EndAfterEventLoop(int loopResult);

}  // namespace brevix
