#include "FileSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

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
        folder_.Link(At("a.dll"), "link.dll");
        folder_.Link(At("y.dll"), "folderlink.dll");
        folder_.Link(At("gone"), "dangling.dll");
    }

    Text At(const std::string& name) const { return root_ + "/" + name; }

    test::TempDir folder_;
    const Text root_ = folder_.path().string();
};

TEST_F(FileSearchTest, ListsEveryNonFolderMatchInFileNameOrder) {
    const std::map<Text, TextList> patterns = {
        {"*.dll", {".z.dll", "a.dll", "B.DLL", "dangling.dll", "link.dll", "x.dll", kGbkName}},
        {"?.dll", {"a.dll", "B.DLL", "x.dll"}},
        {"*.txt", {"readme.txt"}},
        {"\xB2\xE5*", {kGbkName}},
        {"nothing*", {}},
    };
    for (const auto& [pattern, wanted] : patterns) {
        TextList found = {"left over"};
        EXPECT_EQ(FindFiles(root_, pattern, found), static_cast<int32_t>(wanted.size()));
        EXPECT_EQ(found, wanted) << pattern;
    }
}

// The order never depends on the order of creation (a Linux directory's hash order): case is
// folded, then bytes decide; digits and Chinese names sort by their bytes.
TEST(FileNameOrder, FoldsAsciiCaseThenComparesBytes) {
    const std::vector<std::string> sorted = {"1.dll",
                                             "10.dll",
                                             "9.dll",
                                             "a.dll",
                                             "Ab.dll",
                                             "A_b.dll",
                                             "B.dll",
                                             "b.dll",
                                             "Beta.sxcu",
                                             "gamma.dll",
                                             "Z.dll",
                                             "_x.dll",
                                             "\xE4\xB8\x80.dll" /* 一 */,
                                             "\xE6\x8F\x92\xE4\xBB\xB6.dll" /* 插件 */};
    for (size_t i = 0; i < sorted.size(); ++i) {
        for (size_t j = 0; j < sorted.size(); ++j) {
            EXPECT_EQ(ByFileName(sorted[i], sorted[j]), i < j) << sorted[i] << " / " << sorted[j];
        }
    }

    test::TempDir folder;
    for (auto name = sorted.rbegin(); name != sorted.rend(); ++name) {
        folder.Write(*name, "");
    }
    TextList found;
    std::vector<std::string> unconvertible;
    FindFiles(folder.path().string(), "*", found, false, &unconvertible);
    const TextList wanted = {"1.dll",        "10.dll",
                             "9.dll",        "a.dll",
                             "Ab.dll",       "A_b.dll",
                             "B.dll",        "b.dll",
                             "Beta.sxcu",    "gamma.dll",
                             "Z.dll",        "_x.dll",
                             "\xD2\xBB.dll", "\xB2\xE5\xBC\xFE.dll"};
    EXPECT_EQ(found, wanted);
    EXPECT_TRUE(unconvertible.empty());
}

TEST_F(FileSearchTest, SeveralPatternsListEachMatchOnceInOnePass) {
    folder_.Write("s.sxcu", "description");
    folder_.Write("S2.SXCU", "upper case");
    TextList found = {"left over"};
    EXPECT_EQ(FindFilesMatchingAny(root_, {"*.sxcu", "?.dll", "a.*"}, found), 5);
    // "a.dll" matches two patterns and is listed once; the order is the names', not the
    // patterns'.
    EXPECT_EQ(found, (TextList{"a.dll", "B.DLL", "s.sxcu", "S2.SXCU", "x.dll"}));
    EXPECT_EQ(FindFilesMatchingAny(root_, {}, found), 0);
    EXPECT_TRUE(found.empty());
}

TEST_F(FileSearchTest, WithPathEachNameFollowsTheFolderAndOneSlash) {
    TextList plain;
    TextList slashed;
    FindFiles(root_, "*.dll", plain, true);
    FindFiles(root_ + "/", "*.dll", slashed, true);
    ASSERT_EQ(plain.size(), 7u);
    EXPECT_EQ(plain, slashed);
    for (const Text& path : plain) {
        EXPECT_EQ(path.rfind(root_ + "/", 0), 0u) << path;
        EXPECT_EQ(path.find('/', root_.size() + 1), Text::npos) << path;
    }

    TextList fromEmpty;
    TextList fromRoot;
    FindFiles("", "*", fromEmpty, true);
    FindFiles("/", "*", fromRoot, true);
    EXPECT_EQ(fromEmpty, fromRoot);
}

TEST_F(FileSearchTest, FailuresGiveAnEmptyListAndLeaveNoHandleOpen) {
    const size_t before = OpenDescriptors();
    for (const Text& folder : {At("missing"), At("a.dll"), At("y.dll"), Text("\xFF\xFF"), root_}) {
        TextList found = {"left over"};
        const int32_t count = FindFiles(folder, "*.dll", found);
        EXPECT_EQ(count, static_cast<int32_t>(found.size())) << folder;
        if (folder != root_) {
            EXPECT_TRUE(found.empty()) << folder;
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FileSearchTest, NamesThatGbkCannotHoldAreReportedNotMangled) {
    folder_.Write("\xF0\x9F\x98\x80.dll", "an emoji");
    TextList found;
    std::vector<std::string> unconvertible;
    FindFiles(root_, "*.dll", found, false, &unconvertible);
    EXPECT_EQ(found.size(), 7u);
    EXPECT_EQ(unconvertible, std::vector<std::string>{At("\xF0\x9F\x98\x80.dll")});
}

TEST_F(FileSearchTest, ThePumpRunsAfterEachFileOnlyOnItsOwnThread) {
    int pumped = 0;
    SetMessagePump([&pumped] { ++pumped; });
    TextList found;
    FindFiles(root_, "*.dll", found);
    EXPECT_EQ(pumped, 7);

    std::thread worker([this] {
        TextList elsewhere;
        FindFiles(root_, "*.dll", elsewhere);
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
