// The page "设定" in the real window: settings remembered across a restart of the window, a
// broken settings file, the thread count's checks, auto-load, deletion into the trash, a chosen
// plug-in folder and the plug-in switches.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "FixtureFolder.h"
#include "GeneratePage.h"
#include "PluginPage.h"
#include "ProgramWindow.h"
#include "ReportList.h"
#include "SettingsHome.h"
#include "SettingsPage.h"
#include "SettingsStore.h"
#include "StatusTexts.h"
#include "WindowTestSupport.h"
#include "Workers.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace brevix::test {
namespace {

// Turns the UTF-8 status texts into what StatusText() returns. The length is passed along because
// a string_view need not end in a zero byte.
QString Window(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Replaces the contents by real key events and commits them with Return. With an empty text,
// Return is pressed on an empty box.
void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Creates the parent folders as needed. The bytes are on disk once it returns, as the file closes
// with its scope. A failed ASSERT leaves this helper, not the test that called it.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The window joined to its logic over a folder of fixture plug-ins.
// The program's window with what the settings tests reach on it.
struct SettingsProgram : ShownProgram {
    using ShownProgram::ShownProgram;
    SettingsPage& settings() { return *window().Settings(); }
    ReportList& plugins() { return *window().PluginTab()->PluginList(); }
    QComboBox& batch() { return *window().GenerateTab()->BatchPlugin(); }
    // Clicks 插件_刷新 on whatever page is shown and waits for the refresh to end.
    void Refresh() {
        // Emptied first, so that a text found after the refresh was put there by it and not by an
        // earlier one.
        window().ShowStatus(QString());
        QTest::mouseClick(window().PluginTab()->RefreshButton(), Qt::LeftButton);
        (void)QTest::qWaitFor([] { return !AnyWorkerRunning(); }, 30'000);
    }
    // Column 5 holds the file name. Tests look rows up by it instead of relying on the order of
    // the list; -1 means the plug-in is not listed.
    int RowOf(const QString& fileName) {
        for (int row = 0; row < plugins().rowCount(); ++row) {
            if (plugins().CellText(row, 5) == fileName) {
                return row;
            }
        }
        return -1;
    }
    // The plug-in has to be listed, since RowOf's -1 would be passed on as a row.
    void Select(const QString& fileName) { plugins().selectRow(RowOf(fileName)); }
};

const QString kLoaded = QStringLiteral("插件已全部加载完成！");

TEST(SettingsWindow, EveryControlIsWrittenAtOnceAndReadBackAfterARestart) {
    FixtureFolder chosen;
    UserSettings expected;
    {
        // The scope closes the first window before the second is made, so what the second one
        // shows can have come only from the settings file.
        ShownWindow shown;
        SettingsPage& page = *shown.window.Settings();
        EXPECT_EQ(page.Values(), UserSettings()) << "a fresh start has the defaults";
        // Each of the five boxes starts unchecked, as the defaults just checked say, so one click
        // switches it on.
        for (QCheckBox* box : {page.AlwaysOnTop(), page.AutoLoad(), page.DirectDelete(),
                               page.CustomFolder(), page.CustomThreads()}) {
            QTest::mouseClick(box, Qt::LeftButton);
        }
        EXPECT_TRUE(page.FolderEdit()->isEnabled());
        EXPECT_TRUE(page.FolderButton()->isEnabled());
        // Switching the box on puts the default count into the edit, in place of the "0" shown
        // while it is off.
        EXPECT_EQ(page.ThreadsEdit()->text(), QString::number(kDefaultThreads));
        Type(page.ThreadsEdit(), QStringLiteral("8"));
        Type(page.FolderEdit(), chosen.Path());
        page.SetPluginSwitch(QStringLiteral("beta.dll"), false);

        // Filled by position, so the values must follow the order in which UserSettings declares
        // its members. Members beyond the list keep their defaults.
        expected = {true, true, true, true, chosen.Path().toStdString(), true, 8, {"beta.dll"}};
        EXPECT_EQ(page.Values(), expected);
        // A new store reads the file itself, so this compares with the disk and not with what the
        // page remembers.
        EXPECT_EQ(SettingsStore().Values(), expected) << "written the moment they changed";
        EXPECT_TRUE(shown.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_FALSE(shown.window.PluginTab()->DeleteButton()->isHidden());
    }
    // Nothing is clicked before the comparisons below: boxes, edits, window flag and delete button
    // must come up right from the file alone.
    ShownWindow restarted;
    SettingsPage& page = *restarted.window.Settings();
    EXPECT_EQ(page.Values(), expected);
    EXPECT_TRUE(page.AlwaysOnTop()->isChecked());
    EXPECT_TRUE(page.AutoLoad()->isChecked());
    EXPECT_TRUE(page.DirectDelete()->isChecked());
    EXPECT_EQ(page.FolderEdit()->text(), chosen.Path());
    EXPECT_EQ(page.ThreadsEdit()->text(), QStringLiteral("8"));
    EXPECT_TRUE(restarted.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(restarted.window.PluginTab()->DeleteButton()->isHidden());

    // Unchecked, the edits show the program's folder and "0" again, and keep what was chosen.
    QTest::mouseClick(page.CustomFolder(), Qt::LeftButton);
    QTest::mouseClick(page.CustomThreads(), Qt::LeftButton);
    QTest::mouseClick(page.DirectDelete(), Qt::LeftButton);
    EXPECT_EQ(page.FolderEdit()->text(), QStringLiteral("运行目录/DLL"));
    EXPECT_FALSE(page.FolderEdit()->isEnabled());
    EXPECT_EQ(page.ThreadsEdit()->text(), QStringLiteral("0"));
    EXPECT_FALSE(page.ThreadsEdit()->isEnabled());
    EXPECT_TRUE(restarted.window.PluginTab()->DeleteButton()->isHidden());
    // The edits now show the placeholder texts, yet the file still holds the folder and the 8,
    // ready for the boxes to be checked again.
    EXPECT_EQ(SettingsStore().Values().folder, chosen.Path().toStdString());
    EXPECT_EQ(SettingsStore().Values().threads, 8);
}

TEST(SettingsWindow, ASettingsFileThatCannotBeReadLeavesTheDefaultsAndSaysSo) {
    const QString path = QString::fromStdString(SettingsStore::FilePath());
    // The binary case gives its length of 4, since its first byte is zero and would end a C
    // string. The large one has 26 bytes of real settings before 1,048,576 filler bytes, 1,048,602
    // in total, just past 1 MiB. In the last case the file itself is sound: 99 lies outside 1 to
    // 16, so the count falls back to the default while "custom" is kept.
    const struct {
        const char* what;
        QByteArray bytes;  // empty: a folder in the file's place
        UserSettings values;
        bool replaced = true;  // the next change replaces the file (else it mends one key)
    } cases[] = {
        {"a broken section", "[window\nalwaysOnTop=true\n", {}},
        {"a folder", {}, {}},
        {"binary bytes", "[window]\nalwaysOnTop=true\n" + QByteArray("\0\x01\x02\xff", 4), {}},
        {"not UTF-8", "[window]\nalwaysOnTop=true\n\xff\xfe\n", {}},
        {"more than 1 MiB", "[window]\nalwaysOnTop=true\n" + QByteArray(1 << 20, '#'), {}},
        {"a thread count out of bounds", "[threads]\ncustom=true\ncount=99\n",
         [] {
             UserSettings values;
             values.customThreads = true;
             return values;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a file or a folder at this path. ForgetSettings removes a
        // file, the next line a folder with its contents.
        ForgetSettings();
        QDir(path).removeRecursively();
        if (c.bytes.isEmpty()) {
            QDir().mkpath(path);
        } else {
            WriteFile(path, c.bytes);
        }
        // Made after the file is in place, because the settings are read as the window comes up.
        ShownWindow shown;
        EXPECT_EQ(shown.window.Settings()->Values(), c.values);
        EXPECT_EQ(shown.window.StatusText(), Window(status::kSettingsUnreadable));
        // The folder case ends here, having no bytes to compare.
        if (!c.bytes.isEmpty()) {
            // Left as it is until the user changes something; that change replaces it with a
            // sound file, and says so.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.bytes);
            // One click is the first change. Before it the file had to be byte for byte as
            // written, so merely starting the program must not touch it.
            QTest::mouseClick(shown.window.Settings()->AutoLoad(), Qt::LeftButton);
            // A mended file brings no new message, so in the last case the text from the start is
            // still there.
            EXPECT_EQ(shown.window.StatusText(),
                      Window(c.replaced ? status::kSettingsReplaced : status::kSettingsUnreadable));
            // Read afresh from disk: the file is sound again and has the clicked setting. In the
            // mended case "custom" survives too, where a replacement would have lost it.
            const SettingsStore reread;
            EXPECT_FALSE(reread.ReadFailed());
            EXPECT_TRUE(reread.Values().autoLoad);
            EXPECT_EQ(reread.Values().customThreads, c.values.customThreads);
        }
    }
    QDir(path).removeRecursively();
}

TEST(SettingsWindow, AFifoInPlaceOfTheFileHoldsNothingUp) {
    // mkfifo fails on a path that exists, so an earlier settings file has to go first.
    ForgetSettings();
    const QString path = QString::fromStdString(SettingsStore::FilePath());
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    SettingsStore store;  // would block for good if the FIFO were opened for reading as a file
    EXPECT_TRUE(store.ReadFailed());
    EXPECT_EQ(store.Values(), UserSettings());
    // Saving must give up as well: opening a FIFO for writing blocks while nobody reads from it.
    UserSettings changed;
    changed.autoLoad = true;
    EXPECT_EQ(store.Save(changed), SettingsStore::SaveOutcome::Failed);
    // Unlinks the FIFO, or the tests after this one would find it in the file's place.
    ForgetSettings();
}

TEST(SettingsWindow, TwoWindowsKeepEachOthersChanges) {
    ForgetSettings();
    SettingsStore first;
    // Both stores read the file before either saves, so each holds a copy that knows nothing of
    // the other's change.
    SettingsStore second;
    UserSettings firstValues = first.Values();
    firstValues.autoLoad = true;
    EXPECT_EQ(first.Save(firstValues), SettingsStore::SaveOutcome::Saved);
    UserSettings secondValues = second.Values();  // still without autoLoad
    secondValues.alwaysOnTop = true;
    // This copy still says autoLoad = false. If Save wrote out the whole copy, the first store's
    // change would be lost; it has to write just what this store changed.
    EXPECT_EQ(second.Save(secondValues), SettingsStore::SaveOutcome::Saved);
    // The same the other way round: firstValues was taken before alwaysOnTop was set and must not
    // switch it off again.
    firstValues.threads = 7;
    EXPECT_EQ(first.Save(firstValues), SettingsStore::SaveOutcome::Saved);

    const UserSettings reread = SettingsStore().Values();
    EXPECT_TRUE(reread.autoLoad);
    EXPECT_TRUE(reread.alwaysOnTop);
    EXPECT_EQ(reread.threads, 7);
    ForgetSettings();
}

TEST(SettingsWindow, ASettingsFileThatCannotBeWrittenIsReportedOnce) {
    // The window comes first, so it starts without trouble and the folder put in the file's place
    // below affects writing alone.
    ShownWindow shown;
    const QString path = QString::fromStdString(SettingsStore::FilePath());
    QDir().mkpath(path);  // a folder where the file should go
    SettingsPage& page = *shown.window.Settings();
    QTest::mouseClick(page.AutoLoad(), Qt::LeftButton);
    EXPECT_EQ(shown.window.StatusText(), Window(status::kSettingsUnwritable));
    EXPECT_TRUE(page.Values().autoLoad) << "in force all the same";
    // Emptied to show that the second failure in a row adds no new message. This click also
    // switches autoLoad off again.
    shown.window.ShowStatus(QString());
    QTest::mouseClick(page.AutoLoad(), Qt::LeftButton);
    EXPECT_EQ(shown.window.StatusText(), QString());

    // What did not reach the file goes there with the next change that can be written.
    QTest::mouseClick(page.CustomThreads(), Qt::LeftButton);
    QDir(path).removeRecursively();
    QTest::mouseClick(page.DirectDelete(), Qt::LeftButton);
    EXPECT_EQ(shown.window.StatusText(), QString());
    const UserSettings reread = SettingsStore().Values();
    EXPECT_TRUE(reread.customThreads);
    EXPECT_TRUE(reread.directDelete);
    // Clicked twice while nothing could be written, so the state that reaches the file is the last
    // one: off.
    EXPECT_FALSE(reread.autoLoad);
}

// A file the user made read-only, or one a change would take past what is read at the next
// start, is left as it is; the status line says why, once.
TEST(SettingsWindow, AFileLeftAsItIsSaysWhyOnce) {
    const QString path = QString::fromStdString(SettingsStore::FilePath());
    // The closing ";" opens a comment line, so the filler behind it is valid and carries no
    // setting. "save=false" lets the test see that the file really was read.
    const QByteArray settings = "[history]\nsave=false\n;";
    // The second file is exactly 1 MiB: 22 bytes of settings, 1,048,553 of filler and a line break
    // make 1,048,576. It can still be read, but one more key would take it past the limit.
    const struct {
        const char* what;
        QByteArray bytes;
        mode_t mode;
        std::string_view text;
    } cases[] = {
        {"read-only", settings + "\n", 0444, status::kSettingsReadOnly},
        {"1 MiB", settings + QByteArray((1 << 20) - settings.size() - 1, '#') + "\n", 0644,
         status::kSettingsTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Deletes the read-only file of the case before, which WriteFile could not open for
        // writing. On Linux, deleting needs write permission on the folder, not on the file.
        ForgetSettings();
        WriteFile(path, c.bytes);
        // Set after writing, since mode 0444 would keep the helper from opening the file.
        ASSERT_EQ(chmod(path.toLocal8Bit().constData(), c.mode), 0);
        ShownWindow shown;
        SettingsPage& page = *shown.window.Settings();
        ASSERT_FALSE(page.Values().saveHistory);
        QTest::mouseClick(page.AutoLoad(), Qt::LeftButton);
        EXPECT_EQ(shown.window.StatusText(), Window(c.text));
        EXPECT_TRUE(page.Values().autoLoad) << "in force all the same";
        shown.window.ShowStatus(QString());
        // A second change that cannot be written either: it takes effect in the window but must
        // not repeat the message.
        QTest::mouseClick(page.DirectDelete(), Qt::LeftButton);
        EXPECT_EQ(shown.window.StatusText(), QString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes);
        // The disk has the old value although the page has the new one: the change lasts for this
        // window only.
        EXPECT_FALSE(SettingsStore().Values().autoLoad);
    }
    ForgetSettings();
}

TEST(SettingsWindow, TheThreadCountTakesAWholeNumberFromOneToSixteen) {
    ShownWindow shown;
    SettingsPage& page = *shown.window.Settings();
    // The edit takes keys only while this box is checked.
    QTest::mouseClick(page.CustomThreads(), Qt::LeftButton);
    const struct {
        const char* typed;
        int kept;  // the number in force afterwards
        bool refused;
    } cases[] = {{"16", 16, false}, {"0", 16, true}, {"17", 16, true},
                 {"abc", 16, true}, {"", 16, true},  {"2.5", 16, true},
                 {"-3", 16, true},  {"1", 1, false}, {" 3 ", 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied for each entry, so that a refusal left from the previous row cannot count for
        // this one.
        shown.window.ShowStatus(QString());
        Type(page.ThreadsEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(page.Values().threads, c.kept);
        // The box must fall back to the number in force, not keep showing the refused text.
        EXPECT_EQ(page.ThreadsEdit()->text(), QString::number(c.kept));
        EXPECT_EQ(shown.window.StatusText(),
                  c.refused ? Window(status::kBadThreadCount) : QString());
    }
}

TEST(SettingsWindow, ARefusalLeavesTheStatusLineOnceTheEntryIsValid) {
    ShownWindow shown;
    SettingsPage& page = *shown.window.Settings();
    QTest::mouseClick(page.CustomThreads(), Qt::LeftButton);
    const QString refused = Window(status::kBadThreadCount);

    // Typing a number that would be taken is enough; pressing Enter on it as well.
    Type(page.ThreadsEdit(), QStringLiteral("99"));
    ASSERT_EQ(shown.window.StatusText(), refused);
    // clear() is a change by the program. Typing a character and deleting it reaches the empty box
    // through key events, as a user would, and that must not withdraw the refusal.
    page.ThreadsEdit()->clear();
    QTest::keyClicks(page.ThreadsEdit(), QStringLiteral("x"));
    QTest::keyClick(page.ThreadsEdit(), Qt::Key_Backspace);
    EXPECT_EQ(shown.window.StatusText(), refused) << "an empty box is no number either";
    QTest::keyClicks(page.ThreadsEdit(), QStringLiteral("3"));
    // Gone before Enter is pressed: a number that would be accepted is enough. Enter then puts it
    // in force.
    EXPECT_EQ(shown.window.StatusText(), QString());
    QTest::keyClick(page.ThreadsEdit(), Qt::Key_Return);
    EXPECT_EQ(page.Values().threads, 3);

    // The second way: a refusal, then a valid entry committed with Return.
    Type(page.ThreadsEdit(), QStringLiteral("0"));
    ASSERT_EQ(shown.window.StatusText(), refused);
    Type(page.ThreadsEdit(), QStringLiteral("4"));
    EXPECT_EQ(shown.window.StatusText(), QString());

    // Switching the box off withdraws it too; a later text is left alone.
    Type(page.ThreadsEdit(), QStringLiteral("x"));
    QTest::mouseClick(page.CustomThreads(), Qt::LeftButton);
    EXPECT_EQ(shown.window.StatusText(), QString());
    // Checked again so that the edit takes keys for the next refusal.
    QTest::mouseClick(page.CustomThreads(), Qt::LeftButton);
    Type(page.ThreadsEdit(), QStringLiteral("x"));
    // Another message has replaced the refusal. Withdrawing may remove just the refusal's own
    // text, so the valid entry below must leave this one standing.
    shown.window.ShowStatus(QStringLiteral("later"));
    Type(page.ThreadsEdit(), QStringLiteral("2"));
    EXPECT_EQ(shown.window.StatusText(), QStringLiteral("later"));

    // A folder name the program cannot use, then one it can.
    const QTemporaryDir usable;
    QTest::mouseClick(page.CustomFolder(), Qt::LeftButton);
    page.FolderEdit()->setText(QStringLiteral("/😀"));  // QTest types no such key
    QTest::keyClick(page.FolderEdit(), Qt::Key_Return);
    ASSERT_EQ(shown.window.StatusText(), Window(status::kBadFolderName));
    // The temporary folder exists, so its name is accepted and the folder refusal goes the way the
    // thread count's did.
    Type(page.FolderEdit(), usable.path());
    EXPECT_EQ(shown.window.StatusText(), QString());
}

TEST(SettingsWindow, AutoLoadRefreshesOnceTheWindowIsShown) {
    FixtureFolder folder;
    {
        UserSettings values;
        values.autoLoad = true;
        // Saved before the window is made, as the setting is read at the start. The test goes on
        // unless the write failed.
        ASSERT_NE(SettingsStore().Save(values), SettingsStore::SaveOutcome::Failed);
    }
    SettingsProgram shown(folder.LocalPath());
    // Nobody clicks refresh here: the text can appear only if the window started loading by
    // itself.
    EXPECT_TRUE(shown.WaitForStatus(kLoaded));
    EXPECT_EQ(shown.plugins().rowCount(), 3);
    EXPECT_EQ(shown.batch().count(), 3);
}

TEST(SettingsWindow, DeleteAsksAndMovesThePluginToTheTrash) {
    FixtureFolder folder;
    // A configuration file beside the plug-in; deleting the plug-in must leave it where it is.
    WriteFile(QDir(folder.Path()).filePath("beta.ini"), "[配置]\nkey=secret\n");
    // The trash of the temporary data home; HOME beside it, so Qt takes that trash and not
    // one at the top of another volume.
    const QByteArray home = qgetenv("HOME");
    // XDG_DATA_HOME is the "data" folder inside the temporary one, so its parent becomes HOME. The
    // old value is put back at the end of the test.
    qputenv("HOME", QFileInfo(QString::fromUtf8(qgetenv("XDG_DATA_HOME"))).path().toUtf8());
    SettingsProgram shown(folder.LocalPath());
    shown.window().Tabs()->setCurrentIndex(1);
    shown.Refresh();
    PluginPage& page = *shown.window().PluginTab();
    // The button is hidden until direct deletion is switched on, and appears at once with the
    // click.
    EXPECT_TRUE(page.DeleteButton()->isHidden()) << "only once it is allowed";
    QTest::mouseClick(shown.settings().DirectDelete(), Qt::LeftButton);
    EXPECT_FALSE(page.DeleteButton()->isHidden());
    const QString beta = QDir(folder.Path()).filePath("beta.dll");
    const QString trashed =
        QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files/beta.dll");

    {  // No: the Delete key asks, and nothing happens.
        shown.Select(QStringLiteral("beta.dll"));
        // Made before the key press, so that it is there when the question appears. This one
        // answers No.
        QuestionAnswerer answer(false);
        shown.plugins().setFocus();
        QTest::keyClick(&shown.plugins(), Qt::Key_Delete);
        EXPECT_EQ(answer.Asked(), QStringList{QStringLiteral("删除插件 beta.dll？")});
        EXPECT_TRUE(QFile::exists(beta));
        EXPECT_EQ(shown.plugins().rowCount(), 3);
    }
    // Remembered for a check below: with no trash to be had, the plug-in must not land in a
    // "files" folder relative to the working folder instead.
    const QString workingFolder = QDir::currentPath();
    {  // No trash to be had: said so, nothing deleted.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const QString noTrash = QDir(folder.Path()).filePath("no-trash");
        // A plain file named Trash makes it impossible to create the trash folder there. WriteFile
        // creates the folder around it.
        WriteFile(noTrash + QStringLiteral("/Trash"), "a file where the trash would be");
        qputenv("XDG_DATA_HOME", noTrash.toUtf8());
        shown.Select(QStringLiteral("beta.dll"));
        QuestionAnswerer answer(true);
        QTest::mouseClick(page.DeleteButton(), Qt::LeftButton);
        // Put back right after the click and before the checks, because the next block needs the
        // working trash again.
        qputenv("XDG_DATA_HOME", dataHome);
        EXPECT_EQ(answer.Asked().size(), 1);
        EXPECT_EQ(shown.window().StatusText(), Window(status::kNoTrash));
        EXPECT_TRUE(QFile::exists(beta));
        EXPECT_FALSE(QFile::exists(workingFolder + QStringLiteral("/files/beta.dll")));
    }
    {  // Yes from the list's menu: into the trash, the configuration file stays.
        shown.Select(QStringLiteral("beta.dll"));
        QuestionAnswerer answer(true);
        // Deletion is the first entry of the list's menu and asks the same question as the button
        // and the Delete key.
        page.ListMenu()->actions().first()->trigger();
        EXPECT_EQ(answer.Asked().size(), 1);
        EXPECT_FALSE(QFile::exists(beta));
        EXPECT_TRUE(QFile::exists(trashed));
        EXPECT_TRUE(QFile::exists(QDir(folder.Path()).filePath("beta.ini")));
        // Deletion also updates what is shown: three rows become two, and the drop-down loses its
        // item without a refresh.
        EXPECT_EQ(shown.plugins().rowCount(), 2);
        EXPECT_EQ(shown.RowOf(QStringLiteral("beta.dll")), -1);
        EXPECT_EQ(shown.batch().count(), 2);
    }
    // The test uses no ASSERT of its own, so a failed check does not skip this line and leave
    // later tests with the wrong HOME.
    qputenv("HOME", home);
}

TEST(SettingsWindow, AChosenFolderIsSearchedAndAMissingOneSaysSo) {
    FixtureFolder beside;
    FixtureFolder chosen;
    // Leaves two plug-ins in the chosen folder against three beside the program, so the row count
    // alone tells which one was searched.
    QFile::remove(QDir(chosen.Path()).filePath("alpha.dll"));
    SettingsProgram shown(beside.LocalPath());
    SettingsPage& page = shown.settings();
    shown.window().Tabs()->setCurrentIndex(2);
    QTest::mouseClick(page.CustomFolder(), Qt::LeftButton);
    // Answers in place of the folder dialog, with the chosen folder.
    page.SetFolderPicker([&](const QString&) { return chosen.Path(); });
    QTest::mouseClick(page.FolderButton(), Qt::LeftButton);
    EXPECT_EQ(page.FolderEdit()->text(), chosen.Path());

    shown.Refresh();
    EXPECT_EQ(shown.window().StatusText(), kLoaded);
    EXPECT_EQ(shown.plugins().rowCount(), 2);
    // Column 6 holds the full path, which proves where each listed plug-in came from.
    for (int row = 0; row < shown.plugins().rowCount(); ++row) {
        EXPECT_TRUE(shown.plugins().CellText(row, 6).startsWith(chosen.Path()));
    }

    const QString missing = QDir(chosen.Path()).filePath("missing");
    Type(page.FolderEdit(), missing);
    shown.Refresh();
    // The message ends in the path, so the user sees which folder is meant. The rows and items of
    // the earlier search must be gone, not left standing as if they were still valid.
    EXPECT_EQ(shown.window().StatusText(), Window(status::kFolderUnreadable) + missing);
    EXPECT_EQ(shown.plugins().rowCount(), 0);
    EXPECT_EQ(shown.batch().count(), 0);
}

TEST(SettingsWindow, TheClipboardServiceIsPickedFromTheFolderTheKeyUsesOrTyped) {
    ForgetSettings();
    FixtureFolder beside;
    FixtureFolder chosen;
    // The chosen folder ends up with two plug-ins, one service description and a text file; the
    // last must not be offered.
    QFile::remove(QDir(chosen.Path()).filePath("alpha.dll"));
    WriteFile(QDir(chosen.Path()).filePath("Is.gd.sxcu"), "{}");
    WriteFile(QDir(chosen.Path()).filePath("notes.txt"), "no service");
    SettingsProgram shown(beside.LocalPath());
    SettingsPage& page = shown.settings();
    QComboBox& box = *page.ClipboardServiceBox();
    // Reads the box anew at each call, as its items change with the folder.
    const auto items = [&box] {
        QStringList names;
        for (int i = 0; i < box.count(); ++i) {
            names.push_back(box.itemText(i));
        }
        return names;
    };
    // The service in force before anything is chosen.
    EXPECT_EQ(box.currentText(), QStringLiteral("is.gd"));

    QTest::mouseClick(page.CustomFolder(), Qt::LeftButton);
    page.SetFolderPicker([&](const QString&) { return chosen.Path(); });
    QTest::mouseClick(page.FolderButton(), Qt::LeftButton);
    EXPECT_EQ(items(), (QStringList{QStringLiteral("beta.dll"), QStringLiteral("gamma.dll"),
                                    QStringLiteral("Is.gd.sxcu")}));

    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // signal is sent by hand. Index 1 is gamma.dll in the list above.
    box.setCurrentIndex(1);
    emit box.activated(1);
    EXPECT_EQ(SettingsStore().Values().clipboardService, "gamma.dll");
    // A name typed by hand still counts: the folder may hold it later.
    Type(box.lineEdit(), QStringLiteral("later.dll"));
    EXPECT_EQ(SettingsStore().Values().clipboardService, "later.dll");
    EXPECT_EQ(box.currentText(), QStringLiteral("later.dll"));
    ForgetSettings();
}

// A switch turned off by the user leaves the plug-in listed, out of single mode and out of
// the drop-down, whose items still lead to their own rows; it is remembered over a refresh.
TEST(SettingsWindow, SwitchesSkipAPluginAndKeepTheBatchMappingRight) {
    FixtureFolder folder;
    SettingsProgram shown(folder.LocalPath());
    shown.Refresh();
    ReportList& plugins = shown.plugins();
    // After the first load nothing has been switched off, so each row starts checked.
    for (int row = 0; row < plugins.rowCount(); ++row) {
        EXPECT_TRUE(plugins.IsRowChecked(row));
    }
    // As a click on the check box does.
    plugins.item(shown.RowOf(QStringLiteral("alpha.dll")), 0)->setCheckState(Qt::Unchecked);
    // The settings keep the names that are off, by file name and not by row, so they still fit
    // when a refresh rebuilds the list.
    EXPECT_EQ(shown.settings().Values().switchedOff, std::vector<std::string>{"alpha.dll"});

    // The second pass repeats the checks after the refresh at the end of the first, when the list
    // and the drop-down have been rebuilt.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "switched" : "after a refresh");
        EXPECT_FALSE(plugins.IsRowChecked(shown.RowOf(QStringLiteral("alpha.dll"))));
        QStringList items;
        for (int index = 0; index < shown.batch().count(); ++index) {
            // An item's data is its row in the plug-in list. With Alpha left out, an item's own
            // index no longer has to match that row, so the mapping is checked by comparing names.
            const int row = shown.batch().itemData(index).toInt();
            EXPECT_EQ(shown.batch().itemText(index), plugins.CellText(row, 0));
            items << shown.batch().itemText(index);
        }
        // Sorted because the test assumes no particular order of the items.
        items.sort();
        EXPECT_EQ(items, QStringList({"Beta", "Gamma"}));

        // Batch mode through the last item calls the plug-in of its own row.
        GeneratePage& generate = *shown.window().GenerateTab();
        generate.LongAddress()->setPlainText(QStringLiteral("u"));
        // The first pass ends with batch mode off, so it is switched on again here in both passes.
        if (!generate.BatchSwitch()->isChecked()) {
            QTest::mouseClick(generate.BatchSwitch(), Qt::LeftButton);
        }
        // The last of the two items, where a mix-up of item index and list row would call the
        // wrong plug-in.
        shown.batch().setCurrentIndex(1);
        const QString service = shown.batch().itemText(1);
        QTest::mouseClick(generate.GenerateButton(), Qt::LeftButton);
        // Batch mode gives one row. In the second pass the list starts with the two rows of the
        // last single run, so a count of 1 also means they were cleared.
        ASSERT_TRUE(QTest::qWaitFor([&] { return generate.Results()->rowCount() == 1; }, 30'000));
        EXPECT_EQ(generate.Results()->CellText(0, 0), service);
        EXPECT_TRUE(generate.Results()->CellText(0, 1).startsWith(service + QStringLiteral("|")));

        // Single mode skips Alpha.
        QTest::mouseClick(generate.BatchSwitch(), Qt::LeftButton);
        // Emptied before the click, so that the batch run's closing text is not taken for the end
        // of this run.
        shown.window().ShowStatus(QString());
        QTest::mouseClick(generate.GenerateButton(), Qt::LeftButton);
        ASSERT_TRUE(shown.WaitForSingleRunEnd());
        // Three plug-ins less the one switched off. The loop below makes sure that it is Alpha
        // that is missing.
        EXPECT_EQ(generate.Results()->rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            EXPECT_NE(generate.Results()->CellText(row, 0), QStringLiteral("Alpha"));
        }
        shown.Refresh();
    }
}

}  // namespace
}  // namespace brevix::test
