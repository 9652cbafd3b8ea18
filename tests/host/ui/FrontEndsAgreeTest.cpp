// The window's batch mode and brevix-cli run on one shortening session: the same list gives
// the same results and the same history rows, whichever front end shortens it.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Charset.h"
#include "CliRun.h"
#include "GeneratePage.h"
#include "HistoryStore.h"
#include "PluginPage.h"
#include "ReportList.h"
#include "ServicePlaces.h"
#include "SettingsHome.h"
#include "SettingsPage.h"
#include "WindowTestSupport.h"

namespace brevix::test {
namespace {

// Every entry of the history at `path`, newest first, without its number and time.
std::vector<std::vector<std::string>> HistoryRows(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    const std::unique_ptr<history::HistoryStore> store = history::HistoryStore::Open(path, nullptr);
    if (!store) {
        return rows;
    }
    for (const history::HistoryEntry& entry :
         store->Search({}, -1, nullptr).value_or(std::vector<history::HistoryEntry>())) {
        rows.push_back({entry.service, entry.longUrl, entry.shortUrl});
    }
    return rows;
}

class FrontEndsAgree : public CliWithStandins {};

TEST_F(FrontEndsAgree, OneListGivesTheSameResultsAndHistoryInTheWindowAndOnTheCommandLine) {
    // Chinese, "&" and "%", an empty line (the window sends it too) and a text that is no
    // address (refused alike before any call).
    const std::vector<std::string> lines = {"http://a.example/?x=1&y=2&q=中文", "",
                                            "http://b.example/100%25", "not an address"};
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }

    // The window's batch mode, keeping its history in this process's data folder.
    std::vector<std::vector<std::string>> windowRows;
    {
        ShownProgram shown(Utf8ToLocal(Plugins()));
        MainWindow& window = shown.window();
        ASSERT_TRUE(RefreshPluginList(window, 60'000));
        window.Tabs()->setCurrentIndex(0);
        GeneratePage& generate = *window.GenerateTab();
        QTest::mouseClick(generate.BatchSwitch(), Qt::LeftButton);
        generate.BatchPlugin()->setCurrentIndex(
            generate.BatchPlugin()->findText(QStringLiteral("is.gd")));
        ASSERT_NE(generate.BatchPlugin()->currentIndex(), -1);
        generate.LongAddress()->setPlainText(QString::fromStdString(text));
        QTest::mouseClick(generate.GenerateButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return generate.Results()->rowCount() == static_cast<int>(lines.size()) &&
                       !AnyWorkerRunning();
            },
            60'000));
        for (int row = 0; row < generate.Results()->rowCount(); ++row) {
            windowRows.push_back({generate.Results()->CellText(row, 0).toStdString(),
                                  generate.Results()->CellText(row, 1).toStdString()});
        }
    }  // closing the window writes what its history still holds
    const std::string windowHistory = history::DefaultHistoryPath();

    // brevix-cli on the same list, its history in a data folder of its own.
    TempDir cliData;
    const Finished cli = RunCli({"--plugins", Plugins(), "--service", "is.gd"}, text,
                                {"XDG_DATA_HOME=" + cliData.path().string()});
    EXPECT_EQ(cli.status, 1) << cli.err;  // one address failed
    const std::vector<std::string> cliLines = Lines(cli.out);

    // brevix-cli reads no empty line; every other line gives the window's row.
    ASSERT_EQ(cliLines.size(), lines.size() - 1) << cli.out;
    size_t cliLine = 0;
    for (size_t line = 0; line < lines.size(); ++line) {
        SCOPED_TRACE(lines[line]);
        if (lines[line].empty()) {
            EXPECT_FALSE(IsShortAddress(windowRows[line][1]));
            continue;
        }
        const std::vector<std::string> fields = Fields(cliLines[cliLine++]);
        ASSERT_EQ(fields.size(), 3u);
        EXPECT_EQ(fields[0], windowRows[line][0]);
        EXPECT_EQ(fields[1], lines[line]);
        // A gist reads on the command line with the service's words after it; the window
        // keeps them in the row's tooltip.
        EXPECT_TRUE(fields[2] == windowRows[line][1] ||
                    fields[2].starts_with(windowRows[line][1] + "（"))
            << fields[2] << " / " << windowRows[line][1];
    }

    const auto rows = HistoryRows(windowHistory);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows, HistoryRows(cliData.path().string() + "/brevix/history.sqlite"));
    // The address as the user gave it, not as it travelled.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back()[1], lines[0]);
}

TEST_F(FrontEndsAgree, WithVerifyingOnTheWindowShowsWhereEachLinkLeads) {
    const std::string right = "http://a.example/?x=1&y=2";
    const std::string cut = "http://b.example/?standin-cut=1&z=2";
    const std::string dead = "http://c.example/?standin-dead=1";
    ShownProgram shown(Utf8ToLocal(Plugins()));
    MainWindow& window = shown.window();
    ASSERT_TRUE(RefreshPluginList(window, 60'000));
    window.Tabs()->setCurrentIndex(2);
    QTest::mouseClick(window.Settings()->VerifyLinks(), Qt::LeftButton);
    ASSERT_TRUE(window.Settings()->Values().verifyLinks);
    window.Tabs()->setCurrentIndex(0);
    GeneratePage& generate = *window.GenerateTab();
    QTest::mouseClick(generate.BatchSwitch(), Qt::LeftButton);
    generate.BatchPlugin()->setCurrentIndex(
        generate.BatchPlugin()->findText(QStringLiteral("is.gd")));
    generate.LongAddress()->setPlainText(QString::fromStdString(right + "\n" + cut + "\n" + dead));
    QTest::mouseClick(generate.GenerateButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return generate.Results()->rowCount() == 3 && !AnyWorkerRunning(); }, 60'000));
    EXPECT_TRUE(IsShortAddress(generate.Results()->CellText(0, 1).toStdString()));
    EXPECT_TRUE(generate.Results()->ToolTipAt(0, 1).contains(QStringLiteral("已验证")))
        << generate.Results()->ToolTipAt(0, 1).toStdString();
    // A wrong link is no result: the row says where it leads instead.
    EXPECT_EQ(generate.Results()->CellText(1, 1),
              QString::fromStdString("短网址指向别处：http://b.example/?standin-cut=1"));
    EXPECT_FALSE(generate.Results()->ToolTipAt(1, 1).contains(QStringLiteral("验证")));
    // A dead one neither.
    EXPECT_EQ(generate.Results()->CellText(2, 1), QStringLiteral("短网址无效：HTTP 404"));
    ForgetSettings();  // the switch stays with this test
}

}  // namespace
}  // namespace brevix::test
