/*
 * Measures, validates and repairs UTF-8 sequences through fixed tables of byte strings. Each
 * length case is measured twice, by the loose shape check and by the strict one, so a row shows
 * where the two part. Later tests validate whole texts and replace bad bytes, and every replaced
 * text goes back through the validator.
 */
#include "Utf8Sequence.h"

#include <gtest/gtest.h>

#include <string_view>

namespace brevix {
namespace {

TEST(Utf8Sequence, LengthUnderEachCheck) {
    const struct {
        const char* what;
        // A literal is split after a hex escape when the next character is itself a hex digit:
        // "\xE4" followed by "a" in one literal would be read as a single longer escape.
        std::string_view text;
        size_t shape;
        size_t wellFormed;
    } cases[] = {
        {"ASCII", "a", 1, 1},
        {"two bytes", "\xC3\xA9", 2, 2},
        {"three bytes", "中", 3, 3},
        {"four bytes", "😀", 4, 4},
        {"stray continuation byte", "\x80", 0, 0},
        {"cut short", "\xE4\xB8", 0, 0},
        {"ASCII where a continuation byte belongs",
         "\xE4"
         "a"
         "\x80",
         0, 0},
        {"overlong two bytes", "\xC0\x80", 2, 0},
        {"overlong three bytes", "\xE0\x80\x80", 3, 0},
        {"surrogate", "\xED\xA0\x80", 3, 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 4, 0},
        {"lead byte past 0xF4", "\xF8\x80\x80\x80", 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8SequenceLength(c.text, 0, Utf8Check::Shape), c.shape);
        EXPECT_EQ(Utf8SequenceLength(c.text, 0, Utf8Check::WellFormed), c.wellFormed);
    }
    // The offset counts bytes: "中" starts at byte 1 and is 3 bytes long.
    EXPECT_EQ(Utf8SequenceLength("a中", 1, Utf8Check::WellFormed), 3u);
    EXPECT_EQ(Utf8SequenceLength("a", 1, Utf8Check::WellFormed), 0u) << "past the end";
}

TEST(Utf8Sequence, WholeTextIsWellFormed) {
    EXPECT_TRUE(IsWellFormedUtf8(""));
    EXPECT_TRUE(IsWellFormedUtf8("[配置]\nkey=🔑\n"));
    EXPECT_FALSE(IsWellFormedUtf8("key=\xC5\xE4"));  // GBK bytes
    EXPECT_FALSE(IsWellFormedUtf8("ok\xED\xA0\x80"));
}

TEST(Utf8Sequence, EachBadSequenceBecomesOneReplacementCharacter) {
    const struct {
        const char* what;
        std::string_view text;
        // A cut-short sequence such as E4 B8 gives one mark for both bytes, but C0 80 gives two,
        // as C0 can start no valid sequence.
        std::string_view replaced;
    } cases[] = {
        {"well-formed", "a中😀", "a中😀"},
        {"GBK bytes", "\xB7\xFE\xCE\xF1.dll", "\uFFFD\uFFFD\uFFFD\uFFFD.dll"},
        {"cut short before ASCII",
         "\xE4\xB8"
         "a",
         "\uFFFDa"},
        {"cut short at the end", "a\xF0\x9F\x98", "a\uFFFD"},
        {"stray continuation bytes", "\x80\x80", "\uFFFD\uFFFD"},
        {"overlong", "\xC0\x80", "\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WithReplacementCharacters(c.text), c.replaced);
        EXPECT_TRUE(IsWellFormedUtf8(WithReplacementCharacters(c.text)));
    }
}

}  // namespace
}  // namespace brevix
