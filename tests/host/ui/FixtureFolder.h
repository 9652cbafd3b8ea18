#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "Charset.h"
#include "Text.h"

namespace brevix::test {

// A plug-in folder of its own holding copies of the fixture plug-ins alpha (Deploy false),
// beta and gamma (Deploy true). They answer "API|flag|configPath|longUrl"; a long address
// that starts with "slow:" takes 100 ms, one that starts with "short:" is answered with the
// short address "http://s.example/" and the rest.
class FixtureFolder {
  public:
    FixtureFolder() {
        for (const char* name : {"alpha.dll", "beta.dll", "gamma.dll"}) {
            const QString file = QString::fromLatin1(name);
            QFile::copy(QStringLiteral(BREVIX_UI_FIXTURE_DIR "/") + file, dir_.filePath(file));
        }
    }
    QString Path() const { return dir_.path(); }
    Text LocalPath() const { return Utf8ToLocal(dir_.path().toStdString()); }

  private:
    QTemporaryDir dir_;
};

}  // namespace brevix::test
