#pragma once

#include <QString>
#include <QStringList>

namespace brevix {

// Bounds and first value of "线程数：".
inline constexpr int kMinThreads = 1;
inline constexpr int kMaxThreads = 16;
inline constexpr int kDefaultThreads = 4;

// Every control of the page "设定" and the plug-in switches. The defaults are the program's
// behaviour without settings.
struct UserSettings {
    bool alwaysOnTop = false;
    bool autoLoad = false;
    bool directDelete = false;
    bool customFolder = false;
    QString folder;  // the chosen plug-in folder; used only with customFolder
    bool customThreads = false;
    int threads = kDefaultThreads;  // the last valid number, kept while unchecked
    QStringList switchedOff;        // file names of plug-ins switched off
    bool saveHistory = true;        // "保存历史记录"
    bool operator==(const UserSettings&) const = default;
};

// What is found where the settings file goes.
enum class SettingsFile {
    Missing,
    Usable,
    Unparsable,  // a regular file that is no settings text, or larger than any such text
    NoFile,      // a folder, a FIFO, a device, or nothing that can be opened
};

// The user's settings in an INI file under the XDG config home ($XDG_CONFIG_HOME, else
// ~/.config): brevix/brevix.ini. Read once when made; each change writes only the keys it
// changed, over the file as it is then, so that two windows keep each other's changes.
class SettingsStore {
  public:
    // Reads the file. A file that is missing gives the defaults; one that cannot be read or
    // holds a value out of bounds gives the defaults for what it could not give, and
    // ReadFailed() tells.
    SettingsStore();

    const UserSettings& Values() const { return values_; }
    bool ReadFailed() const { return readFailed_; }

    enum class SaveOutcome {
        Saved,
        Replaced,  // the file could not be read: it now holds the values in force
        Failed,    // nothing written; the values are in force all the same
    };
    // Takes `values` and writes what changed at once.
    [[nodiscard]] SaveOutcome Save(const UserSettings& values);

    static QString FilePath();

  private:
    UserSettings values_;
    bool readFailed_ = false;
    bool replaceOnSave_ = false;  // the file could not be read: the next change replaces it
    QStringList unreadKeys_;      // values out of bounds: the next change writes them too
};

}  // namespace brevix
