#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "StatusTexts.h"
#include "TempDir.h"
#include "WindowLogic.h"
#include "Workers.h"

namespace brevix {
namespace {

using test::CopyFixture;
using test::FixtureRow;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class PluginActionsTest : public ::testing::Test {
  protected:
    ~PluginActionsTest() override { WaitForWorkers(); }

    // Lists one plug-in file of the folder and selects it.
    void SelectPlugin(const std::string& fileName) {
        controls.SetRows(Control::PluginList,
                         {FixtureRow("Beta", "true", folder.path() / fileName)});
        controls.SetCurrentRow(Control::PluginList, 0);
    }

    test::TempDir folder;
    InMemoryControls controls;
    WindowLogic logic{controls, folder.path().string()};
};

TEST_F(PluginActionsTest, ConfigureOpensTheFileBesideThePlugin) {
    const struct {
        const char* plugin;
        const char* config;
    } cases[] = {{"example.dll", "example.ini"}, {"UPPER.DLL", "UPPER.ini"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        const auto config = folder.Write(c.config, "[配置]\r\nkey=secret\r\n");
        SelectPlugin(c.plugin);
        logic.OnConfigureClicked();
        EXPECT_EQ(controls.OpenedPaths().back(), config.string());
        EXPECT_EQ(ReadFile(config), "[配置]\r\nkey=secret\r\n") << "an existing file is kept";
    }
}

TEST_F(PluginActionsTest, ConfigureCreatesAMissingFileBeforeOpeningIt) {
    SelectPlugin("plover.dll");
    logic.OnConfigureClicked();
    const auto config = folder.path() / "plover.ini";
    EXPECT_EQ(controls.OpenedPaths(), TextList{config.string()});
    EXPECT_EQ(ReadFile(config), "[配置]\nkey=\n");
    // It will hold an access key: nobody but its owner may read it.
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(config).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PluginActionsTest, ConfigureOnADescriptionOpensTheDescriptionItself) {
    const auto description = folder.Write("short.SXCU", R"({"RequestURL": "https://a.example/"})");
    SelectPlugin("short.SXCU");
    logic.OnConfigureClicked();
    EXPECT_EQ(controls.OpenedPaths(), TextList{description.string()});
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "short.ini"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "short.SXCU.ini"));

    // A description that is gone is not made anew, nor anything else.
    std::filesystem::remove(description);
    SelectPlugin("short.SXCU");
    logic.OnConfigureClicked();
    EXPECT_EQ(controls.OpenedPaths().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(PluginActionsTest, ConfigureWithoutASelectedRowDoesNothing) {
    SelectPlugin("plover.dll");
    controls.SetCurrentRow(Control::PluginList, -1);
    logic.OnConfigureClicked();
    EXPECT_TRUE(controls.OpenedPaths().empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(PluginActionsTest, DeleteWithoutASelectedRowOnlyShowsAStatus) {
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    const std::vector<RowCells> rows = {FixtureRow("Alpha", "false", folder.path() / "alpha.dll")};
    controls.SetRows(Control::PluginList, rows);
    logic.OnDeleteClicked();
    EXPECT_EQ(controls.StatusHistory(), TextList{StatusText(status::kChoosePluginToDelete)});
    EXPECT_EQ(controls.Rows(Control::PluginList), rows);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "alpha.dll"));
}

TEST_F(PluginActionsTest, DeleteRemovesTheFileAndRefreshesTheList) {
    for (const char* name : {"alpha", "beta", "gamma"}) {
        CopyFixture(std::string(name) + ".dll", folder.path(), std::string(name) + ".dll");
    }
    logic.OnRefreshClicked();
    WaitForWorkers();
    const std::vector<RowCells> before = controls.Rows(Control::PluginList);
    ASSERT_EQ(before.size(), 3u);

    controls.SetCurrentRow(Control::PluginList, 1);
    logic.OnDeleteClicked();  // refreshes on this thread: done when it returns

    std::vector<RowCells> expected = before;
    expected.erase(expected.begin() + 1);
    EXPECT_FALSE(std::filesystem::exists(before[1][kPluginColumnPath]));
    EXPECT_EQ(controls.Rows(Control::PluginList), expected);
    EXPECT_EQ(controls.Items(Control::BatchPlugin),
              (TextList{expected[0][kPluginColumnApi], expected[1][kPluginColumnApi]}));
}

}  // namespace
}  // namespace brevix
