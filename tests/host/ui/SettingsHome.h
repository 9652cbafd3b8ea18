#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "SettingsStore.h"

namespace brevix::test {

// Points the user's configuration and data folders (XDG_CONFIG_HOME, XDG_DATA_HOME) at a
// temporary folder for the whole test program, so no test reads or writes the real settings or
// the real trash. Made in main() before the application.
class SettingsHome {
  public:
    SettingsHome() {
        qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
    }
    QString Path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
};

// Starts a test from the defaults: no settings file.
inline void ForgetSettings() {
    QFile::remove(QString::fromStdString(SettingsStore::FilePath()));
}

}  // namespace brevix::test
