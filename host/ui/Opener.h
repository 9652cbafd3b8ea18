#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace brevix {

// Hands an address to the default browser and a file to its associated program. The window
// goes through this seam so that tests can put a recorder in its place. Each returns at once
// and tells `done`, on the GUI thread, whether the address or file was opened: false when
// nothing could take it, or the program that took it ended with a failure. `done` is not
// called once the opener is gone.
class Opener {
  public:
    using Outcome = std::function<void(bool opened)>;

    virtual ~Opener() = default;
    virtual void OpenWebAddress(const QUrl& address, Outcome done) = 0;
    virtual void OpenFile(const QString& path, Outcome done) = 0;
};

// The desktop's own opener, xdg-open as PATH finds it, run without a shell; its exit status
// says whether it opened the address or file. The window stays live while it runs.
class DesktopOpener : public Opener {
  public:
    DesktopOpener() = default;
    ~DesktopOpener() override;
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;

    void OpenWebAddress(const QUrl& address, Outcome done) override;
    void OpenFile(const QString& path, Outcome done) override;

  private:
    void Run(const QString& argument, Outcome done);

    // The openers still running, as its children: ended with it.
    QObject running_;
};

}  // namespace brevix
