/*
 * Clicks Configure and Delete on a WindowLogic that works on in-memory controls and real temporary
 * folders, then checks the opened paths, the statuses, the list rows and the files on disk. Each
 * test fills the plug-in list, by hand or by a refresh, selects a row where one is needed, and
 * then clicks. Configure opens the .ini beside a library, creating it if missing, or a .sxcu
 * description itself; Delete asks, moves the file to the trash and refreshes the list. A refresh
 * by its own button runs on workers, so rows are read only after WaitForWorkers.
 */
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
using test::FixtureEntry;

// Binary mode keeps \r\n as it is on disk, which the tests compare. A file that cannot be opened
// reads as an empty string, the same as an empty file.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class PluginActionsTest : public ::testing::Test {
  protected:
    // The body of a destructor runs before the members are destroyed, so a worker still running
    // finishes while `logic`, `controls` and the folder exist.
    ~PluginActionsTest() override { WaitForWorkers(); }

    // Lists one plug-in file of the folder and selects it.
    void SelectPlugin(const std::string& fileName) {
        // Only the entry names the file: nothing is written here, so a test that needs the plug-in
        // on disk must put it there itself.
        controls.ReplaceServices({FixtureEntry("Beta", "true", folder.path() / fileName)});
        controls.SetCurrentRow(Control::PluginList, 0);
    }

    test::TempDir folder;
    InMemoryControls controls;
    // Declared last because it takes `controls` by reference and the path of `folder`, which must
    // both be constructed before it and outlive it.
    WindowLogic logic{controls, folder.path().string()};
};

TEST_F(PluginActionsTest, ConfigureOpensTheFileBesideThePlugin) {
    const struct {
        const char* plugin;
        const char* config;
    } cases[] = {{"example.dll", "example.ini"}, {"UPPER.DLL", "UPPER.ini"}};
    // The extension is replaced whatever its case and the stem keeps its own: UPPER.DLL leads to
    // UPPER.ini.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        const auto config = folder.Write(c.config, "[配置]\r\nkey=secret\r\n");
        SelectPlugin(c.plugin);
        logic.OnConfigureClicked();
        // The opened paths add up over the rows, so the newest is the one to compare.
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
    // The mask leaves the nine read, write and execute bits, so the comparison demands exactly
    // 0600 and ignores special bits such as set-group-ID.
    EXPECT_EQ(fs::status(config).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// The tests run as root, whom a read-only folder does not stop: a "folder" that is a regular
// file stops everyone.
TEST_F(PluginActionsTest, ConfigureOpensNothingWhenTheFileCannotBeCreated) {
    const auto notAFolder = folder.Write("plain", "a regular file");
    // The configuration file would be plain/plover.ini, and no file can be created below a regular
    // file.
    SelectPlugin("plain/plover.dll");
    logic.OnConfigureClicked();
    EXPECT_TRUE(controls.OpenedPaths().empty());
    EXPECT_EQ(ReadFile(notAFolder), "a regular file");
    // The status gives the bare file name, without its folder.
    EXPECT_EQ(controls.Status(), StatusText(status::kConfigUnopenable) + "plover.ini");
}

TEST_F(PluginActionsTest, ConfigureSaysSoWhenNothingOpensTheFile) {
    controls.SetOpenable(false);
    // Only the description is written beforehand: Configure creates a missing .ini but not a
    // missing .sxcu.
    folder.Write("short.sxcu", R"({"RequestURL": "https://a.example/"})");
    for (const char* plugin : {"plover.dll", "short.sxcu"}) {
        SCOPED_TRACE(plugin);
        SelectPlugin(plugin);
        logic.OnConfigureClicked();
    }
    // The whole history is compared, so each click must add exactly one status, naming the file
    // that was to be opened.
    EXPECT_EQ(controls.StatusHistory(),
              (TextList{StatusText(status::kConfigUnopenable) + "plover.ini",
                        StatusText(status::kConfigUnopenable) + "short.sxcu"}));
}

TEST_F(PluginActionsTest, ConfigureOnADescriptionOpensTheDescriptionItself) {
    const auto description = folder.Write("short.SXCU", R"({"RequestURL": "https://a.example/"})");
    SelectPlugin("short.SXCU");
    logic.OnConfigureClicked();
    EXPECT_EQ(controls.OpenedPaths(), TextList{description.string()});
    // Neither way of deriving a name, replacing the extension or appending to it, may leave a
    // stray .ini for a description.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "short.ini"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "short.SXCU.ini"));

    // A description that is gone is not made anew, nor anything else.
    std::filesystem::remove(description);
    SelectPlugin("short.SXCU");
    logic.OnConfigureClicked();
    // Still the one path from the first click; the second opened nothing.
    EXPECT_EQ(controls.OpenedPaths().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    // One entry after two clicks: the successful first one reported no status.
    EXPECT_EQ(controls.StatusHistory(),
              TextList{StatusText(status::kConfigUnopenable) + "short.SXCU"});
}

TEST_F(PluginActionsTest, ConfigureWithoutASelectedRowDoesNothing) {
    SelectPlugin("plover.dll");
    // Row -1 is no selection. The list stays filled, so the missing selection is the only reason
    // for doing nothing.
    controls.SetCurrentRow(Control::PluginList, -1);
    logic.OnConfigureClicked();
    EXPECT_TRUE(controls.OpenedPaths().empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(PluginActionsTest, DeleteWithoutASelectedRowOnlyShowsAStatus) {
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    controls.ReplaceServices({FixtureEntry("Alpha", "false", folder.path() / "alpha.dll")});
    const std::vector<RowCells> rows = controls.Rows(Control::PluginList);
    logic.OnDeleteClicked();
    EXPECT_EQ(controls.StatusHistory(), TextList{StatusText(status::kChoosePluginToDelete)});
    EXPECT_EQ(controls.Rows(Control::PluginList), rows);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "alpha.dll"));
}

// Asked once; Yes moves the library to the trash and refreshes, the
// configuration file stays; No, or no trash, changes nothing.
TEST_F(PluginActionsTest, DeleteAsksThenMovesTheFileToTheTrash) {
    for (const char* name : {"alpha", "beta", "gamma"}) {
        CopyFixture(std::string(name) + ".dll", folder.path(), std::string(name) + ".dll");
    }
    const auto betaIni = folder.Write("beta.ini", "[配置]\nkey=secret\n");
    logic.OnRefreshClicked();
    WaitForWorkers();
    const std::vector<RowCells> before = controls.Rows(Control::PluginList);
    ASSERT_EQ(before.size(), 3u);
    // Searches the rows as they were after the refresh, not the current ones. That holds through
    // the loop because only its last case changes the list.
    const auto rowOf = [&](const Text& file) {
        for (size_t row = 0; row < before.size(); ++row) {
            if (before[row][kPluginColumnFileName] == file) {
                return static_cast<int>(row);
            }
        }
        return -1;
    };
    const std::filesystem::path beta = folder.path() / "beta.dll";
    test::TempDir trash;
    const Text question = StatusText(status::kDeleteQuestionBefore) + "beta.dll" +
                          StatusText(status::kDeleteQuestionAfter);

    // The order matters: "Yes" takes beta.dll away, so the two cases that must leave it in place
    // come first. A null status means the click adds none.
    const struct {
        const char* what;
        bool yes;
        bool trashExists;
        bool deleted;
        const char* status;
    } cases[] = {
        {"No", false, true, false, nullptr},
        {"no trash", true, false, false, status::kNoTrash.data()},
        {"Yes", true, true, true, status::kAllPluginsLoaded.data()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        controls.SetAnswer(c.yes);
        controls.SetTrashFolder(c.trashExists ? trash.path().string() : "");
        // Statuses and questions add up over the cases; these snapshots let each case check just
        // what its own click added.
        const TextList statusesBefore = controls.StatusHistory();
        const size_t questionsBefore = controls.Questions().size();
        controls.SetCurrentRow(Control::PluginList, rowOf("beta.dll"));

        logic.OnDeleteClicked();  // refreshes on this thread: done when it returns

        // The question comes in all three cases, so a missing trash is reported only after a Yes.
        EXPECT_EQ(controls.Questions().size(), questionsBefore + 1);
        EXPECT_EQ(controls.Questions().back(), question);
        EXPECT_EQ(std::filesystem::exists(beta), !c.deleted);
        EXPECT_EQ(std::filesystem::exists(trash.path() / "beta.dll"), c.deleted);
        EXPECT_TRUE(std::filesystem::exists(betaIni)) << "the configuration file stays";
        TextList statuses = statusesBefore;
        if (c.status != nullptr) {
            statuses.push_back(StatusText(c.status));
        }
        EXPECT_EQ(controls.StatusHistory(), statuses);
    }
    // The expected list is the old one less beta's row, so the other two must keep their cells and
    // their order, and the batch choice must follow with the same two.
    std::vector<RowCells> expected = before;
    expected.erase(expected.begin() + rowOf("beta.dll"));
    EXPECT_EQ(controls.Rows(Control::PluginList), expected);
    EXPECT_EQ(controls.Items(Control::BatchPlugin),
              (TextList{expected[0][kPluginColumnApi], expected[1][kPluginColumnApi]}));
}

// A trash that cannot take the file (here: it is gone since the list was filled) is reported,
// never taken for a deletion.
TEST_F(PluginActionsTest, ADeleteThatFailsSaysSoAndKeepsTheList) {
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    logic.OnRefreshClicked();
    WaitForWorkers();
    const std::vector<RowCells> listed = controls.Rows(Control::PluginList);
    ASSERT_EQ(listed.size(), 1u);
    // Removed after the refresh, so the selected row names a file that no longer exists.
    std::filesystem::remove(folder.path() / "alpha.dll");
    test::TempDir trash;
    controls.SetTrashFolder(trash.path().string());
    controls.SetAnswer(true);
    controls.SetCurrentRow(Control::PluginList, 0);

    logic.OnDeleteClicked();

    EXPECT_EQ(controls.Status(), StatusText(status::kNoTrash));
    // The row of the vanished file is still there: a failed delete does not refresh the list,
    // which would have dropped it.
    EXPECT_EQ(controls.Rows(Control::PluginList), listed);
    EXPECT_TRUE(std::filesystem::is_empty(trash.path()));
}

// Deletion works in the folder the list was filled from, the chosen one too.
TEST_F(PluginActionsTest, DeleteUsesTheFolderTheListCameFrom) {
    test::TempDir chosen;
    // The same file name in both folders, so only the folder used can decide which copy goes.
    CopyFixture("alpha.dll", chosen.path(), "alpha.dll");
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    PageSettings settings;
    settings.customFolder = true;
    settings.folder = chosen.path().string();
    controls.SetSettings(settings);
    logic.OnRefreshClicked();
    WaitForWorkers();
    controls.SetSettings({});  // unchecked after the refresh: the list still shows `chosen`

    test::TempDir trash;
    controls.SetTrashFolder(trash.path().string());
    controls.SetCurrentRow(Control::PluginList, 0);
    // No answer is set in this test, so the deletion relies on the controls' default being Yes.
    logic.OnDeleteClicked();
    EXPECT_FALSE(std::filesystem::exists(chosen.path() / "alpha.dll"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "alpha.dll"));
}

}  // namespace
}  // namespace brevix
