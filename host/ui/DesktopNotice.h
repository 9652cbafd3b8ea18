#pragma once

#include <QString>

namespace brevix {

// Shows a desktop notification through the session's notification service
// (org.freedesktop.Notifications on the D-Bus session bus) and waits for its reply. False when
// there is no session bus or no such service: the notification is then simply not shown.
bool ShowDesktopNotice(const QString& summary, const QString& body);

}  // namespace brevix
