#pragma once

// The texts the window shows, each written once as UTF-8. The window's logic
// works in GBK: StatusText gives the GBK form.

#include <string_view>

#include "Charset.h"
#include "Text.h"

namespace brevix::status {

// Generate pressed with an empty plug-in list.
inline constexpr std::string_view kNoPluginsLoaded = "插件未加载，请刷新插件列表";
// Batch mode without a chosen plug-in.
inline constexpr std::string_view kChooseBatchPlugin = "请选中需要批量生成短网址的接口";
// Single mode, after the last row.
inline constexpr std::string_view kAllGenerated = "网址已全部生成完毕";
// A refresh has filled the list.
inline constexpr std::string_view kAllPluginsLoaded = "插件已全部加载完成！";
// Delete with no row selected.
inline constexpr std::string_view kChoosePluginToDelete = "请选择要删除的插件！";
// A file in the plug-in folder that is no loadable plug-in (list cells,
// drop-down item, result text).
inline constexpr std::string_view kPluginLoadFailed = "插件加载失败";
// A shorten call during which the plug-in crashed its runner process (result text).
inline constexpr std::string_view kPluginCrashed = "插件崩溃";
// A shorten call that had not returned by its deadline (result text).
inline constexpr std::string_view kPluginNotResponding = "插件无响应";

}  // namespace brevix::status

namespace brevix {

// The GBK form of one of the texts above (or of any UTF-8 text).
inline Text StatusText(std::string_view utf8) {
    return Utf8ToLocal(utf8);
}

}  // namespace brevix
