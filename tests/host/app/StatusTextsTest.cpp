#include "StatusTexts.h"

#include <gtest/gtest.h>

#include "Charset.h"

namespace brevix {
namespace {

// The byte literals spell exactly the texts the window must show.
TEST(StatusTextsTest, AreTheGbkFormsOfTheWindowsTexts) {
    const struct {
        std::string_view gbk;
        const char* utf8;
    } cases[] = {
        {status::kNoPluginsLoaded, "插件未加载，请刷新插件列表"},
        {status::kChooseBatchPlugin, "请选中需要批量生成短网址的接口"},
        {status::kAllGenerated, "网址已全部生成完毕"},
        {status::kAllPluginsLoaded, "插件已全部加载完成！"},
        {status::kChoosePluginToDelete, "请选择要删除的插件！"},
        {status::kPluginLoadFailed, "插件加载失败"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExactLocalToUtf8(c.gbk), c.utf8);
    }
}

}  // namespace
}  // namespace brevix
