#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "domain/repositories/analytics_repository.h"
#include "platform/preferences_store.h"

namespace pylo::hub {

// The platform's local-notification service: set up once before the first notification.
class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;
    // Throws a core::PlatformError when the platform cannot show notifications.
    virtual QCoro::Task<void> initialize() = 0;
};

// The desktop session's notification server is reached per notification over the session bus,
// so there is nothing to set up before the first one.
class SessionBusLocalNotifications final : public LocalNotifications {
public:
    QCoro::Task<void> initialize() override { co_return; }
};

// The ongoing-lesson notification. Start-up initialises it after the first frame; the lesson
// cards of the schedule will drive its notification, which the schedule screens add together
// with the quiet hours it respects. Until then it only initialises.
class NotificationService {
public:
    NotificationService(std::shared_ptr<LocalNotifications> platform,
                        std::shared_ptr<core::PreferencesStore> preferences,
                        std::shared_ptr<AnalyticsRepository> analytics);

    // Once per process; a failed set-up leaves it uninitialised, so the next call tries again.
    QCoro::Task<void> init();
    // Awaits init(); the desktop platforms ask nobody for permission.
    QCoro::Task<bool> requestPermissions();

    bool isInitialized() const { return m_state->initialized; }

private:
    struct State {
        std::shared_ptr<LocalNotifications> platform;
        bool initialized = false;
    };
    static QCoro::Task<void> initialize(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::shared_ptr<core::PreferencesStore> m_preferences;
    std::shared_ptr<AnalyticsRepository> m_analytics;
};

} // namespace pylo::hub
