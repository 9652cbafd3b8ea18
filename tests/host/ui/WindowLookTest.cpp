// How the window presents itself: its icon on every window it opens, Qt's own dialogs in
// Chinese, history times kept short, and where a QR picture is first offered to be saved.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTranslator>

#include <memory>

#include "HistoryPage.h"
#include "ProgramLook.h"
#include "QrDialog.h"
#include "ScopedEnv.h"
#include "WindowTestSupport.h"

namespace brevix::test {
namespace {

TEST(WindowLook, TheWindowAndItsDialogsCarryTheProgramIcon) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));

    ShownWindow shown;
    const QImage drawn = shown.window.windowIcon().pixmap(32, 32).toImage();
    EXPECT_EQ(drawn, icon.pixmap(32, 32).toImage());
    QrDialog dialog(QStringLiteral("https://is.gd/abc"), &shown.window);
    EXPECT_EQ(dialog.windowIcon().pixmap(32, 32).toImage(), drawn);
    QMessageBox question(QMessageBox::Question, QString(), QString(), QMessageBox::Yes,
                         &shown.window);
    EXPECT_EQ(question.windowIcon().pixmap(32, 32).toImage(), drawn);
}

TEST(WindowLook, QtsOwnTextsSpeakChinese) {
    // The text of a question's "Yes" button, as Qt's dialogs ask for it.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    ASSERT_EQ(yes(), QStringLiteral("&Yes"));
    const std::unique_ptr<QTranslator> chinese(InstallQtChinese(*QCoreApplication::instance()));
    ASSERT_NE(chinese, nullptr);
    EXPECT_EQ(yes(), QStringLiteral("是(&Y)"));
    QCoreApplication::removeTranslator(chinese.get());
}

TEST(WindowLook, HistoryTimesAreShortWithTheYearOnlyWhenItIsAnother) {
    const QDate today(2026, 3, 4);
    const struct {
        QDateTime made;
        const char* shown;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 15), QTime(18, 27, 5)), "12-15 18:27"},
        {QDateTime(QDate(2026, 1, 1), QTime(0, 0)), "01-01 00:00"},
        {QDateTime(QDate(2025, 12, 15), QTime(18, 27, 59)), "2025-12-15 18:27"},
        {QDateTime(QDate(2027, 1, 2), QTime(9, 5)), "2027-01-02 09:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ShortMadeTime(c.made, today), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(WholeMadeTime(cases[0].made), QStringLiteral("2026-12-15 18:27:05"));
}

TEST(WindowLook, APictureIsFirstOfferedInThePicturesFolderElseHome) {
    QTemporaryDir home;
    const ScopedEnv homeVariable("HOME", home.path().toStdString());
    EXPECT_EQ(PictureSaveFolder(), home.path()) << "no pictures folder yet";
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Pictures")));
    EXPECT_EQ(PictureSaveFolder(), QDir(home.path()).filePath(QStringLiteral("Pictures")));
}

}  // namespace
}  // namespace brevix::test
