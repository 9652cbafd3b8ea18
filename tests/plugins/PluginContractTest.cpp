// What the three service plug-ins share: info text, refused modes, a missing service host,
// a service that is down and one that answers with an error status.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "LoopbackServer.h"
#include "PluginTestSupport.h"
#include "TempDir.h"
#include "UrlApi.h"

namespace brevix::test {
namespace {

struct PluginCase {
    const char* plugin;
    const char* hostVariable;
    const char* builtInHost;
    const char* infoText;
    bool https;
    const char* addressReply;  // a reply body that gives the short address below
    const char* shortAddress;
};

const PluginCase kPlugins[] = {
    {"tern", "BREVIX_TERN_HOST", TERN_SERVICE_HOST,
     "{\r\n"
     "    \"API\": \"Tern\",\r\n"
     "    \"Version\": \"2.0.0325\",\r\n"
     "    \"Date\": \"2020.03.25\",\r\n"
     "    \"Author\": \"Quillan\",\r\n"
     "    \"Deploy\": false\r\n"
     "}",
     false, R"({"tinyurl":"http:\/\/t.example\/a"})", "http://t.example/a"},
    {"plover", "BREVIX_PLOVER_HOST", PLOVER_SERVICE_HOST,
     "{\r\n"
     "    \"API\": \"Plover\",\r\n"
     "    \"Version\": \"2.0.0325\",\r\n"
     "    \"Date\": \"2020.03.25\",\r\n"
     "    \"Author\": \"Quillan\",\r\n"
     "    \"Deploy\": true\r\n"
     "}",
     false, "http://p.example/a", "http://p.example/a"},
    {"gannet", "BREVIX_GANNET_HOST", GANNET_SERVICE_HOST,
     "{\r\n"
     "    \"API\": \"Gannet\",\r\n"
     "    \"Version\": \"2.0.0325\",\r\n"
     "    \"Date\": \"2020.03.25\",\r\n"
     "    \"Author\": \"Quillan\",\r\n"
     "    \"Deploy\": true\r\n"
     "}",
     true, "https://g.example/a", "https://g.example/a"},
};

class EveryPlugin : public ::testing::TestWithParam<PluginCase> {
  protected:
    Text path() const { return PluginPath(GetParam().plugin); }
};

TEST_P(EveryPlugin, InfoModeGivesTheSevenLineTextWhateverTheOtherArguments) {
    EXPECT_EQ(Answer(QueryPluginInfo(TestRunners(), path())), GetParam().infoText);
    Text config = "/nonexistent/x.ini";
    Text url = "http://a.example/";
    EXPECT_EQ(Answer(CallPlugin(TestRunners(), path(), kModeInfo, 7, &config, &url)),
              GetParam().infoText);
}

TEST_P(EveryPlugin, OtherModesAreRefused) {
    Text url = "http://a.example/";
    for (int32_t mode : {2, -1, 100}) {
        EXPECT_EQ(Answer(CallPlugin(TestRunners(), path(), mode, 1, nullptr, &url)),
                  kBadCommandText)
            << "mode " << mode;
    }
}

TEST_P(EveryPlugin, WithoutServiceHostTheAnswerNamesTheVariableAndNothingIsSent) {
    if (*GetParam().builtInHost != '\0') {
        GTEST_SKIP() << "built with a service host";
    }
    // A service that was reachable a moment ago must not be used once the variable is gone.
    std::optional<LoopbackServer> server;
    GetParam().https ? server.emplace(Certificate::kTrusted) : server.emplace();
    ASSERT_TRUE(server->IsRunning());
    server->SetReply(CannedReply(200, GetParam().addressReply));
    Text url = "http://a.example/";
    Text config = "/nonexistent/x.ini";
    {
        ScopedEnv host(GetParam().hostVariable, "127.0.0.1:" + std::to_string(server->Port()));
        ASSERT_EQ(Shorten(GetParam().plugin, 1, &config, &url), GetParam().shortAddress);
    }
    const int connectionsBefore = server->ConnectionCount();
    server->ClearRequests();

    ScopedEnv unset(GetParam().hostVariable, "");
    EXPECT_EQ(
        Shorten(GetParam().plugin, 1, &config, &url),
        Gbk("服务地址未设置（环境变量 ") + GetParam().hostVariable + Gbk(" 或 x.ini 中的 host=）"));
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_EQ(server->ConnectionCount(), connectionsBefore);
}

TEST_P(EveryPlugin, ServiceThatIsDownGivesTheFailureAnswer) {
    uint16_t closedPort = 0;
    {
        LoopbackServer gone;
        ASSERT_TRUE(gone.IsRunning());
        closedPort = gone.Port();
    }
    ScopedEnv host(GetParam().hostVariable, "127.0.0.1:" + std::to_string(closedPort));
    Text url = "http://a.example/";
    Text config = "/nonexistent/x.ini";
    EXPECT_EQ(Shorten(GetParam().plugin, 1, &config, &url),
              Gbk("连接服务失败：127.0.0.1:" + std::to_string(closedPort) + "（连接被拒绝）"));
}

TEST_P(EveryPlugin, HostComesFromTheFileBesideTheLibraryUnlessTheVariableIsSet) {
    if (*GetParam().builtInHost != '\0') {
        GTEST_SKIP() << "built with a service host";
    }
    std::optional<LoopbackServer> fromFile;
    std::optional<LoopbackServer> fromVariable;
    GetParam().https ? fromFile.emplace(Certificate::kTrusted) : fromFile.emplace();
    GetParam().https ? fromVariable.emplace(Certificate::kTrusted) : fromVariable.emplace();
    ASSERT_TRUE(fromFile->IsRunning() && fromVariable->IsRunning());
    fromFile->SetReply(CannedReply(200, GetParam().addressReply));
    fromVariable->SetReply(CannedReply(200, GetParam().addressReply));
    // A copy of the library with its own configuration file: the host passes no path to a
    // plug-in it does not deploy, so the plug-in finds the file beside itself.
    TempDir folder;
    const std::string name = GetParam().plugin;
    std::filesystem::copy_file(PluginPath(name), folder.path() / (name + ".dll"));
    folder.Write(name + ".ini",
                 "[配置]\nhost=127.0.0.1:" + std::to_string(fromFile->Port()) + "\n");
    const Text library = (folder.path() / (name + ".dll")).string();
    Text url = "http://a.example/";

    ScopedEnv unset(GetParam().hostVariable, "");
    EXPECT_EQ(Answer(CallPlugin(TestRunners(), library, kModeShorten, 0, nullptr, &url)),
              GetParam().shortAddress);
    EXPECT_EQ(fromFile->Requests().size(), 1u);
    {
        ScopedEnv host(GetParam().hostVariable,
                       "127.0.0.1:" + std::to_string(fromVariable->Port()));
        EXPECT_EQ(Answer(CallPlugin(TestRunners(), library, kModeShorten, 0, nullptr, &url)),
                  GetParam().shortAddress);
    }
    EXPECT_EQ(fromVariable->Requests().size(), 1u);
    EXPECT_EQ(fromFile->Requests().size(), 1u);

    folder.Write(name + ".ini", "[配置]\n;host=127.0.0.1:1\n");
    EXPECT_EQ(Answer(CallPlugin(TestRunners(), library, kModeShorten, 0, nullptr, &url)),
              Gbk("服务地址未设置（环境变量 ") + GetParam().hostVariable + Gbk(" 或 ") + name +
                  Gbk(".ini 中的 host=）"));
}

TEST_P(EveryPlugin, ErrorStatusAnswersTheStatusWhateverTheBody) {
    std::optional<LoopbackServer> server;
    GetParam().https ? server.emplace(Certificate::kTrusted) : server.emplace();
    ASSERT_TRUE(server->IsRunning());
    ScopedEnv host(GetParam().hostVariable, "127.0.0.1:" + std::to_string(server->Port()));
    Text url = "http://a.example/";
    Text config = "/nonexistent/x.ini";
    struct Row {
        int status;
        std::string answerUtf8;
    };
    const Row rows[] = {
        {500, "服务出错（HTTP 500）"},
        {503, "服务出错（HTTP 503）"},
        {404, "服务出错（HTTP 404）"},
        {300, "服务出错（HTTP 300）"},  // a redirect without a place to go
        {201, GetParam().shortAddress},
    };
    for (const Row& row : rows) {
        server->SetReply(CannedReply(row.status, GetParam().addressReply));
        EXPECT_EQ(Shorten(GetParam().plugin, 1, &config, &url), Gbk(row.answerUtf8))
            << "status " << row.status;
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, EveryPlugin, ::testing::ValuesIn(kPlugins),
                         [](const auto& testCase) { return std::string(testCase.param.plugin); });

}  // namespace
}  // namespace brevix::test
