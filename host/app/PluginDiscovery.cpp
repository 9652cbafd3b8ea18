#include "PluginDiscovery.h"

#include <optional>
#include <utility>
#include <vector>

#include "PluginFiles.h"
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

    const TextList paths = PluginFiles(folder_);

    std::vector<RowCells> rows;
    TextList items;
    rows.reserve(paths.size());
    items.reserve(paths.size());
    for (const Text& path : paths) {
        if (superseded()) {
            return;
        }
        if (std::optional<RowCells> row = PluginRow(path)) {
            rows.push_back(std::move(*row));
            items.push_back(rows.back()[kPluginColumnApi]);
        }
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
