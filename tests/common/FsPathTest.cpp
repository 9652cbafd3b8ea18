#include "FsPath.h"

#include <gtest/gtest.h>

#include <string>

namespace brevix {
namespace {

using namespace std::string_literals;

TEST(FsPath, ToFsPathTable) {
    struct Case {
        const char* name;
        std::string gbk;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"ASCII unchanged", "DLL/tern.dll", "DLL/tern.dll"},
        {"Chinese name", "DLL/\xD6\xD0.dll", "DLL/\xE4\xB8\xAD.dll"},
        {"empty", "", ""},
        {"invalid GBK", "DLL/\x81.dll", std::nullopt},
        {"lead byte as the last byte", "DLL/a\x81", std::nullopt},
        {"NUL would cut the path short", "DLL/a.dll\0.txt"s, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToFsPath(c.gbk), c.expected) << c.name;
    }
}

TEST(FsPath, FromFsPathTable) {
    struct Case {
        const char* name;
        std::string fsName;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"ASCII unchanged", "plover.dll", "plover.dll"},
        {"Chinese name", "\xE4\xB8\xAD.dll", "\xD6\xD0.dll"},
        {"emoji has no GBK form", "\xF0\x9F\x98\x80.dll", std::nullopt},
        {"not UTF-8: its own bytes, to be found again by them", "\xFF.dll", "\xFF.dll"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromFsPath(c.fsName), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace brevix
