// Closing the window while workers run ends the program at once with exit code 0. The run
// happens in a child process (this test program started again with a mode switch).
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "ChildModes.h"
#include "MainWindow.h"
#include "ProgramEnd.h"
#include "QtControls.h"
#include "Workers.h"

namespace brevix::test {

namespace {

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
    return EndAfterEventLoop(QCoreApplication::exec());
}

}  // namespace

int RunChildMode(const char* mode) {
    if (std::strcmp(mode, "close-during-run") == 0) {
        return CloseDuringRun();
    }
    return 2;
}

namespace {

TEST(ProgramEnd, ClosingTheWindowDuringARunEndsAtOnceWithExitCodeZero) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child=close-during-run")});
    ASSERT_TRUE(child.waitForStarted());
    // Generous: the child needs well under a second; a hang is what this catches.
    ASSERT_TRUE(child.waitForFinished(60'000)) << "the program did not end after its window closed";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit)
        << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

TEST(ProgramEnd, WithNoWorkerRunningTheLoopResultIsReturned) {
    WaitForWorkers();
    EXPECT_EQ(EndAfterEventLoop(0), 0);
}

}  // namespace
}  // namespace brevix::test
