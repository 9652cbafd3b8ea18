// The request a description asks for, as it reaches the server: method, target,
// header lines and body bytes, for every body kind and both template syntaxes.
#include <gtest/gtest.h>

#include "JsonValue.h"
#include "SxcuTestSupport.h"

namespace brevix::test {
namespace {

class DescribedRequest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        server_.SetReply(CannedReply(200, "http://s.example/ok"));
    }

    // The one request that `json` made for the tricky address; the call must succeed.
    RecordedRequest Sent(const std::string& json) {
        server_.ClearRequests();
        const Answer answer = runner_.Shorten(json, server_.BaseUrl(), kTrickyUrl);
        EXPECT_TRUE(answer.shortened) << answer.text;
        EXPECT_EQ(server_.Requests().size(), 1u);
        return server_.LastRequest();
    }

    LoopbackServer server_;
    DescriptionRunner runner_;
};

TEST_F(DescribedRequest, EachBodyKindSendsExactlyItsForm) {
    const struct {
        const char* name;
        std::string json;
        std::string method;
        std::string target;
        std::string contentType;  // empty: no such line
        std::string body;
    } cases[] = {
        {"query parameters",
         R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"GET",
             "RequestURL":"BASE/create.php","Parameters":{"format":"simple","url":"{input}"}})",
         "GET", "/create.php?format=simple&url=" + kTrickyPercent, "", ""},
        {"address in the path, parameters after an existing query",
         R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"GET",
             "RequestURL":"BASE/s/{input}?a=1","Parameters":{"b c":"d&e"}})",
         "GET", "/s/" + kTrickyPercent + "?a=1&b%20c=d%26e", "", ""},
        {"query right behind the host",
         R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"GET",
             "RequestURL":"BASE?a=1","Parameters":{"url":"{input}"}})",
         "GET", "/?a=1&url=" + kTrickyPercent, "", ""},
        {"form",
         R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"POST",
             "RequestURL":"BASE/api","Body":"FormURLEncoded",
             "Arguments":{"url":"{input}","note":"a b"}})",
         "POST", "/api", "application/x-www-form-urlencoded",
         "url=" + kTrickyPercent + "&note=a%20b"},
        {"JSON data with escaped braces",
         R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"POST",
             "RequestURL":"BASE/api","Body":"JSON","Data":"\\{\"long_url\": \"{input}\"\\}"})",
         "POST", "/api", "application/json", "{\"long_url\": \"" + kTrickyJson + "\"}"},
        {"JSON data with plain braces",
         R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"PUT",
             "RequestURL":"BASE/api","Body":"JSON","Data":"{\"a\": [\"{input}\"]}"})",
         "PUT", "/api", "application/json", "{\"a\": [\"" + kTrickyJson + "\"]}"},
        {"XML data",
         R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"POST",
             "RequestURL":"BASE/api","Body":"XML","Data":"<link url=\"{input}\">{input}</link>"})",
         "POST", "/api", "application/xml",
         "<link url=\"" + kTrickyXml + "\">" + kTrickyXml + "</link>"},
        {"no body with POST",
         R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"POST",
             "RequestURL":"BASE/api","Body":"None","Parameters":{"u":"{input}"}})",
         "POST", "/api?u=" + kTrickyPercent, "", ""},
        {"older file: GET arguments go into the query",
         R"({"DestinationType":"URLShortener","RequestType":"GET",
             "RequestURL":"BASE/api","Arguments":{"url":"$input$","k":"v"}})",
         "GET", "/api?url=" + kTrickyPercent + "&k=v", "", ""},
        {"older file: POST arguments form the body",
         R"({"Version":"13.7.0","DestinationType":"URLShortener","RequestType":"POST",
             "RequestURL":"BASE/api","Arguments":{"url":"$input$"}})",
         "POST", "/api", "application/x-www-form-urlencoded", "url=" + kTrickyPercent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordedRequest request = Sent(c.json);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.body, c.body);
        if (c.contentType.empty()) {
            EXPECT_FALSE(request.Header("Content-Type"));
        } else {
            EXPECT_EQ(request.Header("Content-Type"), c.contentType);
        }
        EXPECT_EQ(request.Header("Accept"), "*/*");
        // Nothing of a browser's or another call's: no referrer, no cookies.
        EXPECT_FALSE(request.Header("Referer"));
        EXPECT_FALSE(request.Header("Cookie"));
    }
}

TEST_F(DescribedRequest, JsonDataStillParsesAndHoldsTheAddressWhole) {
    const RecordedRequest request = Sent(
        R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"POST",
            "RequestURL":"BASE/api","Body":"JSON","Data":"\\{\"url\":\"{input}\"\\}"})");
    const std::optional<Json> sent = ParseJson(request.body);
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)["url"], kTrickyUrl);
}

TEST_F(DescribedRequest, MultipartFieldsCarryTheAddressAsItIs) {
    const RecordedRequest request = Sent(
        R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"POST",
            "RequestURL":"BASE/api","Body":"MultipartFormData",
            "Headers":{"Content-Type":"text/plain"},
            "Arguments":{"url":"{input}","say \"hi\"":"x"}})");
    const std::string contentType = request.Header("Content-Type").value_or("");
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(contentType.rfind(prefix, 0), 0u) << contentType;
    const std::string boundary = contentType.substr(prefix.size());
    EXPECT_EQ(request.body, "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"url\"\r\n\r\n" +
                                kTrickyUrl + "\r\n--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"say %22hi%22\"\r\n\r\n"
                                "x\r\n--" +
                                boundary + "--\r\n");
    EXPECT_EQ(request.CountHeader("Content-Type"), 1);
}

TEST_F(DescribedRequest, HeaderLinesAreTheDescriptionsOwn) {
    const RecordedRequest request = Sent(
        R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"GET",
            "RequestURL":"BASE/api","Headers":{"x-api-key":"k1","User-Agent":"Tester/1",
            "X-Input":"{base64:{input}}","Accept":"application/json"}})");
    EXPECT_EQ(request.Header("x-api-key"), "k1");
    EXPECT_EQ(request.Header("User-Agent"), "Tester/1");
    EXPECT_EQ(request.CountHeader("User-Agent"), 1);
    EXPECT_EQ(request.Header("Accept"), "application/json");
    EXPECT_EQ(request.CountHeader("Accept"), 1);
    // base64 of the UTF-8 address
    EXPECT_EQ(request.Header("X-Input"),
              "aHR0cDovL2EuZXhhbXBsZS8/eD0xJnk9MiB6JnE95Lit5paHI3RvcCAicSI=");
}

TEST_F(DescribedRequest, FunctionsInsideTheRequest) {
    const struct {
        const char* name;
        const char* url;
        std::string target;
    } cases[] = {
        {"random picks one", "BASE/{random:a|a|a}", "/a"},
        {"random picks may hold the address", "BASE/{random:{input}}", "/" + kTrickyPercent},
        {"escapes", "BASE/\\{x\\}\\|\\\\", "/{x}|\\"},
        {"base64 in the address is percent-encoded", "BASE/?b={base64:>>?}", "/?b=Pj4%2F"},
        {"a lone brace is text", "BASE/{ a}", "/{%20a}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json =
            std::string(R"({"Version":"14.0.0","DestinationType":"URLShortener",)") +
            R"("RequestMethod":"GET","RequestURL":")" + c.url + "\"}";
        // Written as a JSON string: double the backslashes.
        std::string escaped;
        for (char ch : json) {
            escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        }
        EXPECT_EQ(Sent(escaped).target, c.target);
    }
}

TEST_F(DescribedRequest, HttpsWithTheTestCertificate) {
    LoopbackServer secure(Certificate::kTrusted);
    ASSERT_TRUE(secure.IsRunning());
    secure.SetReply(CannedReply(200, "https://s.example/tls"));
    const Answer answer = runner_.Shorten(
        R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"GET",
            "RequestURL":"BASE/api","Parameters":{"url":"{input}"}})",
        secure.BaseUrl());
    EXPECT_TRUE(answer.shortened) << answer.text;
    EXPECT_EQ(answer.text, "https://s.example/tls");

    LoopbackServer untrusted(Certificate::kUntrusted);
    ASSERT_TRUE(untrusted.IsRunning());
    untrusted.SetReply(CannedReply(200, "https://s.example/tls"));
    const Answer refused = runner_.Shorten(
        R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"GET",
            "RequestURL":"BASE/api"})",
        untrusted.BaseUrl());
    EXPECT_FALSE(refused.shortened);
    EXPECT_EQ(refused.text, "连接服务失败：127.0.0.1:" + std::to_string(untrusted.Port()) +
                                "（TLS 握手失败 / 证书无效）");
    EXPECT_TRUE(untrusted.Requests().empty());
}

}  // namespace
}  // namespace brevix::test
