#include "presentation/devmode/bloc/dev_mode_bloc.h"

namespace pylo::hub {

// The shell's version: the real constructor, initial state and first event, and no work yet;
// the developer cabinet gives it its handlers.
DevModeBloc::DevModeBloc(std::shared_ptr<DevRepository> repository)
    : Bloc(DevModeInitial{}), _repository(std::move(repository)) {
    on<LoadDevAddons>(&DevModeBloc::_onLoadDevAddons);
}

QCoro::Task<> DevModeBloc::_onLoadDevAddons(LoadDevAddons, core::Emitter<DevModeState>) { co_return; }

} // namespace pylo::hub
