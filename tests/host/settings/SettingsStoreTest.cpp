// The settings store on real files: files as QSettings wrote them for earlier versions, per-key
// writes over the file as it is, files that cannot be read (replaced with the next change) or
// written (what did not reach the file goes there with the next change).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSettings>
#include <QString>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "SettingsFile.h"
#include "SettingsStore.h"
#include "TempDir.h"

namespace brevix {
namespace {

namespace fs = std::filesystem;
using Outcome = SettingsStore::SaveOutcome;

// Exactly what QSettings (Qt 6.4, IniFormat) wrote for these values.
constexpr std::string_view kQSettingsFile =
    "[history]\nsave=false\n\n"
    "[plugins]\nautoLoad=false\ncustomFolder=true\ndirectDelete=true\n"
    "folder=/home/用户/插件 dir\nswitchedOff=a.dll, \"b,c.dll\"\n\n"
    "[threads]\ncount=7\ncustom=true\n\n"
    "[window]\nalwaysOnTop=true\n";

UserSettings QSettingsFileValues() {
    UserSettings values;
    values.alwaysOnTop = true;
    values.directDelete = true;
    values.customFolder = true;
    values.folder = "/home/用户/插件 dir";
    values.switchedOff = {"a.dll", "b,c.dll"};
    values.customThreads = true;
    values.threads = 7;
    values.saveHistory = false;
    return values;
}

// Every key, as a change writes them over a file that could not be read: the defaults with
// autoLoad on.
constexpr std::string_view kAutoLoadOnly =
    "[window]\nalwaysOnTop=false\n\n"
    "[plugins]\nautoLoad=true\ndirectDelete=false\ncustomFolder=false\nfolder=\n"
    "switchedOff=@Invalid()\n\n"
    "[threads]\ncustom=false\ncount=4\n\n"
    "[history]\nsave=true\n\n"
    "[links]\nverify=false\n\n"
    "[generate]\ncopyWhenDone=false\n\n"
    "[clipboard]\nservice=is.gd\n";

UserSettings With(const std::function<void(UserSettings&)>& change) {
    UserSettings values;
    change(values);
    return values;
}

class SettingsStoreTest : public testing::Test {
  protected:
    void Write(std::string_view text) const {
        fs::create_directories(fs::path(path_).parent_path());
        std::ofstream(path_, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::string FileText() const {
        std::ostringstream text;
        text << std::ifstream(path_, std::ios::binary).rdbuf();
        return text.str();
    }
    // Puts a folder where the file goes (a mode bit would not stop root).
    void BlockFile() const { fs::create_directories(path_); }
    void UnblockFile() const { fs::remove(path_); }

    test::TempDir home_;
    test::ScopedEnv config_{"XDG_CONFIG_HOME", home_.path().string()};
    const std::string path_ = SettingsStore::FilePath();
};

TEST(SettingsFilePath, XdgConfigHomeElseHomeElseNone) {
    const struct {
        const char* config;
        const char* home;
        std::string path;
    } cases[] = {
        {"/c", "/h", "/c/brevix/brevix.ini"},
        {"", "/h", "/h/.config/brevix/brevix.ini"},
        {"relative", "/h", "/h/.config/brevix/brevix.ini"},
        {"", "", ""},
        {"relative", "relative", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.config) + " " + c.home);
        const test::ScopedEnv config("XDG_CONFIG_HOME", c.config);
        const test::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(SettingsStore::FilePath(), c.path);
    }
}

TEST_F(SettingsStoreTest, NoFileGivesTheDefaults) {
    const SettingsStore store;
    EXPECT_EQ(store.Values(), UserSettings());
    EXPECT_FALSE(store.ReadFailed());
    EXPECT_TRUE(HistoryIsKept());
}

// Files as QSettings wrote or read them, and values the store cannot take: those leave their
// defaults and are reported.
TEST_F(SettingsStoreTest, FilesGiveTheValuesQSettingsGaveThem) {
    const struct {
        const char* what;
        std::string_view text;
        UserSettings values;
        bool failed = false;
    } cases[] = {
        {"as QSettings wrote it", kQSettingsFile, QSettingsFileValues()},
        {"an empty list", "[plugins]\nswitchedOff=@Invalid()\n", {}},
        {"one item", "[plugins]\nswitchedOff=a.dll\n",
         With([](UserSettings& v) { v.switchedOff = {"a.dll"}; })},
        {"one empty item", "[plugins]\nswitchedOff=\n",
         With([](UserSettings& v) { v.switchedOff = {""}; })},
        {"escapes", "[plugins]\nfolder=\"a, \\\"b\\\\c\"\nswitchedOff=x\\\"y, @@z, \\x7528\n",
         With([](UserSettings& v) {
             v.folder = "a, \"b\\c";
             v.switchedOff = {"x\"y", "@z", "用"};
         })},
        {"the clipboard's service and copying",
         "[clipboard]\nservice=TinyURL\n[generate]\ncopyWhenDone=true\n", With([](UserSettings& v) {
             v.clipboardService = "TinyURL";
             v.copyWhenDone = true;
         })},
        {"a quoted true", "[history]\nsave=\"false\"\n",
         With([](UserSettings& v) { v.saveHistory = false; })},
        {"True", "[history]\nsave=True\n", {}, true},
        {"1", "[history]\nsave=1\n", {}, true},
        {"a list for a switch", "[history]\nsave=false,true\n", {}, true},
        {"another stored type", "[plugins]\nfolder=@Variant(\\0\\0\\0\\x1\\x1)\n", {}, true},
        {"a folder given as a list", "[plugins]\nfolder=a,b\n", {}},
        {"unknown keys and sections", "[plugins]\nnew=1\n[later]\nk=v\n", {}},
        {"a line that is no key", "[plugins]\ngarbage\nautoLoad=true\n",
         With([](UserSettings& v) { v.autoLoad = true; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text);
        const SettingsStore store;
        EXPECT_EQ(store.Values(), c.values);
        EXPECT_EQ(store.ReadFailed(), c.failed);
    }
}

TEST_F(SettingsStoreTest, TheThreadCountIsAWholeNumberFromOneToSixteen) {
    const struct {
        const char* stored;
        int threads;  // kDefaultThreads: refused
    } cases[] = {
        {"16", 16},
        {"1", 1},
        {"\" 7 \"", 7},
        {"+7", 7},
        {"016", 16},
        {"00000000000000000016", 16},
        {"0", kDefaultThreads},
        {"17", kDefaultThreads},
        {"-1", kDefaultThreads},
        {"7a", kDefaultThreads},
        {"0x7", kDefaultThreads},
        {"", kDefaultThreads},
        {"99999999999", kDefaultThreads},
        {"1, 2", kDefaultThreads},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Write(std::string("[threads]\ncount=") + c.stored + "\n");
        const SettingsStore store;
        EXPECT_EQ(store.Values().threads, c.threads);
        EXPECT_EQ(store.ReadFailed(), c.threads == kDefaultThreads);
    }
}

TEST_F(SettingsStoreTest, ValuesAreWrittenInTheFormQSettingsReads) {
    SettingsStore store;
    ASSERT_EQ(store.Save(QSettingsFileValues()), Outcome::Saved);
    // What differs from the defaults, each key as QSettings writes it.
    EXPECT_EQ(FileText(),
              "[window]\nalwaysOnTop=true\n\n"
              "[plugins]\ndirectDelete=true\ncustomFolder=true\nfolder=/home/用户/插件 dir\n"
              "switchedOff=a.dll, \"b,c.dll\"\n\n"
              "[threads]\ncustom=true\ncount=7\n\n"
              "[history]\nsave=false\n");
    EXPECT_EQ(SettingsStore().Values(), QSettingsFileValues());
    EXPECT_FALSE(HistoryIsKept());
}

TEST_F(SettingsStoreTest, AChangeWritesOnlyItsKeysAndKeepsEveryOtherLine) {
    const std::string before =
        "; my notes\n[history]\nsave=false\n\n"
        "[plugins]\nautoLoad=true\nfolder = /old ; was /older\nunknownKey=keep me\n\n"
        "[zzz]\nother=\"1, 2\"\n";
    Write(before);
    SettingsStore store;
    UserSettings values = store.Values();
    // Meanwhile another window writes a key this one does not change.
    Write("[window]\nalwaysOnTop=true\n\n" + before);
    values.folder = "/new, too";
    values.threads = 9;
    ASSERT_EQ(store.Save(values), Outcome::Saved);
    EXPECT_EQ(FileText(),
              "[window]\nalwaysOnTop=true\n\n"
              "; my notes\n[history]\nsave=false\n\n"
              "[plugins]\nautoLoad=true\nfolder=\"/new, too\"; was /older\nunknownKey=keep me\n\n"
              "[zzz]\nother=\"1, 2\"\n\n"
              "[threads]\ncount=9\n");
    EXPECT_TRUE(SettingsStore().Values().alwaysOnTop);
}

TEST_F(SettingsStoreTest, AValueThatCouldNotBeReadIsWrittenWithTheNextChange) {
    Write("[threads]\ncustom=true\ncount=99\n[extra]\nk=v\n");
    SettingsStore store;
    EXPECT_TRUE(store.ReadFailed());
    UserSettings values = store.Values();
    values.autoLoad = true;
    ASSERT_EQ(store.Save(values), Outcome::Saved);
    EXPECT_EQ(FileText(),
              "[threads]\ncustom=true\ncount=4\n[extra]\nk=v\n\n[plugins]\nautoLoad=true\n");
    EXPECT_FALSE(SettingsStore().ReadFailed());
}

// Left as it is until the user changes something; that change replaces it whole.
TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsReplacedWithTheNextChange) {
    const std::string largest =
        "[plugins]\nautoLoad=true\n;" + std::string(settings::kLargestFile - 26, '#') + "\n";
    ASSERT_EQ(largest.size(), settings::kLargestFile);
    Write(largest);
    EXPECT_TRUE(SettingsStore().Values().autoLoad) << "1 MiB is still a settings file";

    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"more than 1 MiB", largest + "x"},
        {"a broken section", "[window\nalwaysOnTop=true\n"},
        {"not UTF-8", "[window]\nalwaysOnTop=true\n\xff\xfe\n"},
        {"a control character", std::string("[window]\nalwaysOnTop=true\n\0", 27)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text);
        SettingsStore store;
        EXPECT_TRUE(store.ReadFailed());
        EXPECT_EQ(store.Values(), UserSettings());
        EXPECT_EQ(FileText(), c.text);
        UserSettings values = store.Values();
        values.autoLoad = true;
        EXPECT_EQ(store.Save(values), Outcome::Replaced);
        EXPECT_EQ(FileText(), kAutoLoadOnly);
        values.directDelete = true;
        EXPECT_EQ(store.Save(values), Outcome::Saved) << "replaced once";
    }
}

TEST_F(SettingsStoreTest, NoFileInItsPlaceIsReadOrReplaced) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        fs::file_type type;
    } cases[] = {
        {"a folder", [](const std::string& path) { fs::create_directories(path); },
         fs::file_type::directory},
        // Read as a file, it would hold the store up for good.
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         fs::file_type::fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(fs::path(path_).parent_path());
        c.make(path_);
        SettingsStore store;
        EXPECT_TRUE(store.ReadFailed());
        UserSettings values;
        values.autoLoad = true;
        EXPECT_EQ(store.Save(values), Outcome::Failed);
        EXPECT_EQ(store.Values(), values) << "in force all the same";
        EXPECT_EQ(fs::symlink_status(path_).type(), c.type);
        fs::remove(path_);
    }
}

TEST_F(SettingsStoreTest, WhatAFailedWriteLeftOutIsWrittenWithTheNextChange) {
    SettingsStore store;
    UserSettings values;
    BlockFile();
    values.autoLoad = true;
    EXPECT_EQ(store.Save(values), Outcome::Failed);
    values.alwaysOnTop = true;
    values.alwaysOnTop = false;  // changed and changed back while failing: nothing to write
    values.threads = 9;
    EXPECT_EQ(store.Save(values), Outcome::Failed);
    UnblockFile();
    values.directDelete = true;
    EXPECT_EQ(store.Save(values), Outcome::Saved);
    EXPECT_EQ(SettingsStore().Values(), values);
    EXPECT_EQ(FileText(), "[plugins]\nautoLoad=true\ndirectDelete=true\n\n[threads]\ncount=9\n");
}

TEST_F(SettingsStoreTest, ALinkedFileIsWrittenWhereItLeads) {
    const fs::path target = home_.Write("kept elsewhere.ini", "[history]\nsave=false\n");
    fs::create_directories(fs::path(path_).parent_path());
    fs::create_symlink(target, path_);
    SettingsStore store;
    UserSettings values = store.Values();
    values.autoLoad = true;
    ASSERT_EQ(store.Save(values), Outcome::Saved);
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(FileText(), "[history]\nsave=false\n\n[plugins]\nautoLoad=true\n");
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(home_.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"brevix", "kept elsewhere.ini"}))
        << "no temporary file left beside it";
}

// Two programs (real processes) each changing their own key over and over: neither loses the
// other's change between reading the file and renaming the new one over it. The other program
// never writes this one's key, so the file holds its last value whenever it looks.
TEST_F(SettingsStoreTest, TwoProgramsChangingTheirOwnKeysKeepEveryChange) {
    constexpr int kChanges = 200;
    const auto changeOwnKey = [](std::string UserSettings::*key, const std::string& prefix) {
        SettingsStore store;
        UserSettings values = store.Values();
        for (int i = 0; i < kChanges; ++i) {
            values.*key = prefix + std::to_string(i);
            if (store.Save(values) != Outcome::Saved) {
                return 1;
            }
            if (SettingsStore().Values().*key != values.*key) {
                return 3;  // the other program wrote this key back to an older value
            }
        }
        return 0;
    };
    std::array<int, 2> gate{};
    ASSERT_EQ(pipe(gate.data()), 0);
    const auto start = [&](std::string UserSettings::*key, const std::string& prefix) {
        const pid_t child = fork();
        if (child == 0) {
            close(gate[1]);
            char go = 0;
            const bool opened = read(gate[0], &go, 1) == 0;  // both start once the gate closes
            _exit(opened ? changeOwnKey(key, prefix) : 2);
        }
        return child;
    };
    const std::array<pid_t, 2> children = {start(&UserSettings::folder, "/a"),
                                           start(&UserSettings::clipboardService, "b")};
    close(gate[0]);
    close(gate[1]);
    for (const pid_t child : children) {
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const UserSettings reread = SettingsStore().Values();
    EXPECT_EQ(reread.folder, "/a" + std::to_string(kChanges - 1));
    EXPECT_EQ(reread.clipboardService, "b" + std::to_string(kChanges - 1));
}

// Another program that holds the lock and never lets go fails the change after a bounded wait.
TEST_F(SettingsStoreTest, AChangeThatCannotHaveTheLockFailsAndIsWrittenLater) {
    Write("[history]\nsave=false\n");
    SettingsStore store;
    UserSettings values = store.Values();
    {
        fs::create_directories(fs::path(path_).parent_path());
        const int stuck = open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(stuck, 0);
        ASSERT_EQ(flock(stuck, LOCK_EX), 0);
        values.autoLoad = true;
        EXPECT_EQ(store.Save(values), Outcome::Failed);
        close(stuck);
    }
    EXPECT_EQ(FileText(), "[history]\nsave=false\n");
    values.directDelete = true;
    EXPECT_EQ(store.Save(values), Outcome::Saved);
    EXPECT_EQ(SettingsStore().Values(), values);
}

// A file without write permission (by its mode bits, which hold for root as well) is left as it
// is, readable or not; once writable again, the next change writes what was left out.
TEST_F(SettingsStoreTest, AReadOnlyFileIsLeftAsItIs) {
    const struct {
        const char* what;
        std::string_view text;
    } cases[] = {
        {"settings", "[history]\nsave=false\n"},
        {"a file that cannot be read", "[window\nalwaysOnTop=true\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text);
        ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
        SettingsStore store;
        UserSettings values = store.Values();
        values.autoLoad = true;
        EXPECT_EQ(store.Save(values), Outcome::ReadOnly);
        EXPECT_EQ(store.Values(), values) << "in force all the same";
        EXPECT_EQ(FileText(), c.text);
        EXPECT_EQ(fs::status(path_).permissions(), fs::perms(0444));

        ASSERT_EQ(chmod(path_.c_str(), 0644), 0);
        values.alwaysOnTop = true;
        EXPECT_NE(store.Save(values), Outcome::ReadOnly);
        EXPECT_TRUE(SettingsStore().Values().autoLoad);
        fs::remove(path_);
    }
}

// A change never makes a file that the next start would throw away: 1 MiB is written, a byte
// more is refused and the file stays as the user left it.
TEST_F(SettingsStoreTest, AChangeThatWouldPassTheReadLimitIsRefused) {
    // "true" becoming "false" adds one byte.
    const auto fileOfSize = [](size_t size) {
        const std::string head = "[window]\nalwaysOnTop=true\n\n[history]\nsave=false\n;";
        return head + std::string(size - head.size() - 1, '#') + "\n";
    };
    const struct {
        size_t size;
        Outcome outcome;
    } cases[] = {
        {settings::kLargestFile - 1, Outcome::Saved},
        {settings::kLargestFile, Outcome::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string text = fileOfSize(c.size);
        Write(text);
        SettingsStore store;
        ASSERT_FALSE(store.ReadFailed());
        UserSettings values = store.Values();
        values.alwaysOnTop = false;
        EXPECT_EQ(store.Save(values), c.outcome);
        EXPECT_EQ(store.Values(), values) << "in force all the same";
        const SettingsStore reread;
        EXPECT_FALSE(reread.ReadFailed());
        EXPECT_FALSE(reread.Values().saveHistory) << "the user's file is still read";
        EXPECT_EQ(reread.Values().alwaysOnTop, c.outcome == Outcome::TooLarge);
        EXPECT_EQ(FileText().size(), c.outcome == Outcome::Saved ? c.size + 1 : c.size);
    }
}

// QSettings itself as the judge: what it writes with a DEL in a value is read as it reads it,
// and a change over that file leaves the value as QSettings reads it.
TEST_F(SettingsStoreTest, AFileQSettingsWroteWithADelIsRead) {
    const QString path = QString::fromStdString(path_);
    const QString folder = QString::fromUtf8(
        "/插件\x7f"
        "b\x7f");
    {
        fs::create_directories(fs::path(path_).parent_path());
        QSettings written(path, QSettings::IniFormat);
        written.setValue("history/save", false);
        written.setValue("plugins/folder", folder);
        written.sync();
        ASSERT_EQ(written.status(), QSettings::NoError);
    }
    ASSERT_EQ(FileText(),
              "[history]\nsave=false\n\n[plugins]\nfolder=/插件\x7f"
              "b\x7f\n")
        << "QSettings writes DEL as it is";
    SettingsStore store;
    EXPECT_FALSE(store.ReadFailed());
    EXPECT_FALSE(store.Values().saveHistory);
    EXPECT_EQ(store.Values().folder, folder.toStdString());

    UserSettings values = store.Values();
    values.autoLoad = true;
    values.clipboardService = "x\x7f";
    ASSERT_EQ(store.Save(values), Outcome::Saved);
    EXPECT_NE(FileText().find("service=x\x7f\n"), std::string::npos) << "as QSettings writes it";
    const QSettings reread(path, QSettings::IniFormat);
    EXPECT_EQ(reread.value("clipboard/service").toString(), QString::fromUtf8("x\x7f"));
    EXPECT_EQ(reread.value("plugins/folder").toString(), folder);
    EXPECT_EQ(reread.value("history/save").toString(), "false");
    EXPECT_EQ(reread.value("plugins/autoLoad").toString(), "true");
}

}  // namespace
}  // namespace brevix
