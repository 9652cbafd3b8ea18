// Why a request got no reply, against real loopback servers, in the words the rows show.
#include "RequestFailure.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <functional>
#include <memory>
#include <string>

#include "HostKey.h"
#include "LoopbackServer.h"
#include "ScopedEnv.h"
#include "TestCertificates.h"
#include "UniqueFd.h"
#include "WebRequest.h"

namespace brevix::webkit {
namespace {

using test::CannedReply;
using test::Certificate;
using test::LoopbackServer;
using test::ScopedEnv;

// A port on 127.0.0.1 whose queue of connections to accept is full: a new connection is
// never made, its request never sent.
class FullQueue {
  public:
    FullQueue() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        const auto* any = reinterpret_cast<sockaddr*>(&address);
        if (bind(listener_.get(), any, size) != 0 || listen(listener_.get(), 0) != 0 ||
            getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        // Connections that wait to be accepted, never accepted: the queue is full.
        for (UniqueFd& waiting : waiting_) {
            waiting = UniqueFd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
            connect(waiting.get(), any, size);
        }
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    bool ok() const { return port_ != 0; }

  private:
    UniqueFd listener_{socket(AF_INET, SOCK_STREAM, 0)};
    UniqueFd waiting_[3];
    uint16_t port_ = 0;
};

// The message a row would show for one request to `url`.
std::string MessageFor(const std::string& url, RequestFailure* failure) {
    WebRequestOptions options;
    options.failure = failure;
    WebRequest(url, options);
    return ConnectFailedMessage(HostKey(url), *failure);
}

TEST(RequestFailure, EachCauseIsNamedInTheMessage) {
    ASSERT_TRUE(test::TrustTestCertificates());
    std::string closedUrl;
    {
        LoopbackServer gone;
        closedUrl = gone.BaseUrl() + "/";
    }
    LoopbackServer silent;
    CannedReply never;
    never.neverAnswer = true;
    silent.SetReply(never);
    LoopbackServer untrusted(Certificate::kUntrusted);
    LoopbackServer misnamed(Certificate::kWrongName);
    const FullQueue full;
    ASSERT_TRUE(full.ok());
    LoopbackServer answering;
    answering.SetReply(CannedReply(503, "down"));
    for (LoopbackServer* server : {&silent, &untrusted, &misnamed, &answering}) {
        ASSERT_TRUE(server->IsRunning());
    }
    const auto hostOf = [](const std::string& url) { return HostKey(url); };

    const struct {
        const char* name;
        std::string url;
        RequestFailure failure;
        std::string message;
    } cases[] = {
        {"refused", closedUrl, RequestFailure::kRefused,
         "连接服务失败：" + hostOf(closedUrl) + "（连接被拒绝）"},
        {"unresolvable", "http://nonexistent.invalid/", RequestFailure::kUnresolved,
         "连接服务失败：nonexistent.invalid（无法解析主机名）"},
        {"connected, no answer in time", silent.BaseUrl() + "/", RequestFailure::kSlowReply,
         "服务应答超时：" + hostOf(silent.BaseUrl())},
        {"no connection in time", full.Url(), RequestFailure::kTimedOut,
         "连接服务失败：" + hostOf(full.Url()) + "（连接超时）"},
        {"untrusted certificate", untrusted.BaseUrl() + "/", RequestFailure::kTlsFailed,
         "连接服务失败：" + hostOf(untrusted.BaseUrl()) + "（TLS 握手失败 / 证书无效）"},
        {"certificate of another name", misnamed.BaseUrl() + "/", RequestFailure::kTlsFailed,
         "连接服务失败：" + hostOf(misnamed.BaseUrl()) + "（TLS 握手失败 / 证书无效）"},
        {"an error reply is a reply", answering.BaseUrl() + "/", RequestFailure::kNone,
         "连接服务失败：" + hostOf(answering.BaseUrl())},
    };
    for (const auto& c : cases) {
        // Only the server that never answers is waited for, and briefly.
        std::unique_ptr<ScopedEnv> shortWait;
        if (c.failure == RequestFailure::kTimedOut || c.failure == RequestFailure::kSlowReply) {
            shortWait = std::make_unique<ScopedEnv>("BREVIX_HTTP_TIMEOUT", "1");
        }
        RequestFailure failure = RequestFailure::kOther;
        EXPECT_EQ(MessageFor(c.url, &failure), c.message) << c.name;
        EXPECT_EQ(failure, c.failure) << c.name;
    }
}

TEST(RequestFailure, AFailureThatNamesNoCauseSaysOnlyTheHost) {
    EXPECT_EQ(ConnectFailedMessage("a.example", RequestFailure::kOther), "连接服务失败：a.example");
    EXPECT_EQ(ConnectFailedMessage("", RequestFailure::kRefused), "连接服务失败（连接被拒绝）");
}

}  // namespace
}  // namespace brevix::webkit
