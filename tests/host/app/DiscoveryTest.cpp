#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "FileSearch.h"
#include "FileTitle.h"
#include "StatusTexts.h"
#include "TempDir.h"
#include "WindowLogic.h"
#include "Workers.h"

namespace brevix {
namespace {

using test::CopyFixture;
using test::Gbk;

class DiscoveryTest : public ::testing::Test {
  protected:
    ~DiscoveryTest() override { WaitForWorkers(); }

    void Refresh() {
        logic.OnRefreshClicked();
        WaitForWorkers();
    }

    std::vector<RowCells> PluginRows() { return controls.Rows(Control::PluginList); }

    test::TempDir folder;
    InMemoryControls controls;
    WindowLogic logic{controls, folder.path().string()};
};

TEST_F(DiscoveryTest, ListsEveryPluginOfTheFolderInSearchOrder) {
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    CopyFixture("beta.dll", folder.path(), "beta.dll");
    CopyFixture("gamma.dll", folder.path(), "gamma.dll");
    std::filesystem::create_directory(folder.path() / "folder.dll");  // not a plug-in
    folder.Write("notes.txt", "not matched by *.dll");
    controls.SetRows(Control::PluginList, {{"old"}});

    Refresh();

    TextList searchOrder;
    FindFiles(folder.path().string(), "*.dll", searchOrder, true);
    const std::vector<RowCells> rows = PluginRows();
    ASSERT_EQ(rows.size(), 3u);
    TextList names;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RowCells& row = rows[i];
        EXPECT_EQ(row[kPluginColumnPath], searchOrder[i]);
        EXPECT_EQ(row[kPluginColumnFileName], FileTitle(searchOrder[i]));
        EXPECT_EQ(row[kPluginColumnVersion], "1.0.0001");
        EXPECT_EQ(row[kPluginColumnDate], "2024.01.02");
        EXPECT_EQ(row[kPluginColumnAuthor], "Fixture");
        const Text& file = row[kPluginColumnFileName];
        const Text api = file == "alpha.dll" ? "Alpha" : file == "beta.dll" ? "Beta" : "Gamma";
        EXPECT_EQ(row[kPluginColumnApi], api);
        EXPECT_EQ(row[kPluginColumnDeploy], api == "Alpha" ? "false" : "true");
        names.push_back(api);
    }
    EXPECT_EQ(controls.Items(Control::BatchPlugin), names);
    EXPECT_EQ(controls.CurrentIndex(Control::BatchPlugin), -1);
    EXPECT_EQ(controls.Status(), StatusText(status::kAllPluginsLoaded));
}

TEST_F(DiscoveryTest, AFolderWithoutPluginsGivesAnEmptyList) {
    const std::filesystem::path missing = folder.path() / "missing";
    for (const std::filesystem::path& where : {folder.path(), missing}) {
        SCOPED_TRACE(where.string());
        InMemoryControls window;
        window.SetRows(Control::PluginList, {{"old"}});
        WindowLogic logicThere(window, where.string());
        logicThere.OnRefreshClicked();
        WaitForWorkers();
        EXPECT_TRUE(window.Rows(Control::PluginList).empty());
        EXPECT_TRUE(window.Items(Control::BatchPlugin).empty());
        EXPECT_EQ(window.Status(), StatusText(status::kAllPluginsLoaded));
    }
}

TEST_F(DiscoveryTest, AFileThatIsNoPluginIsListedAsALoadFailure) {
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    folder.Write("text.dll", "not a library");
    std::filesystem::copy_file(BREVIX_NO_EXPORT_LIBRARY, folder.path() / "noexport.dll");

    Refresh();

    const Text failed = StatusText(status::kPluginLoadFailed);
    std::multiset<Text> items;
    for (const RowCells& row : PluginRows()) {
        const Text& file = row[kPluginColumnFileName];
        SCOPED_TRACE(file);
        EXPECT_EQ(row[kPluginColumnPath], (folder.path() / file).string());
        for (int column = kPluginColumnApi; column <= kPluginColumnDeploy; ++column) {
            EXPECT_EQ(row[column] == failed, file != "alpha.dll") << "column " << column;
        }
        items.insert(row[kPluginColumnApi]);
    }
    EXPECT_EQ(PluginRows().size(), 3u);
    EXPECT_EQ(items, (std::multiset<Text>{"Alpha", failed, failed}));
    EXPECT_EQ(controls.Items(Control::BatchPlugin).size(), 3u);
}

// Sets the file's modification time to noon of the given local day.
void SetModificationDay(const std::filesystem::path& file, int year, int month, int day) {
    std::tm noon{};
    noon.tm_year = year - 1900;
    noon.tm_mon = month - 1;
    noon.tm_mday = day;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const std::time_t when = std::mktime(&noon);
    const timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimes(file.c_str(), times), 0);
}

TEST_F(DiscoveryTest, DescriptionFilesAreListedBesideTheLibrariesInSearchOrder) {
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    const auto shortener = folder.Write("short.sxcu", R"({
        "Version": "14.0.0", "Name": "Short 短", "DestinationType": "URLShortener",
        "RequestMethod": "GET", "RequestURL": "https://short.example/api",
        "Parameters": {"url": "{input}"}})");
    SetModificationDay(shortener, 2024, 3, 5);
    // One of several destinations, no version, no name: the host of RequestURL names it.
    const auto nameless = folder.Write("NAMELESS.SXCU", R"({"Name": "",
        "DestinationType": "ImageUploader, URLShortener",
        "RequestURL": "https://nameless.example/create"})");
    SetModificationDay(nameless, 2023, 12, 31);
    folder.Write("broken.sxcu", R"({"Name": "Broken", "RequestURL": )");
    folder.Write("nourl.sxcu", R"({"Name": "No address", "DestinationType": "URLShortener"})");
    folder.Write("images.sxcu", R"({"Name": "Images", "DestinationType": "ImageUploader",
        "RequestURL": "https://images.example/upload"})");
    folder.Write("notes.sxcu.txt", "not matched");

    Refresh();

    TextList searchOrder;
    FindFilesMatchingAny(folder.path().string(), {"*.dll", "*.sxcu"}, searchOrder, true);
    std::erase(searchOrder, (folder.path() / "images.sxcu").string());  // an image uploader
    const Text failed = StatusText(status::kPluginLoadFailed);
    const Text author = Gbk("描述文件");
    const std::map<Text, RowCells> expected = {
        {"alpha.dll", {"Alpha", "1.0.0001", "2024.01.02", "Fixture", "false"}},
        {"short.sxcu", {Gbk("Short 短"), "14.0.0", "2024.03.05", author, "true"}},
        {"NAMELESS.SXCU", {"nameless.example", "", "2023.12.31", author, "true"}},
        {"broken.sxcu", RowCells(5, failed)},
        {"nourl.sxcu", RowCells(5, failed)},
    };
    const std::vector<RowCells> rows = PluginRows();
    ASSERT_EQ(rows.size(), searchOrder.size());
    TextList names;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Text file = FileTitle(searchOrder[i]);
        SCOPED_TRACE(file);
        RowCells wanted = expected.at(file);
        wanted.push_back(file);
        wanted.push_back(searchOrder[i]);
        EXPECT_EQ(rows[i], wanted);
        names.push_back(wanted[kPluginColumnApi]);
    }
    EXPECT_EQ(controls.Items(Control::BatchPlugin), names);
    EXPECT_EQ(controls.Status(), StatusText(status::kAllPluginsLoaded));
}

TEST_F(DiscoveryTest, RefreshDisablesConfigureAtOnce) {
    controls.SetEnabled(Control::ConfigureButton, true);
    logic.OnRefreshClicked();
    EXPECT_FALSE(controls.IsEnabled(Control::ConfigureButton));
}

TEST_F(DiscoveryTest, AClickEnablesConfigureOnlyForARowThatNeedsItsFile) {
    const struct {
        const char* deploy;
        bool enabled;
    } cases[] = {{"true", true},  {"false", false}, {"", false},
                 {"True", false}, {"true ", false}, {nullptr, false}};
    for (const auto& c : cases) {
        const Text deploy = c.deploy ? Text(c.deploy) : Gbk("JSON解析失败");
        SCOPED_TRACE(deploy);
        controls.SetRows(Control::PluginList, {{"A", "", "", "", deploy, "a.dll", "/p/a.dll"}});
        controls.SetEnabled(Control::ConfigureButton, !c.enabled);
        controls.SetCurrentRow(Control::PluginList, 0);
        logic.OnPluginListClicked();
        EXPECT_EQ(controls.IsEnabled(Control::ConfigureButton), c.enabled);
    }
    // A click below the last row: no current row.
    controls.SetCurrentRow(Control::PluginList, -1);
    controls.SetEnabled(Control::ConfigureButton, true);
    logic.OnPluginListClicked();
    EXPECT_FALSE(controls.IsEnabled(Control::ConfigureButton));
}

// Two refreshes at once: the list shows either the old content or one whole
// new listing, never a mix, and ends up with each plug-in once.
TEST_F(DiscoveryTest, OverlappingRefreshesNeverMixTheirRows) {
    constexpr size_t kPlugins = 6;  // each info call takes 20 ms
    for (size_t i = 0; i < kPlugins; ++i) {
        CopyFixture("slowinfo.dll", folder.path(), "slow" + std::to_string(i) + ".dll");
    }
    std::vector<size_t> seenRowCounts;
    controls.SetBetweenStepsHook([&](InMemoryControls& window) {
        window.RunAsOneStep([&] {
            const size_t rows = window.Rows(Control::PluginList).size();
            EXPECT_EQ(window.Items(Control::BatchPlugin).size(), rows);
            seenRowCounts.push_back(rows);
        });
    });

    logic.OnRefreshClicked();
    logic.OnRefreshClicked();
    WaitForWorkers();
    logic.discovery().RefreshPluginList();  // and one on this thread after them

    for (const size_t rows : seenRowCounts) {
        EXPECT_TRUE(rows == 0 || rows == kPlugins) << rows << " rows";
    }
    std::set<Text> paths;
    for (const RowCells& row : PluginRows()) {
        paths.insert(row[kPluginColumnPath]);
    }
    EXPECT_EQ(paths.size(), kPlugins);
    EXPECT_EQ(PluginRows().size(), kPlugins);
}

TEST(FileTitleTest, IsTheLastPathComponent) {
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"/opt/brevix/DLL/tern.dll", "tern.dll"},
        {"/opt/brevix/DLL/", ""},
        {"README", "README"},
        {"/opt/a.dll/noext", "noext"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileTitle(c.path), c.title) << c.path;
    }
}

}  // namespace
}  // namespace brevix
