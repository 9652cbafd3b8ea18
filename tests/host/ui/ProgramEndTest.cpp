// Closing the window while workers run: the program ends as any other (its exit code, no
// worker left, no runner left), even while a plug-in call hangs or a call waits out a rate
// limit. The run happens in a child
// process (this test program started again with a mode switch), so that a close that waits
// for the hung call is caught by the parent's limit rather than holding up the suite.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <optional>

#include "ChildModes.h"
#include "ChildProcesses.h"
#include "FixtureFolder.h"
#include "GeneratePage.h"
#include "HostWaits.h"
#include "LoopbackServer.h"
#include "MainWindow.h"
#include "PluginHost.h"
#include "PluginPage.h"
#include "ProgramWindow.h"
#include "ReportList.h"
#include "Workers.h"

namespace brevix::test {

namespace {

using namespace std::chrono_literals;

// The child's exit codes besides the loop's 0.
constexpr int kWorkerOutlivedWindow = 4;
constexpr int kRunnerOutlivedWindow = 5;
constexpr int kSetUpFailed = 6;

// Runs the program's window until `closeWhen` says the moment has come, closes it there and
// lets the program end as main does. The child's verdict is its exit code.
template <typename Prepare, typename CloseWhen>
int CloseWhileRunning(const FixtureFolder& folder, Prepare prepare, CloseWhen closeWhen) {
    int loopResult = 0;
    {
        ProgramWindow program(folder.LocalPath());
        MainWindow& window = program.Window();
        window.show();
        window.PluginTab()->RefreshButton()->click();
        GeneratePage& page = *window.GenerateTab();
        prepare(page);
        bool generating = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            // The list is filled by a worker: generate once it is there.
            if (!generating && window.PluginTab()->PluginList()->rowCount() > 0) {
                if (page.BatchSwitch()->isChecked()) {
                    page.BatchPlugin()->setCurrentIndex(0);
                }
                page.GenerateButton()->click();
                generating = true;
            } else if (generating && closeWhen(program, page)) {
                window.close();
            }
        });
        poll.start(10);
        loopResult = QCoreApplication::exec();
    }
    if (AnyWorkerRunning()) {
        return kWorkerOutlivedWindow;
    }
    return ChildProcesses().empty() ? loopResult : kRunnerOutlivedWindow;
}

// A batch through a plug-in whose calls take a while; the window closes once the first
// result row is written, with 99 lines to go.
int CloseDuringBatch() {
    FixtureFolder folder;
    return CloseWhileRunning(
        folder,
        [](GeneratePage& page) {
            QStringList lines;
            for (int i = 0; i < 100; ++i) {
                lines << QStringLiteral("slow:%1").arg(i);
            }
            page.LongAddress()->setPlainText(lines.join(u'\n'));
            page.BatchSwitch()->click();
        },
        [](ProgramWindow&, GeneratePage& page) { return page.Results()->rowCount() > 0; });
}

// Single mode with a plug-in that never answers within the test: its call may take ten
// minutes, so only ending its runner lets the program end.
int CloseDuringHungCall() {
    FixtureFolder folder;
    const QString mark = QDir(folder.Path()).filePath(QStringLiteral("hang.mark"));
    qputenv("BREVIX_HANG_MARK", mark.toLocal8Bit());
    if (!QFile::copy(QStringLiteral(BREVIX_MISBEHAVING_FIXTURE_DIR "/fixture_hang.dll"),
                     QDir(folder.Path()).filePath(QStringLiteral("fixture_hang.dll")))) {
        return kSetUpFailed;
    }
    SetCallTimeLimitFor("fixture_hang.dll", 10min);
    return CloseWhileRunning(
        folder,
        [](GeneratePage& page) { page.LongAddress()->setPlainText(QStringLiteral("first")); },
        [&](ProgramWindow&, GeneratePage&) { return QFile::exists(mark); });
}

// Single mode with a description file whose service refuses every call for an hour: the
// call waits two minutes before it asks again, four times over, unless closing the window
// ends the wait.
int CloseDuringRateLimitWait() {
    LoopbackServer server;
    server.SetReply(CannedReply(429, "slow down", {"Retry-After: 3600"}));
    FixtureFolder folder;
    QFile description(QDir(folder.Path()).filePath(QStringLiteral("rate.sxcu")));
    const QByteArray text = QByteArray(R"({"Version": "14.0.0", "Name": "Rate",
        "DestinationType": "URLShortener", "RequestMethod": "GET", "RequestURL": ")") +
                            QByteArray::fromStdString(server.BaseUrl()) +
                            R"(/api", "Parameters": {"url": "{input}"}})";
    if (!description.open(QIODevice::WriteOnly) || description.write(text) != text.size()) {
        return kSetUpFailed;
    }
    description.close();
    return CloseWhileRunning(
        folder,
        [](GeneratePage& page) {
            page.LongAddress()->setPlainText(QStringLiteral("http://long.example/"));
        },
        [](ProgramWindow& program, GeneratePage&) {
            return !program.Logic().generation().CurrentWaits().empty();
        });
}

}  // namespace

int RunChildMode(const char* mode) {
    if (std::strcmp(mode, "close-during-batch") == 0) {
        return CloseDuringBatch();
    }
    if (std::strcmp(mode, "close-during-hung-call") == 0) {
        return CloseDuringHungCall();
    }
    if (std::strcmp(mode, "close-during-rate-limit-wait") == 0) {
        return CloseDuringRateLimitWait();
    }
    return 2;
}

namespace {

TEST(ProgramEnd, ClosingTheWindowDuringARunEndsTheProgramWithNoWorkerOrRunnerLeft) {
    for (const char* mode :
         {"close-during-batch", "close-during-hung-call", "close-during-rate-limit-wait"}) {
        SCOPED_TRACE(mode);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child=") + QString::fromLatin1(mode)});
        ASSERT_TRUE(child.waitForStarted());
        // The child needs a few seconds; 90 s are far below the hung call's ten minutes and
        // the rate-limit wait's two.
        ASSERT_TRUE(child.waitForFinished(90'000))
            << "the program did not end after its window closed";
        const std::string errors = child.readAllStandardError().toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(child.exitCode(), 0) << errors;
    }
}

}  // namespace
}  // namespace brevix::test
