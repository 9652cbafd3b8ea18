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
// The runner's module that shortens through description files is missing or broken: the
// program's own fault, said in place of a load failure of the description (result text).
inline constexpr std::string_view kProgramPartMissing =
    "程序组件缺失：brevix-runner-sxcu.so，请重新安装";
// Column "作者" of a service written as a description file.
inline constexpr std::string_view kDescriptionAuthor = "描述文件";
// Single mode with every plug-in switched off.
inline constexpr std::string_view kAllSwitchedOff = "插件均已关闭，请勾选要使用的插件";
// The chosen plug-in folder is missing or cannot be read; the path follows.
inline constexpr std::string_view kFolderUnreadable = "插件路径不存在或无法读取：";
// The question before a plug-in file goes to the trash: before and after its name.
inline constexpr std::string_view kDeleteQuestionBefore = "删除插件 ";
inline constexpr std::string_view kDeleteQuestionAfter = "？";
// The desktop has no trash (or the move failed): nothing was deleted.
inline constexpr std::string_view kNoTrash = "无法移到回收站，插件未删除";
// A listed file whose name the program cannot handle: the user deletes it by hand.
inline constexpr std::string_view kUnnamableNotDeleted =
    "文件名含有无法处理的字符，插件未删除，请手动删除";
// Appended to an answer that was cut to what the window shows.
inline constexpr std::string_view kCutMark = "…（已截断）";
// The settings file could not be read; the defaults are in force.
inline constexpr std::string_view kSettingsUnreadable = "设置文件无法读取，已使用默认设置";
// The settings file that could not be read was replaced by the settings in force, on the
// user's first change.
inline constexpr std::string_view kSettingsReplaced = "设置文件无法读取，已用当前设置替换";
// A changed setting could not be written.
inline constexpr std::string_view kSettingsUnwritable = "设置无法保存";
// A changed setting was not written: the user made the settings file read-only.
inline constexpr std::string_view kSettingsReadOnly = "设定无法保存：文件只读";
// A changed setting was not written: the file would grow past what the program reads.
inline constexpr std::string_view kSettingsTooLarge = "设定无法保存：文件将超过 1 MiB";
// "线程数：" given something other than a whole number from 1 to 16.
inline constexpr std::string_view kBadThreadCount = "线程数须为 1 到 16 的整数";
// A typed plug-in folder whose name the program cannot use.
inline constexpr std::string_view kBadFolderName = "插件路径含有无法使用的字符";
// "配置" found no file to open, or nothing on the desktop opens it; the file name follows.
inline constexpr std::string_view kConfigUnopenable = "无法打开配置文件：";
// A shorten call during which the plug-in crashed its runner process (result text).
inline constexpr std::string_view kPluginCrashed = "插件崩溃";
// A shorten call that had not returned by its deadline (result text).
inline constexpr std::string_view kPluginNotResponding = "插件无响应";
// A call that was to wait out a service's rate limit while the program stopped.
inline constexpr std::string_view kWaitStopped = "已停止等待限流";

}  // namespace brevix::status

namespace brevix {

// The GBK form of one of the texts above (or of any UTF-8 text).
inline Text StatusText(std::string_view utf8) {
    return Utf8ToLocal(utf8);
}

}  // namespace brevix
