// The window joined to its logic, with fixture plug-ins in a folder of their own: refresh,
// single and batch generation, configuration, as a user clicks them.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "ChildProcesses.h"
#include "FixtureFolder.h"
#include "GeneratePage.h"
#include "PluginPage.h"
#include "ProgramWindow.h"
#include "ReportList.h"
#include "WindowTestSupport.h"
#include "Workers.h"

namespace brevix::test {
namespace {

// Operates the window with clicks and reads back its lists, status line, clipboard and runner
// processes. Each test creates its plug-in folder before the window, so the window is destroyed
// first and the folder outlives it. Generation needs a refreshed plug-in list, and both refresh
// and generation work in the background, so the tests wait for their end before they read results.
// The helpers here collect drop-down entries and look up which process has a plug-in library
// mapped.
QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) {
        items << box.itemText(i);
    }
    return items;
}

// Whether a library from `folder` is mapped into the process `pid` ("self" for this one).
bool AnyLibraryLoadedFrom(const QString& folder, const QString& pid = QStringLiteral("self")) {
    // Linux lists each file mapped into a process in this file, with its full path.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    // A plain substring search, so any mapped file below the folder counts. If the file cannot be
    // opened, for instance because the process has just ended, the answer is false, the same as
    // for a process with nothing mapped.
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(folder.toUtf8());
}

// Whether any runner of this process (every child is one) has a library from `folder` mapped.
bool AnyRunnerLoadedFrom(const QString& folder) {
    for (const ProcessEntry& runner : ChildProcesses()) {
        if (AnyLibraryLoadedFrom(folder, QString::number(runner.pid))) {
            return true;
        }
    }
    return false;
}

// Refresh loads the plug-ins, in a runner process: never into the window's own.
TEST(ProgramWindow, StartLoadsNothingUntilRefresh) {
    FixtureFolder folder;
    ShownProgram shown(folder.LocalPath());
    // A refresh of its own would be queued by the window as it is shown: once whatever it
    // queued has run and no worker is left, nothing can load any more.
    ASSERT_TRUE(RunQueuedCalls(shown.window()));
    // qWaitFor keeps handling events while it waits, so calls that workers post to the window
    // still run.
    ASSERT_TRUE(QTest::qWaitFor([] { return !AnyWorkerRunning(); }, 30'000));
    EXPECT_FALSE(AnyRunnerLoadedFrom(folder.Path()));
    EXPECT_EQ(shown.window().PluginTab()->PluginList()->rowCount(), 0);
    ASSERT_TRUE(RefreshPluginList(shown.window()));
    // This relies on a runner that stays alive after the refresh with its libraries still mapped;
    // without it, the check on the window's own process below would prove little.
    EXPECT_TRUE(AnyRunnerLoadedFrom(folder.Path()));
    EXPECT_FALSE(AnyLibraryLoadedFrom(folder.Path()));
}

TEST(ProgramWindow, RefreshFillsTheListAndTheDropDownInTheSameOrder) {
    FixtureFolder folder;
    ShownProgram shown(folder.LocalPath());
    ASSERT_TRUE(RefreshPluginList(shown.window()));
    const ReportList& plugins = *shown.window().PluginTab()->PluginList();
    ASSERT_EQ(plugins.rowCount(), 3);
    // The names are compared with the drop-down in their original order and sorted only
    // afterwards, so the test demands that both orders agree without demanding a particular one.
    QStringList names = Column(plugins, 0);
    EXPECT_EQ(Items(*shown.window().GenerateTab()->BatchPlugin()), names);
    // Filling the drop-down must not choose a plug-in: -1 means no entry is selected.
    EXPECT_EQ(shown.window().GenerateTab()->BatchPlugin()->currentIndex(), -1);
    names.sort();
    EXPECT_EQ(names, QStringList({"Alpha", "Beta", "Gamma"}));
    for (int row = 0; row < plugins.rowCount(); ++row) {
        const QString file = plugins.CellText(row, 5);
        EXPECT_EQ(plugins.CellText(row, 0).toLower() + QStringLiteral(".dll"), file);
        // Alpha is the one fixture without configuration; the configure button and the answers in
        // the tests below depend on the same difference.
        EXPECT_EQ(plugins.CellText(row, 4),
                  plugins.CellText(row, 0) == QStringLiteral("Alpha") ? "false" : "true");
        EXPECT_EQ(plugins.CellText(row, 6), QDir(folder.Path()).filePath(file));
    }
}

// A name GBK cannot hold is shown, with "?" for what it cannot hold, as a load failure.
TEST(ProgramWindow, AFileWhoseNameGbkCannotHoldIsShownAsALoadFailure) {
    FixtureFolder folder;
    // A copy of a working plug-in, so only the name can make it fail. It is added before the
    // window exists and brings the list to 3 + 1 rows.
    ASSERT_TRUE(QFile::copy(QDir(folder.Path()).filePath("alpha.dll"),
                            QDir(folder.Path()).filePath(QStringLiteral("emoji😀.dll"))));
    ShownProgram shown(folder.LocalPath());
    ASSERT_TRUE(RefreshPluginList(shown.window()));  // says that all were loaded
    const ReportList& plugins = *shown.window().PluginTab()->PluginList();
    ASSERT_EQ(plugins.rowCount(), 4);
    EXPECT_EQ(plugins.CellText(3, 0), QStringLiteral("插件加载失败"));
    // The emoji takes two UTF-16 units but must give a single "?".
    EXPECT_EQ(plugins.CellText(3, 5), QStringLiteral("emoji?.dll"));
    EXPECT_EQ(plugins.CellText(3, 6), QString());
}

TEST(ProgramWindow, ConfigureFollowsTheClickedRowAndOpensItsConfigurationFile) {
    FixtureFolder folder;
    ShownProgram shown(folder.LocalPath());
    ASSERT_TRUE(RefreshPluginList(shown.window()));
    ReportList& plugins = *shown.window().PluginTab()->PluginList();
    QPushButton* configure = shown.window().PluginTab()->ConfigureButton();
    // The rows are looked up by name because the list's order is not fixed.
    const int beta = static_cast<int>(Column(plugins, 0).indexOf(QStringLiteral("Beta")));
    const int alpha = static_cast<int>(Column(plugins, 0).indexOf(QStringLiteral("Alpha")));

    // The click goes to the viewport, since visualRect gives the cell's place in viewport
    // coordinates.
    QTest::mouseClick(plugins.viewport(), Qt::LeftButton, Qt::NoModifier,
                      plugins.visualRect(plugins.model()->index(beta, 0)).center());
    EXPECT_TRUE(configure->isEnabled());
    QTest::mouseClick(configure, Qt::LeftButton);
    // Comparing the whole list also shows that one click opened exactly one thing.
    EXPECT_EQ(shown.opened,
              QStringList{QStringLiteral("file:") + QDir(folder.Path()).filePath("beta.ini")});

    QTest::mouseClick(plugins.viewport(), Qt::LeftButton, Qt::NoModifier,
                      plugins.visualRect(plugins.model()->index(alpha, 0)).center());
    EXPECT_FALSE(configure->isEnabled());
    QTest::mouseClick(plugins.viewport(), Qt::LeftButton, Qt::NoModifier,
                      plugins.visualRect(plugins.model()->index(beta, 0)).center());
    // Beta is selected again so that the button is enabled before the refresh; after Alpha it
    // would be disabled anyway and the last check would show nothing.
    EXPECT_TRUE(configure->isEnabled());
    // Refresh disables it at once.
    QTest::mouseClick(shown.window().PluginTab()->RefreshButton(), Qt::LeftButton);
    EXPECT_FALSE(configure->isEnabled());
}

TEST(ProgramWindow, GenerateBeforeAnyRefreshAsksForOne) {
    FixtureFolder folder;
    ShownProgram shown(folder.LocalPath());
    QTest::mouseClick(shown.window().GenerateTab()->GenerateButton(), Qt::LeftButton);
    // Read without waiting: the refusal has to be in the status line by the time the click
    // returns.
    EXPECT_EQ(shown.window().StatusText(), QStringLiteral("插件未加载，请刷新插件列表"));
    EXPECT_EQ(shown.window().GenerateTab()->Results()->rowCount(), 0);
}

TEST(ProgramWindow, SingleGenerationShortensTheFirstLineThroughEveryPlugin) {
    FixtureFolder folder;
    ShownProgram shown(folder.LocalPath());
    ASSERT_TRUE(RefreshPluginList(shown.window()));
    GeneratePage& page = *shown.window().GenerateTab();
    shown.window().Tabs()->setCurrentIndex(0);
    // The first line mixes characters GBK can hold with an emoji it cannot; the second line must
    // not appear in any answer.
    page.LongAddress()->setPlainText(QStringLiteral("http://long.example/路径?😀\nsecond line"));
    QTest::mouseClick(page.GenerateButton(), Qt::LeftButton);
    ASSERT_TRUE(shown.WaitForSingleRunEnd());

    const ReportList& plugins = *shown.window().PluginTab()->PluginList();
    const ReportList& results = *page.Results();
    EXPECT_EQ(Column(results, 0), Column(plugins, 0));
    // Only the emoji is percent-encoded, as its four UTF-8 bytes F0 9F 98 80, while 路径 arrives
    // unchanged.
    const QString address = QStringLiteral("http://long.example/路径?%F0%9F%98%80");
    for (int row = 0; row < results.rowCount(); ++row) {
        const QString service = results.CellText(row, 0);
        // The fixtures echo what they were called with: name, a 0 or 1, configuration path,
        // address. Alpha gives "Alpha|0||" and the address; Beta gives "Beta|1|", the path of
        // beta.ini, "|" and the address.
        const QString expected =
            service == QStringLiteral("Alpha")
                ? QStringLiteral("Alpha|0||") + address
                : service + QStringLiteral("|1|") +
                      QDir(folder.Path()).filePath(service.toLower() + ".ini") + "|" + address;
        EXPECT_EQ(results.CellText(row, 1), expected);
    }
}

TEST(ProgramWindow, BatchGenerationShortensEveryLineThroughTheChosenPlugin) {
    FixtureFolder folder;
    ShownProgram shown(folder.LocalPath());
    ASSERT_TRUE(RefreshPluginList(shown.window()));
    GeneratePage& page = *shown.window().GenerateTab();
    shown.window().Tabs()->setCurrentIndex(0);
    QTest::mouseClick(page.BatchSwitch(), Qt::LeftButton);

    // No plug-in chosen yet.
    page.LongAddress()->setPlainText(QStringLiteral("A\n\nB"));
    QTest::mouseClick(page.GenerateButton(), Qt::LeftButton);
    // Switching to batch mode leaves the drop-down without a choice, so the run is refused and no
    // row is written, although the text has lines to shorten.
    ASSERT_TRUE(shown.WaitForStatus(QStringLiteral("请选中需要批量生成短网址的接口")));
    EXPECT_EQ(page.Results()->rowCount(), 0);

    page.BatchPlugin()->setCurrentIndex(page.BatchPlugin()->findText(QStringLiteral("Alpha")));
    // Three lines, the middle one empty. Only "short:A" makes the fixture return an address; the
    // echoes for the empty line and for "B" are not addresses, which gives 1 success and 2
    // failures.
    page.LongAddress()->setPlainText(QStringLiteral("short:A\n\nB"));
    QTest::mouseClick(page.GenerateButton(), Qt::LeftButton);
    ASSERT_TRUE(shown.WaitForStatus(QStringLiteral("批量生成完毕：1 个成功，2 个失败")));
    ReportList& results = *page.Results();
    EXPECT_EQ(Column(results, 0), QStringList({"Alpha", "Alpha", "Alpha"}));
    // The empty line keeps its row, so results stay in step with the lines of the input.
    EXPECT_EQ(Column(results, 1), QStringList({"http://s.example/A", "Alpha|0||", "Alpha|0||B"}));

    // Each row knows the line it was made from: its tooltip shows it, "复制全部" copies it.
    EXPECT_EQ(results.ToolTipAt(0, 1), QStringLiteral("长网址：short:A"));
    EXPECT_EQ(results.ToolTipAt(1, 0), QString()) << "an empty line has nothing to show";
    EXPECT_EQ(results.ToolTipAt(2, 0), QStringLiteral("长网址：B"));
    shown.window().CopyAllResults();
    // One line per row, with service, long address and result separated by tabs. The empty input
    // line leaves an empty middle field, so the columns stay aligned when pasted into a table.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Alpha\tshort:A\thttp://s.example/A\n"
                             "Alpha\t\tAlpha|0||\n"
                             "Alpha\tB\tAlpha|0||B\n"));
}

}  // namespace
}  // namespace brevix::test
