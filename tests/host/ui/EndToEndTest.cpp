// The shipped plug-ins in the real window, against the loopback stand-ins of the three
// services: refresh lists them, single and batch generation give their short addresses.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <memory>

#include "Charset.h"
#include "GeneratePage.h"
#include "PluginPage.h"
#include "ProgramWindow.h"
#include "ReportList.h"
#include "SettingsHome.h"
#include "StandinWindow.h"
#include "TempDir.h"
#include "TextSearch.h"
#include "WebRequest.h"
#include "WindowTestSupport.h"
#include "Workers.h"

namespace brevix::test {
namespace {

// The part of a short address after its last "/": the stand-ins give one long address the
// same code whichever service is asked.
QString Code(const QString& shortAddress) {
    return shortAddress.section(QLatin1Char('/'), -1);
}

// Where a short address of the stand-ins leads: the Location of its redirect.
std::string Destination(const QString& shortAddress) {
    Text replyHeaders;
    WebRequest(Utf8ToLocal(shortAddress.toStdString()), 0, {}, nullptr, nullptr, nullptr,
               &replyHeaders, true);
    return TextBetween(replyHeaders, "Location: ", "\r\n");
}

// The shipped libraries with demo keys, in a folder of each case's own.
class EndToEnd : public StandinWindow {
  protected:
    void SetUp() override {
        for (const char* name : {"tern.dll", "plover.dll", "gannet.dll"}) {
            folder_.Copy(std::string(BREVIX_PLUGIN_DIR "/") + name, name);
        }
        folder_.Write("plover.ini", "[配置]\nkey=demo-key\n");
        folder_.Write("gannet.ini", "[配置]\nkey=demo-key\n");
        Show(folder_.path());
    }

  private:
    TempDir folder_;
};

TEST_F(EndToEnd, RefreshListsTheShippedPluginsInTheListAndTheDropDown) {
    Refresh();
    const ReportList& plugins = *window().PluginTab()->PluginList();
    QStringList names = Column(plugins, 0);
    QStringList items;
    for (int i = 0; i < generate().BatchPlugin()->count(); ++i) {
        items << generate().BatchPlugin()->itemText(i);
    }
    EXPECT_EQ(items, names);
    names.sort();
    EXPECT_EQ(names, QStringList({"Gannet", "Plover", "Tern"}));
    for (int row = 0; row < plugins.rowCount(); ++row) {
        const bool needsKey = plugins.CellText(row, 0) != QStringLiteral("Tern");
        EXPECT_EQ(plugins.CellText(row, 4), needsKey ? "true" : "false") << row;
    }
}

TEST_F(EndToEnd, SingleGenerationShortensTheAddressWholeThroughEveryService) {
    Refresh();
    generate().LongAddress()->setPlainText(
        QStringLiteral("http://a.example/?x=1&y=2&q=中文\nhttp://second.example/"));
    QTest::mouseClick(generate().GenerateButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForStatus(QStringLiteral("网址已全部生成完毕")));

    const ReportList& results = *generate().Results();
    ASSERT_EQ(Column(results, 0), Column(*window().PluginTab()->PluginList(), 0));
    const QString loopback = QStringLiteral("://127.0.0.1:");
    for (int row = 0; row < results.rowCount(); ++row) {
        const QString answer = results.CellText(row, 1);
        const bool secure = results.CellText(row, 0) == QStringLiteral("Gannet");
        EXPECT_TRUE(answer.startsWith((secure ? "https" : "http") + loopback))
            << answer.toStdString();
        EXPECT_TRUE(answer.contains(QStringLiteral("/s/"))) << answer.toStdString();
        // Every service saw the same long address, "&" and Chinese included.
        EXPECT_EQ(Code(answer), Code(results.CellText(0, 1))) << answer.toStdString();
    }
    // And that address is the whole first line: the short address leads back to it.
    EXPECT_EQ(Destination(results.CellText(0, 1)),
              "http://a.example/?x=1&y=2&q=%E4%B8%AD%E6%96%87");
}

TEST_F(EndToEnd, BatchGenerationShortensEveryLineThroughTheChosenService) {
    Refresh();
    QTest::mouseClick(generate().BatchSwitch(), Qt::LeftButton);
    QComboBox& choice = *generate().BatchPlugin();
    choice.setCurrentIndex(choice.findText(QStringLiteral("Gannet")));
    generate().LongAddress()->setPlainText(
        QStringLiteral("http://one.example/\nhttp://two.example/"));
    QTest::mouseClick(generate().GenerateButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return generate().Results()->rowCount() == 2 && !AnyWorkerRunning(); }, 60'000));

    const ReportList& results = *generate().Results();
    EXPECT_EQ(Column(results, 0), QStringList({"Gannet", "Gannet"}));
    for (const QString& answer : Column(results, 1)) {
        EXPECT_TRUE(answer.startsWith(QStringLiteral("https://127.0.0.1:")))
            << answer.toStdString();
    }
    EXPECT_NE(Code(results.CellText(0, 1)), Code(results.CellText(1, 1)));
}

}  // namespace
}  // namespace brevix::test

int main(int argc, char* argv[]) {
    const brevix::test::SettingsHome home;
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
