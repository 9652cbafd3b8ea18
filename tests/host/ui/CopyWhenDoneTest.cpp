// "生成后自动复制" in the real window: off, a run leaves the clipboard alone; on, single mode
// copies the first short address and says whose, and batch mode one line for each long
// address, empty for a failure, once the run has ended.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include "FixtureFolder.h"
#include "GeneratePage.h"
#include "ReportList.h"
#include "SettingsPage.h"
#include "WindowTestSupport.h"
#include "Workers.h"

namespace brevix::test {
namespace {

// alpha, beta and gamma answer with a text that is no address; echo answers "raw:ADDRESS"
// with ADDRESS, a short address.
class CopyWhenDone : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVIX_MISBEHAVING_FIXTURE_DIR "/fixture_echo.dll"),
                                folder_.Path() + QStringLiteral("/echo.dll")));
        ASSERT_TRUE(RefreshPluginList(shown_.window()));
        QGuiApplication::clipboard()->setText(kBefore);
    }
    void TearDown() override {
        // The settings outlive the window: the next test finds the default.
        if (Settings().CopyWhenDone()->isChecked()) {
            Settings().CopyWhenDone()->click();
        }
    }

    SettingsPage& Settings() { return *shown_.window().Settings(); }
    GeneratePage& Generate() { return *shown_.window().GenerateTab(); }

    // Runs `box` as the window's mode is set and waits until the run has ended.
    void Run(const QString& box) {
        shown_.window().Tabs()->setCurrentIndex(0);
        Generate().LongAddress()->setPlainText(box);
        QTest::mouseClick(Generate().GenerateButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return !AnyWorkerRunning(); }, 60'000));
        ASSERT_TRUE(RunQueuedCalls(shown_.window()));
    }

    const QString kBefore = QStringLiteral("before the run");
    FixtureFolder folder_;
    ShownProgram shown_{folder_.LocalPath()};
};

TEST_F(CopyWhenDone, OffByDefaultAndTheClipboardStaysAsItWas) {
    EXPECT_FALSE(Settings().CopyWhenDone()->isChecked());
    Run(QStringLiteral("raw:http://s.example/one"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kBefore);
}

TEST_F(CopyWhenDone, SingleModeCopiesTheShortAddressAndSaysWhose) {
    Settings().CopyWhenDone()->click();
    Run(QStringLiteral("raw:http://s.example/one"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://s.example/one"))
        << "Echo's answer, the one short address among the answers";
    EXPECT_EQ(shown_.window().StatusText(),
              QStringLiteral("网址已全部生成完毕：1 个成功，3 个失败，已复制 Echo 的短网址"));
    // Each row's mark: the failures', and none for a short address nobody checked.
    const ReportList& results = *Generate().Results();
    ASSERT_EQ(results.rowCount(), 4);
    for (int row = 0; row < results.rowCount(); ++row) {
        const bool echo = results.CellText(row, kResultColumnService) == QStringLiteral("Echo");
        EXPECT_EQ(results.CellMark(row, kResultColumnText),
                  echo ? RowMark::kNone : RowMark::kFailed)
            << results.CellText(row, kResultColumnText).toStdString();
    }

    QGuiApplication::clipboard()->setText(kBefore);
    Run(QStringLiteral("no address anywhere"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kBefore) << "no short address, no copy";
    EXPECT_EQ(shown_.window().StatusText(),
              QStringLiteral("网址已全部生成完毕：0 个成功，4 个失败"))
        << "no success where every row failed";
}

TEST_F(CopyWhenDone, BatchModeCopiesOneLineForEachLongAddress) {
    Settings().CopyWhenDone()->click();
    QTest::mouseClick(Generate().BatchSwitch(), Qt::LeftButton);
    const int echo = Generate().BatchPlugin()->findText(QStringLiteral("Echo"));
    ASSERT_GE(echo, 0);
    Generate().BatchPlugin()->setCurrentIndex(echo);
    // The middle line gets no short address: an empty line keeps the others in their places.
    Run(QStringLiteral("raw:http://s.example/1\nnot an address\nraw:http://s.example/3"));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, QStringLiteral("http://s.example/1\n\nhttp://s.example/3"));
    EXPECT_EQ(copied.split(u'\n').size(), 3) << "one line for each long address";
    EXPECT_EQ(shown_.window().StatusText(),
              QStringLiteral("批量生成完毕：2 个成功，1 个失败，已复制 3 行（失败的行留空）"));
}

}  // namespace
}  // namespace brevix::test
