// The fixture itself, driven by a bare libcurl client: other tests trust what it records.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

#include "LoopbackServer.h"
#include "TestCertificates.h"

namespace brevix::test {
namespace {

size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

struct Fetched {
    CURLcode code;
    std::string body;
};

Fetched Fetch(const std::string& url, const char* postBody = nullptr) {
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "X-Second: two");
    headers = curl_slist_append(headers, "x-third:three");
    Fetched out{};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out.body);
    curl_easy_setopt(curl, CURLOPT_CAINFO, TestCaBundle().c_str());
    if (postBody != nullptr) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody);
    }
    out.code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return out;
}

TEST(LoopbackServer, RecordsRequestExactlyAndAnswersChunked) {
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    CannedReply reply(200, "hello, chunked world", {"X-Reply: 1"});
    reply.chunked = true;
    server.SetReply(reply);

    const Fetched got = Fetch(server.BaseUrl() + "/p?q=1", "a=1&b=2");

    EXPECT_EQ(got.code, CURLE_OK);
    EXPECT_EQ(got.body, "hello, chunked world");
    ASSERT_EQ(server.Requests().size(), 1u);
    const RecordedRequest r = server.LastRequest();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/p?q=1");
    EXPECT_EQ(r.version, "HTTP/1.1");
    EXPECT_EQ(r.body, "a=1&b=2");
    EXPECT_EQ(r.headerLines.front(), "Host: 127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_NE(r.HeaderBlock().find("X-Second: two\r\nx-third:three"), std::string::npos);
    EXPECT_EQ(r.Header("X-THIRD"), "three");
    EXPECT_EQ(r.CountHeader("x-second"), 1);
}

TEST(LoopbackServer, HandlerChoosesReplyPerTarget) {
    LoopbackServer server;
    server.SetHandler([](const RecordedRequest& r) {
        return CannedReply(r.target == "/a" ? 404 : 200, r.target);
    });
    EXPECT_EQ(Fetch(server.BaseUrl() + "/a").body, "/a");
    EXPECT_EQ(Fetch(server.BaseUrl() + "/b").body, "/b");
}

TEST(LoopbackServer, HttpsTrustsOnlyTheBundledCertificate) {
    LoopbackServer trusted(Certificate::kTrusted);
    LoopbackServer untrusted(Certificate::kUntrusted);
    ASSERT_TRUE(trusted.IsRunning());
    trusted.SetReply(CannedReply(200, "secure"));

    EXPECT_EQ(Fetch(trusted.BaseUrl() + "/").body, "secure");
    EXPECT_EQ(Fetch(untrusted.BaseUrl() + "/").code, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(untrusted.ConnectionCount(), 1);
    EXPECT_TRUE(untrusted.Requests().empty());
}

}  // namespace
}  // namespace brevix::test
