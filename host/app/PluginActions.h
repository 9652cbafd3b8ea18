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

    // Click of 插件_删除 (GUI thread): deletes the selected plug-in's file from
    // the plug-in folder and refreshes the list on this thread.
    void OnDeleteClicked();

  private:
    WindowControls& controls_;
    PluginDiscovery& discovery_;
};

}  // namespace brevix
