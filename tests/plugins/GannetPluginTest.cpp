#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "PluginTestSupport.h"
#include "TempDir.h"

namespace brevix::test {
namespace {

class GannetPlugin : public ::testing::Test {
  protected:
    void Start(Certificate certificate) {
        server_.emplace(certificate);
        ASSERT_TRUE(server_->IsRunning());
        server_->SetReply(CannedReply(200, "https://g.example/1\r\n多行\r\n"));
        host_.emplace("BREVIX_GANNET_HOST", "127.0.0.1:" + std::to_string(server_->Port()));
    }

    TempDir dir_;
    std::optional<LoopbackServer> server_;
    std::optional<ScopedEnv> host_;
};

TEST_F(GannetPlugin, GetsOverTrustedHttpsAndAnswersTheBody) {
    Start(Certificate::kTrusted);
    Text config = dir_.Write("gannet.ini", "[配置]\nkey=\"g key\"\n").string();
    EXPECT_EQ(Shorten("gannet", 1, &config, &kLongUrl), Gbk("https://g.example/1\r\n多行\r\n"));

    ASSERT_EQ(server_->Requests().size(), 1u);
    RecordedRequest request = server_->LastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/api?key=g%20key&url=" + kEncodedUrl);
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.CountHeader("Content-Type"), 0);
}

TEST_F(GannetPlugin, KeyComesFromThePathWhateverTheFlag) {
    Start(Certificate::kTrusted);
    Text config = dir_.Write("gannet.ini", Gbk("[配置]\r\nkey=密钥\r\n")).string();
    for (int32_t flag : {0, 1, 5}) {
        server_->ClearRequests();
        Shorten("gannet", flag, &config, &kLongUrl);
        EXPECT_EQ(server_->LastRequest().target, "/api?key=%E5%AF%86%E9%92%A5&url=" + kEncodedUrl)
            << "flag " << flag;
    }
    server_->ClearRequests();
    Shorten("gannet", 1, nullptr, nullptr);
    EXPECT_EQ(server_->LastRequest().target, "/api?key=&url=");
}

TEST_F(GannetPlugin, UntrustedCertificateIsRefusedAndSaidSo) {
    Start(Certificate::kUntrusted);
    EXPECT_EQ(Shorten("gannet", 1, nullptr, &kLongUrl),
              Gbk("连接服务失败：127.0.0.1:" + std::to_string(server_->Port()) +
                  "（TLS 握手失败 / 证书无效）"));
    EXPECT_TRUE(server_->Requests().empty());
}

}  // namespace
}  // namespace brevix::test
