#include "PluginDiscovery.h"

#include <dirent.h>

#include <optional>
#include <utility>
#include <vector>

#include "Charset.h"
#include "FsPath.h"
#include "ServiceListing.h"
#include "StatusTexts.h"
#include "Workers.h"

namespace brevix {
namespace {

// Whether `folder` (GBK) names a folder whose entries can be listed.
bool IsReadableFolder(const Text& folder) {
    const std::optional<std::string> fsPath = ToFsPath(folder);
    if (folder.empty() || !fsPath) {
        return false;
    }
    DIR* dir = ::opendir(fsPath->c_str());
    if (dir == nullptr) {
        return false;
    }
    ::closedir(dir);
    return true;
}

// The drop-down items for the rows whose switch is on, in row order.
std::vector<DropDownItem> ItemsOf(const std::vector<RowCells>& rows,
                                  const std::vector<bool>& switchedOn) {
    std::vector<DropDownItem> items;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (switchedOn[row]) {
            items.push_back({rows[row][kPluginColumnApi], static_cast<int>(row)});
        }
    }
    return items;
}

}  // namespace

PluginDiscovery::PluginDiscovery(WindowControls& controls, Text pluginFolder)
    : controls_(controls), folder_(std::move(pluginFolder)) {}

void PluginDiscovery::OnRefreshClicked() {
    if (stopped_) {
        return;
    }
    controls_.SetEnabled(Control::ConfigureButton, false);
    StartWorker([this] { RefreshPluginList(); });
}

void PluginDiscovery::Stop() {
    stopped_ = true;
    services_.Stop();
}

void PluginDiscovery::OnPluginListClicked() {
    controls_.RunAsOneStep([this] {
        const std::optional<ServiceEntry> entry =
            controls_.ServiceAt(controls_.CurrentRow(Control::PluginList));
        controls_.SetEnabled(Control::ConfigureButton, entry && entry->HasConfiguration());
        FollowSwitches();
    });
}

void PluginDiscovery::FollowSwitches() {
    const int rowCount = controls_.RowCount(Control::PluginList);
    const PageSettings settings = controls_.Settings();
    std::vector<RowCells> names(static_cast<size_t>(rowCount));
    std::vector<bool> switchedOn(static_cast<size_t>(rowCount));
    for (int row = 0; row < rowCount; ++row) {
        const auto slot = static_cast<size_t>(row);
        names[slot] = {controls_.CellText(Control::PluginList, row, kPluginColumnApi)};
        switchedOn[slot] = controls_.IsRowChecked(Control::PluginList, row);
        const Text file = controls_.CellText(Control::PluginList, row, kPluginColumnFileName);
        if (switchedOn[slot] == settings.switchedOff.contains(file)) {
            controls_.RememberPluginSwitch(file, switchedOn[slot]);
        }
    }
    const std::vector<DropDownItem> items = ItemsOf(names, switchedOn);
    const int itemCount = static_cast<int>(items.size());
    bool same = itemCount == controls_.ItemCount(Control::BatchPlugin);
    for (int index = 0; same && index < itemCount; ++index) {
        same =
            controls_.ItemRow(Control::BatchPlugin, index) == items[static_cast<size_t>(index)].row;
    }
    if (same) {
        return;
    }
    const int chosenRow =
        controls_.ItemRow(Control::BatchPlugin, controls_.CurrentIndex(Control::BatchPlugin));
    int current = -1;
    for (int index = 0; index < itemCount; ++index) {
        if (chosenRow != -1 && items[static_cast<size_t>(index)].row == chosenRow) {
            current = index;
        }
    }
    controls_.ReplaceItems(Control::BatchPlugin, items, current);
}

Text PluginDiscovery::FolderInUse(const PageSettings& settings) const {
    return settings.customFolder ? settings.folder : folder_;
}

Text PluginDiscovery::ListedFolder() {
    {
        std::lock_guard lock(listedMutex_);
        if (listedFolder_) {
            return *listedFolder_;
        }
    }
    return FolderInUse(controls_.Settings());
}

void PluginDiscovery::RefreshPluginList() {
    const uint64_t refresh = ++latestRefresh_;
    const auto superseded = [&] { return stopped_ || latestRefresh_.load() != refresh; };
    const PageSettings settings = controls_.Settings();
    const Text folder = FolderInUse(settings);

    // A chosen folder is searched or nothing is: never the one beside the program.
    const bool readable = !settings.customFolder || IsReadableFolder(folder);
    std::optional<std::vector<ServiceEntry>> listed =
        readable ? ListServices(services_, folder, settings.threads, superseded)
                 : std::vector<ServiceEntry>();
    if (!listed) {
        return;  // some rows were never asked for
    }
    const std::vector<ServiceEntry>& entries = *listed;

    std::vector<bool> switchedOn(entries.size());
    for (size_t row = 0; row < entries.size(); ++row) {
        // Switches are remembered by the name the list shows.
        switchedOn[row] = !settings.switchedOff.contains(Utf8ToLocal(entries[row].fileName));
    }

    controls_.RunAsOneStep([&] {
        if (superseded()) {
            return;
        }
        controls_.ReplaceServices(entries, switchedOn);
        {
            std::lock_guard lock(listedMutex_);
            listedFolder_ = folder;
        }
        controls_.ShowStatus(readable ? StatusText(status::kAllPluginsLoaded)
                                      : StatusText(status::kFolderUnreadable) + folder);
    });
}

}  // namespace brevix
