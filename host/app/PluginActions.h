#pragma once

// The two buttons that act on the selected row of 插件_插件列表: open the
// plug-in's configuration file, and delete the plug-in's library file.

#include "PluginDiscovery.h"
#include "WindowControls.h"

namespace brevix {

class PluginActions {
  public:
    PluginActions(WindowControls& controls, PluginDiscovery& discovery);

    // Click of 插件_配置 (GUI thread): opens the selected plug-in's
    // configuration file with its associated program, creating it first when
    // it does not exist yet. For a description file (".sxcu") it opens the
    // description itself, which holds the service's key, and creates nothing.
    // Does nothing without a selected row.
    void OnConfigureClicked();

    // Click of 插件_删除, or "删除" from the list's menu or key (GUI thread):
    // asks once, moves the selected plug-in's library file from the folder
    // the list was filled from to the desktop's trash, and refreshes the list
    // on this thread. The configuration file beside it stays. Without a trash
    // it says so and deletes nothing.
    void OnDeleteClicked();

  private:
    WindowControls& controls_;
    PluginDiscovery& discovery_;
};

}  // namespace brevix
