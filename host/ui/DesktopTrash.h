#pragma once

#include <QString>

namespace brevix {

// Moves a local file (UTF-8 path) to the desktop's trash (the freedesktop.org trash that
// QFile::moveToTrash uses). False, with the file where it was, when there is no trash to put it
// in or the move fails.
[[nodiscard]] bool MoveFileToTrash(const QString& path);

}  // namespace brevix
