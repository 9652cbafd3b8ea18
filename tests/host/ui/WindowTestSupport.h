#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "MainWindow.h"
#include "Opener.h"
#include "PluginPage.h"
#include "ProgramWindow.h"
#include "ReportList.h"
#include "Text.h"
#include "Workers.h"

namespace brevix::test {

// Finds a control of the window by its layout name.
template <typename Kind>
Kind* Named(const QWidget& window, const QString& name) {
    return window.findChild<Kind*>(name);
}

// The texts of one column of a list, top to bottom.
inline QStringList Column(const ReportList& list, int column) {
    QStringList cells;
    for (int row = 0; row < list.rowCount(); ++row) {
        cells << list.CellText(row, column);
    }
    return cells;
}

// Records what the window asked to open instead of starting a browser or an editor; says it
// opened it unless `opens` is false (a desktop without a handler).
class RecordingOpener : public Opener {
  public:
    explicit RecordingOpener(QStringList& opened, bool opens = true)
        : opened_(opened), opens_(opens) {}
    void OpenWebAddress(const QUrl& address, Outcome done) override {
        opened_ << address.toString();
        done(opens_);
    }
    void OpenFile(const QString& path, Outcome done) override {
        opened_ << QStringLiteral("file:") + path;
        done(opens_);
    }

  private:
    QStringList& opened_;
    bool opens_;
};

// Turns the event loop until every call queued on this thread so far has run: a call queued
// behind them (a zero timer, as the window's own) has run too.
inline bool RunQueuedCalls(QObject& context) {
    bool reached = false;
    QTimer::singleShot(0, &context, [&reached] { reached = true; });
    return QTest::qWaitFor([&reached] { return reached; }, 30'000);
}

// How long a test waits for a run's end: a run of misbehaving plug-ins (a hang, 20 MiB)
// under a sanitizer on a loaded machine takes its time; no slow machine misses this.
inline constexpr int kRunWaitMs = 120'000;

// Waits up to `timeoutMs` for the status line to read `text`.
inline bool WaitForStatus(MainWindow& window, const QString& text, int timeoutMs = kRunWaitMs) {
    return QTest::qWaitFor([&] { return window.StatusText() == text; }, timeoutMs);
}

// The text that ends a run of single mode: alone when every row succeeded, else followed by
// the tally of failures.
inline const QString kSingleRunDone = QStringLiteral("网址已全部生成完毕");

// Waits up to `timeoutMs` for the status line to say that a run of single mode has ended,
// whatever its rows.
inline bool WaitForSingleRunEnd(MainWindow& window, int timeoutMs = kRunWaitMs) {
    return QTest::qWaitFor([&] { return window.StatusText().startsWith(kSingleRunDone); },
                           timeoutMs);
}

// Shows the page "插件", clicks 插件_刷新 and waits for the text that ends a refresh; the
// status line is cleared first, so an older refresh's text does not count.
inline bool RefreshPluginList(MainWindow& window, int timeoutMs = 30'000) {
    window.Tabs()->setCurrentIndex(1);
    window.ShowStatus(QString());
    QTest::mouseClick(window.PluginTab()->RefreshButton(), Qt::LeftButton);
    return WaitForStatus(window, QStringLiteral("插件已全部加载完成！"), timeoutMs);
}

// A shown window with a recording opener.
struct ShownWindow {
    ShownWindow() {
        window.SetOpener(std::make_unique<RecordingOpener>(opened));
        window.CentreOnScreen();
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    MainWindow window;
    QStringList opened;
};

// The program's window joined to its logic over the plug-in folder `folder` (GBK), shown,
// with a recording opener. Workers use the window: before it goes, they are let finish while
// its events still turn.
struct ShownProgram {
    explicit ShownProgram(const Text& folder) : program(folder) {
        window().SetOpener(std::make_unique<RecordingOpener>(opened));
        window().show();
        (void)QTest::qWaitForWindowExposed(&window());
    }
    ~ShownProgram() {
        (void)QTest::qWaitFor([] { return !AnyWorkerRunning(); }, 60'000);
    }
    ShownProgram(const ShownProgram&) = delete;
    ShownProgram& operator=(const ShownProgram&) = delete;

    MainWindow& window() { return program.Window(); }
    bool WaitForStatus(const QString& text, int timeoutMs = kRunWaitMs) {
        return test::WaitForStatus(window(), text, timeoutMs);
    }
    bool WaitForSingleRunEnd(int timeoutMs = kRunWaitMs) {
        return test::WaitForSingleRunEnd(window(), timeoutMs);
    }

    ProgramWindow program;
    QStringList opened;
};

// Answers the next Yes/No question the window asks, and keeps its text.
class QuestionAnswerer : public QObject {
  public:
    explicit QuestionAnswerer(bool yes) : yes_(yes) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                poll_.stop();
                asked_ << box->text();
                box->button(yes_ ? QMessageBox::Yes : QMessageBox::No)->click();
            }
        });
        poll_.start(10);
    }
    const QStringList& Asked() const { return asked_; }

  private:
    bool yes_;
    QTimer poll_;
    QStringList asked_;
};

}  // namespace brevix::test
