/*
 * Converts between byte text in a code page and UTF-16LE held as bytes in a std::string. Each
 * direction has a table that covers terminators, damaged input and unknown code pages, and a last
 * test chains the two directions against the plain local-to-UTF-8 conversion.
 */
#include "WideText.h"

#include <gtest/gtest.h>

#include <string>

#include "Charset.h"

namespace brevix {
namespace {

using namespace std::string_literals;

// "中" as GBK, UTF-8 and UTF-16LE; U+1F600 as UTF-8 and as a UTF-16LE surrogate pair.
const std::string kGbkZhong = "\xD6\xD0";
const std::string kUtf8Zhong = "\xE4\xB8\xAD";
const std::string kWideZhong = "\x2D\x4E";
const std::string kUtf8Emoji = "\xF0\x9F\x98\x80";
// U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00, low byte first. The s suffix
// keeps the zero byte; a plain literal would end after two bytes.
const std::string kWideEmoji = "\x3D\xD8\x00\xDE"s;
const std::string kWideEnd = "\0\0"s;

TEST(ToWide, CasesTable) {
    struct Case {
        const char* name;
        std::string text;
        int32_t codePage;
        // An unknown code page gives no bytes at all, while empty text still gives the two-byte
        // terminator, so the two results differ.
        std::string expected;
    };
    const Case cases[] = {
        {"UTF-8 by default", "A" + kUtf8Zhong, kCodePageUtf8, "A\0"s + kWideZhong + kWideEnd},
        {"GBK", "A" + kGbkZhong, kCodePageGbk, "A\0"s + kWideZhong + kWideEnd},
        {"local code page is GBK", kGbkZhong, kCodePageLocal, kWideZhong + kWideEnd},
        {"empty text is the terminator alone", "", kCodePageUtf8, kWideEnd},
        {"emoji as a surrogate pair", kUtf8Emoji, kCodePageUtf8, kWideEmoji + kWideEnd},
        {"unknown code page", "A", 1252, ""},
        {"invalid GBK stays aligned",
         "\xFF"
         "A",
         kCodePageGbk, "?\0A\0"s + kWideEnd},
        {"lead byte as the last byte", "a\x81", kCodePageGbk, "a\0?\0"s + kWideEnd},
        {"invalid UTF-8 stays aligned",
         "\xFF"
         "A",
         kCodePageUtf8, "?\0A\0"s + kWideEnd},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToWide(c.text, c.codePage), c.expected) << c.name;
    }
    EXPECT_EQ(ToWide("A"), "A\0"s + kWideEnd);
}

TEST(FromWide, CasesTable) {
    struct Case {
        const char* name;
        // Only a whole zero unit ends the text: "\0A\0\0" is the unit 0x4100 and then the end.
        std::string wide;
        int32_t codePage;
        std::string expected;
    };
    const Case cases[] = {
        {"to GBK", "A\0"s + kWideZhong + kWideEnd, kCodePageGbk, "A" + kGbkZhong},
        {"to UTF-8", kWideZhong + kWideEnd, kCodePageUtf8, kUtf8Zhong},
        {"without terminator", kWideZhong, kCodePageLocal, kGbkZhong},
        {"stops at the zero character", "A\0\0\0B\0"s, kCodePageGbk, "A"},
        {"zero byte inside a character is no end", "\0A\0\0"s, kCodePageUtf8, "\xE4\x84\x80"},
        {"empty", "", kCodePageGbk, ""},
        {"lone last byte", "A\0B"s, kCodePageGbk, "A?"},
        {"lone surrogate",
         "\x00\xD8"
         "A\0"s,
         kCodePageUtf8, "?A"},
        {"emoji has no GBK form", "x\0"s + kWideEmoji + "y\0"s, kCodePageGbk, "x?y"},
        {"emoji to UTF-8", kWideEmoji, kCodePageUtf8, kUtf8Emoji},
        {"unknown code page", "A\0"s, 437, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromWide(c.wide, c.codePage), c.expected) << c.name;
    }
}

TEST(WideText, GbkThroughUtf16IsLocalToUtf8) {
    // The last character ends in 0x40, which alone is ASCII '@', so it must be taken together with
    // its lead byte 0x81.
    const std::string gbk = "k=\xD6\xD0\xCE\xC4&\x81\x40";
    EXPECT_EQ(FromWide(ToWide(gbk, kCodePageGbk), kCodePageUtf8), LocalToUtf8(gbk));
    // Uses both default code pages: ToWide reads UTF-8 and FromWide writes the local one, which
    // brings back the GBK bytes.
    EXPECT_EQ(FromWide(ToWide(LocalToUtf8(gbk))), gbk);
}

}  // namespace
}  // namespace brevix
