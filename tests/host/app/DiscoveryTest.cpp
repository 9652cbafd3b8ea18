/*
 * Runs refreshes of the plug-in list through WindowLogic on in-memory controls and a temporary
 * folder, then compares rows, drop-down items and status with what was put into the folder. A
 * refresh works on worker threads, so a test has to wait for them before it reads a final result.
 * The expected order comes from a separate walk of the folder. The second fixture builds on the
 * first and adds page settings: parallel lanes, a chosen folder and switched-off plug-ins, whose
 * drop-down items must still lead to the right rows.
 */
#include <gtest/gtest.h>

#include <sys/time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AppTestSupport.h"
#include "FileSearch.h"
#include "FileTitle.h"
#include "ScopedEnv.h"
#include "StatusTexts.h"
#include "TempDir.h"
#include "WindowLogic.h"
#include "Workers.h"

namespace brevix {
namespace {

using test::CopyFixture;
using test::Gbk;

// Paths of the regular files of `dir` whose names end in one of `endings` (any letter case),
// in file-name order: what a refresh must follow, read without the search that the refresh
// itself uses.
TextList InFileNameOrder(const std::filesystem::path& dir,
                         std::initializer_list<std::string_view> endings) {
    const auto lower = [](std::string text) {
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which the bytes of a non-ASCII file name can be where char is signed.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Only the name is lowered, so callers must pass the endings in lower case:
        // "NAMELESS.SXCU" matches ".sxcu", but an ending ".SXCU" would match nothing.
        const bool matches = std::any_of(endings.begin(), endings.end(), [&](auto ending) {
            return lower(name).ends_with(ending);
        });
        if (entry.is_regular_file() && matches) {
            names.push_back(name);
        }
    }
    // directory_iterator promises no order, so the names are sorted here. This happens before the
    // folder is put in front, which keeps the folder's own path out of the comparison.
    std::sort(names.begin(), names.end(), ByFileName);
    TextList paths;
    for (const std::string& name : names) {
        paths.push_back((dir / name).string());
    }
    return paths;
}

class DiscoveryTest : public ::testing::Test {
  protected:
    // Runs before the members are destroyed, so no worker still uses logic, controls or folder,
    // even when a failed ASSERT left the test early. Locals of a test body are gone by then: a
    // test whose workers use its locals must wait in its own body.
    ~DiscoveryTest() override { WaitForWorkers(); }

    // The click only starts the work; after the wait the rows, items and status are final, with
    // one lane or several.
    void Refresh() {
        logic.OnRefreshClicked();
        WaitForWorkers();
    }

    std::vector<RowCells> PluginRows() { return controls.Rows(Control::PluginList); }

    // The order of these members matters: logic is built from controls and the folder's path, so
    // it comes last and is destroyed first.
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
    // The leftover row shows that a refresh replaces the list: were it kept, there would be four
    // rows instead of three.
    controls.SetRows(Control::PluginList, {{"old"}});

    Refresh();

    const TextList searchOrder = InFileNameOrder(folder.path(), {".dll"});
    const std::vector<RowCells> rows = PluginRows();
    // An ASSERT, because the loop below uses each row's index in searchOrder, which has three
    // entries, and must not run past them.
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
    // A refresh leaves no plug-in chosen for batch mode, even though the drop-down has items.
    EXPECT_EQ(controls.CurrentIndex(Control::BatchPlugin), -1);
    EXPECT_EQ(controls.Status(), StatusText(status::kAllPluginsLoaded));
}

TEST_F(DiscoveryTest, AFolderWithoutPluginsGivesAnEmptyList) {
    const std::filesystem::path missing = folder.path() / "missing";
    // A missing folder beside the program counts as an empty one and ends with the normal status.
    // A missing folder chosen in the settings is reported as unreadable instead, as a later test
    // shows.
    for (const std::filesystem::path& where : {folder.path(), missing}) {
        SCOPED_TRACE(where.string());
        InMemoryControls window;
        window.SetRows(Control::PluginList, {{"old"}});
        WindowLogic logicThere(window, where.string());
        logicThere.OnRefreshClicked();
        // The window and its logic live for one pass of the loop only, so the workers must be done
        // before the pass ends.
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
            // Checks both directions at once: a failed file shows the failure text in every column
            // from API to deploy, and alpha.dll shows it in none.
            EXPECT_EQ(row[column] == failed, file != "alpha.dll") << "column " << column;
        }
        items.insert(row[kPluginColumnApi]);
    }
    EXPECT_EQ(PluginRows().size(), 3u);
    // A multiset, since both failures carry the same text and a plain set would merge them into
    // one.
    EXPECT_EQ(items, (std::multiset<Text>{"Alpha", failed, failed}));
    EXPECT_EQ(controls.Items(Control::BatchPlugin).size(), 3u);
}

// A file whose name GBK cannot hold is listed as a failure the user can see; it is never
// called, and deleting it says that it must be done by hand.
TEST_F(DiscoveryTest, AFileWhoseNameGbkCannotHoldIsListedAsALoadFailure) {
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    // The content is a working plug-in, so only the name can be the cause of the failure.
    CopyFixture("alpha.dll", folder.path(), "emoji😀.dll");

    Refresh();

    const std::vector<RowCells> rows = PluginRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][kPluginColumnApi], "Alpha");
    const RowCells& unnamable = rows[1];
    for (int column = kPluginColumnApi; column <= kPluginColumnDeploy; ++column) {
        EXPECT_EQ(unnamable[column], StatusText(status::kPluginLoadFailed)) << "column " << column;
    }
    EXPECT_EQ(unnamable[kPluginColumnFileName], "emoji?.dll");
    EXPECT_EQ(unnamable[kPluginColumnPath], "") << "no GBK path reaches the file";
    EXPECT_EQ(controls.Status(), StatusText(status::kAllPluginsLoaded));

    test::TempDir trash;
    controls.SetTrashFolder(trash.path().string());
    // A question would be answered with yes, so the file is still there only because the logic
    // refuses before it asks or deletes anything.
    controls.SetAnswer(true);
    controls.SetCurrentRow(Control::PluginList, 1);
    logic.OnDeleteClicked();
    EXPECT_TRUE(controls.Questions().empty());
    EXPECT_EQ(controls.Status(), StatusText(status::kUnnamableNotDeleted));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "emoji😀.dll"));
}

// Sets the file's modification time to noon of the given local day.
void SetModificationDay(const std::filesystem::path& file, int year, int month, int day) {
    std::tm noon{};
    // tm counts years from 1900 and months from 0, so 2024-03-05 becomes 124, 2 and 5.
    noon.tm_year = year - 1900;
    noon.tm_mon = month - 1;
    noon.tm_mday = day;
    noon.tm_hour = 12;
    // Lets mktime find out whether daylight saving time applies on that day. Noon leaves room on
    // both sides, so an hour's shift could not change the date.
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

    TextList searchOrder = InFileNameOrder(folder.path(), {".dll", ".sxcu"});
    // The file matches by its ending but gets no row, because image upload is its only
    // destination. NAMELESS.SXCU names the same destination beside URLShortener and stays in the
    // list.
    std::erase(searchOrder, (folder.path() / "images.sxcu").string());  // an image uploader
    const Text failed = StatusText(status::kPluginLoadFailed);
    const Text author = Gbk("描述文件");
    // Each entry holds the first five cells in column order; the loop below appends file name and
    // path. The dates of the two good description files are the modification days set above, as
    // their JSON has none.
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
        // at() throws for a file that has no entry, so a file added to this test's folder needs
        // one in the table too.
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
    // There is no wait before this check: the button must be off when the click handler returns,
    // not only when the workers are done. The fixture's destructor waits for them.
    EXPECT_FALSE(controls.IsEnabled(Control::ConfigureButton));
}

TEST_F(DiscoveryTest, AClickEnablesConfigureOnlyForARowThatNeedsItsFile) {
    const struct {
        const char* deploy;
        bool enabled;
    } cases[] = {{"true", true},  {"false", false}, {"", false},
                 {"True", false}, {"true ", false}, {nullptr, false}};
    for (const auto& c : cases) {
        // A null entry stands for the cell text of a failed JSON parse, which has to be converted
        // to GBK at run time.
        const Text deploy = c.deploy ? Text(c.deploy) : Gbk("JSON解析失败");
        SCOPED_TRACE(deploy);
        controls.ReplaceServices({test::FixtureEntry("A", deploy, "/p/a.dll")});
        // Starts from the opposite of the expected state, so a click that leaves the button alone
        // fails in every case.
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
        // Reads both counts as one step, so no other step can change the list or the drop-down
        // between them. Taken separately, they could differ although every refresh is correct.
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
        // 0 is the list before the first listing arrives and 6 a complete one; a count such as 3
        // or 12 would mean a partial or doubled listing.
        EXPECT_TRUE(rows == 0 || rows == kPlugins) << rows << " rows";
    }
    std::set<Text> paths;
    for (const RowCells& row : PluginRows()) {
        paths.insert(row[kPluginColumnPath]);
    }
    // Six distinct paths in six rows: together the two checks rule out both a missing plug-in and
    // a repeated one.
    EXPECT_EQ(paths.size(), kPlugins);
    EXPECT_EQ(PluginRows().size(), kPlugins);
}

// The title is what follows the last slash. A path that ends in a slash therefore has an empty
// title, one without a slash is returned whole, and a dot in a folder's name, as in
// "/opt/a.dll/noext", plays no part.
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

namespace brevix {
namespace {

using test::CopyFixture;

// Refresh and the page "设定": threads, the chosen folder, the switches.
class DiscoverySettingsTest : public DiscoveryTest {
  protected:
    // Replaces all settings at once: a field the caller did not set returns to its default, so
    // tests need not undo what an earlier pass chose.
    void Use(const PageSettings& settings) { controls.SetSettings(settings); }
    TextList Paths() {
        TextList paths;
        for (const RowCells& row : PluginRows()) {
            paths.push_back(row[kPluginColumnPath]);
        }
        return paths;
    }
};

TEST_F(DiscoverySettingsTest, AParallelRefreshListsInSearchOrderWithTheFailures) {
    for (int i = 0; i < 6; ++i) {
        CopyFixture("slowinfo.dll", folder.path(), "slow" + std::to_string(i) + ".dll");
    }
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    folder.Write("broken.dll", "not a library");
    const TextList searchOrder = InFileNameOrder(folder.path(), {".dll"});

    Refresh();  // one at a time
    // The one-lane result serves as the reference. With four lanes the slow plug-ins can finish
    // after files that come later in the order, yet the rows must be the same.
    const std::vector<RowCells> oneAtATime = PluginRows();
    PageSettings settings;
    settings.threads = 4;
    Use(settings);
    const size_t statusesBefore = controls.StatusHistory().size();
    Refresh();

    EXPECT_EQ(Paths(), searchOrder);
    EXPECT_EQ(PluginRows(), oneAtATime);
    EXPECT_EQ(controls.Items(Control::BatchPlugin).size(), searchOrder.size());
    // The list on the right is the same text repeated, so this asks for exactly one new status
    // from the parallel refresh and no other text at any time.
    EXPECT_EQ(controls.StatusHistory(),
              TextList(statusesBefore + 1, StatusText(status::kAllPluginsLoaded)));
    const auto broken =
        std::find(searchOrder.begin(), searchOrder.end(), (folder.path() / "broken.dll").string());
    // The file's place in the search order is also its row number, since the paths were compared
    // with that order above.
    EXPECT_EQ(PluginRows()[static_cast<size_t>(broken - searchOrder.begin())][kPluginColumnApi],
              StatusText(status::kPluginLoadFailed));
}

// A library whose loading never returns holds a refresh up for the listing's own short limit
// (1 s here; a shortening's 90 s before), one lane or several, and costs its own row only.
TEST_F(DiscoverySettingsTest, ALibraryWhoseLoadingNeverReturnsCostsItsRowOnly) {
    const test::ScopedEnv listingLimit("BREVIX_LISTING_TIMEOUT", "1");
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    std::filesystem::copy_file(BREVIX_HANG_IN_LOAD_LIBRARY, folder.path() / "hang.dll");
    // Named zeta.dll so that a working library comes after hang.dll in the order. With one lane
    // this shows that the refresh goes on past the one that hangs.
    CopyFixture("beta.dll", folder.path(), "zeta.dll");
    const Text failed = StatusText(status::kPluginLoadFailed);

    for (const int threads : {1, 4}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        PageSettings settings;
        settings.threads = threads;
        Use(settings);
        const auto start = std::chrono::steady_clock::now();
        Refresh();
        // Far beyond 1 s and starting runners on a slow machine, far below 90 s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(45));
        TextList apis;
        for (const RowCells& row : PluginRows()) {
            apis.push_back(row[kPluginColumnApi]);
        }
        EXPECT_EQ(apis, (TextList{"Alpha", failed, "Beta"}));
        EXPECT_EQ(controls.Status(), StatusText(status::kAllPluginsLoaded));
    }
}

TEST_F(DiscoverySettingsTest, AChosenFolderIsSearchedInsteadOfTheProgramsOwn) {
    // A working plug-in in the program's own folder: if a bad choice fell back to that folder,
    // alpha.dll would turn up in the list.
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");  // beside the "program"
    test::TempDir chosen;
    CopyFixture("beta.dll", chosen.path(), "beta.dll");
    const std::string aFile = chosen.Write("file", "not a folder").string();

    const struct {
        std::string folder;
        TextList paths;
    } cases[] = {
        {chosen.path().string(), {(chosen.path() / "beta.dll").string()}},
        {(chosen.path() / "missing").string(), {}},
        {aFile, {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        PageSettings settings;
        settings.customFolder = true;
        settings.folder = c.folder;
        Use(settings);
        Refresh();
        EXPECT_EQ(Paths(), c.paths) << "never a search elsewhere";
        // In this table an empty path list means that the folder could not be searched, so the
        // status names the folder. No case covers a readable folder without plug-ins.
        EXPECT_EQ(controls.Status(), c.paths.empty()
                                         ? StatusText(status::kFolderUnreadable) + c.folder
                                         : StatusText(status::kAllPluginsLoaded));
    }
    Use({});  // unchecked: the folder beside the program again
    Refresh();
    EXPECT_EQ(Paths(), TextList{(folder.path() / "alpha.dll").string()});
}

// The drop-down holds the switched-on plug-ins only, each item standing for
// its own row; a switch is remembered by file name and survives a refresh.
TEST_F(DiscoverySettingsTest, SwitchesKeepTheDropDownMappedToItsRows) {
    CopyFixture("alpha.dll", folder.path(), "alpha.dll");
    CopyFixture("beta.dll", folder.path(), "beta.dll");
    CopyFixture("gamma.dll", folder.path(), "gamma.dll");
    PageSettings settings;
    // Set before the first refresh, so the switch must come from the settings and not from a box
    // the user has clicked.
    settings.switchedOff = {"beta.dll"};
    Use(settings);
    Refresh();

    // Builds the expected items from the rows as listed. If they are Alpha, Beta, Gamma with Beta
    // off, the items are Alpha for row 0 and Gamma for row 2, so an item's index is not its row
    // number.
    const auto expectMapping = [&](const std::set<Text>& off) {
        const std::vector<RowCells> rows = PluginRows();
        const std::vector<bool> checks = controls.RowChecks(Control::PluginList);
        std::vector<DropDownItem> expected;
        for (size_t row = 0; row < rows.size(); ++row) {
            const bool on = !off.contains(rows[row][kPluginColumnFileName]);
            EXPECT_EQ(checks[row], on) << rows[row][kPluginColumnFileName];
            if (on) {
                expected.push_back({rows[row][kPluginColumnApi], static_cast<int>(row)});
            }
        }
        EXPECT_EQ(controls.MappedItems(Control::BatchPlugin), expected);
        EXPECT_EQ(controls.Settings().switchedOff, off);
    };
    expectMapping({"beta.dll"});

    // The user picks the last item, then switches Beta on and Alpha off.
    const int items = controls.ItemCount(Control::BatchPlugin);
    controls.SetCurrentIndex(Control::BatchPlugin, items - 1);
    // Remembers the row behind the choice, not the item's index, because the index may shift when
    // the drop-down is filled again.
    const int chosenRow = controls.ItemRow(Control::BatchPlugin, items - 1);
    // Finds the rows by file name, so the test does not depend on the order in which the plug-ins
    // are listed.
    for (int row = 0; row < 3; ++row) {
        const Text file = controls.CellText(Control::PluginList, row, kPluginColumnFileName);
        if (file == "alpha.dll" || file == "beta.dll") {
            controls.SetRowChecked(Control::PluginList, row, file == "beta.dll");
        }
    }
    // The boxes were changed directly in the controls. After this click the settings, the boxes
    // and the drop-down must agree again.
    logic.OnPluginListClicked();
    expectMapping({"alpha.dll"});
    const int current = controls.CurrentIndex(Control::BatchPlugin);
    // If the chosen plug-in was the one just switched off, its item is gone and nothing may be
    // chosen; otherwise the choice must still lead to the same row.
    if (controls.CellText(Control::PluginList, chosenRow, kPluginColumnFileName) != "alpha.dll") {
        EXPECT_EQ(controls.ItemRow(Control::BatchPlugin, current), chosenRow)
            << "the choice stays with its plug-in";
    } else {
        EXPECT_EQ(current, -1);
    }

    Refresh();
    expectMapping({"alpha.dll"});
}

}  // namespace
}  // namespace brevix
