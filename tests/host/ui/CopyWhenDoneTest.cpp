// "生成后自动复制" in the real window: off, a run leaves the clipboard alone; on, single mode
// copies the first short address and batch mode every short address, one a line, once the run
// has ended. Failures are never copied.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include "FixtureFolder.h"
#include "GeneratePage.h"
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

TEST_F(CopyWhenDone, SingleModeCopiesTheShortAddress) {
    Settings().CopyWhenDone()->click();
    Run(QStringLiteral("raw:http://s.example/one"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://s.example/one"))
        << "Echo's answer, the one short address among the answers";

    QGuiApplication::clipboard()->setText(kBefore);
    Run(QStringLiteral("no address anywhere"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kBefore) << "no short address, no copy";
}

TEST_F(CopyWhenDone, BatchModeCopiesEveryShortAddressOneALine) {
    Settings().CopyWhenDone()->click();
    QTest::mouseClick(Generate().BatchSwitch(), Qt::LeftButton);
    const int echo = Generate().BatchPlugin()->findText(QStringLiteral("Echo"));
    ASSERT_GE(echo, 0);
    Generate().BatchPlugin()->setCurrentIndex(echo);
    // The middle line gets no short address and is left out.
    Run(QStringLiteral("raw:http://s.example/1\nnot an address\nraw:http://s.example/3"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("http://s.example/1\nhttp://s.example/3"));
}

}  // namespace
}  // namespace brevix::test
