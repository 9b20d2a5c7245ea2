#pragma once

#include <memory>

#include <QtQmlIntegration>

#include "domain/repositories/settings_repository.h"
#include "presentation/settings/bloc/settings_event.h"
#include "presentation/settings/bloc/settings_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// The devices page's state: the signed-in user's active sessions on other devices.
class SettingsBloc : public PYLO_STATE_HOLDER(core::Bloc<SettingsEvent, SettingsState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each devices page gets its own from the composition root")

public:
    explicit SettingsBloc(std::shared_ptr<SettingsRepository> repository);

private:
    QCoro::Task<> _onLoadSessions(LoadSessions event, core::Emitter<SettingsState> emitter);

    std::shared_ptr<SettingsRepository> _repository;
};

} // namespace pylo::hub
