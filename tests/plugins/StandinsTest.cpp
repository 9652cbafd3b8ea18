// The stand-in services of tools/standins.py, driven through the real plug-ins.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PluginTestSupport.h"
#include "Standins.h"
#include "TempDir.h"

namespace brevix::test {
namespace {

TEST(Standins, EveryPluginShortensThroughTheStandIns) {
    TempDir dir;
    std::string envFile = (dir.path() / "standins.env").string();
    StandinsProcess standins(BREVIX_SOURCE_DIR "/tools/standins.py", envFile);
    ASSERT_TRUE(standins.Started());
    auto vars = WaitForEnvFile(envFile);
    ASSERT_EQ(vars.size(), 4u);
    std::vector<std::unique_ptr<ScopedEnv>> env;
    for (const auto& [name, value] : vars) {
        env.push_back(std::make_unique<ScopedEnv>(name.c_str(), value));
    }

    Text config = dir.Write("key.ini", "[配置]\nkey=demo-key\n").string();
    Text longUrl = Gbk("http://a.example/?x=1&y=2 中文");
    Text tern = Shorten("tern", 0, nullptr, &longUrl);
    Text plover = Shorten("plover", 1, &config, &longUrl);
    Text gannet = Shorten("gannet", 1, &config, &longUrl);

    EXPECT_EQ(tern.rfind("http://" + std::string(std::getenv("BREVIX_TERN_HOST")) + "/s/", 0), 0u)
        << tern;
    EXPECT_EQ(plover.rfind("http://" + std::string(std::getenv("BREVIX_PLOVER_HOST")) + "/s/", 0),
              0u)
        << plover;
    EXPECT_EQ(gannet.rfind("https://" + std::string(std::getenv("BREVIX_GANNET_HOST")) + "/s/", 0),
              0u)
        << gannet;
    // The same long address gets the same code from every stand-in.
    EXPECT_EQ(tern.substr(tern.rfind('/')), gannet.substr(gannet.rfind('/')));

    EXPECT_EQ(Shorten("plover", 0, nullptr, &longUrl), Gbk("错误：缺少 key\n"));
}

}  // namespace
}  // namespace brevix::test
