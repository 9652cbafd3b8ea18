#pragma once

// Discovery: fills 插件_插件列表 and 生成_批量接口 from the plug-in folder, and
// keeps 插件_配置 enabled only for a selected plug-in that needs its
// configuration file.

#include <atomic>
#include <cstdint>

#include "Text.h"
#include "WindowControls.h"

namespace brevix {

class PluginDiscovery {
  public:
    PluginDiscovery(WindowControls& controls, Text pluginFolder);

    // Click of 插件_刷新 (GUI thread): disables 插件_配置 and starts a worker
    // that runs RefreshPluginList.
    void OnRefreshClicked();

    // Click in 插件_插件列表 (GUI thread).
    void OnPluginListClicked();

    // Builds one row per plug-in file of the plug-in folder (PluginFiles; a
    // description of another kind of uploader gets none), then replaces the
    // list and the drop-down in one step and shows the status text. Runs on any
    // thread. When a newer refresh starts meanwhile, this one stops and leaves
    // the list to it, so two refreshes never mix their rows.
    void RefreshPluginList();

    const Text& PluginFolder() const { return folder_; }

  private:
    WindowControls& controls_;
    const Text folder_;
    std::atomic<uint64_t> latestRefresh_{0};
};

}  // namespace brevix
