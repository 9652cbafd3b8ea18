#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace brevix {

namespace {

// The keys of the file.
const QString kAlwaysOnTop = QStringLiteral("window/alwaysOnTop");
const QString kAutoLoad = QStringLiteral("plugins/autoLoad");
const QString kDirectDelete = QStringLiteral("plugins/directDelete");
const QString kCustomFolder = QStringLiteral("plugins/customFolder");
const QString kFolder = QStringLiteral("plugins/folder");
const QString kSwitchedOff = QStringLiteral("plugins/switchedOff");
const QString kCustomThreads = QStringLiteral("threads/custom");
const QString kThreads = QStringLiteral("threads/count");
const QString kSaveHistory = QStringLiteral("history/save");

// Reads the values that are present; a value that is present but not of its kind counts as
// a failed read and leaves the default.
class Reader {
  public:
    explicit Reader(const QSettings& file) : file_(file) {}

    void Bool(const QString& key, bool& into) {
        if (!file_.contains(key)) {
            return;
        }
        const QString text = file_.value(key).toString();
        if (text == QStringLiteral("true") || text == QStringLiteral("false")) {
            into = text == QStringLiteral("true");
        } else {
            failed_ = true;
        }
    }
    void String(const QString& key, QString& into) {
        if (file_.contains(key)) {
            into = file_.value(key).toString();
        }
    }
    void Strings(const QString& key, QStringList& into) {
        if (file_.contains(key)) {
            into = file_.value(key).toStringList();
        }
    }
    void Threads(const QString& key, int& into) {
        if (!file_.contains(key)) {
            return;
        }
        bool isNumber = false;
        const int number = file_.value(key).toString().toInt(&isNumber);
        if (isNumber && number >= kMinThreads && number <= kMaxThreads) {
            into = number;
        } else {
            failed_ = true;
        }
    }
    bool Failed() const { return failed_; }

  private:
    const QSettings& file_;
    bool failed_ = false;
};

}  // namespace

QString SettingsStore::FilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/brevix/brevix.ini");
}

SettingsStore::SettingsStore() {
    const QFileInfo info(FilePath());
    if (!info.exists()) {
        return;
    }
    // QSettings would hang on a FIFO and read a device without end: regular files only.
    if (!info.isFile()) {
        readFailed_ = true;
        return;
    }
    const QSettings file(FilePath(), QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        readFailed_ = true;
        return;
    }
    Reader read(file);
    read.Bool(kAlwaysOnTop, values_.alwaysOnTop);
    read.Bool(kAutoLoad, values_.autoLoad);
    read.Bool(kDirectDelete, values_.directDelete);
    read.Bool(kCustomFolder, values_.customFolder);
    read.String(kFolder, values_.folder);
    read.Strings(kSwitchedOff, values_.switchedOff);
    read.Bool(kCustomThreads, values_.customThreads);
    read.Threads(kThreads, values_.threads);
    read.Bool(kSaveHistory, values_.saveHistory);
    readFailed_ = read.Failed();
}

bool SettingsStore::Save(const UserSettings& values) {
    values_ = values;
    const QString path = FilePath();
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        return false;
    }
    QDir().mkpath(info.absolutePath());
    QSettings file(path, QSettings::IniFormat);
    file.setValue(kAlwaysOnTop, values.alwaysOnTop);
    file.setValue(kAutoLoad, values.autoLoad);
    file.setValue(kDirectDelete, values.directDelete);
    file.setValue(kCustomFolder, values.customFolder);
    file.setValue(kFolder, values.folder);
    file.setValue(kSwitchedOff, values.switchedOff);
    file.setValue(kCustomThreads, values.customThreads);
    file.setValue(kThreads, values.threads);
    file.setValue(kSaveHistory, values.saveHistory);
    file.sync();
    return file.status() == QSettings::NoError;
}

}  // namespace brevix
