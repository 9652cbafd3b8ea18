#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "PluginTestSupport.h"
#include "TempDir.h"
#include "WebRequest.h"

namespace brevix::test {
namespace {

class TernPlugin : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server_.IsRunning()); }

    Text ShortenWith(const std::string& replyBody, const Text& longUrl = "http://a.example/") {
        server_.SetReply(CannedReply(200, replyBody));
        return Shorten("tern", 0, nullptr, &longUrl);
    }

    LoopbackServer server_;
    ScopedEnv host_{"BREVIX_TERN_HOST", "127.0.0.1:" + std::to_string(server_.Port())};
};

TEST_F(TernPlugin, PostsTheEncodedAddressAsAFormAndAnswersTheShortAddress) {
    // "&", "=", spaces and Chinese characters must all survive as one form field.
    EXPECT_EQ(ShortenWith(R"({"tinyurl":"http:\/\/t.example\/ab"})", kLongUrl),
              "http://t.example/ab");

    ASSERT_EQ(server_.Requests().size(), 1u);
    RecordedRequest request = server_.LastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/index.php?m=index&a=create");
    EXPECT_EQ(request.body, "url=" + kEncodedUrl);
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.Header("User-Agent"), kDefaultUserAgent);
    EXPECT_EQ(request.Header("Referer"), server_.BaseUrl() + "/index.php?m=index&a=create");
    EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server_.Port()));
}

TEST_F(TernPlugin, EmptyAddressSendsAnEmptyField) {
    Text empty;
    for (const Text* longUrl :
         {static_cast<const Text*>(nullptr), static_cast<const Text*>(&empty)}) {
        server_.ClearRequests();
        Shorten("tern", 0, nullptr, longUrl);
        EXPECT_EQ(server_.LastRequest().body, "url=");
    }
}

TEST_F(TernPlugin, DeployFlagAndPathChangeNothing) {
    TempDir dir;
    Text config = dir.Write("tern.ini", "[配置]\nkey=secret\n").string();
    Text longUrl = "http://a.example/";
    Shorten("tern", 0, nullptr, &longUrl);
    Shorten("tern", 1, &config, &longUrl);
    auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, requests[1].target);
    EXPECT_EQ(requests[0].headerLines, requests[1].headerLines);
    EXPECT_EQ(requests[0].body, requests[1].body);
}

TEST_F(TernPlugin, ReplyVariants) {
    const struct {
        const char* name;
        std::string reply;
        const char* wantUtf8;
    } cases[] = {
        {"string", R"({"tinyurl":"x"})", "x"},
        {"escaped slash", R"({"tinyurl":"http:\/\/t.example\/a"})", "http://t.example/a"},
        {"unicode escape", R"({"tinyurl":"\u77ed"})", "短"},
        {"Chinese UTF-8", R"({"tinyurl":"http://t.example/短网址"})", "http://t.example/短网址"},
        {"number", R"({"tinyurl":5})", "5"},
        {"boolean", R"({"tinyurl":true})", "true"},
        {"object", R"({"tinyurl":{"a": [1, 2]}})", R"({"a":[1,2]})"},
        {"member null", R"({"tinyurl":null})", "null"},
        {"member missing", R"({"error":"bad url"})", ""},
        {"top level not an object", "[1,2]", ""},
        {"the text null", "null", "JSON解析失败"},
        {"not JSON", "<html>502 Bad Gateway</html>", "JSON解析失败"},
        {"empty reply", "", "JSON解析失败"},
        {"several lines", "{\r\n  \"tinyurl\":\r\n  \"x\"\n}\r\n", "x"},
        {"line break inside the string", "{\"tinyurl\":\"ab\r\ncd\"}", "abcd"},
        {"zero byte ends the reply", std::string("{\"tinyurl\":\"x\"}\0junk", 20), "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortenWith(c.reply), Gbk(c.wantUtf8)) << c.name;
    }
}

}  // namespace
}  // namespace brevix::test
