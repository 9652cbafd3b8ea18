#include "TextSearch.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace brevix {
namespace {

using namespace std::string_literals;

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();

// 丂 in GBK: a lead byte followed by a second byte that has the value of "@".
const std::string kAtLikeChar = "\x81\x40";
// "#引号" in GBK.
const std::string kQuoteWord = "#\xD2\xFD\xBA\xC5";

TEST(FindText, CasesTable) {
    struct Case {
        const char* name;
        std::string text, what;
        int32_t start;
        bool ignoreCase;
        int32_t expected;
    };
    const Case cases[] = {
        {"first match", "abcabc", "c", 1, false, 3},
        {"from a later start", "abcabc", "c", 4, false, 6},
        {"start 0 searches from the first byte", "abc", "a", 0, false, 1},
        {"negative start", "abc", "a", -7, false, 1},
        {"smallest start", "abc", "a", kMinInt, false, 1},
        {"start past the end", "abc", "c", 4, false, -1},
        {"huge start", "abc", "c", kMaxInt, false, -1},
        {"absent", "abc", "x", 1, false, -1},
        {"empty what", "abc", "", 1, false, -1},
        {"empty text", "", "a", 1, false, -1},
        {"what longer than text", "ab", "abc", 1, false, -1},
        {"case matters by default", "ABC", "b", 1, false, -1},
        {"ignoring case", "ABC", "b", 1, true, 2},
        {"never inside a two-byte character", kAtLikeChar, "@", 1, false, -1},
        {"after a two-byte character", "a" + kAtLikeChar + "@", "@", 1, false, 4},
        {"start on a second byte moves to the next character", kAtLikeChar + "@", "@", 2, false, 3},
        {"two-byte what", "ab" + kAtLikeChar, kAtLikeChar, 1, false, 3},
        {"lead byte as the last byte", "ab\x81", "\x81", 1, false, 3},
        {"what runs past a final lead byte", "ab\x81", kAtLikeChar, 1, false, -1},
        {"second byte is not a letter when ignoring case", "\x81\x61", "\x81\x41", 1, true, -1},
        {"letter-valued second byte never matches a letter", "\x81\x41", "a", 1, true, -1},
        {"NUL inside the text", "a\0b"s, "b", 1, false, 3},
        {"NUL as what", "a\0b"s, "\0"s, 1, false, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindText(c.text, c.what, c.start, c.ignoreCase), c.expected) << c.name;
    }
}

TEST(TextBetween, CasesTable) {
    struct Case {
        const char* name;
        std::string text, left, right;
        int32_t start;
        bool ignoreCase;
        std::string expected;
    };
    const Case cases[] = {
        {"between markers", "<a>x</a>", "<a>", "</a>", 1, false, "x"},
        {"empty content", "<a></a>", "<a>", "</a>", 1, false, ""},
        {"left marker missing", "x</a>", "<a>", "</a>", 1, false, ""},
        {"right marker missing after the left", "</a><a>x", "<a>", "</a>", 1, false, ""},
        {"left marker is the end of the text", "ab<", "<", ">", 1, false, ""},
        {"from a later start", "[1][2]", "[", "]", 2, false, "2"},
        {"start past the end", "[1]", "[", "]", kMaxInt, false, ""},
        {"ignoring case", "<A>x</A>", "<a>", "</a>", 1, true, "x"},
        {"case matters by default", "<A>x</A>", "<a>", "</a>", 1, false, ""},
        {"quote word in both markers", "k=\"v\";", "k=" + kQuoteWord, kQuoteWord, 1, false, "v"},
        {"quote word does not match itself", "k=" + kQuoteWord + "v", "k=" + kQuoteWord, ";", 1,
         false, ""},
        {"markers skip two-byte characters", kAtLikeChar + "@x@", "@", "@", 1, false, "x"},
        {"right marker not inside a character", "@x" + kAtLikeChar + "y@", "@", "@", 1, false,
         "x" + kAtLikeChar + "y"},
        {"marker longer than text", "ab", "abc", "c", 1, false, ""},
        {"empty left marker", "abc", "", "c", 1, false, ""},
        {"NUL inside", "[a\0b]"s, "[", "]", 1, false, "a\0b"s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.start, c.ignoreCase), c.expected)
            << c.name;
    }
}

TEST(TextBefore, CasesTable) {
    struct Case {
        const char* name;
        std::string text, marker;
        int32_t start;
        bool ignoreCase;
        std::string expected;
    };
    const Case cases[] = {
        {"in front of the marker", "key=value", "=", 1, false, "key"},
        {"later start keeps the beginning", "a=b=c", "=", 3, false, "a=b"},
        {"start 0 counts as 1", "a=b", "=", 0, false, "a"},
        {"marker missing", "abc", "=", 1, false, ""},
        {"marker first", "=abc", "=", 1, false, ""},
        {"ignoring case", "aXb", "x", 1, true, "a"},
        {"not inside a two-byte character", kAtLikeChar + "x@y", "@", 1, false, kAtLikeChar + "x"},
        {"huge start", "a=b", "=", kMaxInt, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextBefore(c.text, c.marker, c.start, c.ignoreCase), c.expected) << c.name;
    }
}

TEST(TextAfterLast, CasesTable) {
    struct Case {
        const char* name;
        std::string text, marker, expected;
    };
    const Case cases[] = {
        {"behind the last marker", "a=b=c", "=", "c"},
        {"marker at the end", "a=", "=", ""},
        {"marker missing", "abc", "=", ""},
        {"empty marker", "abc", "", ""},
        {"overlapping occurrences", "xaaa", "aa", ""},
        {"not inside a two-byte character", "x@" + kAtLikeChar, "@", kAtLikeChar},
        {"marker longer than text", "a", "abc", ""},
        {"lead byte as the last byte", "a=\x81", "=", "\x81"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextAfterLast(c.text, c.marker), c.expected) << c.name;
    }
}

TEST(TrimBlanks, CasesTable) {
    struct Case {
        const char* name;
        std::string text, expected;
    };
    const Case cases[] = {
        {"spaces at both ends", "  a b  ", "a b"},
        {"full-width spaces",
         "\xA1\xA1"
         "a\xA1\xA1",
         "a"},
        {"mixed blanks", " \xA1\xA1 a \xA1\xA1", "a"},
        {"tabs and line breaks stay", "\ta\r\n", "\ta\r\n"},
        {"only blanks", " \xA1\xA1 ", ""},
        {"empty", "", ""},
        // 0xB0 0xA1 is one character, so the bytes 0xA1 0xA1 at the end are no blank.
        {"end bytes that only look like a full-width space", "\xB0\xA1\xA1", "\xB0\xA1\xA1"},
        {"lone 0xA1 at the end", "a\xA1", "a\xA1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimBlanks(c.text), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace brevix
