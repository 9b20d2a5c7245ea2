#include "presentation/update/bloc/update_bloc.h"

namespace pylo::hub {

// The shell's version: the real constructor, initial state and first event, and no work yet;
// the update check gives it its handlers.
UpdateBloc::UpdateBloc(std::shared_ptr<CheckUpdateUseCase> checkUpdate,
                       std::shared_ptr<DownloadAndInstallUseCase> downloadAndInstall,
                       std::shared_ptr<core::PreferencesStore> preferences)
    : Bloc(UpdateInitial{}), _checkUpdate(std::move(checkUpdate)), _downloadAndInstall(std::move(downloadAndInstall)),
      _preferences(std::move(preferences)) {
    on<CheckForUpdatesRequested>(&UpdateBloc::_onCheckForUpdatesRequested);
}

QCoro::Task<> UpdateBloc::_onCheckForUpdatesRequested(CheckForUpdatesRequested, core::Emitter<UpdateState>) {
    co_return;
}

} // namespace pylo::hub
