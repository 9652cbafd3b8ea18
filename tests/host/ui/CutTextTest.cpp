// Texts too long for their place show whole as a tooltip, and only those.
#include <gtest/gtest.h>
#include <QHelpEvent>
#include <QToolTip>

#include "GeneratePage.h"
#include "StatusLine.h"
#include "WindowTestSupport.h"

namespace brevix::test {
namespace {

// Asks `widget` for its tooltip at `point`, as the mouse resting there would.
QString ToolTipAt(QWidget& widget, QPoint point) {
    // A tooltip fades out: the last one must be gone before the next question.
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    // The event carries the point twice, in the widget's own coordinates and in screen
    // coordinates, because handlers use the first to find what is under the mouse and the second
    // to place the tooltip.
    QHelpEvent request(QEvent::ToolTip, point, widget.mapToGlobal(point));
    QApplication::sendEvent(&widget, &request);
    // sendEvent returns only after the widget has handled the request, so the answer can be read
    // at once. An empty string stands for "no tooltip shown".
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(CutTexts, ResultAndPluginCellsShowTheirWholeTextOnlyWhenCut) {
    ShownWindow shown;
    const QString longMessage =
        QStringLiteral("服务出错（HTTP 400）：Invalid URL, the address must start with http");
    const QString longName = QStringLiteral("一个名字非常非常非常非常长的服务接口");
    // Both cells and cut run row by row over two rows of two columns: entry 3 is row 1, column 1,
    // where the long message sits, and entry 0 is row 0, column 0, where the long name sits.
    struct {
        ReportList* list;
        QStringList cells;
        QList<bool> cut;
    } const lists[] = {
        {shown.window.GenerateTab()->Results(),
         {QStringLiteral("Tern"), QStringLiteral("http://t.example/a"), QStringLiteral("Gannet"),
          longMessage},
         {false, false, false, true}},
        {shown.window.PluginTab()->PluginList(),
         {longName, QStringLiteral("1.0"), QStringLiteral("Tern"), QStringLiteral("1.0")},
         {true, false, false, false}},
    };
    for (const auto& [list, cells, cut] : lists) {
        // Only the shown page's list lays out its cells.
        shown.window.Tabs()->setCurrentIndex(list == shown.window.PluginTab()->PluginList() ? 1
                                                                                            : 0);
        for (int row = 0; row < 2; ++row) {
            list->AppendRow();
            list->SetCellText(row, 0, cells[row * 2]);
            list->SetCellText(row, 1, cells[row * 2 + 1]);
        }
        for (int cell = 0; cell < 4; ++cell) {
            const int row = cell / 2;
            const int column = cell % 2;
            SCOPED_TRACE(cells[cell].toStdString());
            // One expectation serves both checks: the full text for a cut cell, an empty string
            // for one that fits.
            const QString whole = cut[cell] ? cells[cell] : QString();
            EXPECT_EQ(list->CutCellText(row, column), whole);
            // visualRect answers in viewport coordinates, so the tooltip is asked of the viewport
            // and not of the list itself.
            const QRect place = list->visualRect(list->model()->index(row, column));
            EXPECT_EQ(ToolTipAt(*list->viewport(), place.center()), whole);
        }
    }
}

TEST(CutTexts, TheStatusLineShowsItsWholeTextOnlyWhenCut) {
    ShownWindow shown;
    StatusLine* status = shown.window.findChild<StatusLine*>();
    ASSERT_NE(status, nullptr);
    const QString shortText = QStringLiteral("网址已全部生成完毕");
    const QString longText =
        QStringLiteral("服务地址未设置（环境变量 BREVIX_TERN_HOST），请设置服务的主机名和端口");
    // The short text goes first, so the tooltip found afterwards can only come from the change to
    // the long one.
    shown.window.ShowStatus(shortText);
    EXPECT_EQ(ToolTipAt(*status, {5, 5}), QString());
    shown.window.ShowStatus(longText);
    EXPECT_EQ(ToolTipAt(*status, {5, 5}), longText);
}

}  // namespace
}  // namespace brevix::test
