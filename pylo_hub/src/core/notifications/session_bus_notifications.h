#pragma once

#include <memory>

#include "core/notifications/local_notifications.h"

namespace pylo::hub {

// Notifications through the desktop session's notification server (the freedesktop
// Notifications interface on the session bus). An id of ours maps to the server's id of the
// notification last shown under it, which a later show passes as the one to replace and a cancel
// closes. A session without such a server (a bare X server, a daemon that died) fails each call,
// which is logged on "PYLO_HUB_NOTIFICATIONS" and thrown as a core::PlatformError.
class SessionBusLocalNotifications final : public LocalNotifications {
public:
    // `service`: the bus name of the server; tests name one nobody owns.
    explicit SessionBusLocalNotifications(QString service = QStringLiteral("org.freedesktop.Notifications"));
    ~SessionBusLocalNotifications() override;

    // Asks the server what it can do: it shows that one is there, and whether bodies are read as
    // markup (then they are escaped, so text from the server of the schedule cannot format them).
    QCoro::Task<void> initialize() override;
    QCoro::Task<void> show(int id, LocalNotification notification) override;
    QCoro::Task<void> cancel(int id) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace pylo::hub
