#pragma once

#include <QString>
#include <QUrl>

namespace brevix {

// Hands an address to the default browser and a file to its associated program. The window
// goes through this seam so that tests can put a recorder in its place. Each says whether
// something took the address or file: false when the desktop has no handler for it.
class Opener {
  public:
    virtual ~Opener() = default;
    [[nodiscard]] virtual bool OpenWebAddress(const QUrl& address) = 0;
    [[nodiscard]] virtual bool OpenFile(const QString& path) = 0;
};

// The desktop's own handlers (QDesktopServices); never a shell command line.
class DesktopOpener : public Opener {
  public:
    bool OpenWebAddress(const QUrl& address) override;
    bool OpenFile(const QString& path) override;
};

}  // namespace brevix
