#include "CookieText.h"

#include <gtest/gtest.h>

#include <string>

namespace brevix {
namespace {

TEST(CookiesFromReply, CasesTable) {
    struct Case {
        const char* name;
        std::string headers, expected;
    };
    const Case cases[] = {
        {"pairs without attributes, lower case and colon-only lines ignored",
         "HTTP/1.1 200 OK\r\n"
         "Set-Cookie: a=1; path=/; HttpOnly\r\n"
         "set-cookie: b=2\r\n"
         "Set-Cookie:c=3\r\n"
         "Content-Type: text/html\r\n"
         "Set-Cookie: d=4\r\n",
         "a=1; d=4"},
        {"no cookie lines", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", ""},
        {"empty block", "", ""},
        {"blanks around the pair", "Set-Cookie:   s=x  ;Path=/", "s=x"},
        {"GBK value", "Set-Cookie: n=\xD6\xD0; path=/", "n=\xD6\xD0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CookiesFromReply(c.headers), c.expected) << c.name;
    }
}

TEST(CookieName, CasesTable) {
    const std::pair<std::string, std::string> cases[] = {
        {" a = 1", "a"}, {"flag", "flag"}, {" flag ", "flag"}, {"=v", ""}, {"a=b=c", "a"}, {"", ""},
    };
    for (const auto& [pair, expected] : cases) {
        EXPECT_EQ(CookieName(pair), expected) << pair;
    }
}

TEST(CookieLists, HasCookieNamedAndIndexOfText) {
    const TextList pairs = {"a=1", "B=2", "a=3"};
    EXPECT_TRUE(HasCookieNamed(pairs, "B"));
    EXPECT_FALSE(HasCookieNamed(pairs, "b"));
    EXPECT_FALSE(HasCookieNamed({}, ""));
    EXPECT_EQ(IndexOfText(pairs, "a=1"), 1);
    EXPECT_EQ(IndexOfText(pairs, "a=3"), 3);
    EXPECT_EQ(IndexOfText(pairs, "a"), -1);
    EXPECT_EQ(IndexOfText({}, ""), -1);
}

TEST(JoinUnique, CasesTable) {
    struct Case {
        std::string text, separator, expected;
    };
    const Case cases[] = {
        {"a; b; a; c; b", "; ", "a; b; c"},
        {"a; b; ", "; ", "a; b"},
        {"", "; ", ""},
        {"x,x,x", ",", "x"},
        {"A,a", ",", "A,a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JoinUnique(c.text, c.separator), c.expected) << c.text;
    }
}

TEST(MergeCookies, CasesTable) {
    struct Case {
        const char* name;
        std::string cookies, reply, merged, replyAfter;
    };
    const Case cases[] = {
        {"both empty", "", "", "", ""},
        {"empty reply keeps old pairs without blanks, repeats and deleted ones",
         "a=1; b=2; a=1; c=deleted", "", "a=1; b=2", ""},
        {"reply pair replaces the old pair of its name", "a=1; b=2", "b=3; c=4", "b=3; c=4; a=1",
         "b=3;c=4"},
        {"deleted reply pair removes the old pair", "a=1; b=2", "a=deleted", "b=2", "a=deleted"},
        {"blanks inside values are lost", "a = 1 ; b=x y", "c=\xA1\xA1 5", "c=5; a=1; b=xy", "c=5"},
        {"names compare with letter case", "A=1", "a=2", "a=2; A=1", "a=2"},
        {"repeated reply pair", "", "a=1; a=1", "a=1", "a=1;a=1"},
        {"first old pair of a name wins", "a=1; a=2", "", "a=1", ""},
        {"final separator", "a=1;", "", "a=1", ""},
        {"everything deleted", "", "a=deleted; b=deleted", "", "a=deleted;b=deleted"},
    };
    for (const Case& c : cases) {
        std::string cookies = c.cookies;
        std::string reply = c.reply;
        EXPECT_EQ(MergeCookies(cookies, reply), c.merged) << c.name;
        EXPECT_EQ(cookies, c.merged) << c.name;
        EXPECT_EQ(reply, c.replyAfter) << c.name;
    }
}

}  // namespace
}  // namespace brevix
