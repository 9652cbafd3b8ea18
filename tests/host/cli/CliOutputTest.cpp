// The lines brevix-cli writes, and its exit status over a run of calls.
#include "CliOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevix::cli {
namespace {

// Runs each result through both writers. The tab-separated line turns control characters into
// blanks, while the JSON line keeps an error's own as escapes: "第一行\r\n第二行" gets one blank in the
// first and stays \r\n in the second. A short address loses its surrounding white space in both,
// and a blank result is replaced by a fixed message.
TEST(CliOutput, EveryResultStaysOneLineOfThreeFields) {
    struct Case {
        std::string result;
        // Picks the JSON key: "short" when true, "error" when false.
        bool shortened;
        std::string line;
        std::string json;
    };
    // The literal is split after \x01 because a hex escape would take the following "c" as another
    // digit. The byte \xff is not valid UTF-8: the plain line passes it on, the JSON line puts
    // U+FFFD in its place.
    const std::vector<Case> cases = {
        {" http://s.example/a \r\n", true, "S\thttp://l.example/\thttp://s.example/a\n",
         R"({"service":"S","url":"http://l.example/","short":"http://s.example/a"})"},
        {"第一行\r\n第二行", false, "S\thttp://l.example/\t第一行 第二行\n",
         R"({"service":"S","url":"http://l.example/","error":"第一行\r\n第二行"})"},
        {"\ta\t\tb\x01"
         "c\n",
         false, "S\thttp://l.example/\ta b c\n",
         R"({"service":"S","url":"http://l.example/","error":"\ta\t\tb\u0001c\n"})"},
        {"", false, "S\thttp://l.example/\t插件未返回结果\n",
         R"({"service":"S","url":"http://l.example/","error":"插件未返回结果"})"},
        {" \r\n", false, "S\thttp://l.example/\t插件未返回结果\n",
         R"({"service":"S","url":"http://l.example/","error":"插件未返回结果"})"},
        {"bad \xff byte", false, "S\thttp://l.example/\tbad \xff byte\n",
         "{\"service\":\"S\",\"url\":\"http://l.example/\",\"error\":\"bad \xef\xbf\xbd byte\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ResultLine("S", "http://l.example/", c.result, c.shortened), c.line);
        EXPECT_EQ(JsonResultLine("S", "http://l.example/", c.result, c.shortened), c.json + "\n");
    }
}

// The gist goes under "error" and the service's own text under "service_said"; the empty fifth
// argument adds nothing to the line.
TEST(CliOutput, AGistKeepsTheServicesWordsInAFieldOfItsOwn) {
    EXPECT_EQ(
        JsonResultLine("S", "http://l.example/", "服务正在维护", false, "", "Down for maintenance"),
        R"({"service":"S","url":"http://l.example/","error":"服务正在维护",)"
        R"("service_said":"Down for maintenance"})"
        "\n");
}

// A run at either end vanishes instead of leaving a blank, so "\t\n" becomes empty. \x7f counts as
// a control too.
TEST(CliOutput, OneFieldTurnsEachRunOfControlsIntoOneBlank) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\nb", "a b"},
        {"a\r\n\tb", "a b"},
        {"\n\ta b\n", "a b"},
        {"a\x01\x1f\x7f"
         "b",
         "a b"},
        {"", ""},
        {"\t\n", ""},
        {"短\t网址", "短 网址"},
    };
    for (const auto& [text, field] : cases) {
        EXPECT_EQ(OneField(text), field) << text;
    }
    // The service and the address are cleaned as well, so a tab inside them cannot add a fourth
    // field.
    EXPECT_EQ(ResultLine("a\tb", "l\nm", "x", true), "a b\tl m\tx\n");
}

// A failure sticks: after {false, true} the later success leaves kSomeFailed in place. A run
// without calls counts as a success.
TEST(CliOutput, AnyFailedCallMakesTheWholeRunFail) {
    const std::vector<std::pair<std::vector<bool>, int>> cases = {
        {{}, kAllShortened},
        {{true}, kAllShortened},
        {{true, true, true}, kAllShortened},
        {{false}, kSomeFailed},
        {{false, true}, kSomeFailed},
        {{true, false}, kSomeFailed},
        {{true, false, true}, kSomeFailed},
        {{false, false}, kSomeFailed},
    };
    for (const auto& [outcomes, expected] : cases) {
        int status = kAllShortened;
        for (const bool shortened : outcomes) {
            status = StatusAfterCall(status, shortened);
        }
        EXPECT_EQ(status, expected) << testing::PrintToString(outcomes);
    }
}

}  // namespace
}  // namespace brevix::cli
