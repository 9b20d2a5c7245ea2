#include "presentation/settings/bloc/settings_bloc.h"

namespace pylo::hub {

// The shell's version: the real constructor, initial state and first event, and no work yet;
// the devices page gives it its handlers.
SettingsBloc::SettingsBloc(std::shared_ptr<SettingsRepository> repository)
    : Bloc(SettingsInitial{}), _repository(std::move(repository)) {
    on<LoadSessions>(&SettingsBloc::_onLoadSessions);
}

QCoro::Task<> SettingsBloc::_onLoadSessions(LoadSessions, core::Emitter<SettingsState>) { co_return; }

} // namespace pylo::hub
