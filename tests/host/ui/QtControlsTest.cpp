// The window's controls as the logic sees them: GBK texts, called from a worker thread.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <atomic>
#include <thread>

#include "Charset.h"
#include "GbkText.h"
#include "GeneratePage.h"
#include "PluginPage.h"
#include "QtControls.h"
#include "ReportList.h"
#include "WindowTestSupport.h"

namespace brevix::test {
namespace {

// Runs `work` on a worker thread while the GUI thread keeps its event loop turning.
template <typename Work>
void OnWorker(Work work) {
    // Atomic because the worker sets it while the GUI thread polls it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    // Waiting must process events: the worker's calls are carried out on the GUI thread, and a
    // plain join() here would leave both threads waiting for each other.
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 30'000);
    // Joined before the assertion, since a failed ASSERT returns at once and destroying a thread
    // that is still joinable ends the program.
    worker.join();
    ASSERT_TRUE(finished);
}

TEST(QtControls, WorkerReadsAndWritesTheControlsOnTheGuiThread) {
    ShownWindow shown;
    QtControls controls(shown.window);
    shown.window.GenerateTab()->LongAddress()->setPlainText(
        QStringLiteral("第一行\n\nhttp://b.example"));
    shown.window.GenerateTab()->BatchSwitch()->setChecked(true);

    // The first row fills the seven columns 0 to 6; the second stops after two.
    const std::vector<RowCells> rows = {
        {Gbk("甲"), "1", "2020.03.25", "Q", "true", "a.dll", "/p/a.dll"},
        {Gbk("乙"), "1"},  // short row: the rest stays empty
    };
    // Filled on the worker and compared on the GUI thread after the join, which orders the
    // accesses without a lock. The numbers and flags start at values other than the expected ones,
    // so a read that never happened shows up as a failure.
    struct Seen {
        Text edit;
        bool checked = false;
        int index = 0, rowCount = 0, currentRow = 0, resultRow = -1;
        Text item, cell, shortRowCell, missing;
        bool stepOnGuiThread = false;
    } seen;
    OnWorker([&] {
        seen.edit = controls.EditText(Control::LongUrlBox);
        seen.checked = controls.IsChecked(Control::BatchSwitch);
        // One call replaces the list's rows and the drop-down's items together, so the two cannot
        // be seen out of step.
        controls.ReplaceRowsAndItems(Control::PluginList, rows, Control::BatchPlugin,
                                     {Gbk("甲"), Gbk("乙")});
        seen.index = controls.CurrentIndex(Control::BatchPlugin);
        seen.item = controls.ItemText(Control::BatchPlugin, 1);
        seen.rowCount = controls.RowCount(Control::PluginList);
        seen.currentRow = controls.CurrentRow(Control::PluginList);
        seen.cell = controls.CellText(Control::PluginList, 0, kPluginColumnApi);
        seen.shortRowCell = controls.CellText(Control::PluginList, 1, kPluginColumnPath);
        // Three reads out of range: row -1, item 2 of a drop-down with two, and column 7 where the
        // last is 6. They are joined so that one comparison with "" covers them.
        seen.missing = controls.CellText(Control::PluginList, -1, 0) +
                       controls.ItemText(Control::BatchPlugin, 2) +
                       controls.CellText(Control::PluginList, 0, 7);
        // The list is emptied first, so the row added next has to be row 0.
        controls.ClearRows(Control::ResultList);
        seen.resultRow = controls.AddRow(Control::ResultList);
        controls.SetCellText(Control::ResultList, seen.resultRow, kResultColumnText, Gbk("短网址"));
        // There is no row 9. The write must be dropped without adding a row, which the row count
        // of 1 confirms further down.
        controls.SetCellText(Control::ResultList, 9, 0, "nowhere");
        controls.SetEnabled(Control::ConfigureButton, true);
        controls.ShowStatus(Gbk("插件已全部加载完成！"));
        // The step runs on the GUI thread and calls a control operation from there. That inner
        // call must not queue itself and wait, as the thread it would wait for is the one it runs
        // on.
        controls.RunAsOneStep([&] {
            seen.stepOnGuiThread = QThread::currentThread() == qApp->thread();
            controls.SetEnabled(Control::GenerateButton, false);
        });
    });

    // The box separates lines with \n, the logic gets \r\n. The blank line between the two others
    // survives as a pair of them.
    EXPECT_EQ(seen.edit, Gbk("第一行\r\n\r\nhttp://b.example"));
    EXPECT_TRUE(seen.checked);
    EXPECT_EQ(seen.index, -1);  // replacing the items selects nothing
    EXPECT_EQ(seen.item, Gbk("乙"));
    EXPECT_EQ(seen.rowCount, 2);
    EXPECT_EQ(seen.currentRow, -1);
    EXPECT_EQ(seen.cell, Gbk("甲"));
    EXPECT_EQ(seen.shortRowCell, "");
    EXPECT_EQ(seen.missing, "");
    EXPECT_EQ(seen.resultRow, 0);
    EXPECT_TRUE(seen.stepOnGuiThread);

    // The same values seen from the widgets' side, as Unicode: what went in as GBK has been
    // converted on the way.
    ReportList* results = shown.window.GenerateTab()->Results();
    ASSERT_EQ(results->rowCount(), 1);
    EXPECT_EQ(results->CellText(0, 1), QStringLiteral("短网址"));
    EXPECT_EQ(shown.window.PluginTab()->PluginList()->CellText(0, 6), QStringLiteral("/p/a.dll"));
    EXPECT_EQ(shown.window.GenerateTab()->BatchPlugin()->itemText(0), QStringLiteral("甲"));
    EXPECT_TRUE(shown.window.PluginTab()->ConfigureButton()->isEnabled());
    EXPECT_FALSE(shown.window.GenerateTab()->GenerateButton()->isEnabled());
    EXPECT_EQ(shown.window.StatusText(), QStringLiteral("插件已全部加载完成！"));
}

// Detaches the controls the moment a queued call reaches the window, before it runs: the
// call was certainly queued while the window was attached.
class DetachOnArrival : public QObject {
  public:
    // Holds a reference, so the controls must outlive this filter.
    explicit DetachOnArrival(QtControls& controls) : controls_(controls) {}
    // Qt calls the filter in the window's thread just before the event is delivered. MetaCall is
    // the event that carries a queued call; returning false lets it go on to the window, where the
    // detached controls must then ignore it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) {
            controls_.Detach();
            ++arrived;
        }
        return false;
    }
    int arrived = 0;

  private:
    QtControls& controls_;
};

TEST(QtControls, ADetachedWindowIsReachedByNoOperationNotEvenOneAlreadyQueued) {
    ShownWindow shown;
    QtControls controls(shown.window);
    // Taken from the window directly, because after the detach the controls can no longer report
    // what the list holds.
    const ReportList& results = *shown.window.GenerateTab()->Results();
    // Nothing else is queued on the window: the only call to arrive is the worker's step.
    QCoreApplication::sendPostedEvents(&shown.window, QEvent::MetaCall);
    DetachOnArrival detach(controls);
    shown.window.installEventFilter(&detach);
    // A worker asks for a step; the window detaches after it is queued, before it runs.
    std::atomic<bool> stepRan{false};
    std::atomic<bool> answered{false};
    // A thread of its own and not OnWorker: the filter has to be removed between the join and the
    // assertion.
    std::thread worker([&] {
        controls.RunAsOneStep([&] { stepRan = true; });
        // Reached only if RunAsOneStep returns although its step was dropped. A worker must not
        // hang on a window that has gone.
        answered = true;
    });
    const bool finished = QTest::qWaitFor([&] { return answered.load(); }, 30'000);
    worker.join();
    shown.window.removeEventFilter(&detach);
    ASSERT_TRUE(finished);
    // One arrival shows that the call really was queued and then discarded, not refused before it
    // was sent.
    EXPECT_EQ(detach.arrived, 1);
    EXPECT_FALSE(stepRan);

    // Later operations answer as on a missing control and change nothing.
    OnWorker([&] {
        EXPECT_EQ(controls.AddRow(Control::ResultList), -1);
        EXPECT_EQ(controls.RowCount(Control::PluginList), 0);
        EXPECT_EQ(controls.CurrentIndex(Control::BatchPlugin), -1);
        EXPECT_EQ(controls.EditText(Control::LongUrlBox), Text());
        controls.ShowStatus("gone");
    });
    EXPECT_EQ(results.rowCount(), 0);
    EXPECT_NE(shown.window.StatusText(), QStringLiteral("gone"));
}

TEST(QtControls, SelectionIsReadFromTheLists) {
    ShownWindow shown;
    QtControls controls(shown.window);
    // Called straight from the GUI thread, without a worker; the operations have to answer there
    // as well.
    controls.ReplaceRowsAndItems(Control::PluginList, {{"A"}, {"B"}, {"C"}}, Control::BatchPlugin,
                                 {"A", "B", "C"});
    ReportList* plugins = shown.window.PluginTab()->PluginList();
    // Row 2 in the list and item 1 in the drop-down: differing numbers reveal a read from the
    // wrong control.
    plugins->selectRow(2);
    shown.window.GenerateTab()->BatchPlugin()->setCurrentIndex(1);
    EXPECT_EQ(controls.CurrentRow(Control::PluginList), 2);
    EXPECT_EQ(controls.CurrentIndex(Control::BatchPlugin), 1);
    // A click below the last row leaves no row current.
    shown.window.Tabs()->setCurrentIndex(1);
    // Three rows end well above y = 200, so the click lands on empty space. The page is brought to
    // the front first so that the list is showing when it is clicked.
    QTest::mouseClick(plugins->viewport(), Qt::LeftButton, Qt::NoModifier, {50, 200});
    EXPECT_EQ(controls.CurrentRow(Control::PluginList), -1);
}

TEST(QtControls, LongAddressKeepsWhatGbkCannotHoldPercentEncoded) {
    ShownWindow shown;
    QtControls controls(shown.window);
    // The emoji has no GBK form and is written as its UTF-8 bytes F0 9F 98 80, percent-encoded. 中
    // has one and stays as plain GBK, and the line break becomes \r\n.
    shown.window.GenerateTab()->LongAddress()->setPlainText(
        QStringLiteral("http://a.example/?q=😀&n=中\nx"));
    EXPECT_EQ(controls.EditText(Control::LongUrlBox),
              "http://a.example/?q=%F0%9F%98%80&n=" + Gbk("中") + "\r\nx");
}

TEST(QtControls, ConfigurationFileGoesToTheOpenerAsAUtf8Path) {
    ShownWindow shown;
    QtControls controls(shown.window);
    const Text failure = Gbk("无法打开配置文件：plover.ini");
    // Emptied before the attempts, so that the text found afterwards belongs to the attempt just
    // made.
    shown.window.ShowStatus(QString());
    controls.OpenWithAssociatedProgram(Gbk("/插件/DLL/plover.ini"), failure);
    EXPECT_EQ(shown.window.StatusText(), QString()) << "opened: nothing to say";
    controls.OpenWithAssociatedProgram("", failure);
    EXPECT_EQ(shown.window.StatusText(), QStringLiteral("无法打开配置文件：plover.ini"));
    shown.window.ShowStatus(QString());
    // 0x81 opens a two-byte GBK character whose second byte is missing, so the path cannot be
    // converted.
    controls.OpenWithAssociatedProgram("/bad/\x81", failure);  // not GBK: opens nothing
    EXPECT_EQ(shown.window.StatusText(), QStringLiteral("无法打开配置文件：plover.ini"));
    // A single entry: neither the empty path nor the broken one got as far as the opener.
    EXPECT_EQ(shown.opened, QStringList{QStringLiteral("file:/插件/DLL/plover.ini")});

    // A desktop with nothing that opens the file.
    shown.window.ShowStatus(QString());
    // This opener records as before but reports failure, so a good path now ends in the failure
    // text.
    shown.window.SetOpener(std::make_unique<RecordingOpener>(shown.opened, false));
    controls.OpenWithAssociatedProgram(Gbk("/插件/DLL/plover.ini"), failure);
    EXPECT_EQ(shown.window.StatusText(), QStringLiteral("无法打开配置文件：plover.ini"));
}

}  // namespace
}  // namespace brevix::test
