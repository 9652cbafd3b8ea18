#include "Opener.h"

#include <QDesktopServices>

namespace brevix {

bool DesktopOpener::OpenWebAddress(const QUrl& address) {
    return QDesktopServices::openUrl(address);
}

bool DesktopOpener::OpenFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace brevix
