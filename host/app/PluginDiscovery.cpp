#include "PluginDiscovery.h"

#include <vector>

#include "FileSearch.h"
#include "PluginRow.h"
#include "StatusTexts.h"
#include "Workers.h"

namespace brevix {

PluginDiscovery::PluginDiscovery(WindowControls& controls, Text pluginFolder)
    : controls_(controls), folder_(std::move(pluginFolder)) {}

void PluginDiscovery::OnRefreshClicked() {
    controls_.SetEnabled(Control::ConfigureButton, false);
    StartWorker([this] { RefreshPluginList(); });
}

void PluginDiscovery::OnPluginListClicked() {
    controls_.RunAsOneStep([this] {
        const int row = controls_.CurrentRow(Control::PluginList);
        const Text deploy = controls_.CellText(Control::PluginList, row, kPluginColumnDeploy);
        controls_.SetEnabled(Control::ConfigureButton, deploy == "true");
    });
}

void PluginDiscovery::RefreshPluginList() {
    const uint64_t refresh = ++latestRefresh_;
    const auto superseded = [&] { return latestRefresh_.load() != refresh; };

    TextList paths;
    // An empty folder text means the program's folder is unknown; FindFiles
    // would take it for "/".
    if (!folder_.empty()) {
        FindFiles(folder_, "*.dll", paths, true);
    }

    std::vector<RowCells> rows;
    TextList items;
    rows.reserve(paths.size());
    items.reserve(paths.size());
    for (const Text& path : paths) {
        if (superseded()) {
            return;
        }
        rows.push_back(PluginRow(path));
        items.push_back(rows.back()[kPluginColumnApi]);
    }

    controls_.RunAsOneStep([&] {
        if (superseded()) {
            return;
        }
        controls_.ReplaceRowsAndItems(Control::PluginList, rows, Control::BatchPlugin, items);
        controls_.ShowStatus(StatusText(status::kAllPluginsLoaded));
    });
}

}  // namespace brevix
