#pragma once

#include <QDBusPendingCall>
#include <QString>
#include <optional>

namespace brevix {

// Sends a desktop notification to the session's notification service
// (org.freedesktop.Notifications on the D-Bus session bus) and returns at once, the call
// pending with a time-out of its own. Nothing when there is no session bus, or one that does
// not answer: the notification is then simply not shown, and nothing waits for it.
std::optional<QDBusPendingCall> SendDesktopNotice(const QString& summary, const QString& body);

}  // namespace brevix
