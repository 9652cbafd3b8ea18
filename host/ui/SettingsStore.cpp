#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace brevix {

namespace {

// Every value of the file with its key, for reading and writing alike: `visit(key, member)`
// for each member of `values` (UserSettings, const or not).
template <typename Values, typename Visit>
void ForEachValue(Values& values, Visit&& visit) {
    visit(QStringLiteral("window/alwaysOnTop"), values.alwaysOnTop);
    visit(QStringLiteral("plugins/autoLoad"), values.autoLoad);
    visit(QStringLiteral("plugins/directDelete"), values.directDelete);
    visit(QStringLiteral("plugins/customFolder"), values.customFolder);
    visit(QStringLiteral("plugins/folder"), values.folder);
    visit(QStringLiteral("plugins/switchedOff"), values.switchedOff);
    visit(QStringLiteral("threads/custom"), values.customThreads);
    visit(QStringLiteral("threads/count"), values.threads);
    visit(QStringLiteral("history/save"), values.saveHistory);
}

// Reads the values that are present; a value that is present but not of its kind counts as
// a failed read and leaves the default.
class Reader {
  public:
    explicit Reader(const QSettings& file) : file_(file) {}

    void operator()(const QString& key, bool& into) {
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
    void operator()(const QString& key, QString& into) {
        if (file_.contains(key)) {
            into = file_.value(key).toString();
        }
    }
    void operator()(const QString& key, QStringList& into) {
        if (file_.contains(key)) {
            into = file_.value(key).toStringList();
        }
    }
    // The one number of the file: the thread count.
    void operator()(const QString& key, int& into) {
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
    ForEachValue(values_, read);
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
    ForEachValue(values, [&](const QString& key, const auto& value) { file.setValue(key, value); });
    file.sync();
    return file.status() == QSettings::NoError;
}

}  // namespace brevix
