#include "Opener.h"

#include <QDesktopServices>

namespace brevix {

void DesktopOpener::OpenWebAddress(const QUrl& address) {
    QDesktopServices::openUrl(address);
}

void DesktopOpener::OpenFile(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace brevix
