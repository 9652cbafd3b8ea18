#include "Charset.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace brevix {
namespace {

// "中文" in UTF-8 and in GBK.
const std::string kUtf8Chinese = "\xE4\xB8\xAD\xE6\x96\x87";
const std::string kGbkChinese = "\xD6\xD0\xCE\xC4";

TEST(ConvertCharset, DefaultsAreWrittenBackAndUtf8BecomesGbk) {
    std::string from;
    std::string to;
    EXPECT_EQ(ConvertCharset(kUtf8Chinese, from, to), kGbkChinese);
    EXPECT_EQ(from, "UTF-8");
    EXPECT_EQ(to, "GBK");
}

TEST(ConvertCharset, CasesTable) {
    struct Case {
        const char* name;
        std::string data, from, to;
        std::optional<int32_t> start;
        std::string expected;
    };
    const Case cases[] = {
        {"ascii unchanged", "http://a.example/x?y=1", "", "", {}, "http://a.example/x?y=1"},
        {"empty input", "", "", "", {}, ""},
        {"gbk to utf-8", kGbkChinese, "GBK", "UTF-8", {}, kUtf8Chinese},
        {"start offset", "abcdef", "", "", 2, "cdef"},
        {"offset past the end", "abc", "", "", 10, ""},
        {"negative offset", "abc", "", "", -3, "abc"},
        {"invalid utf-8 byte",
         "a\xFF"
         "b",
         "",
         "",
         {},
         "a?b"},
        {"truncated utf-8 at the end", "a\xE4\xB8", "", "", {}, "a?"},
        {"emoji has no gbk form", "x\xF0\x9F\x98\x80y", "", "", {}, "x?y"},
        {"unknown charset", "abc", "NO-SUCH-CHARSET", "", {}, ""},
        {"charset names in any letter case", "x\xF0\x9F\x98\x80y", "utf-8", "gbk", {}, "x?y"},
        {"question mark written in a UTF-16 target",
         "a\xFF"
         "b",
         "UTF-8",
         "UTF-16LE",
         {},
         std::string("a\0?\0b\0", 6)},
        {"unrepresentable GBK character skipped whole",
         "\x81\x40"
         "a",
         "GBK",
         "ASCII",
         {},
         "?a"},
        {"lone UTF-16 surrogate",
         std::string("\x00\xD8"
                     "a\0",
                     4),
         "UTF-16LE",
         "",
         {},
         "?a"},
        {"ignoring target drops the character", "x\xF0\x9F\x98\x80y", "", "GBK//IGNORE", {}, "xy"},
    };
    for (const Case& c : cases) {
        std::string from = c.from;
        std::string to = c.to;
        EXPECT_EQ(ConvertCharset(c.data, from, to, c.start), c.expected) << c.name;
    }
}

TEST(ConvertCharset, RoundTripThroughLocalText) {
    EXPECT_EQ(Utf8ToLocal(kUtf8Chinese), kGbkChinese);
    EXPECT_EQ(LocalToUtf8(kGbkChinese), kUtf8Chinese);
    EXPECT_EQ(ExactUtf8ToLocal("\xF0\x9F\x98\x80"), std::nullopt);
    EXPECT_EQ(ExactLocalToUtf8("\x81"), std::nullopt);
    EXPECT_EQ(ExactLocalToUtf8(kGbkChinese), kUtf8Chinese);
}

// Converters are kept between calls: each call must start from a fresh state.
TEST(ConvertCharset, NoCallInheritsTheStateOfTheOneBefore) {
    const auto convert = [](std::string_view data, std::string from, std::string to) {
        return ConvertCharset(data, from, to);
    };
    // A byte-order mark sets the byte order for the rest of its text only; without
    // one the converter reads the machine's own order.
    EXPECT_EQ(convert(std::string("\xFE\xFF\0a", 4), "UTF-16", "UTF-8"), "a");
    EXPECT_EQ(convert(std::string("b\0", 2), "UTF-16", "UTF-8"), "b");
    // Every UTF-16 text gets its own mark.
    const std::string first = convert("a", "UTF-8", "UTF-16");
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(convert("a", "UTF-8", "UTF-16"), first);
    // A conversion that stops halfway leaves nothing behind.
    EXPECT_EQ(ExactUtf8ToLocal("\xE4\xB8"), std::nullopt);
    EXPECT_EQ(ExactUtf8ToLocal(kUtf8Chinese), kGbkChinese);
}

TEST(ConvertCharset, ThreadsConvertSideBySide) {
    std::vector<int> wrong(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                wrong[t] += Utf8ToLocal(kUtf8Chinese) != kGbkChinese;
                wrong[t] += LocalToUtf8(kGbkChinese) != kUtf8Chinese;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(4));
}

}  // namespace
}  // namespace brevix
