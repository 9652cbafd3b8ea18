#pragma once

// Everything the window's buttons and lists start, behind one object that the
// window owns and feeds its clicks to. Workers started here use this object and
// the controls: both must outlive every worker (the program ends at once while
// workers run, see Workers.h; tests call WaitForWorkers).

#include "Generation.h"
#include "PluginActions.h"
#include "PluginDiscovery.h"
#include "Text.h"
#include "WindowControls.h"

namespace brevix {

class WindowLogic {
  public:
    // `pluginFolder`: the folder searched for services, "*.dll" and "*.sxcu"
    // files (GBK path, no trailing "/"); the program passes PluginFolder().
    WindowLogic(WindowControls& controls, Text pluginFolder);

    void OnGenerateClicked() { generation_.OnGenerateClicked(); }
    void OnRefreshClicked() { discovery_.OnRefreshClicked(); }
    void OnPluginListClicked() { discovery_.OnPluginListClicked(); }
    void OnConfigureClicked() { actions_.OnConfigureClicked(); }
    void OnDeleteClicked() { actions_.OnDeleteClicked(); }

    Generation& generation() { return generation_; }
    PluginDiscovery& discovery() { return discovery_; }

  private:
    Generation generation_;
    PluginDiscovery discovery_;
    PluginActions actions_;
};

}  // namespace brevix
