// {prompt} and $prompt$ in the request: the run's one answer, its DEFAULT, an empty answer that
// leaves an optional value out, and a missing answer that sends nothing.
#include <gtest/gtest.h>

#include "DescriptionFile.h"
#include "DescriptionPrompt.h"
#include "SxcuTestSupport.h"

namespace brevix::test {
namespace {

// gtest builds a new fixture for each test, so every test has its own server and runner. The
// server's answer is a plain success, which leaves the outcome to depend on how the request was
// built.
class DescribedPrompt : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no case reports an error
        // that only comes from a server that is not up.
        ASSERT_TRUE(server_.IsRunning());
        server_.SetReply(CannedReply(200, "http://s.example/ok"));
    }

    LoopbackServer server_;
    DescriptionRunner runner_;
};

// An unfinished JSON object: each case appends its own members and the closing brace. BASE is the
// placeholder that WithBase fills with the server's address before the file is written.
const std::string kHead =
    R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestURL":"BASE/api",)";

// An answer can be absent, empty or text, and the three behave differently. An absent one falls
// back to the default after the "|", while an empty one is an answer in its own right. When the
// prompt is the whole value and the result is empty, the parameter, argument or header is dropped;
// in "x-{prompt}" the rest keeps it, and "x-" is sent.
TEST_F(DescribedPrompt, TheAnswerGoesWhereTheDescriptionPutsIt) {
    const std::optional<std::string> none;
    const struct {
        const char* name;
        // Files with version 14.0.0 use braces; 13.1.0 or no version at all means the older dollar
        // syntax. In the JSON body case the file's "\\{" is read as "\{", a literal brace in the
        // template, so only {prompt} is replaced.
        std::string json;
        // Inserted once and not expanded again: an answer of "{input}" arrives as %7Binput%7D in
        // the address and unchanged in a header.
        std::optional<std::string> answer;
        // Percent-encoded where the answer lands in an address: "a/b c" becomes a%2Fb%20c, so its
        // slash cannot start another path segment. 中 becomes the three bytes %E4%B8%AD.
        std::string target;  // as sent; the body and the header checked below
        // Encoded to suit its format: form arguments are percent-encoded, whereas in JSON a quote
        // in the answer becomes \".
        std::string body;
        // No value means that the header must be missing from the request, which is not the same
        // as being sent empty.
        std::optional<std::string> header;  // the value of X-Name
    } cases[] = {
        {"parameter, answered",
         kHead + R"("RequestMethod":"GET","Parameters":{"url":"{input}",)"
                 R"("alias":"{prompt:自定义名称|}"}})",
         "my name&1 中", "/api?url=http%3A%2F%2Fa%2F&alias=my%20name%261%20%E4%B8%AD", "", none},
        {"parameter, empty answer: left out",
         kHead + R"("RequestMethod":"GET","Parameters":{"url":"{input}","alias":"{prompt:T|}"}})",
         "", "/api?url=http%3A%2F%2Fa%2F", "", none},
        {"parameter, no answer: its default",
         kHead + R"("RequestMethod":"GET","Parameters":{"alias":"{prompt:T|dflt}"}})", none,
         "/api?alias=dflt", "", none},
        {"parameter, no answer and an empty default: left out",
         kHead + R"("RequestMethod":"GET","Parameters":{"alias":"{prompt:T|}","k":"v"}})", none,
         "/api?k=v", "", none},
        {"part of a value stays, even empty",
         kHead + R"("RequestMethod":"GET","Parameters":{"alias":"x-{prompt}"}})", "",
         "/api?alias=x-", "", none},
        {"in the request address, percent-encoded",
         R"({"Version":"14.0.0","DestinationType":"URLShortener","RequestMethod":"GET",)"
         R"("RequestURL":"BASE/k/{prompt:关键字}"})",
         "a/b c", "/k/a%2Fb%20c", "", none},
        {"header, answered", kHead + R"("RequestMethod":"GET","Headers":{"X-Name":"{prompt}"}})",
         "abc", "/api", "", "abc"},
        {"an answer that reads as a template is sent as typed",
         kHead + R"("RequestMethod":"GET","Parameters":{"url":"{input}","alias":"{prompt}"},)"
                 R"("Headers":{"X-Name":"{prompt}"}})",
         "{input} {prompt} $input$",
         "/api?url=http%3A%2F%2Fa%2F&alias=%7Binput%7D%20%7Bprompt%7D%20%24input%24", "",
         "{input} {prompt} $input$"},
        {"header, empty answer: left out",
         kHead + R"("RequestMethod":"GET","Headers":{"X-Name":"{prompt}"}})", "", "/api", "", none},
        {"form argument, empty answer: left out",
         kHead + R"("RequestMethod":"POST","Body":"FormURLEncoded",)"
                 R"("Arguments":{"url":"{input}","keyword":"{prompt}"}})",
         "", "/api", "url=http%3A%2F%2Fa%2F", none},
        {"JSON body, escaped as JSON",
         kHead + R"("RequestMethod":"POST","Body":"JSON","Data":"\\{\"alias\":\"{prompt}\"\\}"})",
         "say \"hi\"", "/api", R"({"alias":"say \"hi\""})", none},
        {"older file: $prompt$ in a parameter, empty answer: left out",
         R"({"Version":"13.1.0","DestinationType":"URLShortener","RequestMethod":"GET",)"
         R"("RequestURL":"BASE/api","Parameters":{"keyword":"$prompt$","url":"$input$"}})",
         "", "/api?url=http%3A%2F%2Fa%2F", "", none},
        {"older file: $prompt$ in a form argument",
         R"({"DestinationType":"URLShortener","RequestType":"POST","RequestURL":"BASE/api",)"
         R"("Arguments":{"url":"$input$","keyword":"$prompt:Keyword|$"}})",
         "kw", "/api", "url=http%3A%2F%2Fa%2F&keyword=kw", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one server, so earlier requests would upset the count of exactly one
        // below.
        server_.ClearRequests();
        const Answer answer = runner_.ShortenFile(
            runner_.Write(WithBase(c.json, server_.BaseUrl())), "http://a/", c.answer);
        EXPECT_TRUE(answer.shortened) << answer.text;
        // Fatal, because LastRequest needs a recorded request to return.
        ASSERT_EQ(server_.Requests().size(), 1u);
        const RecordedRequest request = server_.LastRequest();
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.Header("X-Name"), c.header);
    }
}

// A prompt without a "|" has no default, so a run without an answer has to stop before the
// request. The message names the prompt's title, and a bare prompt gets the title 自定义名称.
// {PROMPT:Name} shows that the function name is matched without regard to case.
TEST_F(DescribedPrompt, WithoutAnswerOrDefaultNothingIsSent) {
    const struct {
        const char* name;
        std::string json;
        std::string message;
    } cases[] = {
        {"titled, in a parameter",
         kHead + R"("RequestMethod":"GET","Parameters":{"alias":"{prompt:短网址名称}"}})",
         "描述文件需要输入：短网址名称"},
        {"bare, in a header", kHead + R"("RequestMethod":"GET","Headers":{"X-Name":"{prompt}"}})",
         "描述文件需要输入：自定义名称"},
        {"in the body",
         kHead + R"("RequestMethod":"POST","Body":"JSON","Data":"\\{\"a\":\"{PROMPT:Name}\"\\}"})",
         "描述文件需要输入：Name"},
        {"in the request address",
         R"({"DestinationType":"URLShortener","RequestURL":"BASE/k/$prompt$"})",
         "描述文件需要输入：自定义名称"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer =
            runner_.ShortenFile(runner_.Write(WithBase(c.json, server_.BaseUrl())), "http://a/");
        EXPECT_FALSE(answer.shortened);
        EXPECT_EQ(answer.text, c.message);
        // The list is not cleared between cases: it has to stay empty throughout, so one stray
        // request would also fail the cases after it.
        EXPECT_TRUE(server_.Requests().empty());
    }
}

// In the shape of a real-world keyword shortener's older file: the keyword is its own
// argument, sent as the service's "keyword" field.
TEST_F(DescribedPrompt, OlderKeywordFileAsksAndSendsTheKeyword) {
    // No "|" follows the title, so this keyword has no default and must be asked for.
    const std::string json =
        R"({"Name":"kw.example with keyword","DestinationType":"URLShortener",)"
        R"("RequestType":"POST","RequestURL":"BASE/api.php",)"
        R"("Arguments":{"action":"shorturl","format":"simple","url":"$input$",)"
        R"("keyword":"$prompt:Keyword$"},"ResponseType":"Text"})";
    const std::string path = runner_.Write(WithBase(json, server_.BaseUrl()), "kw.sxcu");

    // Reads the question from the file without running it, as a caller does that has to ask before
    // it can shorten.
    const std::optional<sxcu::PromptQuestion> question =
        sxcu::DescriptionPromptQuestion(Utf8ToLocal(path));
    // Fatal, since the lines below dereference the question.
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title, "Keyword");
    // Absent, not an empty string; an empty default would let the run go ahead without an answer.
    EXPECT_FALSE(question->defaultAnswer);

    // The run without an answer comes first, so that an empty request list still proves that
    // nothing was sent.
    EXPECT_EQ(runner_.ShortenFile(path, "http://a/").text, "描述文件需要输入：Keyword");
    EXPECT_TRUE(server_.Requests().empty());
    const Answer answer = runner_.ShortenFile(path, "http://a/", "mine");
    EXPECT_TRUE(answer.shortened) << answer.text;
    // The arguments go out in the order in which the file lists them, form-encoded although the
    // file names no body type.
    EXPECT_EQ(server_.LastRequest().body,
              "action=shorturl&format=simple&url=http%3A%2F%2Fa%2F&keyword=mine");
}

// Only the parts that build the request count, since the answer is needed before sending; a prompt
// in the result's "URL" is not asked. The address is searched before the headers, so A is found
// and not B, and a prompt inside another call such as base64 is found too.
TEST(DescriptionPromptQuestion, TitleAndDefaultOfTheFirstPrompt) {
    const struct {
        const char* name;
        std::string json;
        // Empty when nothing is to be asked. Within a question, a default of "" comes from a
        // trailing "|" and nullopt from having none.
        std::optional<sxcu::PromptQuestion> question;
    } cases[] = {
        {"none", R"({"Version":"14.0.0","RequestURL":"http://h/","Parameters":{"u":"{input}"}})",
         std::nullopt},
        {"bare", R"({"Version":"14.0.0","RequestURL":"http://h/","Parameters":{"u":"{prompt}"}})",
         sxcu::PromptQuestion{"自定义名称", std::nullopt}},
        {"empty default",
         R"({"Version":"14.0.0","RequestURL":"http://h/","Parameters":{"u":"{prompt:自定义名称|}"}})",
         sxcu::PromptQuestion{"自定义名称", ""}},
        {"in the address before a header",
         R"({"Version":"14.0.0","RequestURL":"http://h/{prompt:A|x}","Headers":{"H":"{prompt:B}"}})",
         sxcu::PromptQuestion{"A", "x"}},
        {"nested in another call",
         R"({"Version":"14.0.0","RequestURL":"http://h/{base64:{prompt:N}}"})",
         sxcu::PromptQuestion{"N", std::nullopt}},
        {"only in the result: not asked",
         R"({"Version":"14.0.0","RequestURL":"http://h/","URL":"{prompt}"})", std::nullopt},
        {"older syntax", R"({"RequestURL":"http://h/","Arguments":{"k":"$prompt:Keyword|$"}})",
         sxcu::PromptQuestion{"Keyword", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sxcu::Outcome<sxcu::Description> d = sxcu::ParseDescription(c.json);
        // Fatal, because value() below needs a description that parsed.
        ASSERT_TRUE(d.ok()) << d.error();
        const std::optional<sxcu::PromptQuestion> found = sxcu::PromptAskedBy(d.value());
        // Once both sides are known to agree, checking `found` alone is enough before c.question
        // is dereferenced too.
        ASSERT_EQ(found.has_value(), c.question.has_value());
        if (found) {
            EXPECT_EQ(found->title, c.question->title);
            EXPECT_EQ(found->defaultAnswer, c.question->defaultAnswer);
        }
    }
}

}  // namespace
}  // namespace brevix::test
