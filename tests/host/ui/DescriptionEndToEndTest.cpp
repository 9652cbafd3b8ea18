// The shipped description files in the real window, pointed at the loopback stand-ins of
// their services (as the demo does): refresh lists them beside a library, single and batch
// generation give their short addresses.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Charset.h"
#include "GeneratePage.h"
#include "PluginPage.h"
#include "ProgramWindow.h"
#include "ReportList.h"
#include "StandinWindow.h"
#include "TempDir.h"
#include "WindowTestSupport.h"
#include "Workers.h"

namespace brevix::test {
namespace {

// How many description files the build ships beside the libraries.
size_t ShippedDescriptions() {
    // Looks only at the folder itself, not at folders inside it, and matches the extension
    // exactly, case included. A missing folder throws and so fails the test that asked.
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BREVIX_PLUGIN_DIR)) {
        count += entry.path().extension() == ".sxcu" ? 1 : 0;
    }
    return count;
}

class DescriptionEndToEnd : public StandinWindow {
  protected:
    void SetUp() override { Show(DescriptionFolder()); }

    // Goes by the file name in column 5 of the plug-in list. The tests also pass it row numbers of
    // the results, which works because a single run gives one result row per plug-in in the same
    // order.
    bool IsDescriptionRow(int row) {
        return plugins().CellText(row, 5).endsWith(QStringLiteral(".sxcu"));
    }
};

TEST_F(DescriptionEndToEnd, RefreshListsEveryShippedDescriptionBesideTheLibrary) {
    // Without this lower bound, an empty build folder would let the final count pass as 0 equal to
    // 0.
    ASSERT_GE(ShippedDescriptions(), 4u) << "is.gd, v.gd, da.gd and TinyURL at least";
    Refresh();
    size_t descriptions = 0;
    QStringList names;
    for (int row = 0; row < plugins().rowCount(); ++row) {
        names << plugins().CellText(row, 0);
        // Any row that comes from no description file has to be the one library, Tern; it is left
        // out of the count and of the checks below.
        if (!IsDescriptionRow(row)) {
            EXPECT_EQ(plugins().CellText(row, 0), QStringLiteral("Tern"));
            continue;
        }
        ++descriptions;
        SCOPED_TRACE(plugins().CellText(row, 5).toStdString());
        EXPECT_NE(plugins().CellText(row, 0), QStringLiteral("插件加载失败"));
        EXPECT_FALSE(plugins().CellText(row, 0).isEmpty());
        EXPECT_EQ(plugins().CellText(row, 3), QStringLiteral("描述文件"));
        EXPECT_EQ(plugins().CellText(row, 4), QStringLiteral("true"));
        // fromString gives an invalid date when the text doesn't fit the pattern, so 2024.02.30
        // fails here just as an empty cell does.
        EXPECT_TRUE(
            QDate::fromString(plugins().CellText(row, 2), QStringLiteral("yyyy.MM.dd")).isValid());
    }
    // Every shipped service has a stand-in, so every one was copied and is listed.
    EXPECT_EQ(descriptions, ShippedDescriptions());
    // The drop-down must hold the same names in the same order as the list, since the batch test
    // uses a list row directly as the drop-down index.
    QStringList items;
    for (int i = 0; i < generate().BatchPlugin()->count(); ++i) {
        items << generate().BatchPlugin()->itemText(i);
    }
    EXPECT_EQ(items, names);
}

TEST_F(DescriptionEndToEnd, SingleGenerationGivesAShortAddressFromEveryService) {
    Refresh();
    // The address holds "&", "#" and Chinese, which have a meaning of their own or need escaping
    // inside a query: passed on raw, it could be cut at the first "&" and get another code.
    generate().LongAddress()->setPlainText(QStringLiteral("http://a.example/?x=1&y=2&q=中文#top"));
    QTest::mouseClick(generate().GenerateButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window().StatusText() == QStringLiteral("网址已全部生成完毕"); }, 60'000));

    const ReportList& results = *generate().Results();
    // Has to hold before the loop, which compares the two lists row by row.
    ASSERT_EQ(results.rowCount(), plugins().rowCount());
    const QString code = results.CellText(0, 1).section(QLatin1Char('/'), -1);
    for (int row = 0; row < results.rowCount(); ++row) {
        const QString answer = results.CellText(row, 1);
        EXPECT_EQ(results.CellText(row, 0), plugins().CellText(row, 0));
        // The scheme tells the two kinds apart: descriptions must answer with https, the library
        // with plain http.
        EXPECT_TRUE(answer.startsWith(IsDescriptionRow(row) ? QStringLiteral("https://127.0.0.1:")
                                                            : QStringLiteral("http://127.0.0.1:")))
            << results.CellText(row, 0).toStdString() << ": " << answer.toStdString();
        // Every service was given the same long address, whole.
        EXPECT_EQ(answer.section(QLatin1Char('/'), -1), code) << answer.toStdString();
    }
}

TEST_F(DescriptionEndToEnd, AServiceUnderMaintenanceShowsTheGistAndItsWordsInTheTooltip) {
    Refresh();
    generate().LongAddress()->setPlainText(QStringLiteral("http://down.invalid/"));
    QTest::mouseClick(generate().GenerateButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForSingleRunEnd(window(), 60'000));

    const ReportList& results = *generate().Results();
    // Counts the services found by name. If one of them were missing from the results, its checks
    // would be skipped silently and only the final count would show it.
    int checked = 0;
    for (int row = 0; row < results.rowCount(); ++row) {
        const QString service = results.CellText(row, 0);
        const QString tip = results.ToolTipAt(row, 1);
        if (service == QStringLiteral("is.gd")) {
            ++checked;
            EXPECT_EQ(results.CellText(row, 1), QStringLiteral("服务正在维护"));
            // The cell has room for the gist alone, so the service's own words and the long
            // address must both be found in the tooltip.
            EXPECT_TRUE(tip.contains(QStringLiteral("Error: The service is down for maintenance")))
                << tip.toStdString();
            EXPECT_TRUE(tip.contains(QStringLiteral("长网址：http://down.invalid/")))
                << tip.toStdString();
        } else if (service == QStringLiteral("TinyURL")) {
            ++checked;
            // Words that say nothing known stay as they came.
            EXPECT_EQ(results.CellText(row, 1), QStringLiteral("服务出错（HTTP 503）：Error"));
        }
    }
    EXPECT_EQ(checked, 2);
}

TEST_F(DescriptionEndToEnd, BatchGenerationThroughADescription) {
    Refresh();
    int chosen = -1;
    // Takes the first description row and stops there; -1 means none was found, which the
    // assertion below turns into a failure before the value is used as an index.
    for (int row = 0; row < plugins().rowCount() && chosen == -1; ++row) {
        chosen = IsDescriptionRow(row) ? row : -1;
    }
    ASSERT_NE(chosen, -1);
    QTest::mouseClick(generate().BatchSwitch(), Qt::LeftButton);
    generate().BatchPlugin()->setCurrentIndex(chosen);
    generate().LongAddress()->setPlainText(
        QStringLiteral("http://one.example/\nhttp://two.example/"));
    QTest::mouseClick(generate().GenerateButton(), Qt::LeftButton);
    // Both conditions are needed: the second row may be there while a worker is still running, and
    // no worker runs before the first one starts.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return generate().Results()->rowCount() == 2 && !AnyWorkerRunning(); }, 60'000));

    const ReportList& results = *generate().Results();
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(results.CellText(row, 0), plugins().CellText(chosen, 0));
        EXPECT_TRUE(results.CellText(row, 1).startsWith(QStringLiteral("https://127.0.0.1:")))
            << results.CellText(row, 1).toStdString();
    }
    // Two different long addresses must not share a short one, as they would if one line had been
    // sent twice.
    EXPECT_NE(results.CellText(0, 1), results.CellText(1, 1));
}

}  // namespace
}  // namespace brevix::test
