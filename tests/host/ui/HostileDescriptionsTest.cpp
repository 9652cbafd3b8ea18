// Description files that answer junk, read out of bounds, run away or hang, and named pipes in
// the plug-in folder, beside good services in the real window: each costs its own row, the
// window lives on and the next call is fine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <chrono>
#include <fstream>
#include <optional>

#include "FixtureFolder.h"
#include "GeneratePage.h"
#include "LoopbackServer.h"
#include "PluginHost.h"
#include "PluginPage.h"
#include "ProgramWindow.h"
#include "ReportList.h"
#include "WindowTestSupport.h"
#include "Workers.h"

namespace brevix::test {
namespace {

using namespace std::chrono_literals;

// Name to text for the rows of `list`; rows that share a name are counted under it too.
QMap<QString, QString> ByName(const ReportList& list, int column, QMap<QString, int>* count) {
    QMap<QString, QString> cells;
    for (int row = 0; row < list.rowCount(); ++row) {
        // insert replaces the text of a name met before, so among rows that share a name the last
        // one's text stays. Only the count still shows how many there were: the two pipes end as
        // one key with a count of 2.
        cells.insert(list.CellText(row, 0), list.CellText(row, column));
        if (count != nullptr) {
            ++(*count)[list.CellText(row, 0)];
        }
    }
    return cells;
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

class HostileDescriptions : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        // rfind from position 0 matches at the front of the path or not at all. A path that fits
        // none of the three prefixes, such as /stall, falls through to a reply that never comes.
        server_.SetHandler([](const RecordedRequest& request) {
            if (request.target.rfind("/good", 0) == 0) {
                return CannedReply(200, R"({"u":"https://s.example/good"})");
            }
            if (request.target.rfind("/html", 0) == 0) {
                return CannedReply(200, "<!DOCTYPE html>\n<html><body>Hello</body></html>");
            }
            if (request.target.rfind("/big", 0) == 0) {
                return CannedReply(200, std::string(7 << 20, 'x'));
            }
            CannedReply stall;
            stall.neverAnswer = true;
            return stall;
        });
        Write("good.sxcu", "Good", "/good", "{json:u}");
        Write("junk.sxcu", "Junk", "/html", "https://s.example/{json:u}");
        // The pattern has a single group, while the number asked for lies far beyond it and beyond
        // what 32 bits can hold.
        Write("group.sxcu", "Group", "/good", "{regex:(.)|200901768256}");
        // A small file that asks for a huge text: 4000 placeholders times a 7 MiB reply would come
        // to about 27 GiB if expanded in full.
        Write("bomb.sxcu", "Bomb", "/big", Repeated("{response}", 4000));
        Write("slow.sxcu", "Slow", "/stall", "{json:u}");
        const std::string folder = folder_.Path().toStdString();
        // Opening a named pipe for reading blocks until someone opens it for writing, and nothing
        // here does. Like the descriptions, the pipes must lie in the folder before the window is
        // created below.
        ASSERT_EQ(mkfifo((folder + "/x.sxcu").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo((folder + "/y.dll").c_str(), 0600), 0);
        // Only the stalling description has a short limit of its own.
        SetCallTimeLimitFor("slow.sxcu", 1s);
        shown_.emplace(folder_.LocalPath());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
    // The window goes first, while the service and the folder it works with still exist. The time
    // limit is not held by the fixture, so it has to be lifted by hand.
    void TearDown() override {
        shown_.reset();
        SetCallTimeLimitFor("slow.sxcu", std::nullopt);
    }

    void Write(const std::string& file, const std::string& name, const std::string& path,
               const std::string& result) {
        // The arguments go into the JSON unescaped, so they must hold no quote or backslash. The
        // stream is a temporary that closes at the end of the statement, so the file is complete
        // on return.
        std::ofstream(folder_.Path().toStdString() + "/" + file)
            << R"({"Version":"14.0.0","Name":")" << name
            << R"(","DestinationType":"URLShortener","RequestMethod":"GET","RequestURL":")"
            << server_.BaseUrl() << path << R"(","URL":")" << result << R"("})";
    }

    MainWindow& window() { return shown_->window(); }
    QMap<QString, QString> Generate() {
        window().Tabs()->setCurrentIndex(0);
        GeneratePage& page = *window().GenerateTab();
        page.LongAddress()->setPlainText(QStringLiteral("http://a.example/long"));
        QTest::mouseClick(page.GenerateButton(), Qt::LeftButton);
        // Not ASSERT: a fatal assertion cannot stand in a function that returns a value.
        EXPECT_TRUE(WaitForSingleRunEnd(window()));
        return ByName(*page.Results(), 1, nullptr);
    }

    LoopbackServer server_;
    FixtureFolder folder_;  // alpha, beta and gamma beside the descriptions
    std::optional<ShownProgram> shown_;
};

TEST_F(HostileDescriptions, EachCostsItsOwnRowAndTheWindowLivesOn) {
    ASSERT_TRUE(RefreshPluginList(window()));
    QMap<QString, int> rows;
    ByName(*window().PluginTab()->PluginList(), 1, &rows);
    const QString loadFailed = QStringLiteral("插件加载失败");
    EXPECT_EQ(rows.keys(), QStringList({"Alpha", "Beta", "Bomb", "Gamma", "Good", "Group", "Junk",
                                        "Slow", loadFailed}));
    EXPECT_EQ(rows.value(loadFailed), 2) << "the two named pipes";

    // The second round shows that the failures of the first left nothing behind that spoils a
    // later call.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const QMap<QString, QString> answers = Generate();
        EXPECT_EQ(answers.value("Good"), "https://s.example/good");
        EXPECT_EQ(answers.value("Alpha"), "Alpha|0||http://a.example/long");
        EXPECT_EQ(answers.value("Junk"),
                  QStringLiteral("服务未返回短网址（未找到 {json:u}）：<!DOCTYPE html>…"));
        EXPECT_EQ(answers.value("Group"), QStringLiteral("正则表达式无效：(.)"));
        EXPECT_EQ(answers.value("Bomb"), QStringLiteral("描述文件过于复杂"));
        EXPECT_EQ(answers.value("Slow"), QStringLiteral("插件无响应"));
        // Eight named services and the two pipes: a failed load keeps its row in the results as
        // well.
        EXPECT_EQ(window().GenerateTab()->Results()->rowCount(), 10);
    }
    // The workers get up to 30 seconds to end before TearDown takes the window away.
    ASSERT_TRUE(QTest::qWaitFor([] { return !AnyWorkerRunning(); }, 30'000));
}

}  // namespace
}  // namespace brevix::test
