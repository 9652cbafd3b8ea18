// The window's own handlers: result menu, batch switch, always on top, About page, Esc.
#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QWheelEvent>
#include <QWindow>

#include <map>

#include "AboutDocument.h"
#include "AboutPage.h"
#include "BrevixVersion.h"
#include "GeneratePage.h"
#include "LoopbackServer.h"
#include "QtControls.h"
#include "ReportList.h"
#include "ResultMenu.h"
#include "ScopedEnv.h"
#include "WindowTestSupport.h"
#include "Workers.h"

namespace brevix::test {
namespace {

// Fills a row without a run: service in column 0, answer in column 1. The long address and the
// mark stay unset unless the test sets them, as with the empty middle column in the copy-all test.
void AddResult(ReportList& results, const QString& service, const QString& text) {
    const int row = results.AppendRow();
    results.SetCellText(row, 0, service);
    results.SetCellText(row, 1, text);
}

// Right-clicks the list's viewport at `point` and chooses a menu item by its text.
void ChooseFromMenu(MainWindow& window, ReportList& list, QPoint point, const QString& item) {
    // A right click: the button selects the row under it, then the context-menu request.
    QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::NoModifier, point);
    QContextMenuEvent request(QContextMenuEvent::Mouse, point, list.viewport()->mapToGlobal(point));
    QApplication::sendEvent(list.viewport(), &request);
    ResultMenu* menu = window.Menu();
    // A fatal failure here leaves this helper but not the test that called it, which goes on to
    // its own checks.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    // When no item carries the text, nothing is clicked, the menu stays open and the last check
    // fails. A misspelt item therefore cannot pass unnoticed.
    for (QAction* action : menu->actions()) {
        if (action->text() == item) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(action).center());
        }
    }
    EXPECT_FALSE(menu->isVisible());
}

// Right-clicks the list's row and reads which of the menu's items are offered; the menu is
// closed again.
std::map<QString, bool> OfferedAt(MainWindow& window, ReportList& list, int row) {
    const QPoint point = list.visualRect(list.model()->index(row, 0)).center();
    QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::NoModifier, point);
    QContextMenuEvent request(QContextMenuEvent::Mouse, point, list.viewport()->mapToGlobal(point));
    QApplication::sendEvent(list.viewport(), &request);
    ResultMenu* menu = window.Menu();
    // Not ASSERT, because the function returns a value. If the menu does not show, the items are
    // still read, and the test is marked as failed.
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    std::map<QString, bool> offered;
    for (const QAction* action : menu->actions()) {
        offered[action->text()] = action->isEnabled();
    }
    // Left open, the menu would stand in the way of the next right click.
    menu->hide();
    return offered;
}

TEST(ResultMenuCommands, AFailedRowOffersNothingButCopyAll) {
    ShownWindow shown;
    ReportList& results = *shown.window.GenerateTab()->Results();
    AddResult(results, QStringLiteral("da.gd"), QStringLiteral("连接服务失败：da.gd"));
    results.SetRowLongAddress(0, QStringLiteral("http://long.example/a"));
    results.SetCellMark(0, 1, RowMark::kFailed);
    AddResult(results, QStringLiteral("is.gd"), QStringLiteral("https://is.gd/a"));
    results.SetRowLongAddress(1, QStringLiteral("http://long.example/a"));
    results.SetCellMark(1, 1, RowMark::kVerified);

    // The whole map is compared, so an item added, removed or renamed fails the test as well as
    // one that is wrongly enabled. Copy-all is expected in both cases because it does not depend
    // on the row.
    const auto everyItem = [](bool addressItems) {
        return std::map<QString, bool>{{QStringLiteral("复制网址"), addressItems},
                                       {QStringLiteral("打开网址"), addressItems},
                                       {QStringLiteral("二维码"), addressItems},
                                       {QStringLiteral("验证短网址"), addressItems},
                                       {QStringLiteral("复制全部"), true}};
    };
    EXPECT_EQ(OfferedAt(shown.window, results, 0), everyItem(false));
    EXPECT_EQ(OfferedAt(shown.window, results, 1), everyItem(true));

    // Reached some other way, the commands leave a failed row alone all the same.
    results.selectRow(0);
    // A known clipboard text and an empty status line make it visible that nothing happened: had
    // either command acted or reported, one of the two would have changed.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    shown.window.ShowStatus(QString());
    shown.window.CopyCurrentResult();
    shown.window.OpenCurrentResult();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(shown.opened.isEmpty());
    EXPECT_EQ(shown.window.StatusText(), QString());

    // The failed row is not left out of the full copy; its message takes the place of the short
    // address in the last column.
    shown.window.CopyAllResults();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("da.gd\thttp://long.example/a\t连接服务失败：da.gd\n"
                             "is.gd\thttp://long.example/a\thttps://is.gd/a\n"));
}

TEST(ResultRows, EachMarkShowsItsOwnIconBesideTheSameText) {
    ShownWindow shown;
    QtControls controls(shown.window);
    const ReportList& results = *shown.window.GenerateTab()->Results();
    const RowMark marks[] = {RowMark::kNone, RowMark::kVerified, RowMark::kWarning,
                             RowMark::kFailed};
    std::vector<QImage> pictures;
    // All four rows get the same text, so the icon is the one thing that can tell their marks
    // apart. The text is read back to show that the mark does not alter it.
    for (const RowMark mark : marks) {
        const int row = controls.AddRow(Control::ResultList);
        controls.SetCellText(Control::ResultList, row, kResultColumnText, "http://s.example/a");
        controls.SetCellMark(Control::ResultList, row, kResultColumnText, mark);
        const QModelIndex cell = results.model()->index(row, kResultColumnText);
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), QStringLiteral("http://s.example/a"));
        EXPECT_EQ(results.CellMark(row, kResultColumnText), mark);
        const QIcon icon = cell.data(Qt::DecorationRole).value<QIcon>();
        EXPECT_EQ(icon.isNull(), mark == RowMark::kNone) << static_cast<int>(mark);
        // Stored in the order of the marks: 1 is verified, 2 warning, 3 failed. Entry 0 comes from
        // an icon expected to be null, and the comparisons below leave it out.
        pictures.push_back(icon.pixmap(12, 12).toImage());
    }
    // Three pictures make three pairs, and all three must differ; comparing neighbours alone would
    // miss an icon shared by the first and the last.
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_NE(pictures[1], pictures[3]);
    EXPECT_NE(pictures[2], pictures[3]);
}

// The desktop's opener as PATH finds it: a stand-in xdg-open that keeps what it was given and
// ends with `exitStatus`; none at all without one.
class StandinDesktopOpener {
  public:
    explicit StandinDesktopOpener(std::optional<int> exitStatus) {
        if (exitStatus) {
            QFile script(dir_.filePath(QStringLiteral("xdg-open")));
            EXPECT_TRUE(script.open(QIODevice::WriteOnly));
            // arg fills in %1 and %2 and leaves %s to printf and $1 to the shell. Both values go
            // in with one call, so a percent sign in the folder's path could not be taken for a
            // placeholder.
            script.write(QStringLiteral("#!/bin/sh\nprintf %s \"$1\" > \"%1\"\nexit %2\n")
                             .arg(Given(), QString::number(*exitStatus))
                             .toUtf8());
            // Closing writes out the buffered text, and Linux can refuse to run a file that is
            // still open for writing.
            script.close();
            // A shell script needs to be readable as well as executable, since the shell opens it
            // to read the commands.
            script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    QString Given() const { return dir_.filePath(QStringLiteral("given")); }
    // Gives an empty text as long as the script has not run, so a test can poll it. The script's
    // redirection truncates the file, so a second call replaces the first argument instead of
    // adding to it.
    QString Argument() const {
        QFile given(Given());
        return given.open(QIODevice::ReadOnly) ? QString::fromUtf8(given.readAll()) : QString();
    }

  private:
    QTemporaryDir dir_;
    // Declared after dir_, whose path it needs when it is initialised. PATH then names this folder
    // alone, so a real xdg-open elsewhere is not found, and with no script written there is no
    // opener at all.
    ScopedEnv path_{"PATH", dir_.path().toStdString()};
};

TEST(DesktopOpener, TheOpenersExitStatusSaysWhetherItOpened) {
    struct Case {
        std::optional<int> exitStatus;  // nothing: no opener on PATH
        QString said;
    };
    const Case cases[] = {
        {0, QStringLiteral("已打开短网址")},
        {3, QStringLiteral("无法打开浏览器")},  // xdg-open: no browser to take it
        {std::nullopt, QStringLiteral("无法打开浏览器")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitStatus.value_or(-1));
        // Made before the window and destroyed after it, so the changed PATH covers the window's
        // whole life.
        StandinDesktopOpener opener(c.exitStatus);
        ShownWindow shown;
        // Puts in the opener that starts a real process, in place of the one that just records
        // addresses in `opened`.
        shown.window.SetOpener(std::make_unique<DesktopOpener>());
        ReportList& results = *shown.window.GenerateTab()->Results();
        AddResult(results, QStringLiteral("Tern"), QStringLiteral("http://t.example/a?b=中"));
        const QPoint row = results.visualRect(results.model()->index(0, 0)).center();
        ChooseFromMenu(shown.window, results, row, QStringLiteral("打开网址"));
        // The outcome is known once the process has ended or failed to start, so the status is
        // waited for, not read at once.
        EXPECT_TRUE(WaitForStatus(shown.window, c.said)) << shown.window.StatusText().toStdString();
        // Exit status 3 is included: the opener did get the address and failed afterwards. The
        // character outside ASCII arrives as the percent-encoded bytes of its UTF-8 form.
        if (c.exitStatus) {
            EXPECT_EQ(opener.Argument(), QStringLiteral("http://t.example/a?b=%E4%B8%AD"));
        }

        // A plug-in's configuration file, by the same opener.
        shown.window.ShowStatus(QString());
        const QString failure = QStringLiteral("无法打开配置文件：plover.ini");
        shown.window.OpenFileReporting(QStringLiteral("/插件/plover.ini"), failure);
        // An empty optional never equals 0, so the case without an opener takes the failure branch
        // together with status 3.
        if (c.exitStatus == 0) {
            // Success puts nothing on the status line, so there is no text to wait for; the
            // script's record shows that it ran. The path must arrive unencoded, unlike the
            // address above. Queued calls are then run, so that a message still on its way would
            // be seen.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return opener.Argument() == QStringLiteral("/插件/plover.ini"); }));
            ASSERT_TRUE(RunQueuedCalls(shown.window));
            EXPECT_EQ(shown.window.StatusText(), QString());
        } else {
            EXPECT_TRUE(WaitForStatus(shown.window, failure))
                << shown.window.StatusText().toStdString();
        }
    }
}

TEST(ResultMenuCommands, CopyPutsTheSelectedRowsTextOnTheClipboard) {
    ShownWindow shown;
    ReportList& results = *shown.window.GenerateTab()->Results();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    // Right-click on an empty list: an empty text is placed all the same.
    ChooseFromMenu(shown.window, results, {100, 100}, QStringLiteral("复制网址"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    EXPECT_EQ(shown.window.StatusText(), QStringLiteral("网址已复制到剪辑板"));

    AddResult(results, QStringLiteral("Tern"), QStringLiteral("http://t.example/a"));
    // Copied as the service answered it, line break and all.
    AddResult(results, QStringLiteral("Plover"), QStringLiteral("http://p.example/b\n"));
    // Emptied, because the next copy reports the same words and the old message would otherwise
    // pass for the new one.
    shown.window.ShowStatus(QString());
    // Right-clicking the second row selects it, as in a native list.
    const QPoint secondRow = results.visualRect(results.model()->index(1, 0)).center();
    ChooseFromMenu(shown.window, results, secondRow, QStringLiteral("复制网址"));
    EXPECT_EQ(results.SelectedRow(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://p.example/b\n"));
    EXPECT_EQ(shown.window.StatusText(), QStringLiteral("网址已复制到剪辑板"));
}

TEST(ResultMenuCommands, CopyAllPutsEveryRowOnOneLineOfItsOwn) {
    ShownWindow shown;
    ReportList& results = *shown.window.GenerateTab()->Results();
    AddResult(results, QStringLiteral("Tern"), QStringLiteral("http://t.example/a"));
    results.SetRowLongAddress(0, QStringLiteral("http://long.example/路径"));
    // Line breaks and tabs would split a row or shift its columns, so each such character becomes
    // one space. The two characters "\r\n" leave two spaces after the address, and "a\tb\rc" turns
    // into "a b c".
    AddResult(results, QStringLiteral("Plover"), QStringLiteral("http://p.example/b\r\n"));
    results.SetRowLongAddress(1, QStringLiteral("a\tb\rc"));
    // This row and the next have no long address. The column stays, empty, so two tabs follow the
    // service name and the fields keep their places; the last row has an empty answer too and ends
    // in a tab.
    AddResult(results, QStringLiteral("Gannet\t2"), QStringLiteral("服务出错\n（HTTP 503）"));
    AddResult(results, QStringLiteral("Empty"), QString());
    ChooseFromMenu(shown.window, results, {100, 150}, QStringLiteral("复制全部"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Tern\thttp://long.example/路径\thttp://t.example/a\n"
                             "Plover\ta b c\thttp://p.example/b  \n"
                             "Gannet 2\t\t服务出错 （HTTP 503）\n"
                             "Empty\t\t\n"));
    EXPECT_EQ(shown.window.StatusText(), QStringLiteral("全部网址已复制到剪辑板"));
}

TEST(ResultMenuCommands, OpenHandsOnlyWebAddressesToTheOpener) {
    struct Case {
        QString text;
        bool opens;
    };
    // The short-address rule has its own table (ShortUrlTest); these rows show that the menu
    // follows it: an answer with the line break of a plain-text service opens trimmed, a
    // message and an address that is no web address do not.
    const Case cases[] = {
        {QStringLiteral(" \thttps://g.example/a\r\n"), true},
        {QStringLiteral("JSON解析失败"), false},
        {QStringLiteral("file:///etc/passwd"), false},
    };
    ShownWindow shown;
    ReportList& results = *shown.window.GenerateTab()->Results();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Emptied for each case, so that row 0 is the address under test, not one from the case
        // before.
        results.setRowCount(0);
        AddResult(results, QStringLiteral("Svc"), c.text);
        shown.opened.clear();
        const QPoint row = results.visualRect(results.model()->index(0, 0)).center();
        ChooseFromMenu(shown.window, results, row, QStringLiteral("打开网址"));
        if (c.opens) {
            EXPECT_EQ(shown.opened, QStringList{QUrl(c.text.trimmed()).toString()});
            EXPECT_EQ(shown.window.StatusText(), QStringLiteral("已打开短网址"));
        } else {
            // Both refusals give the same message, whether the text is no address at all or one
            // with a scheme other than the web's.
            EXPECT_TRUE(shown.opened.isEmpty());
            EXPECT_EQ(shown.window.StatusText(), QStringLiteral("不是网址，未打开"));
        }
    }
}

TEST(ResultMenuCommands, OpenSaysSoWhenNothingOpensTheAddress) {
    ShownWindow shown;
    // This opener notes the address but reports failure. The check of `opened` below proves that
    // it was asked, which separates this message from a refusal before the opener.
    shown.window.SetOpener(std::make_unique<RecordingOpener>(shown.opened, false));
    ReportList& results = *shown.window.GenerateTab()->Results();
    AddResult(results, QStringLiteral("Tern"), QStringLiteral("http://t.example/a"));
    const QPoint row = results.visualRect(results.model()->index(0, 0)).center();
    ChooseFromMenu(shown.window, results, row, QStringLiteral("打开网址"));
    EXPECT_EQ(shown.opened, QStringList{QStringLiteral("http://t.example/a")});
    EXPECT_EQ(shown.window.StatusText(), QStringLiteral("无法打开浏览器"));
}

TEST(ResultMenuCommands, VerifyAsksTheShortAddressWhereItLeads) {
    test::LoopbackServer service;
    // Both paths answer with a redirect and differ only in the target. /right leads to the long
    // address stored with the rows, /wrong to another one.
    service.SetHandler([](const test::RecordedRequest& request) {
        return request.target == "/right"
                   ? test::CannedReply(301, "", {"Location: https://example.test/long"})
                   : test::CannedReply(301, "", {"Location: https://example.test/other"});
    });
    ShownWindow shown;
    ReportList& results = *shown.window.GenerateTab()->Results();
    for (const char* path : {"/right", "/wrong"}) {
        const int row = results.AppendRow();
        results.SetCellText(row, 1, QString::fromStdString(service.BaseUrl() + path));
        results.SetRowLongAddress(row, QStringLiteral("https://example.test/long"));
    }
    const auto rowCentre = [&](int row) {
        // The rectangle is taken from column 1, the one these rows have a text in; column 0 is
        // never filled here.
        return results.visualRect(results.model()->index(row, 1)).center();
    };
    ChooseFromMenu(shown.window, results, rowCentre(0), QStringLiteral("验证短网址"));
    // The answer comes over the network, so the status is polled. The second check starts with the
    // first one's message still showing, and its wait can end only when the text has changed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.window.StatusText() == "已验证"; }))
        << shown.window.StatusText().toStdString();
    ChooseFromMenu(shown.window, results, rowCentre(1), QStringLiteral("验证短网址"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return shown.window.StatusText() == "短网址指向别处：https://example.test/other";
    })) << shown.window.StatusText().toStdString();
    // No check may still be running when the window and then the service are destroyed at the end
    // of the test.
    WaitForWorkers();
}

TEST(ResultMenuCommands, OpenWithNoSelectedRowOpensNothing) {
    ShownWindow shown;
    ReportList& results = *shown.window.GenerateTab()->Results();
    AddResult(results, QStringLiteral("Tern"), QStringLiteral("http://t.example/a"));
    // A right-click below the last row leaves no row selected.
    ChooseFromMenu(shown.window, results, {100, 150}, QStringLiteral("打开网址"));
    EXPECT_EQ(results.SelectedRow(), -1);
    EXPECT_TRUE(shown.opened.isEmpty());
    EXPECT_EQ(shown.window.StatusText(), QStringLiteral("不是网址，未打开"));
}

TEST(MainWindowHandlers, BatchSwitchEnablesTheDropDownAndKeepsItsSelection) {
    ShownWindow shown;
    QCheckBox* batchSwitch = shown.window.GenerateTab()->BatchSwitch();
    QComboBox* batch = shown.window.GenerateTab()->BatchPlugin();
    batch->addItems({QStringLiteral("Tern"), QStringLiteral("Plover")});
    batch->setCurrentIndex(1);

    // The first click switches batch mode on and the second one off again. The selection is set to
    // 1 beforehand, since a reset to the first entry would not show if 0 had been chosen.
    QTest::mouseClick(batchSwitch, Qt::LeftButton);
    EXPECT_TRUE(batch->isEnabled());
    QTest::mouseClick(batchSwitch, Qt::LeftButton);
    EXPECT_FALSE(batch->isEnabled());
    EXPECT_EQ(batch->currentIndex(), 1);
    EXPECT_EQ(batch->count(), 2);
}

TEST(MainWindowHandlers, AlwaysOnTopSwitchesTheWindowFlagWithoutMovingIt) {
    ShownWindow shown;
    auto* onTop = Named<QCheckBox>(shown.window, QStringLiteral("设定_总在最前"));
    // The check box sits on this page, which has to be the current one for the click to reach it.
    shown.window.Tabs()->setCurrentIndex(2);
    const QRect before = shown.window.geometry();

    QTest::mouseClick(onTop, Qt::LeftButton);
    // The flag is read twice: from the widget, and from the window handle that the desktop deals
    // with. Qt hides a widget when its window flags are changed this way, so visibility and place
    // are checked too.
    EXPECT_TRUE(shown.window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(shown.window.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(shown.window.isVisible());
    EXPECT_EQ(shown.window.geometry(), before);

    QTest::mouseClick(onTop, Qt::LeftButton);
    EXPECT_FALSE(shown.window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(shown.window.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(shown.window.isVisible());
}

TEST(AboutPage, ScrollBarMovesTheDocumentTopToFiveMinusPosition) {
    ShownWindow shown;
    shown.window.Tabs()->setCurrentIndex(3);
    auto* bar = Named<QScrollBar>(shown.window, QStringLiteral("关于_滚动条"));
    auto* document = Named<QTextBrowser>(shown.window, QStringLiteral("关于_说明"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->parentWidget()->objectName(), QStringLiteral("关于_分组框"));
    // A fixed place and width; the height and the scroll bar's range are at least these and
    // grow with a taller document.
    EXPECT_EQ(document->pos(), QPoint(0, 5));
    EXPECT_EQ(document->width(), 260);
    EXPECT_GE(document->height(), 620);
    EXPECT_EQ(bar->minimum(), 1);
    // Read at run time, because the range grows with the document's height and so depends on the
    // fonts.
    const int last = bar->maximum();
    EXPECT_GE(last, 300);
    EXPECT_EQ(bar->value(), 1);
    // A line of text a step, and a view's height less a line a page.
    EXPECT_EQ(bar->pageStep(), 290);
    EXPECT_EQ(bar->singleStep(), 20);
    EXPECT_TRUE(bar->hasTracking());

    struct Step {
        QAbstractSlider::SliderAction action;
        int position;
    };
    // Starting at 1, a line of 20 gives 21 and a page of 290 gives 311. A page beyond the end
    // stays at the last position, and a line above the start stays at 1.
    const Step steps[] = {
        {QAbstractSlider::SliderSingleStepAdd, 21}, {QAbstractSlider::SliderPageStepAdd, 311},
        {QAbstractSlider::SliderToMaximum, last},   {QAbstractSlider::SliderPageStepAdd, last},
        {QAbstractSlider::SliderToMinimum, 1},      {QAbstractSlider::SliderSingleStepSub, 1},
    };
    for (const Step& step : steps) {
        bar->triggerAction(step.action);
        EXPECT_EQ(bar->value(), step.position);
    }
    // Position 1 after a change puts the top at 4, not back at 5.
    EXPECT_EQ(document->y(), 4);
    bar->setValue(300);
    // The top is 5 less the position: 5 - 300 = -295.
    EXPECT_EQ(document->y(), -295);

    // Dragging follows the thumb.
    bar->setSliderDown(true);
    bar->setSliderPosition(150);
    EXPECT_EQ(document->y(), -145);
    bar->setSliderDown(false);
}

// The document, as laid out in the window's fonts, is taller than the 620-pixel view: at the
// scroll bar's last position its final line sits inside the group box, drawn.
TEST(AboutPage, TheThanksListCanBeScrolledIntoView) {
    ShownWindow shown;
    shown.window.Tabs()->setCurrentIndex(3);
    auto* bar = Named<QScrollBar>(shown.window, QStringLiteral("关于_滚动条"));
    auto* view = Named<QTextBrowser>(shown.window, QStringLiteral("关于_说明"));
    auto* group = Named<QGroupBox>(shown.window, QStringLiteral("关于_分组框"));
    // A text that is not found gives a null cursor, whose block is invalid. The assertion then
    // stops the test before the layout is asked about it.
    const QTextBlock lastLine =
        view->document()->find(QStringLiteral("感谢各短网址服务开放的接口")).block();
    ASSERT_TRUE(lastLine.isValid());
    // Measured from the top of the document. Adding the view's y, which is negative after
    // scrolling, turns it into a height within the group box.
    const int lineBottom =
        static_cast<int>(view->document()->documentLayout()->blockBoundingRect(lastLine).bottom());

    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    // Three separate faults are told apart: a view too short for its document, a range that ends
    // too early, and one that runs on and leaves more than 40 pixels empty under the last line.
    EXPECT_LE(lineBottom, view->height()) << "the view cuts the document off";
    EXPECT_LE(view->y() + lineBottom, group->height()) << "the last line stays below the box";
    EXPECT_GE(view->y() + lineBottom, group->height() - 40) << "scrolled far past the end";
}

TEST(AboutPage, TheWheelAndTheKeysScrollTheDocument) {
    ShownWindow shown;
    shown.window.Tabs()->setCurrentWidget(shown.window.About());
    auto* bar = Named<QScrollBar>(shown.window, QStringLiteral("关于_滚动条"));
    auto* view = Named<QTextBrowser>(shown.window, QStringLiteral("关于_说明"));
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }));
    const int top = bar->minimum();
    // Where the document stands at position 0: it is moved to this less the position.
    const int documentTop = 5;

    // One notch down: a few lines, and the document follows the bar.
    const QPointF at(50, 50);
    // An angle delta of 120 is one notch of a common wheel, and a negative one turns towards the
    // user. The event goes to the viewport, as a real one over the text would.
    QWheelEvent notch(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &notch);
    // A range, because the lines moved per notch are a desktop setting: at 20 a line, 40 to 120
    // means two to six lines.
    EXPECT_GE(bar->value() - top, 40);
    EXPECT_LE(bar->value() - top, 120);
    EXPECT_EQ(view->y(), documentTop - bar->value());

    // The keys are sent to the document, not to the scroll bar, yet both are expected to move
    // together.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(view->y(), documentTop - bar->maximum());
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(bar->value(), top);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_GE(bar->value() - top, 200) << "a page is most of the view's height";
    // The following keys are compared with this position. With steps of 290 and 20 the way would
    // be 1, 291, 311 and back to 21, so PageUp has to land below it.
    const int page = bar->value();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_GT(bar->value(), page);
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_LT(bar->value(), page);
}

TEST(AboutPage, DocumentHoldsItsTextsAndTheLinkGoesThroughTheOpener) {
    ShownWindow shown;
    auto* document = Named<QTextBrowser>(shown.window, QStringLiteral("关于_说明"));
    const QString text = document->toPlainText();
    // The line breaks and the three blanks are part of the expected texts: a mark that stood on
    // the same line as its wish would not match.
    for (const char16_t* expected :
         {u"0 × 01 软件说明", u"● 更新链接：检查更新", u"● 软件名称：Brevix",
          u"   并且部分短网址具有防红效果；", u"0 × 02 待完善功能", u"以下功能做不出来，请提交代码",
          u"0 × 03 感谢名单",
          // Every wish the program has come to fulfil is marked, on a line of its own.
          u"● 多线程加载插件与生成短网址\n   （已实现）",
          u"● 软件开启后自动加载插件\n   （已实现）", u"● 列表可直接删除接口插件\n   （已实现）",
          u"● 可自定义插件开关\n   （已实现）"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf16(expected)))
            << QString::fromUtf16(expected).toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("● 当前版本：") + version::kDisplayVersion));
    EXPECT_TRUE(text.contains(QStringLiteral("● 编译日期：") + version::kReleaseDate));
    // The expected values above prove two fields; a brace anywhere in the text would betray
    // another one that was not filled in.
    EXPECT_FALSE(text.contains(u'{')) << "a placeholder was left unfilled";
    // The signal is emitted directly, so the test needs neither the page on screen nor the link's
    // position. The recording opener shows that the address went out through the window and was
    // not followed inside the view.
    emit document->anchorClicked(QUrl(QString::fromLatin1(kDownloadPageAddress)));
    EXPECT_EQ(shown.opened, QStringList{QString::fromLatin1(kDownloadPageAddress)});
}

TEST(MainWindowHandlers, EscClosesTheWindowUnlessTheFocusedControlTakesIt) {
    ShownWindow shown;
    QComboBox* batch = shown.window.GenerateTab()->BatchPlugin();
    // The drop-down is disabled while batch mode is off, so it is enabled by hand, and it needs an
    // entry to have a list to open.
    batch->setEnabled(true);
    batch->addItem(QStringLiteral("Tern"));
    batch->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([batch] { return batch->view()->isVisible(); }));
    // The open drop-down takes the first Esc for itself.
    QTest::keyClick(batch->view(), Qt::Key_Escape);
    EXPECT_TRUE(shown.window.isVisible());

    // A window of its own for each page, since Esc closes it. Here the key goes straight to the
    // window, with no control in between.
    for (int page : {1, 3}) {
        ShownWindow other;
        other.window.Tabs()->setCurrentIndex(page);
        QTest::keyClick(&other.window, Qt::Key_Escape);
        EXPECT_FALSE(other.window.isVisible()) << "page " << page;
    }
    // With the drop-down closed, the same key in the long-address box is not used up by the box
    // and reaches the window, which closes.
    QTest::keyClick(shown.window.GenerateTab()->LongAddress(), Qt::Key_Escape);
    EXPECT_FALSE(shown.window.isVisible());
}

}  // namespace
}  // namespace brevix::test
