#pragma once

// Discovery: fills 插件_插件列表 and 生成_批量接口 from the plug-in folder, keeps
// 插件_配置 enabled only for a selected plug-in that needs its configuration
// file, and keeps the drop-down in step with the plug-ins' switches.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "ServiceContext.h"
#include "Text.h"
#include "WindowControls.h"

namespace brevix {

class PluginDiscovery {
  public:
    // `pluginFolder`: the folder beside the program, searched unless the page
    // "设定" names another one.
    PluginDiscovery(WindowControls& controls, Text pluginFolder);

    // Click of 插件_刷新 (GUI thread): disables 插件_配置 and starts a worker
    // that runs RefreshPluginList.
    void OnRefreshClicked();

    // A click in 插件_插件列表, or a switch of a row changed (GUI thread):
    // follows the current row with 插件_配置, and the switches with the
    // drop-down and the remembered settings.
    void OnPluginListClicked();

    // Builds one row per plug-in file (PluginFiles: libraries and description
    // files; a description of another kind of uploader gets none) of the
    // plug-in folder in use (up to "线程数" files asked at once), then replaces
    // the list and the drop-down in one step, in search order, and shows the
    // status text. Runs on any
    // thread. When a newer refresh starts meanwhile, this one stops and leaves
    // the list to it, so two refreshes never mix their rows. A chosen folder
    // that is missing or unreadable gives an empty list and says so.
    void RefreshPluginList();

    // The window is closing: the refresh under way stops at once (its calls end) and fills
    // nothing, and no refresh starts any more.
    void Stop();

    // The folder searched when nothing else is chosen.
    const Text& DefaultFolder() const { return folder_; }
    // The folder the list was last filled from; the folder in use before the
    // first refresh.
    Text ListedFolder();

  private:
    Text FolderInUse(const PageSettings& settings) const;
    // Rebuilds the drop-down from the rows whose switch is on, keeping the
    // chosen plug-in when it stays; call inside a step.
    void FollowSwitches();

    WindowControls& controls_;
    const Text folder_;
    std::atomic<uint64_t> latestRefresh_{0};
    std::atomic<bool> stopped_{false};
    std::mutex listedMutex_;
    std::optional<Text> listedFolder_;
    // The refreshes' calls: their info runners stay up from one refresh to the next.
    ServiceContext services_;
};

}  // namespace brevix
