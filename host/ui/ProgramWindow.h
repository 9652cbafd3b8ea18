#pragma once

#include "MainWindow.h"
#include "QtControls.h"
#include "Text.h"
#include "WindowLogic.h"

namespace brevix {

// The window joined to its logic: clicks go to WindowLogic, which works on the window through
// QtControls. While it exists, file searches on the GUI thread keep the window's events
// flowing. Lives on the GUI thread, until the program ends. Going, it stops the logic, ends
// the plug-in calls under way and waits for every worker, so that the program ends like any
// other, whatever ran when the window closed.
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

}  // namespace brevix
