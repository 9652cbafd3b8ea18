#include "HeaderText.h"

#include <gtest/gtest.h>

#include <string>

namespace brevix {
namespace {

TEST(TextAfterColon, CasesTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"User-Agent:  Foo Bar ", "Foo Bar"},
        {"a:b:c", "b:c"},
        {"k:\xA1\xA1v\xA1\xA1", "v"},
        {"k:", ""},
        {"no colon", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TextAfterColon(text), expected) << text;
    }
}

TEST(CapitalizeFirst, CasesTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "Abc"}, {"Abc", "Abc"}, {"", ""}, {"1a", "1a"}, {"\xD6\xD0", "\xD6\xD0"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(CapitalizeFirst(text), expected) << text;
    }
}

TEST(NormalizeHeaderNames, CasesTable) {
    struct Case {
        const char* name;
        std::string block, expected;
    };
    const Case cases[] = {
        {"dash-separated words", "content-type: text/x-y\r\nx-my-header: a-b",
         "Content-Type: text/x-y\r\nX-My-Header: a-b"},
        {"other letters stay", "aCCept-lANGUAGE: zh", "ACCept-LANGUAGE: zh"},
        {"empty line disappears, no final CR LF", "a: 1\r\n\r\nb: 2\r\n", "A: 1\r\nB: 2"},
        {"only empty lines", "\r\n\r\n", ""},
        {"lines without colon are dropped", "GET / HTTP/1.1\r\nk: v", "K: v"},
        {"name beginning with a blank", " accept: */*", " accept: */*"},
        {"empty name", ": v", ": v"},
        {"name ending in a dash", "x-: 1", "X-: 1"},
        {"empty block", "", ""},
        // A first byte takes the byte behind it as its second, line breaks and colons too.
        {"line break inside a character", "a-b: \x81\r\nx-y: 1\r\nz: 2",
         "A-B: \x81\r\nx-y: 1\r\nZ: 2"},
        {"colon inside a character", "n\x81:-x: 1", "N\x81:-X: 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeHeaderNames(c.block), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace brevix
