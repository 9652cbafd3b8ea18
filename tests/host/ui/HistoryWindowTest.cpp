// The history in the real window: short addresses made are kept (failures are not), found
// again on the page "历史" across a restart, deleted, cleared, left out when switched off, and
// a broken history costs the history, never a result.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FixtureFolder.h"
#include "GeneratePage.h"
#include "HistoryPage.h"
#include "HistoryStore.h"
#include "SettingsPage.h"
#include "WindowTestSupport.h"

namespace brevix::test {
namespace {

// alpha, beta and gamma answer with a text that is no address; echo answers "raw:ADDRESS"
// with ADDRESS, a short address.
class HistoryWindow : public testing::Test {
  protected:
    void SetUp() override {
        // Every test starts without a history.
        const QString path = QString::fromStdString(history::DefaultHistoryPath());
        for (const QString& file :
             {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
            QFile::remove(file);
        }
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVIX_MISBEHAVING_FIXTURE_DIR "/fixture_echo.dll"),
                                folder_.Path() + QStringLiteral("/echo.dll")));
    }

    // Shortens `longUrl` through every plug-in and waits until every result is written.
    static void Generate(ShownProgram& shown, const QString& longUrl) {
        ASSERT_TRUE(RefreshPluginList(shown.window()));
        shown.window().Tabs()->setCurrentIndex(0);
        shown.window().GenerateTab()->LongAddress()->setPlainText(longUrl);
        QTest::mouseClick(shown.window().GenerateTab()->GenerateButton(), Qt::LeftButton);
        ASSERT_TRUE(shown.WaitForSingleRunEnd());
        shown.window().FlushHistory();
    }
    // The page "历史" shown with `search` typed: its short addresses, top to bottom.
    static QStringList Found(ShownProgram& shown, const QString& search = QString()) {
        shown.window().Tabs()->setCurrentWidget(shown.window().History());
        shown.window().History()->SearchBox()->setText(search);
        return Column(*shown.window().History()->Entries(), HistoryPage::kColumnShort);
    }

    FixtureFolder folder_;
};

TEST_F(HistoryWindow, KeepsEveryShortAddressMadeAcrossARestart) {
    {
        ShownProgram shown(folder_.LocalPath());
        Generate(shown, QStringLiteral("raw:http://s.example/one"));
        Generate(shown, QStringLiteral("raw:http://s.example/two"));
        EXPECT_EQ(Found(shown), QStringList({"http://s.example/two", "http://s.example/one"}))
            << "only Echo's answers are short addresses; newest first";
    }
    ShownProgram shown(folder_.LocalPath());
    EXPECT_EQ(Found(shown, QStringLiteral("ONE")), QStringList({"http://s.example/one"}));
    EXPECT_TRUE(shown.window().History()->SearchBox()->isClearButtonEnabled())
        << "made when the page is first shown";
    EXPECT_EQ(Found(shown, QStringLiteral("Echo")).size(), 2);
    EXPECT_EQ(Found(shown, QStringLiteral("raw:http")).size(), 2) << "the long address";
    EXPECT_EQ(Found(shown, QStringLiteral("nowhere")), QStringList());

    // The menu works on the selected row.
    HistoryPage& page = *shown.window().History();
    Found(shown);
    page.Entries()->selectRow(0);
    emit page.copyChosen();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://s.example/two"));
    emit page.openChosen();
    EXPECT_EQ(shown.opened, QStringList({"http://s.example/two"}));
    QuestionAnswerer yes(true);
    emit page.deleteChosen();
    EXPECT_EQ(shown.window().StatusText(), QStringLiteral("记录已删除"));
    EXPECT_EQ(Found(shown), QStringList({"http://s.example/one"}));
}

TEST_F(HistoryWindow, DeletingAsksFirstAndThePageSaysHowManyMatch) {
    ShownProgram shown(folder_.LocalPath());
    Generate(shown, QStringLiteral("raw:http://s.example/one"));
    Generate(shown, QStringLiteral("raw:http://s.example/two"));
    HistoryPage& page = *shown.window().History();
    const auto count = [&page] { return page.CountLabel()->text(); };
    ASSERT_EQ(Found(shown).size(), 2);
    EXPECT_EQ(count(), QStringLiteral("共 2 条"));
    EXPECT_EQ(Found(shown, QStringLiteral("two")).size(), 1);
    EXPECT_EQ(count(), QStringLiteral("共 1 条"));

    // No match: the page says so, and a later search that matches takes the word back.
    EXPECT_EQ(Found(shown, QStringLiteral("nowhere")), QStringList());
    EXPECT_EQ(count(), QStringLiteral("共 0 条"));
    EXPECT_EQ(shown.window().StatusText(), QStringLiteral("没有匹配的记录"));
    Found(shown, QStringLiteral("one"));
    EXPECT_NE(shown.window().StatusText(), QStringLiteral("没有匹配的记录"));

    // A slip of the mouse costs nothing: "No" keeps the entry.
    Found(shown);
    page.Entries()->selectRow(0);
    {
        QuestionAnswerer no(false);
        emit page.deleteChosen();
        EXPECT_EQ(no.Asked(), QStringList({"删除这条记录？"}));
    }
    EXPECT_EQ(Found(shown).size(), 2);
    page.Entries()->selectRow(0);
    QuestionAnswerer yes(true);
    emit page.deleteChosen();
    EXPECT_EQ(yes.Asked(), QStringList({"删除这条记录？"}));
    EXPECT_EQ(Found(shown), QStringList({"http://s.example/one"}));
    EXPECT_EQ(count(), QStringLiteral("共 1 条"));
}

TEST_F(HistoryWindow, ScrolledToItsEndThePageShowsTheNextOlderEntries) {
    {
        std::string problem;
        const auto store = history::HistoryStore::Open(history::DefaultHistoryPath(), &problem);
        ASSERT_TRUE(store) << problem;
        std::vector<history::HistoryEntry> entries;
        for (int i = 0; i < 2500; ++i) {
            const std::string number = std::to_string(i);
            entries.push_back({0, 1'700'000'000 + i, "Echo", "http://long.example/" + number,
                               "http://s.example/" + number, ""});
        }
        ASSERT_TRUE(store->AddAll(entries, &problem)) << problem;
    }
    ShownProgram shown(folder_.LocalPath());
    const ReportList& list = *shown.window().History()->Entries();
    QScrollBar& bar = *list.verticalScrollBar();
    // Scrolled as a user would: once the list has laid out the rows it has (one step a row).
    const auto scrolledToEnd = [&] {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return bar.maximum() > 0 && bar.maximum() + bar.pageStep() == list.rowCount(); },
            30'000));
        bar.setValue(bar.maximum());
        return Column(list, HistoryPage::kColumnShort);
    };
    ASSERT_EQ(Found(shown).size(), 1000);
    EXPECT_EQ(scrolledToEnd().size(), 2000);
    EXPECT_EQ(scrolledToEnd().size(), 2500);
    const QStringList rows = scrolledToEnd();
    ASSERT_EQ(rows.size(), 2500) << "the end of the history adds nothing";
    for (int row = 0; row < rows.size(); ++row) {
        ASSERT_EQ(rows[row], QStringLiteral("http://s.example/%1").arg(2499 - row))
            << "newest first, each once";
    }

    // A search pages the same way: 1, 10-19, 100-199 and 1000-1999 hold "/1".
    ASSERT_EQ(Found(shown, QStringLiteral("/1")).size(), 1000);
    EXPECT_EQ(scrolledToEnd().size(), 1111);
    EXPECT_EQ(scrolledToEnd().size(), 1111);
}

TEST_F(HistoryWindow, ARowShowsItsTimeShortAndWholeInItsTooltip) {
    ShownProgram shown(folder_.LocalPath());
    Generate(shown, QStringLiteral("raw:http://s.example/one"));
    ASSERT_EQ(Found(shown).size(), 1);
    const ReportList& entries = *shown.window().History()->Entries();
    const QString whole = entries.ToolTipAt(0, HistoryPage::kColumnMade);
    const QDateTime made = QDateTime::fromString(whole, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(made.isValid()) << whole.toStdString();
    EXPECT_LT(std::abs(made.secsTo(QDateTime::currentDateTime())), 600);
    EXPECT_EQ(entries.CellText(0, HistoryPage::kColumnMade),
              ShortMadeTime(made, QDate::currentDate()));
}

TEST_F(HistoryWindow, OpenSaysSoWhenNothingOpensTheAddress) {
    ShownProgram shown(folder_.LocalPath());
    Generate(shown, QStringLiteral("raw:http://s.example/one"));
    shown.window().SetOpener(std::make_unique<RecordingOpener>(shown.opened, false));
    HistoryPage& page = *shown.window().History();
    ASSERT_EQ(Found(shown).size(), 1);
    page.Entries()->selectRow(0);
    emit page.openChosen();
    EXPECT_EQ(shown.opened, QStringList({"http://s.example/one"}));
    EXPECT_EQ(shown.window().StatusText(), QStringLiteral("无法打开浏览器"));
}

TEST_F(HistoryWindow, SwitchedOffOrClearedKeepsNothing) {
    ShownProgram shown(folder_.LocalPath());
    SettingsPage& settings = *shown.window().Settings();
    EXPECT_TRUE(settings.SaveHistory()->isChecked()) << "on by default";
    Generate(shown, QStringLiteral("raw:http://s.example/kept"));
    settings.SaveHistory()->click();
    Generate(shown, QStringLiteral("raw:http://s.example/not-kept"));
    EXPECT_EQ(Found(shown), QStringList({"http://s.example/kept"}));

    {
        QuestionAnswerer no(false);
        settings.ClearHistoryButton()->click();
        EXPECT_EQ(no.Asked(), QStringList({"清除全部历史记录？"}));
    }
    EXPECT_EQ(Found(shown).size(), 1);
    QuestionAnswerer yes(true);
    settings.ClearHistoryButton()->click();
    // Cleared on the writer's thread; its word comes back to the window's.
    shown.window().FlushHistory();
    ASSERT_TRUE(RunQueuedCalls(shown.window()));
    EXPECT_EQ(shown.window().StatusText(), QStringLiteral("历史记录已清除"));
    EXPECT_EQ(Found(shown), QStringList());
}

TEST_F(HistoryWindow, ABrokenHistoryCostsTheHistoryNotTheResult) {
    const QString path = QString::fromStdString(history::DefaultHistoryPath());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, 'x'));
    broken.close();

    ShownProgram shown(folder_.LocalPath());
    QSignalSpy problems(&shown.window(), &MainWindow::historyProblem);
    for (const QString& address :
         {QStringLiteral("http://s.example/1"), QStringLiteral("http://s.example/2")}) {
        Generate(shown, QStringLiteral("raw:") + address);
        const QStringList results = Column(*shown.window().GenerateTab()->Results(), 1);
        EXPECT_TRUE(results.contains(address)) << "the result is shown as always";
    }
    // Said once, from the writer's thread. Once everything recorded is written, every report
    // of the writer is queued on the window, and has arrived once the calls queued so far ran.
    shown.window().FlushHistory();
    ASSERT_TRUE(RunQueuedCalls(shown.window()));
    EXPECT_EQ(problems.size(), 1);
    EXPECT_EQ(problems.front().front().toString(), QStringLiteral("历史记录无法打开：文件已损坏"));
    QFile::remove(path);
}

}  // namespace
}  // namespace brevix::test
