#pragma once

// The texts the window shows, as GBK bytes (source files are UTF-8, so they are
// written as byte literals; each line's comment gives the text).

#include <string_view>

namespace brevix::status {

// "插件未加载，请刷新插件列表": generate pressed with an empty plug-in list.
inline constexpr std::string_view kNoPluginsLoaded =
    "\xb2\xe5\xbc\xfe\xce\xb4\xbc\xd3\xd4\xd8\xa3\xac\xc7\xeb\xcb\xa2\xd0\xc2\xb2\xe5\xbc\xfe\xc1"
    "\xd0\xb1\xed";
// "请选中需要批量生成短网址的接口": batch mode without a chosen plug-in.
inline constexpr std::string_view kChooseBatchPlugin =
    "\xc7\xeb\xd1\xa1\xd6\xd0\xd0\xe8\xd2\xaa\xc5\xfa\xc1\xbf\xc9\xfa\xb3\xc9\xb6\xcc\xcd\xf8\xd6"
    "\xb7\xb5\xc4\xbd\xd3\xbf\xda";
// "网址已全部生成完毕": single mode, after the last row.
inline constexpr std::string_view kAllGenerated =
    "\xcd\xf8\xd6\xb7\xd2\xd1\xc8\xab\xb2\xbf\xc9\xfa\xb3\xc9\xcd\xea\xb1\xcf";
// "插件已全部加载完成！": a refresh has filled the list.
inline constexpr std::string_view kAllPluginsLoaded =
    "\xb2\xe5\xbc\xfe\xd2\xd1\xc8\xab\xb2\xbf\xbc\xd3\xd4\xd8\xcd\xea\xb3\xc9\xa3\xa1";
// "请选择要删除的插件！": delete with no row selected.
inline constexpr std::string_view kChoosePluginToDelete =
    "\xc7\xeb\xd1\xa1\xd4\xf1\xd2\xaa\xc9\xbe\xb3\xfd\xb5\xc4\xb2\xe5\xbc\xfe\xa3\xa1";
// "插件加载失败": a file in the plug-in folder that is no loadable plug-in (list cells, drop-down
// item, result text).
inline constexpr std::string_view kPluginLoadFailed =
    "\xb2\xe5\xbc\xfe\xbc\xd3\xd4\xd8\xca\xa7\xb0\xdc";

}  // namespace brevix::status
