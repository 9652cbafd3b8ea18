// Closing the window while workers run ends the program at once with exit code 0. The run
// happens in a child process (this test program started again with a mode switch).
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "ChildModes.h"
#include "FixtureFolder.h"
#include "GeneratePage.h"
#include "MainWindow.h"
#include "PluginPage.h"
#include "ProgramWindow.h"
#include "QtControls.h"
#include "ReportList.h"
#include "Workers.h"

namespace brevix::test {

namespace {

// Exit code 3 tells the parent that the window closed after the run, not during it.
int EndOfChild(int loopResult) {
    if (!AnyWorkerRunning()) {
        return 3;
    }
    return EndAfterEventLoop(loopResult);
}

// A window with two workers: one keeps asking the window for control operations, the other
// sits in a call that does not come back, as a slow plug-in does. The window closes once both
// are busy.
int CloseDuringRun() {
    MainWindow window;
    QtControls controls(window);
    window.show();
    std::atomic<int> busy{0};
    StartWorker([&] {
        ++busy;
        for (;;) {
            controls.AddRow(Control::ResultList);
            controls.ShowStatus("busy");
        }
    });
    StartWorker([&] {
        ++busy;
        std::this_thread::sleep_for(std::chrono::hours(1));
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (busy == 2) {
            window.close();
        }
    });
    poll.start(10);
    return EndOfChild(QCoreApplication::exec());
}

// The program's own window and logic: a batch generation through a plug-in whose calls take
// a while; the window closes once the first result row is written.
int CloseDuringGeneration() {
    FixtureFolder folder;
    ProgramWindow program(folder.LocalPath());
    MainWindow& window = program.Window();
    window.show();
    GeneratePage& page = *window.GenerateTab();
    window.PluginTab()->RefreshButton()->click();
    QStringList lines;
    for (int i = 0; i < 100; ++i) {
        lines << QStringLiteral("slow:%1").arg(i);
    }
    page.LongAddress()->setPlainText(lines.join(u'\n'));
    page.BatchSwitch()->click();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (page.BatchPlugin()->count() > 0 && page.BatchPlugin()->currentIndex() < 0) {
            page.BatchPlugin()->setCurrentIndex(0);
            page.GenerateButton()->click();
        } else if (page.Results()->rowCount() > 0) {
            window.close();
        }
    });
    poll.start(10);
    return EndOfChild(QCoreApplication::exec());
}

}  // namespace

int RunChildMode(const char* mode) {
    if (std::strcmp(mode, "close-during-run") == 0) {
        return CloseDuringRun();
    }
    if (std::strcmp(mode, "close-during-generation") == 0) {
        return CloseDuringGeneration();
    }
    return 2;
}

namespace {

TEST(ProgramEnd, ClosingTheWindowDuringARunEndsAtOnceWithExitCodeZero) {
    for (const char* mode : {"close-during-run", "close-during-generation"}) {
        SCOPED_TRACE(mode);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child=") + QString::fromLatin1(mode)});
        ASSERT_TRUE(child.waitForStarted());
        // Generous: the child needs well under a second; a hang is what this catches.
        ASSERT_TRUE(child.waitForFinished(60'000))
            << "the program did not end after its window closed";
        const std::string errors = child.readAllStandardError().toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(child.exitCode(), 0) << errors;
    }
}

TEST(ProgramEnd, WithNoWorkerRunningTheLoopResultIsReturned) {
    WaitForWorkers();
    for (const int loopResult : {0, 1, 7, -1}) {
        EXPECT_EQ(EndAfterEventLoop(loopResult), loopResult);
    }
}

}  // namespace
}  // namespace brevix::test
