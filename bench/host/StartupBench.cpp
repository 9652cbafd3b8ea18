// Start-up of the program to its first event-loop turn with the window built and shown, beside
// a bare Qt program that builds the same kinds of controls and beside a QApplication with one
// widget, under the offscreen platform. Each start is a fresh process of this program (started
// again with a mode switch); the parent takes the time from the start to the child's signal at
// its first event-loop turn, and the child's peak memory (max RSS). The modes take turns, one
// start each a round. Prints medians.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "AboutDocument.h"
#include "MainWindow.h"
#include "ProgramWindow.h"
#include "ServicePlaces.h"

extern char** environ;

namespace {

constexpr int kRuns = 15;

// The same kinds and numbers of controls as the window, in plain Qt with no program code.
void BuildBareControls(QWidget& window) {
    auto* tabs = new QTabWidget(&window);
    tabs->setGeometry(0, 0, 296, 372);
    QWidget* pages[4];
    for (QWidget*& page : pages) {
        page = new QWidget;
        tabs->addTab(page, QStringLiteral("页"));
    }
    new QPlainTextEdit(QStringLiteral("https://www.example.com/"), pages[0]);
    new QCheckBox(QStringLiteral("批量生成"), pages[0]);
    new QComboBox(pages[0]);
    new QPushButton(QStringLiteral("生成"), pages[0]);
    new QTableWidget(0, 2, pages[0]);
    for (int i = 0; i < 4; ++i) {
        new QPushButton(QStringLiteral("刷新"), pages[1]);
    }
    new QTableWidget(0, 7, pages[1]);
    new QLabel(pages[1]);
    for (int i = 0; i < 5; ++i) {
        new QCheckBox(QStringLiteral("总在最前显示"), pages[2]);
    }
    for (int i = 0; i < 4; ++i) {
        new QLabel(QStringLiteral("软件设置："), pages[2]);
    }
    new QLineEdit(QStringLiteral("运行目录/DLL"), pages[2]);
    new QLineEdit(QStringLiteral("0"), pages[2]);
    auto* group = new QGroupBox(pages[3]);
    auto* about = new QTextBrowser(group);
    about->document()->setDefaultStyleSheet(brevix::AboutStyleSheet());
    about->setHtml(brevix::AboutHtml());
    new QScrollBar(Qt::Vertical, pages[3]);
    new QStatusBar(&window);
    new QMenu(&window);
    window.setFixedSize(294, 371);
}

// Child: builds what `mode` asks for, shows it, and at the first event-loop turn writes one
// byte to `signalFd` and quits.
int RunChild(int argc, char** argv, const std::string& mode, int signalFd) {
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, [signalFd] {
        const char done = 1;
        [[maybe_unused]] const ssize_t written = write(signalFd, &done, 1);
        QCoreApplication::quit();
    });
    if (mode == "brevix") {
        brevix::ProgramWindow program(brevix::DefaultPluginFolder());
        program.Window().CentreOnScreen();
        program.Window().show();
        return QApplication::exec();
    }
    QWidget window;
    if (mode == "bare") {
        BuildBareControls(window);
    }
    window.show();
    return QApplication::exec();
}

struct Start {
    double milliseconds;
    double maxRssMiB;
};

// One start of this program in `mode`; nothing when it fails.
std::optional<Start> MeasureStart(const std::string& mode) {
    int fds[2];
    if (pipe(fds) != 0) {
        return std::nullopt;
    }
    const std::string self = "/proc/self/exe";
    std::string modeArg = "--child=" + mode;
    std::string fdArg = "--signal-fd=" + std::to_string(fds[1]);
    char* childArgv[] = {const_cast<char*>("startup_bench"), modeArg.data(), fdArg.data(), nullptr};
    // Qt's start-up chatter would repeat once per start.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto begin = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, childArgv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::optional<Start> start;
    char done = 0;
    if (spawned == 0 && read(fds[0], &done, 1) == 1) {
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - begin;
        start = Start{elapsed.count(), 0};
    }
    close(fds[0]);
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || !start) {
        return std::nullopt;
    }
    start->maxRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    return start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strncmp(argv[1], "--child=", 8) == 0 &&
        std::strncmp(argv[2], "--signal-fd=", 12) == 0) {
        return RunChild(argc, argv, argv[1] + 8, std::atoi(argv[2] + 12));
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    struct Figures {
        const char* mode;
        const char* what;
        double milliseconds = 0;
        double maxRssMiB = 0;
    };
    Figures figures[] = {
        {"minimal", "QApplication with one widget"},
        {"bare", "bare Qt, the same kinds of controls"},
        {"brevix", "Brevix window and its logic"},
    };
    std::printf("Start-up to the first event-loop turn, offscreen, median of %d starts\n", kRuns);
    constexpr size_t kModes = std::size(figures);
    std::vector<double> times[kModes];
    std::vector<double> memory[kModes];
    // Each round starts every mode once: on a shared machine a change in load falls on every
    // row alike instead of on whichever mode happened to run then.
    for (int run = 0; run < kRuns; ++run) {
        for (size_t mode = 0; mode < kModes; ++mode) {
            if (const std::optional<Start> start = MeasureStart(figures[mode].mode)) {
                times[mode].push_back(start->milliseconds);
                memory[mode].push_back(start->maxRssMiB);
            }
        }
    }
    for (size_t mode = 0; mode < kModes; ++mode) {
        Figures& row = figures[mode];
        if (times[mode].empty()) {
            std::printf("%-38s failed to start\n", row.what);
            return 1;
        }
        row.milliseconds = Median(times[mode]);
        row.maxRssMiB = Median(memory[mode]);
        std::printf("%-38s %7.1f ms %7.1f MiB max RSS\n", row.what, row.milliseconds,
                    row.maxRssMiB);
    }
    std::printf("Brevix / bare controls: time %.2fx, memory %.2fx (aim: within 1.2x)\n",
                figures[2].milliseconds / figures[1].milliseconds,
                figures[2].maxRssMiB / figures[1].maxRssMiB);
    return 0;
}
