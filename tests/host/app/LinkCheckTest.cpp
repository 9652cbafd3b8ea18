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

// The long address nearly every verification compares against. Its two query parameters matter: a
// target that lost the part from the ampersand on must not pass as the same link.
constexpr const char* kLong = "https://example.test/page?a=1&b=2";

// The location goes into the header exactly as given, so a caller can pass a relative path, a
// space or a raw control byte to see how the reader treats it.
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
    // The handler captures this and runs on the server's threads while the test's own thread may
    // still call Set, so both sides take mutex_. The reply is copied out while the lock is held.
    Paths() {
        server_.SetHandler([this](const RecordedRequest& request) {
            const std::lock_guard lock(mutex_);
            const auto found = replies_.find(request.target);
            return found != replies_.end() ? found->second : CannedReply(404, "没有");
        });
    }
    // Setting a path twice replaces its earlier reply.
    void Set(const std::string& path, CannedReply reply) {
        const std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }
    std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }
    // Gives access to the recorded requests, and lets a test install its own handler. Once it
    // does, replies_ is no longer consulted and Set has no effect on what is answered.
    LoopbackServer& server() { return server_; }

  private:
    std::mutex mutex_;
    std::map<std::string, CannedReply> replies_;
    LoopbackServer server_;  // last: its threads end before the replies go
};

// GoogleTest builds a new fixture for each test, so no test inherits the ServiceContext of
// another.
class LinkCheckTest : public testing::Test {
  protected:
    ServiceContext services_;  // the waits of one test

    // A short backoff and timeout keep the tests that retry or wait quick. A test needing another
    // timeout declares its own ScopedEnv in its body, which takes over from this one.
    const test::ScopedEnv backoff_{"BREVIX_RATE_LIMIT_BACKOFF_MS", "10"};
    const test::ScopedEnv timeout_{"BREVIX_HTTP_TIMEOUT", "2"};
};

TEST_F(LinkCheckTest, EachReplyToTheShortAddressGivesItsVerdict) {
    Paths paths;
    paths.Set("/ok", Redirect(301, kLong));
    // Differs from kLong only in the letter case of the host and in naming port 443, the default
    // for https, so it must still count as the same address.
    paths.Set("/case", Redirect(301, "https://EXAMPLE.test:443/page?a=1&b=2"));
    paths.Set("/hop", Redirect(302, paths.Url("/hop2")));
    paths.Set("/hop2", Redirect(301, kLong));
    // kLong without its "&b=2": a near match, expected as kElsewhere with the shortened address as
    // the detail.
    paths.Set("/cut", Redirect(301, "https://example.test/page?a=1"));
    paths.Set("/other", Redirect(308, "https://another.test/"));
    paths.Set("/page", CannedReply(200, "<html>广告</html>", {"Content-Type: text/html"}));
    // A page without end, sent in small pieces: only its first bytes are read.
    CannedReply endlessPage(200, "<p>广告</p>", {"Content-Type: text/html"});
    endlessPage.endless = true;
    paths.Set("/endless-page", endlessPage);
    // An expired keyword: back to the service's own home page.
    paths.Set("/expired", Redirect(302, "/"));
    // The home page answers 200 just as /page does, yet /expired is expected as kElsewhere rather
    // than kThroughPage. Its detail is the relative "/" resolved to a full address.
    paths.Set("/", CannedReply(200, "<html>首页</html>", {"Content-Type: text/html"}));
    paths.Set("/gone", CannedReply(410, "gone"));
    // /missing is never set, so Paths answers 404. A dead second hop makes the short link as
    // invalid as a dead first one.
    paths.Set("/hop-missing", Redirect(302, "/missing"));
    paths.Set("/busy", CannedReply(503, "busy", {"Retry-After: 0"}));
    paths.Set("/shut", CannedReply(403, "no"));
    // Redirects to itself. Verification reports this as too many redirects, whereas ExpandLink has
    // a separate message for loops.
    paths.Set("/loop", Redirect(302, paths.Url("/loop")));
    paths.Set("/nowhere", CannedReply(302, ""));
    paths.Set("/blank-target", CannedReply(302, "", {"Location: "}));
    struct Case {
        const char* path;
        LinkVerdict verdict;
        std::string detail;
        const char* word;
    };
    // A 404 or 410 says the link is dead and gives kInvalid; a 403 or 503 says nothing about the
    // link itself and gives kUnverified. Only the unverified word carries its detail, which is why
    // those rows repeat it.
    const Case cases[] = {
        {"/ok", LinkVerdict::kVerified, "", "已验证"},
        {"/case", LinkVerdict::kVerified, "", "已验证"},
        {"/hop", LinkVerdict::kVerified, "", "已验证"},
        {"/cut", LinkVerdict::kElsewhere, "https://example.test/page?a=1", "指向别处"},
        {"/other", LinkVerdict::kElsewhere, "https://another.test/", "指向别处"},
        {"/expired", LinkVerdict::kElsewhere, paths.Url("/"), "指向别处"},
        {"/page", LinkVerdict::kThroughPage, "", "经过中间页"},
        {"/endless-page", LinkVerdict::kThroughPage, "", "经过中间页"},
        {"/missing", LinkVerdict::kInvalid, "HTTP 404", "无效"},
        {"/gone", LinkVerdict::kInvalid, "HTTP 410", "无效"},
        {"/hop-missing", LinkVerdict::kInvalid, "HTTP 404", "无效"},
        {"/nowhere", LinkVerdict::kInvalid, "跳转没有目标", "无效"},
        {"/blank-target", LinkVerdict::kInvalid, "跳转没有目标", "无效"},
        {"/busy", LinkVerdict::kUnverified, "HTTP 503", "无法验证：HTTP 503"},
        {"/shut", LinkVerdict::kUnverified, "HTTP 403", "无法验证：HTTP 403"},
        {"/loop", LinkVerdict::kUnverified, "跳转过多", "无法验证：跳转过多"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const LinkCheck check = VerifyShortLink(services_, paths.Url(c.path), kLong, {});
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.detail, c.detail);
        EXPECT_EQ(VerdictWord(check), c.word);
    }
    // Unlike the short word, the sentence also adds the detail for the elsewhere and invalid
    // verdicts.
    EXPECT_EQ(VerdictSentence({LinkVerdict::kElsewhere, "https://another.test/"}),
              "短网址指向别处：https://another.test/");
    EXPECT_EQ(VerdictSentence({LinkVerdict::kInvalid, "HTTP 404"}), "短网址无效：HTTP 404");
    EXPECT_EQ(VerdictSentence({LinkVerdict::kUnverified, "HTTP 503"}), "无法验证：HTTP 503");
}

TEST_F(LinkCheckTest, AskingSendsOnlyHeadersOfItsOwnAndFollowsNoOtherHost) {
    Paths paths;
    paths.Set("/s", Redirect(301, "https://another.test/x"));
    // The verdict is dropped on purpose: this test looks only at what the server recorded.
    VerifyShortLink(services_, paths.Url("/s"), kLong, {});
    const std::vector<RecordedRequest> requests = paths.server().Requests();
    ASSERT_EQ(requests.size(), 1u);  // another.test is never asked
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_FALSE(requests[0].Header("Cookie"));
    EXPECT_FALSE(requests[0].Header("Authorization"));
}

TEST_F(LinkCheckTest, ARateLimitedShortAddressIsWaitedForAndAskedAgain) {
    Paths paths;
    // Atomic because the handler counts on a server thread while the test reads the total.
    std::atomic<int> asked = 0;
    paths.server().SetHandler([&](const RecordedRequest&) {
        return ++asked == 1 ? CannedReply(429, "slow down", {"Retry-After: 0"})
                            : Redirect(301, kLong);
    });
    const LinkCheck check = VerifyShortLink(services_, paths.Url("/s"), kLong, {});
    EXPECT_EQ(check.verdict, LinkVerdict::kVerified);
    // Exactly two: the 429 and one repeat. The redirect then names kLong, which is compared and
    // not fetched.
    EXPECT_EQ(asked, 2);
}

TEST_F(LinkCheckTest, AShortAddressThatNeverAnswersCannotBeVerified) {
    const test::ScopedEnv quick("BREVIX_HTTP_TIMEOUT", "1");
    LoopbackServer silent;
    silent.SetReply(NeverAnswered());
    const LinkCheck check = VerifyShortLink(services_, silent.BaseUrl() + "/s", kLong, {});
    EXPECT_EQ(VerdictWord(check), "无法验证：无应答");
}

TEST_F(LinkCheckTest, AStoppedWalkEndsAtOnce) {
    // A timeout this long cannot be what ends the call within the test, so only the stop callback
    // can.
    const test::ScopedEnv slow("BREVIX_HTTP_TIMEOUT", "600");
    LoopbackServer silent;
    silent.SetReply(NeverAnswered());
    std::atomic<bool> stop = false;
    // Waits until the server has recorded the request before raising stop, so the walk is
    // interrupted while waiting for a reply and not before it has asked.
    std::thread stopper([&] {
        while (silent.Requests().empty()) {
            std::this_thread::yield();
        }
        stop = true;
    });
    const LinkCheck check = VerifyShortLink(services_, silent.BaseUrl() + "/s", kLong,
                                            {{}, [&] { return stop.load(); }});
    // A std::thread still joinable when destroyed ends the program, so the join comes before the
    // scope closes.
    stopper.join();
    EXPECT_EQ(check.verdict, LinkVerdict::kUnverified);
}

TEST_F(LinkCheckTest, ExpandingFollowsTheChainToItsEnd) {
    Paths paths;
    paths.Set("/a", Redirect(301, "/b"));  // a relative Location, made absolute
    paths.Set("/b", Redirect(302, paths.Url("/c")));
    paths.Set("/c", CannedReply(200, "end"));
    const Expansion expansion = ExpandLink(services_, paths.Url("/a"), {});
    ASSERT_TRUE(expansion.ok()) << expansion.failure;
    EXPECT_EQ(expansion.final, paths.Url("/c"));
    // The final page counts as a hop: two redirects and the 200 make three entries. The assertion
    // also guards the indexing below.
    ASSERT_EQ(expansion.hops.size(), 3u);
    EXPECT_EQ(expansion.hops[0].address, paths.Url("/a"));
    EXPECT_EQ(expansion.hops[0].status, 301);
    EXPECT_EQ(expansion.hops[2].status, 200);
}

TEST_F(LinkCheckTest, ExpandingStopsAtLoopsLongChainsAndOtherSchemes) {
    Paths paths;
    paths.Set("/a", Redirect(302, "/b"));
    paths.Set("/b", Redirect(302, "/a"));
    // Builds /h0 to /h1 and so on up to /h10 to /h11. Starting at /h1 takes ten redirects to reach
    // the end, starting at /h0 takes eleven.
    for (int hop = 0; hop < 11; ++hop) {
        paths.Set("/h" + std::to_string(hop), Redirect(302, "/h" + std::to_string(hop + 1)));
    }
    paths.Set("/h11", CannedReply(200, "end"));
    paths.Set("/file", Redirect(302, "file:///etc/passwd"));
    // The message names the address that came round again, here the starting one.
    EXPECT_EQ(ExpandLink(services_, paths.Url("/a"), {}).failure,
              "无法展开：跳转成环：" + paths.Url("/a"));
    // Ten redirects are followed; the eleventh is one too many.
    const Expansion ten = ExpandLink(services_, paths.Url("/h1"), {});
    EXPECT_TRUE(ten.ok()) << ten.failure;
    EXPECT_EQ(ten.final, paths.Url("/h11"));
    EXPECT_EQ(ExpandLink(services_, paths.Url("/h0"), {}).failure, "无法展开：跳转超过 10 次");
    EXPECT_EQ(ExpandLink(services_, paths.Url("/file"), {}).failure,
              "无法展开：跳转到不支持的地址：file:///etc/passwd");
    EXPECT_EQ(ExpandLink(services_, paths.Url("/missing"), {}).failure, "无法展开：HTTP 404");
    // An unsupported scheme in the asked address itself gets a different message from one met in a
    // redirect.
    EXPECT_EQ(ExpandLink(services_, "ftp://example.test/", {}).failure, "网址无效");
}

// Servers that answer HEAD otherwise than GET (bot shields, some CDNs), odd Locations and
// replies that cannot be read: each row names where its chain ends or why it cannot be
// followed, and which hops were listed.
TEST_F(LinkCheckTest, ExpansionAsksAsABrowserDoesAndReadsEveryLocationAsOne) {
    Paths paths;
    paths.server().SetHandler([&](const RecordedRequest& request) {
        const std::string& path = request.target;
        const bool head = request.method == "HEAD";
        if (path == "/shield") {  // HEAD refused, GET redirected
            return head ? CannedReply(403, "") : Redirect(302, "/end");
        }
        // Were HEAD used, the chain would seem to end here with one hop instead of two.
        if (path == "/quiet-head") {  // HEAD a page, GET a redirect
            return head ? CannedReply(200, "") : Redirect(302, "/end");
        }
        if (path == "/no-target") {
            return CannedReply(302, "");
        }
        if (path == "/empty-target") {
            return CannedReply(302, "", {"Location:"});
        }
        if (path == "/huge") {
            // A Location of about a million characters (1 << 20), beyond what the reader accepts
            // for headers. The asked address is still listed as a hop.
            return Redirect(302, "/" + std::string(1 << 20, 'a'));
        }
        if (path == "/blank") {
            return Redirect(302, "/end?q=a b");
        }
        // The Location has no fragment, so the asked "#top" carries over to the result. In the
        // next case the Location's own "#mine" wins over it.
        if (path == "/fragment") {
            return Redirect(301, "/end");
        }
        if (path == "/own-fragment") {
            return Redirect(301, "/end#mine");
        }
        if (path == "/control") {
            return Redirect(302, "/end\x01?x");
        }
        // Asked directly, /no-target fails; reached through a redirect, it is expected as the
        // successful end of the chain, with two hops.
        if (path == "/then-no-target") {
            return Redirect(302, "/no-target");
        }
        return CannedReply(200, "end");
    });
    struct Case {
        std::string asked;
        std::string final;    // empty: the expansion fails
        std::string failure;  // empty: it succeeds
        size_t hops;
    };
    const Case cases[] = {
        {"/shield", paths.Url("/end"), "", 2},
        {"/quiet-head", paths.Url("/end"), "", 2},
        {"/no-target", "", "无法展开：跳转没有目标", 1},
        {"/empty-target", "", "无法展开：跳转没有目标", 1},
        {"/huge", "", "无法展开：应答头过大", 1},
        {"/blank", paths.Url("/end?q=a%20b"), "", 2},
        {"/fragment#top", paths.Url("/end#top"), "", 2},
        {"/own-fragment#top", paths.Url("/end#mine"), "", 2},
        {"/control", paths.Url("/end%01?x"), "", 2},
        {"/then-no-target", paths.Url("/no-target"), "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const Expansion expansion = ExpandLink(services_, paths.Url(c.asked), {});
        EXPECT_EQ(expansion.final, c.final);
        EXPECT_EQ(expansion.failure, c.failure);
        EXPECT_EQ(expansion.hops.size(), c.hops);
        // The size check above does not stop the test on a mismatch, so an empty list must not be
        // indexed.
        if (!expansion.hops.empty()) {
            EXPECT_EQ(expansion.hops[0].address, paths.Url(c.asked));
        }
    }
    for (const RecordedRequest& request : paths.server().Requests()) {
        EXPECT_EQ(request.method, "GET") << request.target;
    }
}

// No control byte of a reply reaches a message: a Location holding one is written escaped.
TEST_F(LinkCheckTest, AControlByteInALocationIsEscapedInTheMessage) {
    Paths paths;
    // The literal is split because a hex escape takes every hex digit after it: "\x01b" would be
    // the single byte 0x1b, not 0x01 followed by the letter b.
    paths.Set("/s", Redirect(302, std::string("mailto:a\x01"
                                              "b")));
    paths.Set("/t", Redirect(302, std::string("mailto:a\x7f\x1b[31mb")));
    EXPECT_EQ(ExpandLink(services_, paths.Url("/s"), {}).failure,
              "无法展开：跳转到不支持的地址：mailto:a%01b");
    // Only the control bytes 0x7f and 0x1b are escaped, in upper-case hex; the printable "[31mb"
    // after them stays as it is.
    EXPECT_EQ(ExpandLink(services_, paths.Url("/t"), {}).failure,
              "无法展开：跳转到不支持的地址：mailto:a%7F%1B[31mb");
}

}  // namespace
}  // namespace brevix
