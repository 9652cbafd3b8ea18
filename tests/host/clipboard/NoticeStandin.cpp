// A stand-in for the desktop's notification service, for tests on a private session bus: it
// takes the name org.freedesktop.Notifications, writes "ready" on standard output once it
// holds it, then "SUMMARY<TAB>BODY" for every Notify call, and runs until it is terminated.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace {

void Say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class Notifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public slots:
    uint Notify(const QString& /*appName*/, uint /*replacesId*/, const QString& /*appIcon*/,
                const QString& summary, const QString& body, const QStringList& /*actions*/,
                const QVariantMap& /*hints*/, int /*expireTimeout*/) {
        Say(summary + QLatin1Char('\t') + body);
        return ++lastId_;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

  private:
    uint lastId_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    Notifications notifications;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        Say(QStringLiteral("failed"));
        return 1;
    }
    Say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}

#include "NoticeStandin.moc"
