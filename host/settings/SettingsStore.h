#pragma once

#include <string>
#include <vector>

#include "SettingsFile.h"
#include "UserSettings.h"

namespace brevix {

// The user's settings in an INI file under the XDG config home: brevix/brevix.ini, in the form
// QSettings wrote it for earlier versions of the window. Read once when made; each change writes
// only the keys it changed, over the file as it is then, so that two windows (or the window and
// brevix-cli) keep each other's changes.
class SettingsStore {
  public:
    // Reads the file. A file that is missing gives the defaults; one that cannot be read or
    // holds a value it cannot take gives the defaults for what it could not give, and
    // ReadFailed() tells.
    SettingsStore();

    const UserSettings& Values() const { return values_; }
    bool ReadFailed() const { return readFailed_; }

    enum class SaveOutcome {
        Saved,
        Replaced,  // the file could not be read: it now holds the values in force
        // Nothing written; the values are in force all the same, and what did not reach the
        // file is written with the next change that can be.
        Failed,    // the file cannot be written (or another program's change never ended)
        ReadOnly,  // the user made the file read-only: it is left as it is
        TooLarge,  // the file would grow past what is read back at the next start
    };
    // Takes `values` and writes what differs from the file at once: reading, editing and
    // replacing the file under a lock, so that another program's change in between is kept.
    [[nodiscard]] SaveOutcome Save(const UserSettings& values);

    // $XDG_CONFIG_HOME/brevix/brevix.ini, else $HOME/.config/brevix/brevix.ini; empty when
    // neither names an absolute folder.
    static std::string FilePath();

  private:
    UserSettings values_;
    UserSettings onFile_;  // what the file holds of ours: as read, or as last written
    bool readFailed_ = false;
    bool replaceOnSave_ = false;  // the file could not be read: the next change replaces it
    std::vector<std::string> unreadKeys_;  // values it could not take: the next change writes them
};

// "保存历史记录" as the user left it (on when the settings cannot be read): whether brevix-cli
// adds what it makes to the history.
bool HistoryIsKept();

}  // namespace brevix
