#include "DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <chrono>

#include "BrevixVersion.h"
#include "SessionBusProbe.h"

namespace brevix {

namespace {

// Long enough for a service under load, short enough that a hung one does not hold the
// program up for long.
constexpr int kReplyWaitMs = 5000;
// A bus answers the first line of its handshake at once; one that has not within this is
// taken for silent.
constexpr std::chrono::milliseconds kBusAnswerWait{2000};
// Shown for the service's usual time.
constexpr int kDefaultExpiry = -1;

}  // namespace

std::optional<QDBusPendingCall> SendDesktopNotice(const QString& summary, const QString& body) {
    // Qt's connection would wait for a silent bus for good, before anything else is done.
    if (!SessionBusAnswers(kBusAnswerWait)) {
        return std::nullopt;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QString::fromUtf8(version::kProductName) << uint{0}
           << QString::fromUtf8(version::kAppId) << summary << body << QStringList()
           << QVariantMap() << kDefaultExpiry;
    return bus.asyncCall(notify, kReplyWaitMs);
}

}  // namespace brevix
