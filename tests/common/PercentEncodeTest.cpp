#include "PercentEncode.h"

#include <gtest/gtest.h>

#include <string>

namespace brevix {
namespace {

using namespace std::string_literals;

TEST(PercentEncode, CasesTable) {
    struct Case {
        const char* name;
        std::string text;
        bool keepSafe, utf8First;
        std::string expected;
    };
    const Case cases[] = {
        {"empty", "", true, false, ""},
        {"safe bytes kept", "aZ09-.", true, false, "aZ09-."},
        {"always encoded", "_~/ +", true, false, "%5F%7E%2F%20%2B"},
        {"everything encoded without keepSafe", "a-", false, false, "%61%2D"},
        {"small values get a leading zero", "\n\x01", true, false, "%0A%01"},
        {"NUL inside", "a\0b"s, true, false, "a%00b"},
        {"GBK character byte by byte", "\xD6\xD0", true, false, "%D6%D0"},
        {"GBK character as UTF-8", "\xD6\xD0", true, true, "%E4%B8%AD"},
        {"letter-valued second byte is encoded as it stands", "\x81\x41", true, false, "%81A"},
        {"top byte", "\xFF", false, false, "%FF"},
        {"invalid GBK as UTF-8 becomes a question mark", "\x81", true, true, "%3F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentEncode(c.text, c.keepSafe, c.utf8First), c.expected) << c.name;
    }
    EXPECT_EQ(PercentEncode("a b"), "%61%20%62");
}

}  // namespace
}  // namespace brevix
