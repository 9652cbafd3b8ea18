#include "SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "UniqueFd.h"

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

// A settings file holds a few lines; anything larger is no settings file.
constexpr off_t kLargestFile = 1 << 20;

// The file without blocking: opened non-blocking (a FIFO or device in its place never holds the
// window up), a regular file of at most kLargestFile bytes, UTF-8 text without control
// characters other than line breaks and tabs. QSettings reads anything as INI; a file that
// is not even text is not one the user wrote.
SettingsFile Inspect(const QString& path) {
    const UniqueFd fd(
        open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        return errno == ENOENT ? SettingsFile::Missing : SettingsFile::NoFile;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return SettingsFile::NoFile;
    }
    if (info.st_size > kLargestFile) {
        return SettingsFile::Unparsable;
    }
    QByteArray bytes(static_cast<qsizetype>(info.st_size), '\0');
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            read(fd.get(), bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;  // shortened meanwhile: what is there is what counts
        }
        done += got;
    }
    bytes.truncate(done);
    for (const char c : std::as_const(bytes)) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\r' && c != '\t') || byte == 0x7F) {
            return SettingsFile::Unparsable;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? SettingsFile::Unparsable : SettingsFile::Usable;
}

// Every key with its value in `values`, in the table's order.
std::vector<std::pair<QString, QVariant>> Entries(const UserSettings& values) {
    std::vector<std::pair<QString, QVariant>> entries;
    ForEachValue(values, [&](const QString& key, const auto& value) {
        entries.emplace_back(key, QVariant::fromValue(value));
    });
    return entries;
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
            failedKeys_.append(key);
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
            failedKeys_.append(key);
        }
    }
    const QStringList& FailedKeys() const { return failedKeys_; }

  private:
    const QSettings& file_;
    QStringList failedKeys_;
};

}  // namespace

QString SettingsStore::FilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/brevix/brevix.ini");
}

SettingsStore::SettingsStore() {
    switch (Inspect(FilePath())) {
        case SettingsFile::Missing:
            return;
        case SettingsFile::NoFile:
            readFailed_ = true;
            return;
        case SettingsFile::Unparsable:
            readFailed_ = true;
            replaceOnSave_ = true;
            return;
        case SettingsFile::Usable:
            break;
    }
    const QSettings file(FilePath(), QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        readFailed_ = true;
        replaceOnSave_ = true;
        return;
    }
    Reader read(file);
    ForEachValue(values_, read);
    unreadKeys_ = read.FailedKeys();
    readFailed_ = !unreadKeys_.isEmpty();
}

SettingsStore::SaveOutcome SettingsStore::Save(const UserSettings& values) {
    const UserSettings before = std::exchange(values_, values);
    const QString path = FilePath();
    const SettingsFile state = Inspect(path);
    if (state == SettingsFile::NoFile) {
        return SaveOutcome::Failed;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A file that cannot be read is replaced whole, and only now, when the user changed
    // something: until then it stays as it is, for the user to look at.
    const bool replace = replaceOnSave_ || state == SettingsFile::Unparsable;
    if (replace && QFile::exists(path) && !QFile::remove(path)) {
        return SaveOutcome::Failed;
    }
    // Only what changed (and what could not be read) is written, over the file as it is now:
    // what another window wrote meanwhile stays.
    QSettings file(path, QSettings::IniFormat);
    const auto was = Entries(before);
    const auto now = Entries(values);
    for (size_t i = 0; i < now.size(); ++i) {
        if (replace || was[i].second != now[i].second || unreadKeys_.contains(now[i].first)) {
            file.setValue(now[i].first, now[i].second);
        }
    }
    file.sync();
    if (file.status() != QSettings::NoError) {
        return SaveOutcome::Failed;
    }
    replaceOnSave_ = false;
    unreadKeys_.clear();
    return replace ? SaveOutcome::Replaced : SaveOutcome::Saved;
}

}  // namespace brevix
