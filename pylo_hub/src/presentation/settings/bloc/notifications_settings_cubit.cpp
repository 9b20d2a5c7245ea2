#include "presentation/settings/bloc/notifications_settings_cubit.h"

namespace pylo::hub {

// The shell's version: the real constructor and initial state, and no work yet; the notification preferences page
// gives loadSettings its work.
NotificationsSettingsCubit::NotificationsSettingsCubit(std::shared_ptr<NotificationApiService> api)
    : Cubit(NotificationsSettingsState{}), _api(std::move(api)) {}

QCoro::Task<> NotificationsSettingsCubit::loadSettings() { co_return; }

} // namespace pylo::hub
