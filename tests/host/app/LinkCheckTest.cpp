// Verifying and expanding short links against a loopback server that answers as a shortening
// service would, and as the faults of real ones do.
#include "LinkCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HostWaits.h"
#include "LoopbackServer.h"
#include "ScopedEnv.h"

namespace brevix {
namespace {

using test::CannedReply;
using test::LoopbackServer;
using test::RecordedRequest;

constexpr const char* kLong = "https://example.test/page?a=1&b=2";

CannedReply Redirect(int status, const std::string& location) {
    return CannedReply(status, "", {"Location: " + location});
}

CannedReply NeverAnswered() {
    CannedReply never;
    never.neverAnswer = true;
    return never;
}

// A server whose replies are chosen by the path asked; 404 for any other.
class Paths {
  public:
    Paths() {
        server_.SetHandler([this](const RecordedRequest& request) {
            const std::lock_guard lock(mutex_);
            const auto found = replies_.find(request.target);
            return found != replies_.end() ? found->second : CannedReply(404, "没有");
        });
    }
    void Set(const std::string& path, CannedReply reply) {
        const std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }
    std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }
    LoopbackServer& server() { return server_; }

  private:
    std::mutex mutex_;
    std::map<std::string, CannedReply> replies_;
    LoopbackServer server_;  // last: its threads end before the replies go
};

class LinkCheckTest : public testing::Test {
  protected:
    void SetUp() override { host_waits::Reset(); }
    void TearDown() override { host_waits::Reset(); }

    const test::ScopedEnv backoff_{"BREVIX_RATE_LIMIT_BACKOFF_MS", "10"};
    const test::ScopedEnv timeout_{"BREVIX_HTTP_TIMEOUT", "2"};
};

TEST_F(LinkCheckTest, EachReplyToTheShortAddressGivesItsVerdict) {
    Paths paths;
    paths.Set("/ok", Redirect(301, kLong));
    paths.Set("/case", Redirect(301, "https://EXAMPLE.test:443/page?a=1&b=2"));
    paths.Set("/hop", Redirect(302, paths.Url("/hop2")));
    paths.Set("/hop2", Redirect(301, kLong));
    paths.Set("/cut", Redirect(301, "https://example.test/page?a=1"));
    paths.Set("/other", Redirect(308, "https://another.test/"));
    paths.Set("/page", CannedReply(200, "<html>广告</html>", {"Content-Type: text/html"}));
    paths.Set("/busy", CannedReply(503, "busy", {"Retry-After: 0"}));
    paths.Set("/loop", Redirect(302, paths.Url("/loop")));
    paths.Set("/nowhere", CannedReply(302, ""));
    struct Case {
        const char* path;
        LinkVerdict verdict;
        std::string detail;
        const char* word;
    };
    const Case cases[] = {
        {"/ok", LinkVerdict::kVerified, "", "已验证"},
        {"/case", LinkVerdict::kVerified, "", "已验证"},
        {"/hop", LinkVerdict::kVerified, "", "已验证"},
        {"/cut", LinkVerdict::kElsewhere, "https://example.test/page?a=1", "指向别处"},
        {"/other", LinkVerdict::kElsewhere, "https://another.test/", "指向别处"},
        {"/page", LinkVerdict::kThroughPage, "", "经过中间页"},
        {"/missing", LinkVerdict::kUnverified, "HTTP 404", "无法验证：HTTP 404"},
        {"/busy", LinkVerdict::kUnverified, "HTTP 503", "无法验证：HTTP 503"},
        {"/loop", LinkVerdict::kUnverified, "跳转过多", "无法验证：跳转过多"},
        {"/nowhere", LinkVerdict::kUnverified, "HTTP 302", "无法验证：HTTP 302"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const LinkCheck check = VerifyShortLink(paths.Url(c.path), kLong, {});
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.detail, c.detail);
        EXPECT_EQ(VerdictWord(check), c.word);
    }
    EXPECT_EQ(ElsewhereText({LinkVerdict::kElsewhere, "https://another.test/"}),
              "短网址指向别处：https://another.test/");
}

TEST_F(LinkCheckTest, AskingSendsOnlyHeadersOfItsOwnAndFollowsNoOtherHost) {
    Paths paths;
    paths.Set("/s", Redirect(301, "https://another.test/x"));
    VerifyShortLink(paths.Url("/s"), kLong, {});
    const std::vector<RecordedRequest> requests = paths.server().Requests();
    ASSERT_EQ(requests.size(), 1u);  // another.test is never asked
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_FALSE(requests[0].Header("Cookie"));
    EXPECT_FALSE(requests[0].Header("Authorization"));
}

TEST_F(LinkCheckTest, ARateLimitedShortAddressIsWaitedForAndAskedAgain) {
    Paths paths;
    std::atomic<int> asked = 0;
    paths.server().SetHandler([&](const RecordedRequest&) {
        return ++asked == 1 ? CannedReply(429, "slow down", {"Retry-After: 0"})
                            : Redirect(301, kLong);
    });
    const LinkCheck check = VerifyShortLink(paths.Url("/s"), kLong, {});
    EXPECT_EQ(check.verdict, LinkVerdict::kVerified);
    EXPECT_EQ(asked, 2);
}

TEST_F(LinkCheckTest, AShortAddressThatNeverAnswersCannotBeVerified) {
    const test::ScopedEnv quick("BREVIX_HTTP_TIMEOUT", "1");
    LoopbackServer silent;
    silent.SetReply(NeverAnswered());
    const LinkCheck check = VerifyShortLink(silent.BaseUrl() + "/s", kLong, {});
    EXPECT_EQ(VerdictWord(check), "无法验证：无应答");
}

TEST_F(LinkCheckTest, AStoppedWalkEndsAtOnce) {
    const test::ScopedEnv slow("BREVIX_HTTP_TIMEOUT", "600");
    LoopbackServer silent;
    silent.SetReply(NeverAnswered());
    std::atomic<bool> stop = false;
    std::thread stopper([&] {
        while (silent.Requests().empty()) {
            std::this_thread::yield();
        }
        stop = true;
    });
    const LinkCheck check =
        VerifyShortLink(silent.BaseUrl() + "/s", kLong, {{}, [&] { return stop.load(); }});
    stopper.join();
    EXPECT_EQ(check.verdict, LinkVerdict::kUnverified);
}

TEST_F(LinkCheckTest, ExpandingFollowsTheChainToItsEnd) {
    Paths paths;
    paths.Set("/a", Redirect(301, "/b"));  // a relative Location, made absolute
    paths.Set("/b", Redirect(302, paths.Url("/c")));
    paths.Set("/c", CannedReply(200, "end"));
    const Expansion expansion = ExpandLink(paths.Url("/a"), {});
    ASSERT_TRUE(expansion.ok()) << expansion.failure;
    EXPECT_EQ(expansion.final, paths.Url("/c"));
    ASSERT_EQ(expansion.hops.size(), 3u);
    EXPECT_EQ(expansion.hops[0].address, paths.Url("/a"));
    EXPECT_EQ(expansion.hops[0].status, 301);
    EXPECT_EQ(expansion.hops[2].status, 200);
}

TEST_F(LinkCheckTest, ExpandingStopsAtLoopsLongChainsAndOtherSchemes) {
    Paths paths;
    paths.Set("/a", Redirect(302, "/b"));
    paths.Set("/b", Redirect(302, "/a"));
    for (int hop = 0; hop < 11; ++hop) {
        paths.Set("/h" + std::to_string(hop), Redirect(302, "/h" + std::to_string(hop + 1)));
    }
    paths.Set("/h11", CannedReply(200, "end"));
    paths.Set("/file", Redirect(302, "file:///etc/passwd"));
    EXPECT_EQ(ExpandLink(paths.Url("/a"), {}).failure, "无法展开：跳转成环：" + paths.Url("/a"));
    // Ten redirects are followed; the eleventh is one too many.
    const Expansion ten = ExpandLink(paths.Url("/h1"), {});
    EXPECT_TRUE(ten.ok()) << ten.failure;
    EXPECT_EQ(ten.final, paths.Url("/h11"));
    EXPECT_EQ(ExpandLink(paths.Url("/h0"), {}).failure, "无法展开：跳转超过 10 次");
    EXPECT_EQ(ExpandLink(paths.Url("/file"), {}).failure,
              "无法展开：跳转到不支持的地址：file:///etc/passwd");
    EXPECT_EQ(ExpandLink(paths.Url("/missing"), {}).failure, "无法展开：HTTP 404");
    EXPECT_EQ(ExpandLink("ftp://example.test/", {}).failure, "网址无效");
}

TEST_F(LinkCheckTest, AServerThatRefusesHeadIsAskedWithGet) {
    Paths paths;
    paths.server().SetHandler([&](const RecordedRequest& request) {
        if (request.method == "HEAD") {
            return CannedReply(405, "");
        }
        return request.target == "/s" ? Redirect(301, paths.Url("/end")) : CannedReply(200, "ok");
    });
    const Expansion expansion = ExpandLink(paths.Url("/s"), {});
    ASSERT_TRUE(expansion.ok()) << expansion.failure;
    EXPECT_EQ(expansion.final, paths.Url("/end"));
    std::vector<std::string> methods;
    for (const RecordedRequest& request : paths.server().Requests()) {
        methods.push_back(request.method + " " + request.target);
    }
    EXPECT_EQ(methods, (std::vector<std::string>{"HEAD /s", "GET /s", "HEAD /end", "GET /end"}));
}

}  // namespace
}  // namespace brevix
