#pragma once

// Everything the window's buttons and lists start, behind one object that the
// window owns and feeds its clicks to. Workers started here use this object and
// the controls: whoever owns them calls Stop, which ends the service calls under
// way (each run's context, the refreshes' context), and waits for the workers
// before either goes (ProgramWindow does; tests call WaitForWorkers).

#include "Generation.h"
#include "PluginActions.h"
#include "PluginDiscovery.h"
#include "Text.h"
#include "WindowControls.h"

namespace brevix {

class WindowLogic {
  public:
    // `pluginFolder`: the folder searched for services, plug-in libraries and
    // description files (GBK path, no trailing "/"); the program passes PluginFolder().
    WindowLogic(WindowControls& controls, Text pluginFolder);

    void OnGenerateClicked() { generation_.OnGenerateClicked(); }
    void OnRefreshClicked() { discovery_.OnRefreshClicked(); }
    void OnPluginListClicked() { discovery_.OnPluginListClicked(); }
    void OnConfigureClicked() { actions_.OnConfigureClicked(); }
    void OnDeleteClicked() { actions_.OnDeleteClicked(); }

    // The window is closing: the calls of runs and refreshes under way end at once, and clicks
    // start nothing.
    void Stop() {
        generation_.Stop();
        discovery_.Stop();
    }

    Generation& generation() { return generation_; }
    PluginDiscovery& discovery() { return discovery_; }

  private:
    Generation generation_;
    PluginDiscovery discovery_;
    PluginActions actions_;
};

}  // namespace brevix
