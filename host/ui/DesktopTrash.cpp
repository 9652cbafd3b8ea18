#include "DesktopTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace brevix {

namespace {

// The trash in the user's data folder, made where it is missing. QFile::moveToTrash falls back
// to it for every file, and when it cannot set it up, Qt 6.4 moves the file into the working
// folder instead: so no trash here means no move at all.
bool UserTrashReady() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) {
        return false;
    }
    const QString trash = data + QStringLiteral("/Trash");
    return QDir().mkpath(trash + QStringLiteral("/files")) &&
           QDir().mkpath(trash + QStringLiteral("/info")) && QFileInfo(trash).isDir();
}

}  // namespace

bool MoveFileToTrash(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile() || !UserTrashReady()) {
        return false;
    }
    return QFile::moveToTrash(path);
}

}  // namespace brevix
