/*
 * Sets up the platform's notifications on first use and remembers the success. Both public calls
 * go through the static coroutine, which holds its own shared pointer to the state, so a set-up
 * still waiting does not depend on the service object staying alive.
 */
#include "core/services/notification_service.h"

namespace pylo::hub {

NotificationService::NotificationService(std::shared_ptr<LocalNotifications> platform,
                                         std::shared_ptr<core::PreferencesStore> preferences,
                                         std::shared_ptr<AnalyticsRepository> analytics)
    : m_state(std::make_shared<State>(State{std::move(platform), false})), m_preferences(std::move(preferences)),
      m_analytics(std::move(analytics)) {}

QCoro::Task<void> NotificationService::init() { return initialize(m_state); }

QCoro::Task<void> NotificationService::initialize(std::shared_ptr<State> state) {
    if (state->initialized)
        co_return;
    co_await state->platform->initialize();
    state->initialized = true;
}

QCoro::Task<bool> NotificationService::requestPermissions() {
    co_await initialize(m_state);
    co_return true;
}

} // namespace pylo::hub
