#include "WindowControls.h"

#include "PluginRow.h"

namespace brevix {

std::string_view LayoutName(Control control) {
    switch (control) {
        case Control::LongUrlBox:
            return "生成_长网址";
        case Control::BatchSwitch:
            return "生成_批量开关";
        case Control::BatchPlugin:
            return "生成_批量接口";
        case Control::GenerateButton:
            return "生成_生成按钮";
        case Control::ResultList:
            return "生成_结果列表";
        case Control::RefreshButton:
            return "插件_刷新";
        case Control::DeleteButton:
            return "插件_删除";
        case Control::ConfigureButton:
            return "插件_配置";
        case Control::PluginList:
            return "插件_插件列表";
    }
    return {};
}

void WindowControls::ReplaceRowsAndItems(Control list, const std::vector<RowCells>& rows,
                                         Control dropDown, const TextList& items) {
    std::vector<DropDownItem> mapped;
    mapped.reserve(items.size());
    for (const Text& item : items) {
        mapped.push_back({item, static_cast<int>(mapped.size())});
    }
    ReplaceRowsAndItems(list, rows, std::vector<bool>(rows.size(), true), dropDown, mapped);
}

void WindowControls::ReplaceServices(const std::vector<ServiceEntry>& entries,
                                     const std::vector<bool>& switchedOn) {
    std::vector<RowCells> rows;
    std::vector<bool> switches(entries.size(), true);
    std::vector<DropDownItem> items;
    rows.reserve(entries.size());
    for (size_t row = 0; row < entries.size(); ++row) {
        rows.push_back(PluginRow(entries[row]));
        switches[row] = row >= switchedOn.size() || switchedOn[row];
        if (switches[row]) {
            items.push_back({rows.back()[kPluginColumnApi], static_cast<int>(row)});
        }
    }
    {
        std::lock_guard lock(servicesMutex_);
        services_ = entries;
    }
    ReplaceRowsAndItems(Control::PluginList, rows, switches, Control::BatchPlugin, items);
}

std::optional<ServiceEntry> WindowControls::ServiceAt(int row) {
    std::lock_guard lock(servicesMutex_);
    if (row < 0 || static_cast<size_t>(row) >= services_.size()) {
        return std::nullopt;
    }
    return services_[static_cast<size_t>(row)];
}

}  // namespace brevix
