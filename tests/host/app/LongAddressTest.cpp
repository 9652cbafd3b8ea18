// What a line of the user's may send to a service, the one rule of every front end.
#include <gtest/gtest.h>

#include <string>

#include "LongAddress.h"

namespace brevix::test {
namespace {

// Feeds literal text to AddressOfLine and OneWebAddressIn and compares what comes back.
// AddressOfLine sorts a line into three uses: taken as given, byte for byte with its spaces and
// trailing \r; cut down to its single address; or refused, where the address field still carries
// the whole line. OneWebAddressIn looks through text of several lines and gives an address just
// when there is exactly one with a scheme. The calls share no state, so cases can be added in any
// order.
TEST(LongAddressTest, EachLineIsUsedAsGivenOnlyItsAddressOrRefused) {
    const struct {
        const char* line;
        LineUse use;
        const char* address;  // what goes to the service
    } cases[] = {
        // What works today goes as it is.
        {"https://example.com/a?b=1&c=2", LineUse::kAsGiven, "https://example.com/a?b=1&c=2"},
        {"  http://example.com/x\r", LineUse::kAsGiven, "  http://example.com/x\r"},
        {"example.com/x", LineUse::kAsGiven, "example.com/x"},
        {"www.例子.中国/路径", LineUse::kAsGiven, "www.例子.中国/路径"},
        {"intranet:8080/wiki", LineUse::kAsGiven, "intranet:8080/wiki"},
        {"http://a.example/?u=https://b.example/", LineUse::kAsGiven,
         "http://a.example/?u=https://b.example/"},
        {"example.com/?u=https://b.example/", LineUse::kAsGiven,
         "example.com/?u=https://b.example/"},
        {"", LineUse::kAsGiven, ""},
        {"   ", LineUse::kAsGiven, "   "},
        // A line pasted from a chat gives its one address.
        {"看这个 https://example.com/a", LineUse::kExtracted, "https://example.com/a"},
        {"看这个https://example.com/a，很好", LineUse::kExtracted, "https://example.com/a"},
        {"see (https://example.com/a_(b)).", LineUse::kExtracted, "https://example.com/a_(b)"},
        {"链接：HTTPS://Example.com/中文 谢谢", LineUse::kExtracted, "HTTPS://Example.com/中文"},
        {"\"https://example.com/q\"", LineUse::kExtracted, "https://example.com/q"},
        // No address, or more than one.
        {"hello world", LineUse::kRefused, "hello world"},
        {"请帮我缩短一下", LineUse::kRefused, "请帮我缩短一下"},
        {"你好，世界", LineUse::kRefused, "你好，世界"},
        {"/home/user/list.txt", LineUse::kRefused, "/home/user/list.txt"},
        {"http://", LineUse::kRefused, "http://"},
        {"https:///path", LineUse::kRefused, "https:///path"},
        {":8080/x", LineUse::kRefused, ":8080/x"},
        {"a\tb", LineUse::kRefused, "a\tb"},
        {"https://a.example/ 和 https://b.example/", LineUse::kRefused,
         "https://a.example/ 和 https://b.example/"},
        {"看https://a.example/x和https://b.example/y", LineUse::kRefused,
         "看https://a.example/x和https://b.example/y"},
        {"see http:// there", LineUse::kRefused, "see http:// there"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the checks below are the same for each row.
        SCOPED_TRACE(c.line);
        const LineAddress result = AddressOfLine(c.line);
        EXPECT_EQ(result.use, c.use);
        EXPECT_EQ(result.address, c.address);
    }
}

// Invisible characters between visible ones refuse the line, even after what would pass as an
// address. The two multi-byte rows are UTF-8 spaces, U+00A0 and U+3000, so checking for ASCII
// blanks alone would not be enough.
TEST(LongAddressTest, ALineWithAControlByteInsideIsRefused) {
    // The length 19 is 17 bytes of address, the NUL and the x; without it the string would end at
    // the NUL and be a plain address. The other literals are split because b is a hex digit and
    // would be read as part of the escape.
    for (const std::string& line : {std::string("http://a.example/\0x", 19),
                                    std::string("a\x7f"
                                                "b"),
                                    std::string("a\xC2\xA0"
                                                "b"),
                                    std::string("a\xE3\x80\x80"
                                                "b")}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(AddressOfLine(line).use, LineUse::kRefused);
    }
}

TEST(LongAddressTest, TheClipboardsTextGivesItsOneWebAddress) {
    EXPECT_EQ(OneWebAddressIn("\n https://example.com/a \n"), "https://example.com/a");
    // A line without an address is passed over and does not spoil the one found on the next.
    EXPECT_EQ(OneWebAddressIn("第一行\n看这个 https://example.com/a\n"), "https://example.com/a");
    EXPECT_FALSE(OneWebAddressIn("example.com/a"));  // only web addresses with their scheme
    // The count runs over the whole text: one address on each of two lines makes two, so there is
    // no result.
    EXPECT_FALSE(OneWebAddressIn("https://a.example/\nhttps://b.example/"));
    EXPECT_FALSE(OneWebAddressIn("没有网址"));
}

}  // namespace
}  // namespace brevix::test
