// No answer taken on trust: what counts as a short address, lookups that find nothing,
// group numbers, placeholders, large header blocks and descriptions that try to run away.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "DescribedRequest.h"
#include "SxcuTestSupport.h"
#include "TemplateEval.h"

namespace brevix::test {
namespace {

class DescriptionTrust : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server_.IsRunning()); }

    Answer ShortenWith(const std::string& json, CannedReply reply) {
        server_.SetReply(std::move(reply));
        return runner_.Shorten(json, server_.BaseUrl());
    }

    LoopbackServer server_;
    DescriptionRunner runner_;
};

TEST_F(DescriptionTrust, OnlyARealShortAddressCounts) {
    const std::string html = "<!DOCTYPE html>\n<html><body>Welcome</body></html>";
    const std::string noMember = R"({"status":"ok","data":null})";
    const struct {
        const char* name;
        std::string url;  // the result template, both syntaxes
        std::string success;
    } templates[] = {
        {"lookup", "{json:data.url}", R"({"data":{"url":"https://s.example/a"}})"},
        {"older lookup", "$json:data.url$", R"({"data":{"url":"https://s.example/a"}})"},
        {"text around a lookup", "https://s.example/{json:id}", R"({"id":"a"})"},
        {"whole reply", "{response}", "https://s.example/a\n"},
        {"text around the whole reply", "https://{response}", "s.example/a"},
    };
    const struct {
        const char* name;
        std::string body;
        std::string message;  // for every template
    } junk[] = {
        {"HTML page", html, "<!DOCTYPE html>…"},
        {"JSON without the member", noMember, noMember},
        {"empty", "", "回复为空"},
        {"a blank inside", "https://s.example/a b", "https://s.example/a b"},
        {"a quote inside", "https://s.example/\"a\"", "https://s.example/\"a\""},
    };
    for (const auto& t : templates) {
        SCOPED_TRACE(t.name);
        const std::string json = WithResult(t.url[0] == '$' ? "13.0.0" : "14.0.0", t.url);
        const Answer good = ShortenWith(json, CannedReply(200, t.success));
        EXPECT_TRUE(good.shortened) << good.text;
        EXPECT_EQ(good.text, "https://s.example/a");
        for (const auto& j : junk) {
            SCOPED_TRACE(j.name);
            const Answer answer = ShortenWith(json, CannedReply(200, j.body));
            EXPECT_FALSE(answer.shortened);
            EXPECT_EQ(answer.text.rfind("服务未返回短网址", 0), 0u) << answer.text;
            EXPECT_EQ(answer.text.substr(answer.text.size() - j.message.size()), j.message)
                << answer.text;
        }
    }
    // The message names the lookup that found nothing.
    EXPECT_EQ(
        ShortenWith(WithResult("14.0.0", "https://git.io/{json:data}"), CannedReply(200, noMember))
            .text,
        "服务未返回短网址（未找到 {json:data}）：" + noMember);
    // {responseurl} is the address that answered: an address whatever the body.
    const Answer answered =
        ShortenWith(WithResult("14.0.0", "{responseurl}"), CannedReply(200, html));
    EXPECT_TRUE(answered.shortened);
    EXPECT_EQ(answered.text, server_.BaseUrl() + "/api");
}

TEST_F(DescriptionTrust, GroupNumbersAreCheckedAndOlderEntriesKeepTheirGroup) {
    for (const char* group : {"200901768256", "4294967295", "2", "-1", "x"}) {
        SCOPED_TRACE(group);
        const Answer answer =
            ShortenWith(WithResult("14.0.0", std::string("{regex:(.)|") + group + "}"),
                        CannedReply(200, "https://s.example/a"));
        EXPECT_FALSE(answer.shortened);
        EXPECT_EQ(answer.text, "正则表达式无效：(.)");
    }
    const std::string list = R"x(,"RegexList":["id=(\\w+)&"])x";
    for (const char* call : {"$regex:1,1$", "$1,1$", "$regex:1|1$"}) {
        SCOPED_TRACE(call);
        const Answer answer =
            ShortenWith(WithResult("13.0.0", std::string("http://s.example/") + call, list),
                        CannedReply(200, "id=abc&"));
        EXPECT_TRUE(answer.shortened) << answer.text;
        EXPECT_EQ(answer.text, "http://s.example/abc");
    }
}

std::string RepeatedText(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// `depth` <a> elements, one inside the other, around `inner`.
std::string Nested(int depth, const std::string& inner) {
    return RepeatedText("<a>", depth) + inner + RepeatedText("</a>", depth);
}

TEST_F(DescriptionTrust, NestedMatchesOfAnXmlPathAreKeptOnce) {
    const struct {
        const char* path;
        int depth;
    } cases[] = {
        {"{xml://a//a//a//a}", 250},
        {"{xml://a//a//a//a//a//a}", 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Answer answer = ShortenWith(WithResult("14.0.0", c.path),
                                          CannedReply(200, Nested(c.depth, "https://s.example/x")));
        EXPECT_TRUE(answer.shortened) << answer.text;
        EXPECT_EQ(answer.text, "https://s.example/x");
    }
}

TEST_F(DescriptionTrust, RunawayDescriptionsStopAtTheirBounds) {
    std::string manyResponses;
    for (int i = 0; i < 4000; ++i) {
        manyResponses += "{response}";
    }
    std::string manyBacktracks;
    for (int i = 0; i < 1000; ++i) {
        manyBacktracks += "{regex:(a+)+$}";
    }
    std::string manyLookups;
    std::string members;
    for (int i = 0; i <= sxcu::kMaxLookups; ++i) {
        manyLookups += "{json:m" + std::to_string(i) + "}";
        members += (i == 0 ? "{\"m" : ",\"m") + std::to_string(i) + "\":\"x\"";
    }
    // A little backtracking at each of many places: PCRE2 counts its match limit afresh at
    // every place, so only the steps counted across them all stop these.
    const std::string everyPlace = std::string(200 << 10, 'a') + "bc";
    // About four million steps each before the match at the end: one alone is well within the
    // bound, four are not.
    std::string manyPatterns;
    for (int i = 1; i <= 4; ++i) {
        manyPatterns += R"({regex:a\\{)" + std::to_string(i) + R"(\\}(?:a\\|a)\\{1,2\\}bc|0})";
    }
    const struct {
        const char* name;
        std::string description;
        std::string body;
    } cases[] = {
        {"the whole reply 4000 times", WithResult("14.0.0", manyResponses),
         std::string(7 << 20, 'x')},
        {"catastrophic backtracking", WithResult("14.0.0", manyBacktracks),
         std::string(200 << 10, 'a') + "b"},
        {"too many lookups", WithResult("14.0.0", manyLookups), members + "}"},
        {"backtracking at every place", WithResult("14.0.0", R"({regex:(?:a\\|a)\\{1,14\\}c|0})"),
         everyPlace},
        {"the same from RegexList",
         WithResult("13.0.0", "$regex:1|0$", R"(,"RegexList":["(?:a|a){1,14}c"])"), everyPlace},
        {"less backtracking at every place",
         WithResult("14.0.0", R"({regex:(?:a\\|a)\\{1,11\\}c|0})"), everyPlace},
        {"steps shared by the lookups of one call", WithResult("14.0.0", manyPatterns), everyPlace},
        // Every one of 250 nested elements walks the 200,000 below them all.
        {"an XML path looking at too many elements", WithResult("14.0.0", "{xml://*//*[999999]}"),
         Nested(250, RepeatedText("<b/>", 200000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = ShortenWith(c.description, CannedReply(200, c.body));
        EXPECT_FALSE(answer.shortened);
        EXPECT_EQ(answer.text, "描述文件过于复杂");
    }
}

TEST_F(DescriptionTrust, ManyLookupsOfOneReplyParseItOnce) {
    // 100 paths into one XML reply: read from one parse.
    std::string xml = "<r>";
    for (int i = 0; i < 20000; ++i) {
        xml += "<i>a</i>";
    }
    xml += "</r>";
    std::string url = "https://s.example/";
    for (int i = 1; i <= 100; ++i) {
        url += "{xml:/r/i[" + std::to_string(i) + "]}";
    }
    const Answer answer = ShortenWith(WithResult("14.0.0", url), CannedReply(200, xml));
    EXPECT_TRUE(answer.shortened) << answer.text.substr(0, 200);
    EXPECT_EQ(answer.text, "https://s.example/" + std::string(100, 'a'));
}

TEST_F(DescriptionTrust, AHeaderBlockOfAnySizeIsRead) {
    const Answer answer =
        ShortenWith(WithResult("14.0.0", "{header:Location}"),
                    CannedReply(201, "",
                                {"Content-Security-Policy: " + std::string(6000, 'c'),
                                 "Location: https://s.example/h"}));
    EXPECT_TRUE(answer.shortened) << answer.text;
    EXPECT_EQ(answer.text, "https://s.example/h");
    const Answer body = ShortenWith(WithResult("14.0.0", "{json:u}"),
                                    CannedReply(200, R"({"u":"https://s.example/b"})",
                                                {"Set-Cookie: a=" + std::string(6000, 'c')}));
    EXPECT_TRUE(body.shortened) << body.text;
}

TEST(DescriptionPlaceholders, EverySpellingOfTheTemplatesIsRefused) {
    // Each text with the placeholder it is refused for; "" for a text that is sent.
    const struct {
        const char* text;
        const char* placeholder;
    } cases[] = {
        {"YOUR-API-KEY", "YOUR-API-KEY"},
        {"Bearer YOUR_API_KEY", "YOUR_API_KEY"},
        {"YOUR_TOKEN", "YOUR_TOKEN"},
        {"Token YOUR_TOKEN_HERE", "YOUR_TOKEN_HERE"},
        {"YOUR KEY HERE", "YOUR KEY HERE"},
        {"[API KEY]", "[API KEY]"},
        {"[API_KEY]", "[API_KEY]"},
        {"[API-KEY]", "[API-KEY]"},
        {"[api_key]", "[api_key]"},
        {"Bearer [api key]", "[api key]"},
        {"https://[LessnMore instance URL]/-/", "[LessnMore instance URL]"},
        {"Your signature", "Your signature"},
        {"Bearer your key here", "your key here"},
        {"Bearer your api key", "your api key"},
        {"Bearer Your API Key", "Your API Key"},
        {"  TOKEN   your api key ", "your api key"},
        {"your-shlink-api-key", "your-shlink-api-key"},
        {"https://your-shlink.server/rest/v2/short-urls", "your-shlink.server"},
        {"https://YOUR-HOST/yourls-api.php", "YOUR-HOST"},
        {"http://yourls.org/yourls-api.php", ""},
        {"https://tny.im/yourls-api.php", ""},
        {"yourls-signature-abc123", ""},
        {"Bearer abcyour123", ""},
        {"Bearer your", ""},
        {"Shorten your link", ""},
        {"Made for you", ""},
        {R"({"tags":[true],"ids":[0]})", ""},
        {"http://[::1]:8080/", ""},
        {"https://s.example/api?filter[user_id]=1", ""},
        {"YOURS", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sxcu::PlaceholderIn(c.text), c.placeholder) << c.text;
    }
}

TEST_F(DescriptionTrust, AnUnfilledDescriptionSendsNothing) {
    const Answer answer = ShortenWith(
        WithResult("14.0.0", "{json:u}", R"(,"Headers":{"Authorization":"Bearer YOUR_API_KEY"})"),
        CannedReply(200, R"({"u":"https://s.example/a"})"));
    EXPECT_FALSE(answer.shortened);
    EXPECT_EQ(answer.text, "描述文件尚未填写：YOUR_API_KEY");
    EXPECT_TRUE(server_.Requests().empty());
}

TEST(DescriptionFifo, ANamedPipeIsNoDescriptionAndDoesNotBlock) {
    TempDir dir;
    const std::string fifo = (dir.path() / "x.sxcu").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(sxcu::ScanDescription(fifo).kind, sxcu::DescriptionKind::Invalid);
    const sxcu::ShortenOutcome outcome = sxcu::ShortenWithDescription(fifo, "http://a.example/");
    EXPECT_FALSE(outcome.shortened);
    EXPECT_EQ(outcome.text, "描述文件无法读取");
}

}  // namespace
}  // namespace brevix::test
