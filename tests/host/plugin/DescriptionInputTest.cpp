// A description's {input} through a real runner and libcurl: the service receives the address
// the user typed, characters GBK cannot hold included, written in once as each place of the
// request needs; the service's words come back as it sent them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DescriptionCalls.h"
#include "LoopbackServer.h"
#include "PluginHost.h"
#include "TempDir.h"

namespace brevix {
namespace {

// An emoji, U+20000 and U+A66E (none of them in GBK), Chinese, a blank, "&" and "#".
const std::string kTyped = "http://a.example/路径?q=中文&e=🙂 𠀀#ꙮ";
// Its UTF-8 bytes percent-encoded, each once.
const std::string kPercent =
    "http%3A%2F%2Fa.example%2F%E8%B7%AF%E5%BE%84%3Fq%3D%E4%B8%AD%E6%96%87%26e%3D%F0%9F%99%82%20"
    "%F0%A0%80%80%23%EA%99%AE";

struct Place {
    const char* name;
    std::string request;  // the description's members besides its name and kind
    std::string method;   // what the service receives
    std::string target;
    std::string body;
    std::string header;     // a header line that must arrive as it is; empty: none
    bool wholeBody = true;  // false: `body` is the part that carries the address
};

std::string Description(const std::string& base, const std::string& request) {
    std::string members = request;
    for (size_t at = members.find("BASE"); at != std::string::npos; at = members.find("BASE")) {
        members.replace(at, 4, base);
    }
    return R"({"Version":"14.0.0","Name":"Typed","DestinationType":"URLShortener",)" + members +
           "}";
}

TEST(DescriptionInputTest, EveryPlaceReceivesTheAddressAsTypedEncodedOnce) {
    RunnerPool runners;
    test::LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetReply(test::CannedReply(200, "https://s.example/abc"));
    const test::TempDir folder;
    const Place places[] = {
        {"query", R"("RequestMethod":"GET","RequestURL":"BASE/api","Parameters":{"url":"{input}"})",
         "GET", "/api?url=" + kPercent, "", ""},
        {"path", R"("RequestMethod":"GET","RequestURL":"BASE/s/{input}")", "GET", "/s/" + kPercent,
         "", ""},
        {"form",
         R"("RequestMethod":"POST","RequestURL":"BASE/api","Body":"FormURLEncoded",)"
         R"("Arguments":{"url":"{input}"})",
         "POST", "/api", "url=" + kPercent, "Content-Type: application/x-www-form-urlencoded"},
        {"JSON",
         R"("RequestMethod":"POST","RequestURL":"BASE/api","Body":"JSON",)"
         R"("Data":"\\{\"url\":\"{input}\"\\}")",
         "POST", "/api", R"({"url":")" + kTyped + R"("})", "Content-Type: application/json"},
        {"XML",
         R"("RequestMethod":"PUT","RequestURL":"BASE/api","Body":"XML","Data":"<u>{input}</u>")",
         "PUT", "/api", "<u>http://a.example/路径?q=中文&amp;e=🙂 𠀀#ꙮ</u>",
         "Content-Type: application/xml"},
        {"header",
         R"("RequestMethod":"GET","RequestURL":"BASE/api","Headers":{"X-Long":"{input}"})", "GET",
         "/api", "", "X-Long: " + kTyped},
        {"multipart",
         R"("RequestMethod":"POST","RequestURL":"BASE/api","Body":"MultipartFormData",)"
         R"("Arguments":{"url":"{input}"})",
         "POST", "/api", "Content-Disposition: form-data; name=\"url\"\r\n\r\n" + kTyped + "\r\n",
         "", false},
        {"PATCH with a JSON body",
         R"("RequestMethod":"PATCH","RequestURL":"BASE/link","Body":"JSON",)"
         R"("Data":"\\{\"target\":\"{input}\"\\}")",
         "PATCH", "/link", R"({"target":")" + kTyped + R"("})", "Content-Type: application/json"},
        {"PATCH with a form",
         R"("RequestMethod":"PATCH","RequestURL":"BASE/link","Arguments":{"url":"{input}"})",
         "PATCH", "/link", "url=" + kPercent, "Content-Type: application/x-www-form-urlencoded"},
    };
    int file = 0;
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        server.ClearRequests();
        const std::string path = folder.Write("place" + std::to_string(++file) + ".sxcu",
                                              Description(server.BaseUrl(), place.request));
        const DescriptionAnswer answer = ShortenWithDescriptionFile(runners, path, kTyped);
        EXPECT_EQ(answer.outcome.text, "https://s.example/abc");
        const std::vector<test::RecordedRequest> received = server.Requests();
        if (received.size() != 1) {
            ADD_FAILURE() << received.size() << " requests; " << answer.outcome.text;
            continue;  // the other places are still worth seeing
        }
        const test::RecordedRequest& sent = received.front();
        EXPECT_EQ(sent.method, place.method);
        EXPECT_EQ(sent.target, place.target);
        if (place.wholeBody) {
            EXPECT_EQ(sent.body, place.body);
        } else {
            EXPECT_NE(sent.body.find(place.body), std::string::npos) << sent.body;
        }
        if (!place.header.empty()) {
            EXPECT_NE(sent.HeaderBlock().find(place.header), std::string::npos)
                << sent.HeaderBlock();
        }
    }
}

TEST(DescriptionInputTest, TheServicesOwnWordsComeBackAsItSentThem) {
    RunnerPool runners;
    test::LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetReply(test::CannedReply(400, "链接无效：🙂 𠀀 ꙮ"));
    const test::TempDir folder;
    const std::string path = folder.Write(
        "words.sxcu",
        Description(server.BaseUrl(), R"("RequestMethod":"GET","RequestURL":"BASE/api")"));
    const DescriptionAnswer answer = ShortenWithDescriptionFile(runners, path, kTyped);
    ASSERT_EQ(answer.error, PluginLoadError::None);
    EXPECT_FALSE(answer.outcome.shortened);
    EXPECT_EQ(answer.outcome.text, "服务出错（HTTP 400）：链接无效：🙂 𠀀 ꙮ");
}

}  // namespace
}  // namespace brevix
