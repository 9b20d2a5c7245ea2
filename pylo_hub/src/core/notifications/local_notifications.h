#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace pylo::hub {

// What one desktop notification says. Both texts are plain: the platform escapes them for a
// notification server that reads markup.
struct LocalNotification {
    QString title;
    QString body;
};

// The platform's local-notification service. The application names its notifications by its own
// ids; showing under an id that is on screen replaces that notification in place, so a caller
// that refreshes its notification never stacks copies of it.
// Every call throws a core::PlatformError when the platform cannot do it (no notification
// server, a refused call); the platform logs the failure on its own channel.
class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    // Set up once before the first notification.
    virtual QCoro::Task<void> initialize() = 0;
    virtual QCoro::Task<void> show(int id, LocalNotification notification) = 0;
    // Removes the notification shown under `id`; nothing happens when none is.
    virtual QCoro::Task<void> cancel(int id) = 0;
};

} // namespace pylo::hub
