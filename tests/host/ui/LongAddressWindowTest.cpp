// What the window sends of the long-address box, in single and batch mode: a line of chat gives
// its one address, and text that is no address reaches no service. A description file points
// at a recording loopback service, beside the fixture libraries.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <fstream>
#include <optional>

#include "FixtureFolder.h"
#include "GeneratePage.h"
#include "LoopbackServer.h"
#include "ProgramWindow.h"
#include "ReportList.h"
#include "WindowTestSupport.h"

namespace brevix::test {
namespace {

class LongAddressWindow : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        server_.SetReply(CannedReply(200, "https://s.example/made"));
        // There is no "URL" entry, and the tests expect the whole reply body as the short address.
        // The parameter becomes the query of the GET request, with the input percent-encoded.
        std::ofstream(folder_.Path().toStdString() + "/kw.sxcu")
            << R"({"Version":"14.0.0","Name":"Kw","DestinationType":"URLShortener",)"
            << R"("RequestMethod":"GET","RequestURL":")" << server_.BaseUrl()
            << R"(/api","Parameters":{"url":"{input}"}})";
        shown_.emplace(folder_.LocalPath());
        // Reloads the list, so that Kw is known as a service before a test presses the button.
        ASSERT_TRUE(RefreshPluginList(window()));
        window().Tabs()->setCurrentIndex(0);
    }
    void TearDown() override { shown_.reset(); }

    MainWindow& window() { return shown_->window(); }
    GeneratePage& page() { return *window().GenerateTab(); }
    ReportList& results() { return *page().Results(); }

    // Generates from `text` and waits for the status line to read `status`.
    bool Generate(const QString& text, const QString& status) {
        // Serves the batch test, whose end is known by its closing status text. The text waited
        // for must differ from the one already shown, or the wait would end at once.
        page().LongAddress()->setPlainText(text);
        QTest::mouseClick(page().GenerateButton(), Qt::LeftButton);
        return WaitForStatus(window(), status, 60'000);
    }

    LoopbackServer server_;
    FixtureFolder folder_;  // alpha, beta and gamma beside the description
    std::optional<ShownProgram> shown_;
};

TEST_F(LongAddressWindow, SingleModeRefusesTextThatIsNoAddressAndTakesTheAddressOfAChatLine) {
    // The first text shows that an address on a later line does not rescue a first line without
    // one; the last, that two addresses on one line are refused rather than one being picked.
    for (const QString& text :
         {QStringLiteral("hello world\nhttp://second.example/"), QStringLiteral("请帮我缩短一下"),
          QStringLiteral("/home/user/list.txt"),
          QStringLiteral("https://a.example/ 和 https://b.example/")}) {
        SCOPED_TRACE(text.toStdString());
        page().LongAddress()->setPlainText(text);
        window().ShowStatus(QString());  // the end of the run before does not count
        QTest::mouseClick(page().GenerateButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitForSingleRunEnd(window(), 60'000));
        // Without rows the loop over the cells would pass without checking anything.
        ASSERT_GT(results().rowCount(), 1);
        EXPECT_EQ(
            window().StatusText(),
            QStringLiteral("网址已全部生成完毕：0 个成功，%1 个失败").arg(results().rowCount()));
        for (const QString& cell : Column(results(), 1)) {
            EXPECT_EQ(cell, QStringLiteral("网址无效"));
        }
    }
    // The service keeps its record for the whole test, so four silent runs here are also what
    // makes the count of exactly one request below meaningful.
    EXPECT_TRUE(server_.Requests().empty()) << server_.LastRequest().target;

    page().LongAddress()->setPlainText(QStringLiteral("看这个 https://example.com/a"));
    window().ShowStatus(QString());
    QTest::mouseClick(page().GenerateButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForSingleRunEnd(window(), 60'000));
    // Just the end is compared, because the text before it counts successes and failures, which
    // depend on the other services too.
    EXPECT_TRUE(window().StatusText().endsWith(
        QStringLiteral("，第 1 行只取其中的网址：https://example.com/a")))
        << window().StatusText().toStdString();
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_EQ(server_.LastRequest().target, "/api?url=https%3A%2F%2Fexample.com%2Fa");
    // indexOf gives -1 for a missing name, so the row is checked before it is used.
    const int kw = static_cast<int>(Column(results(), 0).indexOf(QStringLiteral("Kw")));
    ASSERT_GE(kw, 0);
    EXPECT_EQ(results().CellText(kw, 1), QStringLiteral("https://s.example/made"));
    EXPECT_EQ(results().ToolTipAt(kw, 1), QStringLiteral("长网址：https://example.com/a"));
}

TEST_F(LongAddressWindow, BatchModeSendsOnlyTheLinesThatCanBeAddresses) {
    QTest::mouseClick(page().BatchSwitch(), Qt::LeftButton);
    page().BatchPlugin()->setCurrentIndex(page().BatchPlugin()->findText(QStringLiteral("Kw")));
    // findText gives -1 when Kw did not load, and selecting -1 clears the box. Stopping here keeps
    // that from looking like a failed run.
    ASSERT_NE(page().BatchPlugin()->currentIndex(), -1);
    ASSERT_TRUE(Generate(QStringLiteral("hello world\n看这个 https://example.com/b，很好\n"
                                        "/home/user/list.txt\nexample.com/c"),
                         QStringLiteral("批量生成完毕：2 个成功，2 个失败，第 2 行只取其中的网址："
                                        "https://example.com/b")));
    // The rows stand in the order of the lines, failed ones included, so row 1 below is the second
    // line.
    EXPECT_EQ(Column(results(), 1), QStringList({"网址无效", "https://s.example/made", "网址无效",
                                                 "https://s.example/made"}));
    ASSERT_EQ(server_.Requests().size(), 2u);
    EXPECT_EQ(server_.Requests()[0].target, "/api?url=https%3A%2F%2Fexample.com%2Fb");
    // The bare host goes out as typed, with no scheme put in front.
    EXPECT_EQ(server_.Requests()[1].target, "/api?url=example.com%2Fc");
    EXPECT_EQ(results().ToolTipAt(1, 1), QStringLiteral("长网址：https://example.com/b"));
}

}  // namespace
}  // namespace brevix::test
