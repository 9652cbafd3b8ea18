#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "PluginTestSupport.h"
#include "TempDir.h"

namespace brevix::test {
namespace {

class PloverPlugin : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        server_.SetReply(CannedReply(200, "http://p.example/1"));
    }

    // The request target the service saw for one call.
    std::string TargetFor(int32_t deployFlag, const Text* configPath) {
        server_.ClearRequests();
        Shorten("plover", deployFlag, configPath, &kLongUrl);
        return server_.LastRequest().target;
    }

    TempDir dir_;
    LoopbackServer server_;
    ScopedEnv host_{"BREVIX_PLOVER_HOST", "127.0.0.1:" + std::to_string(server_.Port())};
};

TEST_F(PloverPlugin, GetsWithKeyAndAddressAndAnswersTheBody) {
    Text config = dir_.Write("plover.ini", "[配置]\nkey=k y&中\n").string();
    EXPECT_EQ(Shorten("plover", 1, &config, &kLongUrl), "http://p.example/1");

    ASSERT_EQ(server_.Requests().size(), 1u);
    RecordedRequest request = server_.LastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/api.htm?key=k%20y%26%E4%B8%AD&url=" + kEncodedUrl);
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.CountHeader("Content-Type"), 0);
    EXPECT_EQ(request.Header("Referer"), server_.BaseUrl() + request.target);
}

TEST_F(PloverPlugin, KeyFromUtf8AndGbkFilesAlike) {
    const std::string utf8 = "\xEF\xBB\xBF[配置]\r\nkey = 密钥 \r\n";
    Text utf8Path = dir_.Write("utf8.ini", utf8).string();
    Text gbkPath = dir_.Write("gbk.ini", Gbk(utf8.substr(3))).string();
    const std::string want = "/api.htm?key=%E5%AF%86%E9%92%A5&url=" + kEncodedUrl;
    EXPECT_EQ(TargetFor(1, &utf8Path), want);
    EXPECT_EQ(TargetFor(1, &gbkPath), want);
}

TEST_F(PloverPlugin, KeyIsReadOnlyWithDeployFlagOneAndAfreshEachCall) {
    Text config = dir_.Write("plover.ini", "[配置]\nkey=first\n").string();
    Text spaced = "  \t" + config;
    Text missing = (dir_.path() / "missing.ini").string();
    const std::string noKey = "/api.htm?key=&url=" + kEncodedUrl;

    EXPECT_EQ(TargetFor(1, &config), "/api.htm?key=first&url=" + kEncodedUrl);
    EXPECT_EQ(TargetFor(1, &spaced), "/api.htm?key=first&url=" + kEncodedUrl);
    EXPECT_EQ(TargetFor(0, &config), noKey);
    EXPECT_EQ(TargetFor(2, &config), noKey);
    EXPECT_EQ(TargetFor(1, &missing), noKey);
    EXPECT_EQ(TargetFor(1, nullptr), noKey);

    dir_.Write("plover.ini", "[配置]\nkey=second\n");
    EXPECT_EQ(TargetFor(1, &config), "/api.htm?key=second&url=" + kEncodedUrl);
}

TEST_F(PloverPlugin, EmptyAddressSendsAnEmptyUrl) {
    Shorten("plover", 0, nullptr, nullptr);
    EXPECT_EQ(server_.LastRequest().target, "/api.htm?key=&url=");
}

TEST_F(PloverPlugin, ReplyIsReturnedAsItIsInGbk) {
    server_.SetReply(CannedReply(200, "错误：密钥无效\r\n第二行\n"));
    EXPECT_EQ(Shorten("plover", 0, nullptr, &kLongUrl), Gbk("错误：密钥无效\r\n第二行\n"));
}

}  // namespace
}  // namespace brevix::test
