#include "MultiReplace.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace brevix {
namespace {

using namespace std::string_literals;

TEST(MultiReplace, DllToIniInAnyLetterCase) {
    EXPECT_EQ(MultiReplace("/p/DLL/a.DLL b.Dll c.dll", ".dll", ".ini"), "/p/DLL/a.ini b.ini c.ini");
    EXPECT_EQ(MultiReplace("a.DLL b.dll", std::nullopt, 0, true, ".dll", ".ini"), "a.DLL b.ini");
}

TEST(MultiReplace, CountStartAndCaseTable) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<int32_t> count;
        int32_t start;
        bool caseSensitive;
        std::string find, replacement, expected;
    };
    const int32_t maxInt = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {"all by default", "a.dll.DLL", std::nullopt, 0, false, ".dll", ".ini", "a.ini.ini"},
        {"count limits each pair", "a.dll.DLL.dll", 2, 0, false, ".dll", ".ini", "a.ini.ini.dll"},
        {"count 0 changes nothing", "a.dll", 0, 0, false, ".dll", ".ini", "a.dll"},
        {"negative count changes nothing", "a.dll", -1, 0, false, ".dll", ".ini", "a.dll"},
        {"start keeps the bytes in front", "x.dll.dll", std::nullopt, 3, false, ".dll", ".ini",
         "x.dll.ini"},
        {"start on a match", "x.dll.dll", std::nullopt, 2, false, ".dll", ".ini", "x.ini.ini"},
        {"count and start together", ".dll.dll.dll", 1, 2, false, ".dll", ".ini", ".dll.ini.dll"},
        {"negative start counts as 1", "a.dll", std::nullopt, -5, false, ".dll", ".ini", "a.ini"},
        {"start past the end", "a.dll", std::nullopt, 6, false, "l", "L", "a.dll"},
        {"huge start", "a.dll", std::nullopt, maxInt, false, "l", "L", "a.dll"},
        {"replaced text is not scanned again", "aa", std::nullopt, 0, true, "a", "aa", "aaaa"},
        {"removing", "a-b-c", std::nullopt, 0, true, "-", "", "abc"},
        {"empty find changes nothing", "abc", std::nullopt, 0, false, "", "x", "abc"},
        {"empty text", "", std::nullopt, 0, false, "a", "b", ""},
        {"find longer than text", "ab", std::nullopt, 0, false, "abc", "x", "ab"},
        {"never inside a two-byte character", "\x81\x40@", std::nullopt, 0, true, "@", "#",
         "\x81\x40#"},
        {"start on a second byte", "\x81\x40@", std::nullopt, 2, true, "@", "#", "\x81\x40#"},
        {"letter-valued second byte is no letter", "\x81\x61", std::nullopt, 0, false, "A", "x",
         "\x81\x61"},
        {"lead byte as the last byte", "a\x81", std::nullopt, 0, true, "\x81", "!", "a!"},
        {"NUL inside", "a\0a"s, std::nullopt, 0, true, "a", "b", "b\0b"s},
        {"quotes escaped", "say \"hi\"", std::nullopt, 0, false, "\"", "\\\"", "say \\\"hi\\\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MultiReplace(c.text, c.count, c.start, c.caseSensitive, c.find, c.replacement),
                  c.expected)
            << c.name;
    }
}

TEST(MultiReplace, PairsApplyInTurnAndLeaveTheInputAlone) {
    const std::string input = "abc";
    EXPECT_EQ(MultiReplace(input, "a", "b", "b", "c", "c", "d", "", "x", "d", "e"), "eee");
    EXPECT_EQ(MultiReplace(input, std::nullopt, 0, false, "a", "1", "b", "2", "c", "3", "1", "4",
                           "4", "5"),
              "523");
    EXPECT_EQ(input, "abc");
}

}  // namespace
}  // namespace brevix
