#pragma once

#include <QString>
#include <QUrl>

namespace brevix {

// Hands an address to the default browser and a file to its associated program. The window
// goes through this seam so that tests can put a recorder in its place.
class Opener {
  public:
    virtual ~Opener() = default;
    virtual void OpenWebAddress(const QUrl& address) = 0;
    virtual void OpenFile(const QString& path) = 0;
};

// The desktop's own handlers (QDesktopServices); never a shell command line.
class DesktopOpener : public Opener {
  public:
    void OpenWebAddress(const QUrl& address) override;
    void OpenFile(const QString& path) override;
};

}  // namespace brevix
