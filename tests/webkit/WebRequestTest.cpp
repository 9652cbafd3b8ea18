// WebRequest against real loopback servers: the exact request that goes out,
// and what comes back in the result and the output parameters.
#include "WebRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "RequestHeaders.h"
#include "ScopedEnv.h"
#include "TestCertificates.h"
#include "TextSearch.h"

namespace brevix {
namespace {

using test::CannedReply;
using test::Certificate;
using test::LoopbackServer;
using test::RecordedRequest;
using test::ScopedEnv;

constexpr const char* kAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Every output parameter, so a test can see which were written.
struct Outputs {
    Text headers;
    Text replyHeaders = "untouched";
    Text replyCookies = "untouched";
    ByteString bodyBytes;
};

class WebRequestTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server_.IsRunning()); }

    std::string Url(const std::string& path = "/") const { return server_.BaseUrl() + path; }
    std::string HostLine() const { return "Host: 127.0.0.1:" + std::to_string(server_.Port()); }

    LoopbackServer server_;
};

// Placed first, so that the threads make the process's first calls together.
TEST(WebRequestThreads, ConcurrentFirstCallsEachGetTheirReply) {
    LoopbackServer secure(Certificate::kTrusted);
    ASSERT_TRUE(secure.IsRunning());
    secure.SetHandler([](const RecordedRequest& r) {
        return CannedReply(200, r.target, {"Set-Cookie: t=1; Path=/threads"});
    });
    std::vector<std::string> results(6);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                const std::string path = "/threads/" + std::to_string(t) + "/" + std::to_string(i);
                results[t] += WebRequest(secure.BaseUrl() + path) == path ? "y" : "n";
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const std::string& result : results) {
        EXPECT_EQ(result, "yyyyy");
    }
    EXPECT_EQ(secure.Requests().size(), 30u);
}

// --- The header block -------------------------------------------------------

struct HeaderCase {
    const char* name;
    int32_t method;
    Text headers;
    bool addDefaults;
    bool normalize;
    Text expectedBlock;  // "%URL%" stands for the request address
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class HeaderBlockTest : public WebRequestTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderBlockTest, SendsExactlyTheBlockAndReturnsIt) {
    const HeaderCase& c = GetParam();
    const std::string url = Url("/form?x=1");
    std::string expected = c.expectedBlock;
    for (size_t at; (at = expected.find("%URL%")) != std::string::npos;) {
        expected.replace(at, 5, url);
    }
    Text headers = c.headers;

    WebRequest(url, c.method, "", nullptr, nullptr, &headers, nullptr, false, nullptr, "", true,
               c.addDefaults, c.normalize);

    EXPECT_EQ(headers, expected);
    const RecordedRequest sent = server_.LastRequest();
    std::vector<std::string> wanted = {HostLine()};
    if (FindText(expected, "User-Agent:", 1, true) == -1) {
        wanted.push_back(kAgentLine);
    }
    for (size_t from = 0; from < expected.size();) {
        const size_t end = std::min(expected.find("\r\n", from), expected.size());
        wanted.push_back(expected.substr(from, end - from));
        from = end + 2;
    }
    if (c.method != kMethodGet) {
        wanted.push_back("Content-Length: 0");
    }
    EXPECT_EQ(sent.headerLines, wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderBlockTest,
    ::testing::Values(
        HeaderCase{"GetDefaults", 0, "", true, true,
                   "Accept: */*\r\nReferer: %URL%\r\nAccept-Language: zh-cn"},
        HeaderCase{"PostDefaults", 1, "", true, true,
                   "Accept: */*\r\nReferer: %URL%\r\nAccept-Language: zh-cn\r\n"
                   "Content-Type: application/x-www-form-urlencoded"},
        HeaderCase{"CallerAcceptInOtherCase", 1, "aCCEPT: text/html", true, true,
                   "ACCEPT: text/html\r\nReferer: %URL%\r\nAccept-Language: zh-cn\r\n"
                   "Content-Type: application/x-www-form-urlencoded"},
        HeaderCase{"CallerRefererAndLanguage", 1, "referer: r\r\nACCEPT-LANGUAGE: en", true, true,
                   "Referer: r\r\nACCEPT-LANGUAGE: en\r\nAccept: */*\r\n"
                   "Content-Type: application/x-www-form-urlencoded"},
        HeaderCase{"CallerContentType", 1, "content-type: text/plain", true, true,
                   "Content-Type: text/plain\r\nAccept: */*\r\nReferer: %URL%\r\n"
                   "Accept-Language: zh-cn"},
        HeaderCase{"NameAnywhereSuppresses", 0, "X-Note: referer: elsewhere", true, true,
                   "X-Note: referer: elsewhere\r\nAccept: */*\r\nAccept-Language: zh-cn"},
        HeaderCase{"ContentTypeOnlyForPost", 3, "", true, true,
                   "Accept: */*\r\nReferer: %URL%\r\nAccept-Language: zh-cn"},
        HeaderCase{"NormalizeOnly", 0, "x-custom-name: v\r\n\r\nno colon here", false, true,
                   "X-Custom-Name: v"},
        HeaderCase{"BothOffSentAsWritten", 0, "x-lower: 1\r\nAnother:two", false, false,
                   "x-lower: 1\r\nAnother:two"},
        HeaderCase{"BothOffEmpty", 1, "", false, false, ""},
        HeaderCase{"CallerAgentReplacesDefault", 0, "user-agent: Lower/2", false, false,
                   "user-agent: Lower/2"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WebRequestTest, NoHeaderIsSentTwice) {
    Text headers = "Host: 127.0.0.1\r\nUser-Agent: Mine\r\nContent-Length: 3\r\nAccept: a/b";
    WebRequest(Url(), kMethodPost, "abc", nullptr, nullptr, &headers);
    const RecordedRequest sent = server_.LastRequest();
    for (const char* name : {"Host", "User-Agent", "Content-Length", "Accept", "Content-Type"}) {
        EXPECT_EQ(sent.CountHeader(name), 1) << name;
    }
    EXPECT_EQ(sent.Header("User-Agent"), "Mine");
    EXPECT_EQ(sent.CountHeader("Expect"), 0);
}

TEST_F(WebRequestTest, LargePostCarriesNoExpectLine) {
    WebRequest(Url(), kMethodPost, std::string(100000, 'x'));
    const RecordedRequest sent = server_.LastRequest();
    EXPECT_EQ(sent.CountHeader("Expect"), 0);
    EXPECT_EQ(sent.body.size(), 100000u);
}

TEST(UserAgentFrom, TakesTheCallersLineOrTheDefault) {
    struct Row {
        Text headers;
        Text agent;
    };
    const Row rows[] = {
        {"", kDefaultUserAgent},
        {"Accept: x", kDefaultUserAgent},
        {"User-Agent:  Mine/1.0 ", "Mine/1.0"},
        {"Accept: x\r\nUser-Agent: Mine/1.0\r\nReferer: r", "Mine/1.0"},
        {"user-agent: lower/2", "lower/2"},
        // The value comes from the agent's own line, never from another line.
        {"Accept: x\r\nuser-agent: lower/2\r\nReferer: r", "lower/2"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(webkit::UserAgentFrom(row.headers), row.agent) << row.headers;
    }
}

// --- Methods and bodies -----------------------------------------------------

struct MethodCase {
    const char* label;
    int32_t method;
    const char* sentMethod;
    Text body;
    ByteString bodyBytes;       // passed in
    ByteString sentBody;        // what the server receives
    bool carriesBody;           // a Content-Length line goes out
    ByteString bodyBytesAfter;  // `bodyBytes` on return
};

void PrintTo(const MethodCase& c, std::ostream* os) {
    *os << c.label;
}

class MethodTest : public WebRequestTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(MethodTest, SendsTheMethodAndItsBody) {
    const MethodCase& c = GetParam();
    server_.SetReply(CannedReply(200, "reply"));
    ByteString bodyBytes = c.bodyBytes;

    const ByteString result = WebRequest(Url("/m"), c.method, c.body, nullptr, nullptr, nullptr,
                                         nullptr, false, &bodyBytes);

    const RecordedRequest sent = server_.LastRequest();
    EXPECT_EQ(sent.method, c.sentMethod);
    EXPECT_EQ(sent.target, "/m");
    EXPECT_EQ(sent.version, "HTTP/1.1");
    EXPECT_EQ(sent.body, c.sentBody);
    EXPECT_EQ(sent.Header("Content-Length"),
              c.carriesBody ? std::optional(std::to_string(c.sentBody.size())) : std::nullopt);
    EXPECT_EQ(bodyBytes, c.bodyBytesAfter);
    EXPECT_EQ(result, c.method == kMethodHead ? "" : "reply");
}

const ByteString kForm = "a=1&b=2";
const ByteString kBinary("\0\x01\xff binary", 10);

INSTANTIATE_TEST_SUITE_P(
    Table, MethodTest,
    ::testing::Values(
        // The body goes out with every method but GET and HEAD, and comes back in bodyBytes.
        MethodCase{"GET0", 0, "GET", kForm, "", "", false, ""},
        MethodCase{"POST1", 1, "POST", kForm, "", kForm, true, kForm},
        MethodCase{"HEAD2", 2, "HEAD", kForm, "", "", false, ""},
        MethodCase{"PUT3", 3, "PUT", kForm, "", kForm, true, kForm},
        MethodCase{"OPTIONS4", 4, "OPTIONS", kForm, "", kForm, true, kForm},
        MethodCase{"DELETE5", 5, "DELETE", kForm, "", kForm, true, kForm},
        MethodCase{"TRACE6", 6, "TRACE", kForm, "", kForm, true, kForm},
        MethodCase{"CONNECT7", 7, "CONNECT", kForm, "", kForm, true, kForm},
        MethodCase{"GET8", 8, "GET", kForm, "", "", false, ""},
        MethodCase{"GETMinus1", -1, "GET", kForm, "", "", false, ""},
        // Given body bytes go out instead of the body, exactly, and stay as they were.
        MethodCase{"BodyBytesInsteadOfBody", 3, "PUT", "text body", kBinary, kBinary, true,
                   kBinary},
        MethodCase{"EmptyBodyIsStillABody", 1, "POST", "", "", "", true, ""},
        MethodCase{"GetIgnoresBodyBytes", 0, "GET", "body", "given", "", false, "given"}),
    [](const auto& testCase) { return std::string(testCase.param.label); });

// --- Replies ----------------------------------------------------------------

TEST_F(WebRequestTest, ReturnsTheBodyExactlyWhateverItsFraming) {
    std::string binary(300000, '\0');
    for (size_t i = 0; i < binary.size(); ++i) {
        binary[i] = static_cast<char>(i * 7);
    }
    for (bool chunked : {false, true}) {
        CannedReply reply(200, binary);
        reply.chunked = chunked;
        server_.SetReply(reply);
        EXPECT_EQ(WebRequest(Url()), binary) << "chunked " << chunked;
    }
}

TEST_F(WebRequestTest, ErrorStatusIsAnOrdinaryReply) {
    server_.SetReply(CannedReply(404, "not here", {"X-Why: gone"}));
    Text replyHeaders;
    EXPECT_EQ(WebRequest(Url(), 0, "", nullptr, nullptr, nullptr, &replyHeaders), "not here");
    EXPECT_EQ(replyHeaders, "HTTP/1.1 404 Not Found\r\nX-Why: gone\r\nContent-Length: 8\r\n");
}

TEST_F(WebRequestTest, ReplyHeaderBlockMustFitFiveThousandBytes) {
    // Besides the padding: status line 17 bytes, Set-Cookie line 30, "X-Pad: "
    // and its CR LF 9, Content-Length line 19.
    for (size_t blockSize : {4999u, 5000u}) {
        const std::string pad(blockSize - 17 - 30 - 9 - 19, 'p');
        server_.SetReply(CannedReply(200, "ok", {"Set-Cookie: big=1; Path=/big", "X-Pad: " + pad}));
        Text replyHeaders;
        Text replyCookies;
        Text cookies = "old=1";
        EXPECT_EQ(WebRequest(Url("/big"), 0, "", &cookies, &replyCookies, nullptr, &replyHeaders),
                  "ok");
        if (blockSize == 4999) {
            EXPECT_EQ(replyHeaders.size(), 4999u);
            EXPECT_EQ(replyCookies, "big=1; old=1");
        } else {
            EXPECT_EQ(replyHeaders, "");
            EXPECT_EQ(replyCookies, "old=1");
        }
    }
}

// --- Cookies ----------------------------------------------------------------

TEST_F(WebRequestTest, PassedCookiesAreSentAndMerged) {
    server_.SetReply(CannedReply(200, "", {"Set-Cookie: b=3; Path=/", "Set-Cookie: c=4"}));
    struct Row {
        Text cookies;
        std::optional<std::string> cookieLine;
        Text merged;
    };
    const Row rows[] = {
        {"a=1; b=2", "a=1; b=2", "b=3; c=4; a=1"},
        {"Cookie: a=1", "a=1", "b=3; c=4; Cookie:a=1"},
        {"", std::nullopt, "b=3; c=4"},
    };
    for (const Row& row : rows) {
        Text cookies = row.cookies;
        Text replyCookies;
        WebRequest(Url(), 0, "", &cookies, &replyCookies);
        EXPECT_EQ(server_.LastRequest().Header("Cookie"), row.cookieLine) << row.cookies;
        EXPECT_EQ(server_.LastRequest().CountHeader("Cookie"), row.cookieLine ? 1 : 0);
        EXPECT_EQ(cookies, row.merged) << row.cookies;
        EXPECT_EQ(replyCookies, row.merged) << row.cookies;
    }
}

TEST_F(WebRequestTest, WithoutMergingCookiesStayAndReplyPairsComeBack) {
    server_.SetReply(CannedReply(200, "", {"Set-Cookie: b=3; Path=/"}));
    Text cookies = "a = 1";
    Text replyCookies;
    WebRequest(Url(), 0, "", &cookies, &replyCookies, nullptr, nullptr, false, nullptr, "", false);
    EXPECT_EQ(cookies, "a = 1");
    EXPECT_EQ(replyCookies, "b=3");
}

TEST_F(WebRequestTest, CookieStoreCarriesCookiesWhenTheCallerKeepsNone) {
    server_.SetHandler([](const RecordedRequest& r) {
        return r.target == "/store/set" ? CannedReply(200, "", {"Set-Cookie: kept=1; Path=/store"})
                                        : CannedReply(200);
    });
    Text replyCookies;
    WebRequest(Url("/store/set"), 0, "", nullptr, &replyCookies);
    EXPECT_EQ(replyCookies, "kept=1");

    WebRequest(Url("/store/next"));
    EXPECT_EQ(server_.LastRequest().Header("Cookie"), "kept=1");

    // A caller with its own cookie text bypasses the store both ways, also when
    // its request goes out on the same kept connection.
    Text own;
    WebRequest(Url("/store/set"), 0, "", &own);
    EXPECT_FALSE(server_.LastRequest().Header("Cookie"));
    EXPECT_EQ(own, "kept=1");
    server_.SetHandler([](const RecordedRequest&) {
        return CannedReply(200, "", {"Set-Cookie: own=2; Path=/store"});
    });
    Text ownAgain;
    WebRequest(Url("/store/own"), 0, "", &ownAgain);
    WebRequest(Url("/store/next"));
    EXPECT_EQ(server_.LastRequest().Header("Cookie"), "kept=1");
}

// --- Kept connections -------------------------------------------------------

TEST(WebRequestKeptConnection, NextRequestGoesOnTheSameConnectionWithTheSameBlock) {
    for (bool secure : {false, true}) {
        std::optional<LoopbackServer> server;
        secure ? server.emplace(Certificate::kTrusted) : server.emplace();
        ASSERT_TRUE(server->IsRunning());
        server->SetReply(CannedReply(200, "short"));
        const std::string url = server->BaseUrl() + "/api?x=1";
        Text firstBlock = "X-Call: same";
        Text secondBlock = firstBlock;

        EXPECT_EQ(WebRequest(url, kMethodPost, "a=1", nullptr, nullptr, &firstBlock), "short");
        EXPECT_EQ(WebRequest(url, kMethodPost, "a=1", nullptr, nullptr, &secondBlock), "short");

        EXPECT_EQ(server->ConnectionCount(), 1) << "secure " << secure;
        const std::vector<RecordedRequest> requests = server->Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].headerLines, requests[0].headerLines);
        EXPECT_EQ(requests[1].body, "a=1");
        EXPECT_EQ(secondBlock, firstBlock);
    }
}

struct ServerCloseCase {
    const char* name;
    int32_t method;
    bool closeAfterReply;  // the server closes right after the first reply
    bool dropNextRequest;  // the server closes when the next request arrives on it
};

class ServerCloseTest : public ::testing::TestWithParam<ServerCloseCase> {};

TEST_P(ServerCloseTest, ClosedKeptConnectionCostsNothing) {
    const ServerCloseCase& c = GetParam();
    LoopbackServer server;
    int onFirstConnection = 0;
    server.SetHandler([&](const RecordedRequest& r) {
        const bool first = r.connection == 1 && ++onFirstConnection == 1;
        CannedReply reply(200, first ? "first" : "again");
        reply.closeAfterReply = first && c.closeAfterReply;
        reply.closeWithoutAnswer = !first && r.connection == 1 && c.dropNextRequest;
        return reply;
    });
    Text first;
    Text second;
    WebRequest(server.BaseUrl() + "/", c.method, "", nullptr, nullptr, nullptr, &first);
    const ByteString body =
        WebRequest(server.BaseUrl() + "/", c.method, "", nullptr, nullptr, nullptr, &second);

    EXPECT_EQ(first.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(second.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(body, c.method == kMethodHead ? "" : "again");
    EXPECT_EQ(server.ConnectionCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerCloseTest,
    ::testing::Values(ServerCloseCase{"ClosedAfterReply", kMethodGet, true, false},
                      ServerCloseCase{"GetDropped", kMethodGet, false, true},
                      ServerCloseCase{"PostDropped", kMethodPost, false, true},
                      ServerCloseCase{"HeadDropped", kMethodHead, false, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// --- Redirects --------------------------------------------------------------

TEST_F(WebRequestTest, NoRedirectReturnsTheRedirectItself) {
    server_.SetReply(CannedReply(302, "moved", {"Location: /elsewhere"}));
    Text replyHeaders;
    EXPECT_EQ(WebRequest(Url("/a"), 0, "", nullptr, nullptr, nullptr, &replyHeaders, true),
              "moved");
    EXPECT_EQ(replyHeaders.rfind("HTTP/1.1 302 Found\r\n", 0), 0u);
    EXPECT_NE(replyHeaders.find("\r\nLocation: /elsewhere\r\n"), std::string::npos);
    EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(WebRequestTest, FollowsAChainAndReportsTheFinalReply) {
    server_.SetHandler([](const RecordedRequest& r) {
        if (r.target == "/a") {
            return CannedReply(301, "first", {"Location: /b", "Set-Cookie: hop=1; Path=/nowhere"});
        }
        if (r.target == "/b") {
            return CannedReply(302, "second", {"Location: /c"});
        }
        return CannedReply(200, "end", {"X-Final: yes"});
    });
    Text replyHeaders;
    Text replyCookies;
    EXPECT_EQ(WebRequest(Url("/a"), 0, "", nullptr, &replyCookies, nullptr, &replyHeaders), "end");
    EXPECT_EQ(replyHeaders, "HTTP/1.1 200 OK\r\nX-Final: yes\r\nContent-Length: 3\r\n");
    EXPECT_EQ(replyCookies, "");
    ASSERT_EQ(server_.Requests().size(), 3u);
    EXPECT_EQ(server_.Requests()[2].target, "/c");
}

TEST_F(WebRequestTest, RedirectLoopGivesUpAfterTwentyHops) {
    server_.SetReply(CannedReply(302, "again", {"Location: /loop"}));
    Outputs out;
    EXPECT_EQ(
        WebRequest(Url("/loop"), 0, "", nullptr, &out.replyCookies, nullptr, &out.replyHeaders),
        "");
    EXPECT_EQ(server_.Requests().size(), 21u);
    EXPECT_EQ(out.replyHeaders, "");
    EXPECT_EQ(out.replyCookies, "");
}

TEST_F(WebRequestTest, RedirectToAnotherSchemeThanHttpIsRefused) {
    for (const char* target : {"file:///nothing/here", "ftp://127.0.0.1/", "gopher://127.0.0.1/"}) {
        server_.SetReply(CannedReply(302, "moved", {std::string("Location: ") + target}));
        EXPECT_EQ(WebRequest(Url()), "") << target;
    }
}

TEST_F(WebRequestTest, RedirectsCrossBetweenHttpAndHttps) {
    LoopbackServer secure(Certificate::kTrusted);
    ASSERT_TRUE(secure.IsRunning());
    secure.SetHandler([&](const RecordedRequest& r) {
        return r.target == "/back" ? CannedReply(302, "", {"Location: " + Url("/plain")})
                                   : CannedReply(200, "over tls");
    });
    server_.SetHandler([&](const RecordedRequest& r) {
        return r.target == "/up" ? CannedReply(302, "", {"Location: " + secure.BaseUrl() + "/s"})
                                 : CannedReply(200, "plain again");
    });
    EXPECT_EQ(WebRequest(Url("/up")), "over tls");
    EXPECT_EQ(WebRequest(secure.BaseUrl() + "/back"), "plain again");
}

TEST_F(WebRequestTest, PostRedirectedBy302ContinuesAsGet) {
    server_.SetHandler([](const RecordedRequest& r) {
        return r.target == "/post" ? CannedReply(302, "", {"Location: /landing"})
                                   : CannedReply(200, r.method);
    });
    EXPECT_EQ(WebRequest(Url("/post"), kMethodPost, "a=1"), "GET");
}

// --- HTTPS ------------------------------------------------------------------

TEST(WebRequestHttps, VerifiesAgainstTheTrustedBundle) {
    LoopbackServer trusted(Certificate::kTrusted);
    ASSERT_TRUE(trusted.IsRunning());
    trusted.SetReply(CannedReply(200, "secret"));
    const std::string upper = "HTTPS://127.0.0.1:" + std::to_string(trusted.Port()) + "/Path";
    EXPECT_EQ(WebRequest(upper), "secret");
    EXPECT_EQ(trusted.LastRequest().target, "/Path");
    EXPECT_EQ(WebRequest(trusted.BaseUrl() + "/again"), "secret");
}

TEST(WebRequestHttps, UnreadableBundleTrustsNothingAndTheSettingIsFollowed) {
    LoopbackServer trusted(Certificate::kTrusted);
    trusted.SetReply(CannedReply(200, "secret"));
    {
        ScopedEnv missing("BREVIX_CA_BUNDLE", "no-such-bundle.pem");
        EXPECT_EQ(WebRequest(trusted.BaseUrl() + "/"), "");
    }
    EXPECT_EQ(WebRequest(trusted.BaseUrl() + "/"), "secret");
}

TEST(WebRequestHttps, TrustChangeIsNeverSkippedByAKeptConnectionOrSession) {
    LoopbackServer server(Certificate::kUntrusted);
    ASSERT_TRUE(server.IsRunning());
    const std::string ownBundle = test::CertificateFilesFor(Certificate::kUntrusted).certificate;
    // Kept: the same connection would serve again. Closed: a new connection
    // could resume the TLS session without looking at the certificate.
    for (bool serverCloses : {false, true}) {
        server.SetReply(CannedReply(200, "trusted then",
                                    serverCloses ? std::vector<std::string>{"Connection: close"}
                                                 : std::vector<std::string>{}));
        {
            ScopedEnv trustIt("BREVIX_CA_BUNDLE", ownBundle.c_str());
            EXPECT_EQ(WebRequest(server.BaseUrl() + "/"), "trusted then");
        }
        // Back to the test bundle, which does not hold this certificate.
        EXPECT_EQ(WebRequest(server.BaseUrl() + "/"), "") << "server closes " << serverCloses;
    }
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(WebRequestHttps, RefusesUntrustedOrMisnamedCertificates) {
    for (Certificate certificate : {Certificate::kUntrusted, Certificate::kWrongName}) {
        LoopbackServer server(certificate);
        ASSERT_TRUE(server.IsRunning());
        server.SetReply(CannedReply(200, "must not arrive", {"Set-Cookie: t=1"}));
        Outputs out;
        Text cookies = "a = 1";
        EXPECT_EQ(WebRequest(server.BaseUrl() + "/", 0, "", &cookies, &out.replyCookies,
                             &out.headers, &out.replyHeaders),
                  "");
        EXPECT_EQ(server.ConnectionCount(), 1);
        EXPECT_TRUE(server.Requests().empty());
        EXPECT_EQ(out.replyHeaders, "");
        EXPECT_EQ(out.replyCookies, "a=1");
        EXPECT_EQ(cookies, "a=1");
    }
}

// --- Failures ---------------------------------------------------------------

TEST(WebRequestFailure, RefusedPortGivesEmptyResultAndUpdatesOutputs) {
    std::string url;
    {
        LoopbackServer gone;
        url = gone.BaseUrl() + "/x";
    }
    Outputs out;
    EXPECT_EQ(WebRequest(url, kMethodPost, "b", nullptr, &out.replyCookies, &out.headers,
                         &out.replyHeaders, false, &out.bodyBytes),
              "");
    EXPECT_EQ(out.replyHeaders, "");
    EXPECT_EQ(out.replyCookies, "");
    EXPECT_EQ(out.bodyBytes, "b");
    EXPECT_EQ(out.headers.rfind("Accept: */*\r\nReferer: " + url, 0), 0u);
}

TEST_F(WebRequestTest, AnAddressWithANulByteIsRefusedUnsent) {
    Outputs out;
    const std::string url = Url("/a") + std::string(1, '\0') + "/b";
    EXPECT_EQ(WebRequest(url, kMethodGet, "", nullptr, &out.replyCookies, &out.headers,
                         &out.replyHeaders),
              "");
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_EQ(out.replyHeaders, "untouched");
}

TEST(WebRequestFailure, ServerThatNeverAnswersTimesOut) {
    ScopedEnv shortTimeout("BREVIX_HTTP_TIMEOUT", "1");
    LoopbackServer silent;
    CannedReply never;
    never.neverAnswer = true;
    silent.SetReply(never);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WebRequest(silent.BaseUrl() + "/"), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(silent.Requests().size(), 1u);
}

// --- Bounds -----------------------------------------------------------------

TEST(WebRequestBounds, ReplyThatNeverEndsIsCutByTheDeadline) {
    ScopedEnv shortTimeout("BREVIX_HTTP_TIMEOUT", "1");
    LoopbackServer server;
    // Ten bytes a second, well above the lowest speed allowed, for a hundred seconds.
    CannedReply drip(200, std::string(1000, 'd'));
    drip.drip = std::chrono::milliseconds(100);
    server.SetReply(drip);
    Text replyHeaders = "untouched";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WebRequest(server.BaseUrl() + "/", 0, "", nullptr, nullptr, nullptr, &replyHeaders),
              "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(replyHeaders, "");
}

struct BodyCapCase {
    const char* name;
    size_t bodySize;
    bool chunked;  // no length announced: the cap finds it out on the way
    bool endless;
    bool accepted;
};

class BodyCapTest : public ::testing::TestWithParam<BodyCapCase> {};

TEST_P(BodyCapTest, BodyOverTheCapFailsTheRequest) {
    const BodyCapCase& c = GetParam();
    LoopbackServer server;
    CannedReply reply(200, std::string(c.bodySize, 'b'));
    reply.chunked = c.chunked;
    reply.endless = c.endless;
    server.SetReply(reply);
    Text replyHeaders;
    const ByteString body =
        WebRequest(server.BaseUrl() + "/", 0, "", nullptr, nullptr, nullptr, &replyHeaders);
    EXPECT_EQ(body.size(), c.accepted ? c.bodySize : 0u);
    EXPECT_EQ(replyHeaders.empty(), !c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyCapTest,
    ::testing::Values(BodyCapCase{"AtTheCap", kMaxReplyBodyBytes, false, false, true},
                      BodyCapCase{"AnnouncedOverTheCap", kMaxReplyBodyBytes + 1, false, false,
                                  false},
                      BodyCapCase{"ChunkedOverTheCap", kMaxReplyBodyBytes + 1, true, false, false},
                      BodyCapCase{"ChunksWithoutEnd", 65536, true, true, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// --- Proxy ------------------------------------------------------------------

TEST(WebRequestProxy, PlainHttpGoesThroughTheProxy) {
    LoopbackServer proxy;
    proxy.SetReply(CannedReply(200, "via proxy"));
    const std::string proxyText = "127.0.0.1:" + std::to_string(proxy.Port());
    EXPECT_EQ(WebRequest("http://plain.invalid/p?q=1", 0, "", nullptr, nullptr, nullptr, nullptr,
                         false, nullptr, proxyText),
              "via proxy");
    const RecordedRequest sent = proxy.LastRequest();
    EXPECT_EQ(sent.target, "http://plain.invalid/p?q=1");
    EXPECT_EQ(sent.Header("Host"), "plain.invalid");
    EXPECT_EQ(sent.CountHeader("Proxy-Connection"), 0);
}

TEST(WebRequestProxy, ServesPlainHttpHopsOnly) {
    LoopbackServer proxy;
    LoopbackServer secure(Certificate::kTrusted);
    ASSERT_TRUE(secure.IsRunning());
    secure.SetReply(CannedReply(200, "direct over tls"));
    proxy.SetHandler([&](const RecordedRequest& r) {
        if (r.target == "http://plain.invalid/start") {
            return CannedReply(302, "", {"Location: http://other.invalid/next"});
        }
        return CannedReply(303, "", {"Location: " + secure.BaseUrl() + "/landed"});
    });
    Text cookies = "own=1";
    const std::string proxyText = "127.0.0.1:" + std::to_string(proxy.Port());

    EXPECT_EQ(WebRequest("http://plain.invalid/start", kMethodPost, "a=1", &cookies, nullptr,
                         nullptr, nullptr, false, nullptr, proxyText),
              "direct over tls");

    const std::vector<RecordedRequest> viaProxy = proxy.Requests();
    ASSERT_EQ(viaProxy.size(), 2u);
    EXPECT_EQ(viaProxy[0].method, "POST");
    EXPECT_EQ(viaProxy[0].Header("Cookie"), "own=1");
    // Another host: the caller's cookies stay behind, and a 302 turns POST into GET.
    EXPECT_EQ(viaProxy[1].method, "GET");
    EXPECT_EQ(viaProxy[1].target, "http://other.invalid/next");
    EXPECT_FALSE(viaProxy[1].Header("Cookie"));
    ASSERT_EQ(secure.Requests().size(), 1u);
    EXPECT_EQ(secure.LastRequest().target, "/landed");
}

TEST(WebRequestProxy, HopByHopKeepsTheRedirectLimitAndSchemes) {
    LoopbackServer proxy;
    const std::string proxyText = "127.0.0.1:" + std::to_string(proxy.Port());
    struct Row {
        const char* location;
        size_t requests;
    };
    for (const Row& row : {Row{"http://loop.invalid/", 21}, Row{"ftp://127.0.0.1/", 1}}) {
        proxy.ClearRequests();
        proxy.SetReply(CannedReply(302, "", {std::string("Location: ") + row.location}));
        Text replyHeaders;
        EXPECT_EQ(WebRequest("http://loop.invalid/", 0, "", nullptr, nullptr, nullptr,
                             &replyHeaders, false, nullptr, proxyText),
                  "")
            << row.location;
        EXPECT_EQ(replyHeaders, "");
        EXPECT_EQ(proxy.Requests().size(), row.requests) << row.location;
    }
}

TEST(WebRequestProxy, CapitalHttpsSchemeTunnelsToPort443) {
    LoopbackServer proxy;
    proxy.SetReply(CannedReply(403));
    const std::string proxyText = "127.0.0.1:" + std::to_string(proxy.Port());
    EXPECT_EQ(WebRequest("HTTPS://secure.invalid/x", 0, "", nullptr, nullptr, nullptr, nullptr,
                         false, nullptr, proxyText),
              "");
    EXPECT_EQ(proxy.LastRequest().method, "CONNECT");
    EXPECT_EQ(proxy.LastRequest().target, "secure.invalid:443");
}

}  // namespace
}  // namespace brevix
