#include "TextSplit.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace brevix {
namespace {

using namespace std::string_literals;

TEST(SplitText, CasesTable) {
    struct Case {
        const char* name;
        std::string text, separator;
        TextList expected;
    };
    const Case cases[] = {
        {"empty text gives no item", "", ";", {}},
        {"no separator", "a", ";", {"a"}},
        {"two items", "a;b", ";", {"a", "b"}},
        {"empty item between separators", "a;;b", ";", {"a", "", "b"}},
        {"empty rest is dropped", "a;b;", ";", {"a", "b"}},
        {"separator first", ";a", ";", {"", "a"}},
        {"only a separator", ";", ";", {""}},
        {"longer separator", "a; b; c", "; ", {"a", "b", "c"}},
        {"separator longer than text", "a", "abc", {"a"}},
        {"empty separator", "a;b", "", {"a;b"}},
        {"not inside a two-byte character", "\x81\x40@x", "@", {"\x81\x40", "x"}},
        {"NUL inside", "a\0b;c"s, ";", {"a\0b"s, "c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitText(c.text, c.separator), c.expected) << c.name;
    }
}

TEST(SplitLines, CasesTable) {
    struct Case {
        const char* name;
        std::string text;
        TextList expected;
    };
    const Case cases[] = {
        {"empty text has no lines", "", {}},
        {"one line", "A", {"A"}},
        {"two CR LF in a row enclose an empty line", "A\r\n\r\nB", {"A", "", "B"}},
        {"no empty line after a final CR LF", "A\r\nB\r\n", {"A", "B"}},
        {"only CR LF", "\r\n", {""}},
        {"lone CR and LF are no breaks", "A\rB\nC", {"A\rB\nC"}},
        // A lead byte takes the next byte with it, even a CR.
        {"no break inside a two-byte character", "A\x81\r\nB", {"A\x81\r\nB"}},
        {"lead byte as the last byte", "A\r\n\x81", {"A", "\x81"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.expected) << c.name;
    }
}

TEST(LineOf, CasesTable) {
    struct Case {
        std::string text;
        int32_t n;
        std::string expected;
    };
    const Case cases[] = {
        {"A\r\nB\r\n", 1, "A"},
        {"A\r\nB\r\n", 2, "B"},
        {"A\r\nB\r\n", 3, ""},
        {"A\r\nB\r\n", 0, ""},
        {"A\r\nB\r\n", -1, ""},
        {"A\r\nB\r\n", std::numeric_limits<int32_t>::max(), ""},
        {"\r\nB", 1, ""},
        {"\r\nB", 2, "B"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineOf(c.text, c.n), c.expected) << testing::PrintToString(c.text) << " " << c.n;
    }
}

}  // namespace
}  // namespace brevix
