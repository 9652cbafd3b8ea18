#include "WindowControls.h"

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

}  // namespace brevix
