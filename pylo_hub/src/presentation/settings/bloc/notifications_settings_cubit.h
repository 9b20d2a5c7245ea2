#pragma once

#include <memory>

#include <QtQmlIntegration>
#include <qcoro/qcorotask.h>

#include "data/datasources/remote/notification_api_service.h"
#include "presentation/settings/bloc/notifications_settings_state.h"
#include "state/cubit.h"

namespace pylo::hub {

// The notification preferences page's state.
class NotificationsSettingsCubit : public PYLO_STATE_HOLDER(core::Cubit<NotificationsSettingsState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each notification settings page gets its own from the composition root")

public:
    explicit NotificationsSettingsCubit(std::shared_ptr<NotificationApiService> api);

    // Reads the stored preferences; the registration starts it right after construction.
    QCoro::Task<> loadSettings();

private:
    std::shared_ptr<NotificationApiService> _api;
};

} // namespace pylo::hub
