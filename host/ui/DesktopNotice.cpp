#include "DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

#include "BrevixVersion.h"

namespace brevix {

namespace {

// Long enough for a service under load, short enough that a hung one does not hold the
// program up for long.
constexpr int kReplyWaitMs = 5000;
// Shown for the service's usual time.
constexpr int kDefaultExpiry = -1;

}  // namespace

bool ShowDesktopNotice(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusInterface notifications(QStringLiteral("org.freedesktop.Notifications"),
                                 QStringLiteral("/org/freedesktop/Notifications"),
                                 QStringLiteral("org.freedesktop.Notifications"), bus);
    notifications.setTimeout(kReplyWaitMs);
    const QDBusReply<uint> reply =
        notifications.call(QStringLiteral("Notify"), QString::fromUtf8(version::kProductName),
                           uint{0}, QString::fromUtf8(version::kAppId), summary, body,
                           QStringList(), QVariantMap(), kDefaultExpiry);
    return reply.isValid();
}

}  // namespace brevix
