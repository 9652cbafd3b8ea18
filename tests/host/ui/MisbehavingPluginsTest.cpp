// Plug-ins that crash or hang beside good ones, in the real window: every other row is there,
// the program lives on, and no runner outlives the window.
#include <gtest/gtest.h>
#include <QFile>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <chrono>
#include <memory>
#include <optional>

#include "ChildProcesses.h"
#include "FixtureFolder.h"
#include "GeneratePage.h"
#include "PluginHost.h"
#include "PluginPage.h"
#include "ProgramWindow.h"
#include "ReportList.h"
#include "ScopedEnv.h"
#include "WindowTestSupport.h"
#include "Workers.h"

namespace brevix::test {
namespace {

using namespace std::chrono_literals;

// Service name to text, for a list whose column 0 names the service.
QMap<QString, QString> ByName(const ReportList& list, int column) {
    QMap<QString, QString> cells;
    for (int row = 0; row < list.rowCount(); ++row) {
        cells.insert(list.CellText(row, 0), list.CellText(row, column));
    }
    return cells;
}

class MisbehavingPlugins : public testing::Test {
  protected:
    void SetUp() override {
        // Only the hanging fixture has a short limit: every other call keeps the usual one, so
        // no verdict depends on how fast the machine builds and carries an answer.
        SetCallTimeLimitFor("fixture_hang.dll", HangTimeLimit());
        for (const char* name : {"fixture_crash_info.dll", "fixture_crash_shorten.dll",
                                 "fixture_hang.dll", "fixture_throw.dll", "fixture_huge.dll"}) {
            const QString file = QString::fromLatin1(name);
            ASSERT_TRUE(QFile::copy(QStringLiteral(BREVIX_MISBEHAVING_FIXTURE_DIR "/") + file,
                                    folder_.Path() + QStringLiteral("/") + file));
        }
        shown_.emplace(folder_.LocalPath());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
    void TearDown() override {
        shown_.reset();
        SetCallTimeLimitFor("fixture_hang.dll", std::nullopt);
    }

    virtual std::optional<std::chrono::milliseconds> HangTimeLimit() const { return 1s; }
    MainWindow& window() { return shown_->window(); }
    void Refresh() { ASSERT_TRUE(RefreshPluginList(window())); }
    void Generate(const QString& longAddress) {
        window().Tabs()->setCurrentIndex(0);
        GeneratePage& page = *window().GenerateTab();
        page.LongAddress()->setPlainText(longAddress);
        QTest::mouseClick(page.GenerateButton(), Qt::LeftButton);
    }
    bool WaitForStatus(const QString& text) { return test::WaitForStatus(window(), text); }

    FixtureFolder folder_;  // alpha, beta, gamma beside the misbehaving ones
    std::optional<ShownProgram> shown_;
};

TEST_F(MisbehavingPlugins, EveryOtherRowIsThereAndNoRunnerOutlivesTheWindow) {
    Refresh();
    const QString loadFailed = QStringLiteral("插件加载失败");
    const QMap<QString, QString> versions = ByName(*window().PluginTab()->PluginList(), 1);
    EXPECT_EQ(versions.keys(), QStringList({"Alpha", "Beta", "CrashShorten", "Gamma", "Hang",
                                            "Huge", "Throw", loadFailed}));
    EXPECT_EQ(versions.value(loadFailed), loadFailed);  // the plug-in that crashed in info mode

    // "throw" makes the exception fixture throw; the others take it as any address.
    Generate(QStringLiteral("throw"));
    ASSERT_TRUE(WaitForSingleRunEnd(window()));
    const QMap<QString, QString> answers = ByName(*window().GenerateTab()->Results(), 1);
    ASSERT_EQ(answers.size(), 8);
    EXPECT_EQ(answers.value("Alpha"), "Alpha|0||throw");
    EXPECT_TRUE(answers.value("Beta").startsWith("Beta|1|"));
    EXPECT_TRUE(answers.value("Gamma").startsWith("Gamma|1|"));
    EXPECT_EQ(answers.value("CrashShorten"), QStringLiteral("插件崩溃"));
    EXPECT_EQ(answers.value("Hang"), QStringLiteral("插件无响应"));
    EXPECT_EQ(answers.value("Throw"), "");
    EXPECT_EQ(answers.value(loadFailed), "still here");  // its shorten mode works
    // 20 MiB arrive whole from the runner; the window shows a few KiB and says it cut them.
    EXPECT_TRUE(answers.value("Huge").startsWith("throw5678901234"));
    EXPECT_TRUE(answers.value("Huge").endsWith(QStringLiteral("…（已截断）")));
    EXPECT_LT(answers.value("Huge").size(), 5000);

    ASSERT_TRUE(QTest::qWaitFor([] { return !AnyWorkerRunning(); }, 30'000));
    EXPECT_FALSE(ChildProcesses().empty());
    shown_.reset();
    EXPECT_TRUE(ChildProcesses().empty()) << "a runner outlived the window";
}

// A run waiting on a plug-in that hangs for far longer than the test takes.
class HungRun : public MisbehavingPlugins {
  protected:
    std::optional<std::chrono::milliseconds> HangTimeLimit() const override {
        return std::nullopt;  // the usual limit, far beyond the test
    }
    QString HangMark() const { return folder_.Path() + QStringLiteral("/hang.mark"); }
    ScopedEnv mark_{"BREVIX_HANG_MARK", HangMark().toStdString()};
};

TEST_F(HungRun, ANewerRunIsNotHeldUpAndTheOlderRunsLateAnswersAreDropped) {
    Refresh();
    Generate(QStringLiteral("first"));
    // The older run is inside the hanging call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(HangMark()); }, 30'000));
    EXPECT_FALSE(window().StatusText().startsWith(kSingleRunDone));

    // "answer:" makes the hanging fixture answer at once: the newer run must not wait for the
    // older call, which it stops.
    Generate(QStringLiteral("answer:second"));
    ASSERT_TRUE(WaitForSingleRunEnd(window()));
    const QMap<QString, QString> answers = ByName(*window().GenerateTab()->Results(), 1);
    ASSERT_EQ(answers.size(), 8);
    EXPECT_EQ(answers.value("Hang"), "second");
    EXPECT_EQ(answers.value("Alpha"), "Alpha|0||answer:second");

    // The newer run stopped the older one, whose hung call ended with it: its answer never
    // reaches the list.
    ASSERT_TRUE(QTest::qWaitFor([] { return !AnyWorkerRunning(); }, 30'000));
    EXPECT_EQ(ByName(*window().GenerateTab()->Results(), 1), answers);
}

}  // namespace
}  // namespace brevix::test
