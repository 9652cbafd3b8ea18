// The window right after start: every control of the layout by name, kind, place, state.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>

#include "BrevixVersion.h"
#include "ReportList.h"
#include "ResultMenu.h"
#include "WindowTestSupport.h"

namespace brevix::test {
namespace {

// Compares the window as it stands right after start with fixed expectations: a table of controls,
// then the version text, geometry, fonts, menu, start contents and list columns. The table drives
// the first test, which opens one tab after another and compares the rows whose control sits on
// the open page. Controls are looked up by name throughout, so renaming one in the window breaks
// its lookup here. A test that needs a window builds its own, so no state passes from one test to
// the next and they can run in any order.
struct ControlRow {
    const char16_t* name;
    const char* kind;      // Qt class name
    QRect place;           // in the tab control's coordinates
    // An empty string is not the same as nullptr: it is compared too and demands an empty caption,
    // while nullptr skips the comparison.
    const char16_t* text;  // caption or text; nullptr where the control has none to check
    bool enabled;
    bool visibleOnItsPage;
};

// The order of the rows does not matter, and a control that has no row here is not noticed by the
// test. Enabled and visible are separate expectations: 插件_加载 starts enabled but hidden, 插件_配置
// starts visible but disabled.
const ControlRow kControls[] = {
    {u"生成_长网址", "QPlainTextEdit", {5, 34, 284, 96}, nullptr, true, true},
    {u"生成_批量开关", "QCheckBox", {5, 138, 72, 25}, u"批量生成", true, true},
    {u"生成_批量接口", "QComboBox", {83, 138, 130, 28}, nullptr, false, true},
    {u"生成_生成按钮", "QPushButton", {219, 137, 70, 28}, u"生成", true, true},
    {u"生成_结果列表", "brevix::ReportList", {5, 172, 284, 173}, nullptr, true, true},
    {u"插件_刷新", "QPushButton", {6, 38, 65, 25}, u"刷新", true, true},
    {u"插件_加载", "QPushButton", {79, 38, 65, 25}, u"加载", true, false},
    {u"插件_删除", "QPushButton", {152, 38, 65, 25}, u"删除", true, false},
    {u"插件_配置", "QPushButton", {225, 38, 65, 25}, u"配置", false, true},
    {u"插件_插件列表", "brevix::ReportList", {6, 70, 284, 274}, nullptr, true, true},
    {u"透明标签", "QLabel", {3, 71, 290, 25}, u"", true, true},
    {u"设定_标签", "QLabel", {9, 36, 63, 20}, u"软件设置：", true, true},
    {u"设定_总在最前", "QCheckBox", {72, 36, 104, 20}, u"总在最前显示", true, true},
    {u"设定_自动加载", "QCheckBox", {72, 58, 104, 20}, u"自动加载插件", true, true},
    {u"设定_自动加载1", "QCheckBox", {72, 80, 120, 20}, u"可直接删除插件", true, true},
    {u"设定_自动加载2", "QCheckBox", {72, 102, 128, 20}, u"自定义插件路径", true, true},
    {u"设定_标签1", "QLabel", {8, 128, 63, 20}, u"当前为：", true, true},
    {u"编辑框1", "QLineEdit", {72, 125, 160, 24}, u"运行目录/DLL", false, true},
    {u"设定_浏览", "QPushButton", {236, 125, 50, 24}, u"浏览", false, true},
    {u"设定_自动加载3", "QCheckBox", {72, 153, 128, 20}, u"自定义线程", true, true},
    {u"设定_标签2", "QLabel", {8, 178, 63, 20}, u"线程数：", true, true},
    {u"编辑框2", "QLineEdit", {72, 176, 160, 24}, u"0", false, true},
    {u"设定_保存历史", "QCheckBox", {72, 202, 110, 20}, u"保存历史记录", true, true},
    {u"设定_清除历史", "QPushButton", {206, 200, 80, 22}, u"清除历史", true, true},
    {u"设定_验证短网址", "QCheckBox", {176, 58, 120, 20}, u"生成后验证短网址", true, true},
    {u"设定_自动复制", "QCheckBox", {176, 36, 120, 20}, u"生成后自动复制", true, true},
    {u"设定_标签3", "QLabel", {8, 226, 76, 20}, u"剪贴板服务：", true, true},
    {u"设定_剪贴板服务", "QComboBox", {84, 224, 148, 24}, u"is.gd", true, true},
    {u"透明标签1",
     "QLabel",
     {16, 252, 256, 96},
     u"有些功能目前不太想做\n有需要的话我再做\n\n但是有些功能我做不了\n所以你们得自己提交代码",
     true,
     true},
    {u"关于_分组框", "QGroupBox", {8, 34, 260, 310}, u"", true, true},
    {u"关于_滚动条", "QScrollBar", {273, 34, 16, 310}, nullptr, true, true},
    {u"历史_搜索", "QLineEdit", {6, 38, 204, 25}, u"", true, true},
    {u"历史_数量", "QLabel", {214, 38, 76, 25}, nullptr, true, true},
    {u"历史_列表", "brevix::ReportList", {6, 70, 284, 274}, nullptr, true, true},
};

// Tries one Qt base class after another, since qobject_cast gives null for a control of another
// kind. Check boxes and push buttons are both caught by QAbstractButton, so they need no branch of
// their own.
QString TextOf(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        return group->title();
    }
    // Only an editable box reports its text. The row that expects "is.gd" therefore also demands
    // that 设定_剪贴板服务 is editable; a fixed drop-down would fall through to the marker below.
    if (const auto* box = qobject_cast<const QComboBox*>(control); box && box->isEditable()) {
        return box->currentText();
    }
    // A visible marker rather than an empty string: a row with u"" would otherwise pass for a kind
    // of control this function cannot read.
    return QStringLiteral("<no text>");
}

TEST(MainWindowLayout, EveryControlHasItsNameKindPlaceAndStartState) {
    ShownWindow shown;
    auto* tabs = Named<QTabWidget>(shown.window, QStringLiteral("功能选择"));
    ASSERT_NE(tabs, nullptr);
    for (int page = 0; page < tabs->count(); ++page) {
        // The page has to be the current one before its controls are checked: QTabWidget hides the
        // others, and isVisible() is false for a control with a hidden ancestor.
        tabs->setCurrentIndex(page);
        for (const ControlRow& row : kControls) {
            const QString name = QString::fromUtf16(row.name);
            const auto* control = Named<QWidget>(shown.window, name);
            // Stops the test, because the lines below dereference the control. The lookup comes
            // before the page check, so the first page's pass already finds a missing control of a
            // later page.
            ASSERT_NE(control, nullptr) << name.toStdString();
            if (!tabs->widget(page)->isAncestorOf(control)) {
                continue;
            }
            SCOPED_TRACE(name.toStdString());
            // The class name must match exactly, namespace included: a QPushButton subclass with
            // its own Q_OBJECT would report another name and fail.
            EXPECT_STREQ(control->metaObject()->className(), row.kind);
            // A widget's own position is relative to its direct parent, so it is mapped up through
            // the page to the tab control, the origin the table uses.
            const QPoint topLeft = control->mapTo(tabs, QPoint(0, 0));
            EXPECT_EQ(QRect(topLeft, control->size()), row.place);
            if (row.text != nullptr) {
                EXPECT_EQ(TextOf(control), QString::fromUtf16(row.text));
            }
            // isEnabled() is also false when an ancestor is disabled, so a disabled page or group
            // would show up here in each of its controls.
            EXPECT_EQ(control->isEnabled(), row.enabled);
            EXPECT_EQ(control->isVisible(), row.visibleOnItsPage);
        }
    }
    // Every row above belongs to some page.
    for (const ControlRow& row : kControls) {
        // The loop above silently skips a control that lies on none of the pages, so its row would
        // never be compared. This second pass turns that case into a failure.
        const auto* control = Named<QWidget>(shown.window, QString::fromUtf16(row.name));
        EXPECT_TRUE(tabs->isAncestorOf(control)) << QString::fromUtf16(row.name).toStdString();
    }
}

// The title and the About page show the four-part version with patch and tweak as two digits
// each: 2.0.3.25 is shown as 2.0.0325.
TEST(MainWindowLayout, ShownVersionIsTheFileVersionWithTwoDigitPatchAndTweak) {
    const QStringList parts = QString::fromUtf8(version::kFileVersion).split(u'.');
    // The indexes 0 to 3 below need exactly four parts, so a version with any other count ends the
    // test here.
    ASSERT_EQ(parts.size(), 4);
    // Each arg call fills the lowest-numbered markers still left. The first puts in two parts as
    // text, the next two put in numbers at least two digits wide, padded with zeros: 3 becomes 03
    // and 25 stays 25. The width is a minimum, so 125 would keep its three digits.
    const QString shown = QStringLiteral("%1.%2.%3%4")
                              .arg(parts[0], parts[1])
                              .arg(parts[2].toInt(), 2, 10, QChar(u'0'))
                              .arg(parts[3].toInt(), 2, 10, QChar(u'0'));
    EXPECT_EQ(shown, QString::fromUtf8(version::kDisplayVersion));
}

TEST(MainWindowLayout, WindowTabsStatusLineAndFonts) {
    ShownWindow shown;
    MainWindow& window = shown.window;
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Brevix v") + QString::fromUtf8(version::kDisplayVersion));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.size(), MainWindow::kClientSize);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Centred by the outer size: its top-left corner is where the frame starts.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center() rounds down, so both centres must be computed the same way. With an
    // available area of 1920 x 1040 at the origin and an outer size of 300 x 400, the centres are
    // (959, 519) and (149, 199), and the window starts at (810, 320).
    EXPECT_EQ(window.pos(), screen.center() - QRect(QPoint(0, 0), MainWindow::kOuterSize).center());

    auto* tabs = Named<QTabWidget>(window, QStringLiteral("功能选择"));
    EXPECT_EQ(tabs->geometry(), QRect(0, 0, 296, 372));
    EXPECT_EQ(tabs->currentIndex(), 0);
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) {
        captions << tabs->tabText(i);
    }
    // Comparing the whole list fixes the order and the number of tabs too. The order matters
    // elsewhere: other window tests open the generate page as index 0.
    EXPECT_EQ(captions, QStringList({"生成", "插件", "设定", "关于", "历史"}));

    auto* status = Named<QStatusBar>(window, QStringLiteral("状态条"));
    EXPECT_EQ(status->geometry(), QRect(0, 351, 294, 20));
    EXPECT_TRUE(window.StatusText().contains(QStringLiteral("Brevix")));

    // pixelSize() is -1 for a font set in points, so these checks also demand that the sizes are
    // given in pixels.
    EXPECT_EQ(tabs->tabBar()->font().pixelSize(), 14);
    EXPECT_EQ(Named<QWidget>(window, QStringLiteral("生成_长网址"))->font().pixelSize(), 12);
    EXPECT_EQ(Named<QWidget>(window, QStringLiteral("透明标签1"))->font().pixelSize(), 16);
    // family() returns the family that was asked for, not the one the system found, so this holds
    // on a machine without that font.
    EXPECT_EQ(Named<QWidget>(window, QStringLiteral("生成_长网址"))->font().family(),
              QStringLiteral("微软雅黑"));

    auto* menu = Named<ResultMenu>(window, QStringLiteral("列表菜单"));
    ASSERT_NE(menu, nullptr);
    // Guards the indexes below, and fails when an entry is added without being listed here.
    ASSERT_EQ(menu->actions().size(), 5);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("复制网址"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("打开网址"));
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("复制全部"));
    EXPECT_EQ(menu->actions()[3]->text(), QStringLiteral("二维码"));
    EXPECT_EQ(menu->actions()[4]->text(), QStringLiteral("验证短网址"));
    EXPECT_FALSE(menu->isVisible());
}

TEST(MainWindowLayout, StartsEmptyAndLoadsNothing) {
    ShownWindow shown;
    EXPECT_EQ(Named<ReportList>(shown.window, QStringLiteral("插件_插件列表"))->rowCount(), 0);
    EXPECT_EQ(Named<ReportList>(shown.window, QStringLiteral("生成_结果列表"))->rowCount(), 0);
    auto* batch = Named<QComboBox>(shown.window, QStringLiteral("生成_批量接口"));
    EXPECT_EQ(batch->count(), 0);
    EXPECT_FALSE(batch->isEditable());
    // split keeps empty parts, so a blank line counts: an address, a blank line and a line of text
    // give three parts, which the checks below take in that order.
    const QStringList lines = Named<QPlainTextEdit>(shown.window, QStringLiteral("生成_长网址"))
                                  ->toPlainText()
                                  .split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_FALSE(lines[2].isEmpty());
}

// One list by name, with the header text and width in pixels of each column from left to right.
struct ListColumns {
    const char16_t* list;
    std::vector<std::pair<QString, int>> columns;
};

TEST(MainWindowLayout, ReportListsHaveTheirColumnsAndBehaviour) {
    ShownWindow shown;
    // Width 0 keeps the path column in the table but out of sight, so code can still read the path
    // from its cell.
    const ListColumns lists[] = {
        {u"插件_插件列表",
         {{"接口", 90},
          {"版本", 90},
          {"更新日期", 100},
          {"作者", 70},
          {"配置", 50},
          {"文件名", 150},
          {"路径", 0}}},
        {u"生成_结果列表", {{"接口", 84}, {"短网址", 170}}},
    };
    for (const ListColumns& expected : lists) {
        SCOPED_TRACE(QString::fromUtf16(expected.list).toStdString());
        auto* list = Named<ReportList>(shown.window, QString::fromUtf16(expected.list));
        ASSERT_NE(list, nullptr);
        // The column count must match before the loop, which uses the table's column number as an
        // index into the expected pairs.
        ASSERT_EQ(list->columnCount(), static_cast<int>(expected.columns.size()));
        for (int column = 0; column < list->columnCount(); ++column) {
            EXPECT_EQ(list->horizontalHeaderItem(column)->text(),
                      expected.columns[static_cast<size_t>(column)].first);
            EXPECT_EQ(list->columnWidth(column),
                      expected.columns[static_cast<size_t>(column)].second);
        }
        // isHidden() is asked rather than !isVisible(), because the plug-in list is on a page that
        // is not open at start: its header is not visible there, though nobody hid it.
        EXPECT_FALSE(list->horizontalHeader()->isHidden());
        EXPECT_FALSE(list->horizontalHeader()->sectionsClickable());
        EXPECT_FALSE(list->isSortingEnabled());
        EXPECT_TRUE(list->showGrid());
        EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
    // Only the plug-in list keeps its selection visible without the focus.
    const QPalette plugins =
        Named<ReportList>(shown.window, QStringLiteral("插件_插件列表"))->palette();
    // Qt takes the Inactive colours for a view that is not active. The same highlight in both
    // groups leaves the selected row looking unchanged; the check reads the palette, not painted
    // pixels.
    EXPECT_EQ(plugins.color(QPalette::Inactive, QPalette::Highlight),
              plugins.color(QPalette::Active, QPalette::Highlight));
    const QPalette results =
        Named<ReportList>(shown.window, QStringLiteral("生成_结果列表"))->palette();
    // The counterpart: the result list must keep two different highlights, so a palette change
    // meant for the plug-in list must not spread to it.
    EXPECT_NE(results.color(QPalette::Inactive, QPalette::Highlight),
              results.color(QPalette::Active, QPalette::Highlight));
}

}  // namespace
}  // namespace brevix::test
