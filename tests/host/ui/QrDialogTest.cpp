// "二维码" in the result list's menu: offered for a short address only, and what the dialog
// draws, copies and saves reads back as that address.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "GeneratePage.h"
#include "QrDialog.h"
#include "QrImage.h"
#include "ResultMenu.h"
#include "WindowTestSupport.h"

namespace brevix::test {
namespace {

// Right-clicks row `row` of the result list: the menu pops up for it.
ResultMenu& MenuForRow(MainWindow& window, int row) {
    // QTest's click delivers the press and release to the viewport but no context menu request, so
    // that event is built and sent separately, for the same point in both local and global
    // coordinates.
    ReportList& results = *window.GenerateTab()->Results();
    const QPoint point = results.visualRect(results.model()->index(row, 1)).center();
    QTest::mouseClick(results.viewport(), Qt::RightButton, Qt::NoModifier, point);
    QContextMenuEvent request(QContextMenuEvent::Mouse, point,
                              results.viewport()->mapToGlobal(point));
    QApplication::sendEvent(results.viewport(), &request);
    ResultMenu& menu = *window.Menu();
    // EXPECT and not ASSERT: a fatal assertion needs a function returning void.
    EXPECT_TRUE(QTest::qWaitFor([&menu] { return menu.isVisible(); }));
    return menu;
}

// Finds the entry by its text; nullptr when the menu has none, which callers assert on before
// using it.
QAction* QrAction(ResultMenu& menu) {
    for (QAction* action : menu.actions()) {
        if (action->text() == QStringLiteral("二维码")) {
            return action;
        }
    }
    return nullptr;
}

TEST(QrDialog, ShowsCopiesAndSavesTheCodeOfTheChosenShortAddress) {
    ShownWindow shown;
    ReportList& results = *shown.window.GenerateTab()->Results();
    const QString address = QStringLiteral("https://is.gd/abc");
    // Row 0 holds the address with a line break behind it, row 1 a failure text. The break must
    // not end up in the code.
    for (const QString& text :
         {address + QStringLiteral("\n"), QStringLiteral("服务出错（HTTP 503）")}) {
        const int row = results.AppendRow();
        results.SetCellText(row, 0, QStringLiteral("Svc"));
        results.SetCellText(row, 1, text);
    }

    ResultMenu& failureMenu = MenuForRow(shown.window, 1);
    ASSERT_NE(QrAction(failureMenu), nullptr);
    EXPECT_FALSE(QrAction(failureMenu)->isEnabled()) << "no code for a failure";
    // Both calls return the same menu object. Left open, it would satisfy the next wait for
    // visibility before the menu had come up for row 0.
    failureMenu.hide();

    ResultMenu& menu = MenuForRow(shown.window, 0);
    ASSERT_TRUE(QrAction(menu)->isEnabled());
    QrAction(menu)->trigger();
    menu.hide();
    QrDialog* dialog = shown.window.findChild<QrDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Comparing whole lists demands exactly one code in the picture, reading as the address
    // without its line break.
    EXPECT_EQ(DecodeQrImage(dialog->Picture()), std::vector<std::string>{address.toStdString()});

    // Emptied first, so an image left on the clipboard cannot pass for the copied one.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(dialog->CopyButton(), Qt::LeftButton);
    EXPECT_EQ(DecodeQrImage(QGuiApplication::clipboard()->image()),
              std::vector<std::string>{address.toStdString()});
    EXPECT_EQ(shown.window.StatusText(), QStringLiteral("二维码图片已复制到剪辑板"));

    QTemporaryDir folder;
    QString suggested;
    // Takes the place of the file dialog: it records the suggested name and answers with a path in
    // the temporary folder.
    dialog->SetSaveChooser([&](const QString& name) {
        suggested = name;
        return folder.filePath(name);
    });
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
    EXPECT_EQ(suggested, QStringLiteral("is.gd_abc.png"));
    EXPECT_EQ(shown.window.StatusText(), QStringLiteral("二维码图片已保存"));
    EXPECT_EQ(DecodeQrImage(QImage(folder.filePath(suggested))),
              std::vector<std::string>{address.toStdString()});

    // The folder "missing" does not exist, so the file cannot be created and the status line has
    // to name the full path.
    dialog->SetSaveChooser([&](const QString&) { return folder.filePath("missing/x.png"); });
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
    EXPECT_EQ(shown.window.StatusText(),
              QStringLiteral("二维码图片无法保存：") + folder.filePath("missing/x.png"));
}

}  // namespace
}  // namespace brevix::test
