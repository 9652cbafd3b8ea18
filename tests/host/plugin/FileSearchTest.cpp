#include "FileSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"

namespace brevix {
namespace {

const Text kGbkName = "\xB2\xE5\xBC\xFE.dll";  // "插件.dll" in GBK

size_t OpenDescriptors() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

// A plug-in folder with every kind of entry that a "*.dll" search meets.
class FileSearchTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_.Write("a.dll", "library");
        folder_.Write("x.dll", "text");
        folder_.Write("B.DLL", "upper case");
        folder_.Write(".z.dll", "hidden");
        folder_.Write("readme.txt", "other");
        folder_.Write("插件.dll", "UTF-8 on disk, GBK in the list");
        folder_.MakeFolder("y.dll");
        folder_.Link(folder_ / "a.dll", "link.dll");
        folder_.Link(folder_ / "y.dll", "folderlink.dll");
        folder_.Link(folder_ / "gone", "dangling.dll");
    }

    // The wanted names in the order in which the directory delivers them.
    std::vector<Text> InDirectoryOrder(const std::set<Text>& wanted) const {
        std::vector<Text> ordered;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            Text name = entry.path().filename().string();
            if (name == "插件.dll") {
                name = kGbkName;
            }
            if (wanted.count(name) != 0) {
                ordered.push_back(name);
            }
        }
        return ordered;
    }

    test::TempFolder folder_;
};

TEST_F(FileSearchTest, ListsEveryNonFolderMatchInDirectoryOrder) {
    const std::map<Text, std::set<Text>> patterns = {
        {"*.dll", {"a.dll", "x.dll", "B.DLL", ".z.dll", kGbkName, "link.dll", "dangling.dll"}},
        {"?.dll", {"a.dll", "x.dll", "B.DLL"}},
        {"*.txt", {"readme.txt"}},
        {"\xB2\xE5*", {kGbkName}},
        {"nothing*", {}},
    };
    for (const auto& [pattern, wanted] : patterns) {
        TextList found = {"left over"};
        EXPECT_EQ(FindFiles(folder_.path(), pattern, found), static_cast<int32_t>(wanted.size()));
        EXPECT_EQ(found, InDirectoryOrder(wanted)) << pattern;
    }
}

TEST_F(FileSearchTest, WithPathEachNameFollowsTheFolderAndOneSlash) {
    TextList plain;
    TextList slashed;
    FindFiles(folder_.path(), "*.dll", plain, true);
    FindFiles(folder_.path() + "/", "*.dll", slashed, true);
    ASSERT_EQ(plain.size(), 7u);
    EXPECT_EQ(plain, slashed);
    for (const Text& path : plain) {
        EXPECT_EQ(path.rfind(folder_.path() + "/", 0), 0u) << path;
        EXPECT_EQ(path.find('/', folder_.path().size() + 1), Text::npos) << path;
    }

    TextList fromEmpty;
    TextList fromRoot;
    FindFiles("", "*", fromEmpty, true);
    FindFiles("/", "*", fromRoot, true);
    EXPECT_EQ(fromEmpty, fromRoot);
}

TEST_F(FileSearchTest, FailuresGiveAnEmptyListAndLeaveNoHandleOpen) {
    const size_t before = OpenDescriptors();
    for (const Text& folder : {folder_ / "missing", folder_ / "a.dll", folder_ / "y.dll",
                               Text("\xFF\xFF"), folder_.path()}) {
        TextList found = {"left over"};
        const int32_t count = FindFiles(folder, "*.dll", found);
        EXPECT_EQ(count, static_cast<int32_t>(found.size())) << folder;
        if (folder != folder_.path()) {
            EXPECT_TRUE(found.empty()) << folder;
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FileSearchTest, NamesThatGbkCannotHoldAreReportedNotMangled) {
    folder_.Write("\xF0\x9F\x98\x80.dll", "an emoji");
    TextList found;
    std::vector<std::string> unconvertible;
    FindFiles(folder_.path(), "*.dll", found, false, &unconvertible);
    EXPECT_EQ(found.size(), 7u);
    EXPECT_EQ(unconvertible, std::vector<std::string>{folder_ / "\xF0\x9F\x98\x80.dll"});
}

TEST_F(FileSearchTest, ThePumpRunsAfterEachFileOnlyOnItsOwnThread) {
    int pumped = 0;
    SetMessagePump([&pumped] { ++pumped; });
    TextList found;
    FindFiles(folder_.path(), "*.dll", found);
    EXPECT_EQ(pumped, 7);

    std::thread worker([this] {
        TextList elsewhere;
        FindFiles(folder_.path(), "*.dll", elsewhere);
        PumpMessages();
    });
    worker.join();
    EXPECT_EQ(pumped, 7);

    SetMessagePump({});
    PumpMessages();
    EXPECT_EQ(pumped, 7);
}

}  // namespace
}  // namespace brevix
