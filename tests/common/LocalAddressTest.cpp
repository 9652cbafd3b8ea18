#include "LocalAddress.h"

#include <gtest/gtest.h>

#include "Charset.h"

namespace brevix {
namespace {

TEST(ToLocalAddress, PercentEncodesOnlyWhatGbkCannotHold) {
    struct Case {
        std::string utf8;
        std::string local;
    };
    const Case cases[] = {
        {"", ""},
        {"http://a.example/x?y=1&z=%41", "http://a.example/x?y=1&z=%41"},
        {"http://a.example/中文", "http://a.example/" + Utf8ToLocal("中文")},
        {"http://a.example/😀", "http://a.example/%F0%9F%98%80"},
        {"😀中😀", "%F0%9F%98%80" + Utf8ToLocal("中") + "%F0%9F%98%80"},
        {"a\r\nb\xF0\x9F\x98", "a\r\nb%F0%9F%98"},  // a cut-off sequence is kept byte by byte
        {"x\xFFy", "x%FFy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToLocalAddress(c.utf8), c.local) << "input: " << c.utf8;
    }
}

}  // namespace
}  // namespace brevix
