// Why a request got no reply, against real loopback servers, in the words the rows show.
#include "RequestFailure.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "HostKey.h"
#include "LoopbackServer.h"
#include "ScopedEnv.h"
#include "TestCertificates.h"
#include "WebRequest.h"

namespace brevix::webkit {
namespace {

using test::CannedReply;
using test::Certificate;
using test::LoopbackServer;
using test::ScopedEnv;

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
        {"no answer in time", silent.BaseUrl() + "/", RequestFailure::kTimedOut,
         "连接服务失败：" + hostOf(silent.BaseUrl()) + "（连接超时）"},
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
        if (c.failure == RequestFailure::kTimedOut) {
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
