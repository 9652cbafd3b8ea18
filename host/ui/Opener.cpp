#include "Opener.h"

#include <QProcess>
#include <QStandardPaths>

namespace brevix {

DesktopOpener::~DesktopOpener() {
    // A process ended by its destructor reports nothing to a window that is going.
    for (QProcess* process : running_.findChildren<QProcess*>()) {
        process->disconnect();
    }
}

void DesktopOpener::OpenWebAddress(const QUrl& address, Outcome done) {
    Run(address.toString(QUrl::FullyEncoded), std::move(done));
}

void DesktopOpener::OpenFile(const QString& path, Outcome done) {
    Run(path, std::move(done));
}

void DesktopOpener::Run(const QString& argument, Outcome done) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) {
        done(false);
        return;
    }
    auto* process = new QProcess(&running_);
    process->setProgram(program);
    process->setArguments({argument});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Exactly one of the two ends a run: a process that never started emits no finished().
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, done](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             done(false);
                             process->deleteLater();
                         }
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, done](int exitCode, QProcess::ExitStatus status) {
                         done(status == QProcess::NormalExit && exitCode == 0);
                         process->deleteLater();
                     });
    process->start();
}

}  // namespace brevix
