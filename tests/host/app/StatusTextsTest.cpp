// Every text the window, the batch and brevix-cli show, pinned here to its Chinese words once,
// so that the other tests may compare with the named constants and still catch a changed text.
#include <gtest/gtest.h>

#include <string_view>

#include "LinkHop.h"
#include "LongAddress.h"
#include "StatusTexts.h"

namespace brevix {
namespace {

TEST(StatusTexts, EachNamedTextSaysItsWords) {
    const struct {
        std::string_view constant;
        std::string_view words;
    } cases[] = {
        {status::kNoPluginsLoaded, "插件未加载，请刷新插件列表"},
        {status::kChooseBatchPlugin, "请选中需要批量生成短网址的接口"},
        {status::kAllGenerated, "网址已全部生成完毕"},
        {status::kAllPluginsLoaded, "插件已全部加载完成！"},
        {status::kChoosePluginToDelete, "请选择要删除的插件！"},
        {status::kPluginLoadFailed, "插件加载失败"},
        {status::kDescriptionAuthor, "描述文件"},
        {status::kAllSwitchedOff, "插件均已关闭，请勾选要使用的插件"},
        {status::kFolderUnreadable, "插件路径不存在或无法读取："},
        {status::kDeleteQuestionBefore, "删除插件 "},
        {status::kDeleteQuestionAfter, "？"},
        {status::kNoTrash, "无法移到回收站，插件未删除"},
        {status::kUnnamableNotDeleted, "文件名含有无法处理的字符，插件未删除，请手动删除"},
        {status::kCutMark, "…（已截断）"},
        {status::kSettingsUnreadable, "设置文件无法读取，已使用默认设置"},
        {status::kSettingsReplaced, "设置文件无法读取，已用当前设置替换"},
        {status::kSettingsUnwritable, "设置无法保存"},
        {status::kSettingsReadOnly, "设定无法保存：文件只读"},
        {status::kSettingsTooLarge, "设定无法保存：文件将超过 1 MiB"},
        {status::kBadThreadCount, "线程数须为 1 到 16 的整数"},
        {status::kBadFolderName, "插件路径含有无法使用的字符"},
        {status::kConfigUnopenable, "无法打开配置文件："},
        {status::kPluginCrashed, "插件崩溃"},
        {status::kPluginNotResponding, "插件无响应"},
        {status::kWaitStopped, "已停止等待限流"},
        {kInvalidAddress, "网址无效"},
        {webkit::kNoAnswer, "无应答"},
        {webkit::kHeaderTooLarge, "应答头过大"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.constant, c.words);
    }
}

}  // namespace
}  // namespace brevix
