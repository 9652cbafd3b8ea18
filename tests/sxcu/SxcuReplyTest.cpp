// Reading the reply: every result form of both syntaxes, redirects, and each failure
// with the message it answers.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "SxcuTestSupport.h"

namespace brevix::test {
namespace {

class DescribedReply : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server_.IsRunning()); }

    Answer ShortenWith(const std::string& json, CannedReply reply) {
        server_.SetReply(std::move(reply));
        server_.ClearRequests();
        return runner_.Shorten(json, server_.BaseUrl());
    }

    LoopbackServer server_;
    DescriptionRunner runner_;
};

TEST_F(DescribedReply, ResultForms) {
    const struct {
        const char* name;
        std::string json;
        CannedReply reply;
        std::string shortUrl;
    } cases[] = {
        {"json member", WithResult("14.0.0", "{json:data.url}"),
         CannedReply(200, R"({"data":{"url":"http://s.example/a"}})"), "http://s.example/a"},
        {"json path with text around",
         WithResult("14.0.0", "https://s.example/{json:links[0].short}?ref=1"),
         CannedReply(201, R"({"links":[{"short":"ab"}]})"), "https://s.example/ab?ref=1"},
        {"json path into a top-level array", WithResult("14.0.0", "{json:[0].url}"),
         CannedReply(200, R"([{"url":"http://s.example/x"}])"), "http://s.example/x"},
        {"json path with a root mark", WithResult("14.0.0", "{json:$.url}"),
         CannedReply(200, R"({"url":"http://s.example/r"})"), "http://s.example/r"},
        {"regex group by number", WithResult("14.0.0", R"({regex:href=\\\"([^\\\"]+)\\\"|1})"),
         CannedReply(200, R"(<a href="http://s.example/g">x</a>)"), "http://s.example/g"},
        {"regex group by name and look-behind",
         WithResult("14.0.0", R"({regex:(?<=short: )(?<u>\\\\S+)|u})"),
         CannedReply(200, "ok\nshort: http://s.example/n\n"), "http://s.example/n"},
        {"xml path", WithResult("14.0.0", "{xml:/result/short}"),
         CannedReply(200,
                     "<?xml version=\"1.0\"?><result><short>http://s.example/&amp;x"
                     "</short></result>"),
         "http://s.example/&x"},
        {"xml attribute anywhere", WithResult("14.0.0", "{xml://link/@href}"),
         CannedReply(200, "<r><a/><link href=\"http://s.example/at\"/></r>"),
         "http://s.example/at"},
        {"Location header", WithResult("14.0.0", "{header:location}"),
         CannedReply(201, "", {"Location: http://s.example/h"}), "http://s.example/h"},
        {"whole body, trimmed", R"({"DestinationType":"URLShortener","RequestURL":"BASE/api"})",
         CannedReply(200, "  http://s.example/w\r\n"), "http://s.example/w"},
        {"response", WithResult("14.0.0", "{response}"), CannedReply(200, "http://s.example/b\n"),
         "http://s.example/b"},
        {"non-ASCII in the result is percent-encoded", WithResult("14.0.0", "{json:u}"),
         CannedReply(200, R"({"u":"http://s.example/短"})"), "http://s.example/%E7%9F%AD"},
        {"older: json", WithResult("", "$json:data.url$"),
         CannedReply(200, R"({"data":{"url":"http://s.example/o"}})"), "http://s.example/o"},
        {"older: regex list",
         WithResult("13.0.0", "http://s.example/$regex:1|1$", R"x(,"RegexList":["id=(\\w+)"])x"),
         CannedReply(200, "id=abc"), "http://s.example/abc"},
        {"older: regex shorthand with text around",
         WithResult("", "http://s.example/$1,1$", R"x(,"RegexList":["id=(\\w+)"])x"),
         CannedReply(200, "id=abc"), "http://s.example/abc"},
        {"older: xml", WithResult("", "$xml:/r/u$"),
         CannedReply(200, "<r><u>http://s.example/x</u></r>"), "http://s.example/x"},
        {"older: response as the Location header",
         WithResult("", "$response$", R"(,"ResponseType":"LocationHeader")"),
         CannedReply(201, "", {"Location: http://s.example/loc"}), "http://s.example/loc"},
        {"older: header", WithResult("12.4.1", "$header:Location$"),
         CannedReply(200, "", {"Location: http://s.example/l"}), "http://s.example/l"},
        {"older: a lone dollar is text", WithResult("", "http://s.example/$x/$json:id$"),
         CannedReply(200, R"({"id":7})"), "http://s.example/$x/7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = ShortenWith(c.json, c.reply);
        EXPECT_EQ(answer.shortened, c.shortUrl.rfind("http", 0) == 0) << answer.text;
        if (c.shortUrl.rfind("http", 0) == 0) {
            EXPECT_EQ(answer.text, c.shortUrl);
        }
    }
}

TEST_F(DescribedReply, ResponseUrlIsTheAddressAfterRedirects) {
    server_.SetHandler([](const RecordedRequest& request) {
        if (request.target == "/api") {
            return CannedReply(302, "", {"Location: /final/abc"});
        }
        if (request.target == "/final/abc") {
            return CannedReply(303, "", {"Location: ok"});
        }
        return CannedReply(200, "done");
    });
    const Answer answer = runner_.Shorten(
        R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"POST",
            "RequestURL":"BASE/api","Body":"FormURLEncoded","Arguments":{"u":"{input}"},
            "URL":"{responseurl}"})",
        server_.BaseUrl());
    EXPECT_TRUE(answer.shortened) << answer.text;
    EXPECT_EQ(answer.text, server_.BaseUrl() + "/final/ok");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // After a 302 or 303 a POST goes on as a GET without its body.
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].body, "");
    EXPECT_FALSE(requests[1].Header("Content-Type"));
}

TEST_F(DescribedReply, RedirectToAnotherServerLeavesTheKeyBehind) {
    LoopbackServer other;
    ASSERT_TRUE(other.IsRunning());
    other.SetReply(CannedReply(200, "http://s.example/moved"));
    server_.SetReply(CannedReply(302, "", {"Location: " + other.BaseUrl() + "/there"}));
    const std::string json =
        R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"GET",
            "RequestURL":"BASE/api","Headers":{"X-API-KEY":"secret"}})";
    const Answer answer = runner_.Shorten(json, server_.BaseUrl());
    EXPECT_EQ(answer.text, "http://s.example/moved");
    EXPECT_EQ(server_.LastRequest().Header("X-API-KEY"), "secret");
    EXPECT_FALSE(other.LastRequest().Header("X-API-KEY"));

    // A body that must be sent again (307) does not go to the other server at all.
    other.ClearRequests();
    server_.SetReply(CannedReply(307, "", {"Location: " + other.BaseUrl() + "/there"}));
    const Answer kept = runner_.Shorten(
        R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"POST",
            "RequestURL":"BASE/api","Body":"FormURLEncoded","Arguments":{"key":"secret"}})",
        server_.BaseUrl());
    EXPECT_FALSE(kept.shortened);
    EXPECT_EQ(kept.text, "服务出错（HTTP 307）");
    EXPECT_TRUE(other.Requests().empty());
}

TEST_F(DescribedReply, FailuresAnswerWithTheServicesWords) {
    const std::string plain = WithResult("14.0.0", "{response}");
    const std::string withError =
        WithResult("14.0.0", "{json:link}", R"(,"ErrorMessage":"{json:error}")");
    const struct {
        const char* name;
        std::string json;
        CannedReply reply;
        std::string message;
    } cases[] = {
        {"status and body", plain, CannedReply(400, "Invalid URL"),
         "服务出错（HTTP 400）：Invalid URL"},
        {"status and ErrorMessage", withError, CannedReply(401, R"({"error":"API key is wrong"})"),
         "服务出错（HTTP 401）：API key is wrong"},
        {"ErrorMessage that finds nothing falls back to the body", withError,
         CannedReply(500, "oops"), "服务出错（HTTP 500）：oops"},
        {"status alone", plain, CannedReply(503, ""), "服务出错（HTTP 503）"},
        {"HTML error page, shortened", plain,
         CannedReply(502, "<html><body><h1>Bad   Gateway</h1>\n<p>" + std::string(300, 'x') +
                              "</p></body></html>"),
         "服务出错（HTTP 502）：Bad Gateway " + std::string(88, 'x') + "…"},
        {"a redirect that leads nowhere", plain, CannedReply(302, "", {"Location: ftp://x/"}),
         "服务出错（HTTP 302）"},
        {"success without an address", plain, CannedReply(200, "Error: rate limited"),
         "服务未返回短网址：Error: rate limited"},
        {"success with an empty body", plain, CannedReply(200, ""), "服务未返回短网址：回复为空"},
        {"two addresses are not one", plain, CannedReply(200, "http://a.example http://b.example"),
         "服务未返回短网址：http://a.example http://b.example"},
        {"another scheme", plain, CannedReply(200, "javascript:alert(1)"),
         "服务未返回短网址：javascript:alert(1)"},
        {"a scheme without a host", plain, CannedReply(200, "http:///x"),
         "服务未返回短网址：http:///x"},
        {"json member missing", withError, CannedReply(200, R"({"link":null,"error":"busy"})"),
         "服务未返回短网址（未找到 {json:link}）：busy"},
        {"bad regular expression", WithResult("14.0.0", "{regex:(}"), CannedReply(200, "x"),
         "正则表达式无效：("},
        {"older regex list entry missing", WithResult("", "$regex:2|1$"), CannedReply(200, "x"),
         "描述语法有误：$regex$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = ShortenWith(c.json, c.reply);
        EXPECT_FALSE(answer.shortened);
        EXPECT_EQ(answer.text, c.message);
    }
}

TEST_F(DescribedReply, NothingIsSentForWhatCannotBeSent) {
    const std::string head =
        R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestURL":"BASE/api",)";
    const struct {
        const char* name;
        std::string json;
        std::string message;
    } cases[] = {
        {"prompt without an answer",
         head + R"("RequestMethod":"GET","Parameters":{"t":"{prompt:Title}"}})",
         "描述文件需要输入：Title"},
        {"input box in a header", head + R"("Headers":{"A":"{inputbox}"}})",
         "不支持的描述语法：{inputbox}"},
        {"select", head + R"("Parameters":{"s":"{select:a|b}"}})", "不支持的描述语法：{select}"},
        {"file name", head + R"("Parameters":{"s":"{filename}"}})", "不支持的描述语法：{filename}"},
        {"unknown function", head + R"("Parameters":{"s":"{frobnicate:1}"}})",
         "不支持的描述语法：{frobnicate}"},
        {"reply value in the request", head + R"("Parameters":{"s":"{json:a}"}})",
         "不支持的描述语法：{json}"},
        {"older prompt",
         R"({"DestinationType":"URLShortener","RequestURL":"BASE/api","Arguments":{"a":"$prompt$"}})",
         "描述文件需要输入：自定义名称"},
        {"unclosed call", head + R"("Parameters":{"s":"{base64:x"}})", "描述语法有误：缺少 }"},
        {"prompt in the result", head + R"("URL":"https://s.example/{json:{prompt}}"})",
         "不支持的描述语法：{prompt}"},
        {"unclosed call in the error message", head + R"("ErrorMessage":"{json:error"})",
         "描述语法有误：缺少 }"},
        {"JSON data that is not JSON once filled in",
         head + R"("RequestMethod":"POST","Body":"JSON","Data":"\\{\"u\": {input}\\}"})",
         "请求数据不是有效的 JSON"},
        {"HEAD", head + R"("RequestMethod":"HEAD"})", "不支持的请求方法：HEAD"},
        {"binary body", head + R"("Body":"Binary"})", "不支持的请求体：Binary"},
        {"GET with a JSON body", head + R"("RequestMethod":"GET","Body":"JSON","Data":"{}"})",
         "不支持的请求体：JSON（GET）"},
        {"unfilled key", head + R"("Headers":{"Authorization":"Bearer YOUR-API-KEY"}})",
         "描述文件尚未填写：YOUR-API-KEY"},
        {"header name with a blank", head + R"("Headers":{"X Key":"1"}})", "请求头无效：X Key"},
        {"address of another scheme",
         R"({"DestinationType":"URLShortener","RequestURL":"ftp://127.0.0.1/x"})",
         "请求地址无效：ftp://127.0.0.1/x"},
        {"not a shortener", R"({"DestinationType":"ImageUploader","RequestURL":"BASE/api"})",
         "描述文件不是短网址服务"},
        {"not JSON", "{\"RequestURL\": ", "描述文件不是有效的 JSON"},
        {"no RequestURL", R"({"DestinationType":"URLShortener","Name":"x"})",
         "描述文件缺少 RequestURL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = ShortenWith(c.json, CannedReply(200, "http://s.example/no"));
        EXPECT_FALSE(answer.shortened);
        EXPECT_EQ(answer.text, c.message);
        EXPECT_TRUE(server_.Requests().empty());
    }
    const Answer missing = runner_.ShortenFile(runner_.Write("", "x.sxcu") + ".gone", "http://a/");
    EXPECT_EQ(missing.text, "描述文件无法读取");
}

TEST_F(DescribedReply, CallsOnSeveralThreadsAtOnce) {
    server_.SetHandler([](const RecordedRequest& request) {
        return CannedReply(200, R"({"u":"http://s.example)" + request.target + "\"}");
    });
    const std::string path = runner_.Write(WithBase(
        WithResult("14.0.0", "{json:u}", R"(,"Parameters":{"n":"{input}"})"), server_.BaseUrl()));
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                const std::string n = std::to_string(t * 100 + i);
                const Answer answer = runner_.ShortenFile(path, n);
                right += answer.shortened && answer.text == "http://s.example/api?n=" + n;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(right.load(), 40);
}

TEST_F(DescribedReply, TransportFailures) {
    const std::string json = WithResult("14.0.0", "{response}");
    uint16_t closedPort = 0;
    {
        LoopbackServer gone;
        closedPort = gone.Port();
    }
    const Answer refused = runner_.Shorten(json, "http://127.0.0.1:" + std::to_string(closedPort));
    EXPECT_FALSE(refused.shortened);
    EXPECT_EQ(refused.text,
              "连接服务失败：127.0.0.1:" + std::to_string(closedPort) + "（连接被拒绝）");

    CannedReply silent(200, "http://s.example/late");
    silent.neverAnswer = true;
    std::optional<Answer> late;
    {
        // The silent server alone gets a short time-out: every other call keeps the usual one.
        const ScopedEnv timeout("BREVIX_HTTP_TIMEOUT", "1");
        late = ShortenWith(json, silent);
    }
    EXPECT_FALSE(late->shortened);
    EXPECT_EQ(late->text, "服务应答超时：127.0.0.1:" + std::to_string(server_.Port()));

    server_.ClearRequests();
    server_.SetHandler([](const RecordedRequest& request) {
        return CannedReply(302, "", {"Location: " + request.target + "x"});
    });
    const Answer looping = runner_.Shorten(json, server_.BaseUrl());
    EXPECT_EQ(looping.text, "服务重定向次数过多");
    EXPECT_EQ(server_.Requests().size(), 21u);
}

}  // namespace
}  // namespace brevix::test
