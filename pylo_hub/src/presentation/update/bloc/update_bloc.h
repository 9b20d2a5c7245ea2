#pragma once

#include <memory>

#include <QtQmlIntegration>

#include "domain/usecases/check_update_use_case.h"
#include "domain/usecases/download_and_install_use_case.h"
#include "platform/preferences_store.h"
#include "presentation/update/bloc/update_event.h"
#include "presentation/update/bloc/update_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// The self-update state for the whole run: the release on offer, its download and install.
// The root view keeps one from start to exit.
class UpdateBloc : public PYLO_STATE_HOLDER(core::Bloc<UpdateEvent, UpdateState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root view keeps the one update holder")

public:
    UpdateBloc(std::shared_ptr<CheckUpdateUseCase> checkUpdate,
               std::shared_ptr<DownloadAndInstallUseCase> downloadAndInstall,
               std::shared_ptr<core::PreferencesStore> preferences);

private:
    QCoro::Task<> _onCheckForUpdatesRequested(CheckForUpdatesRequested event, core::Emitter<UpdateState> emitter);

    std::shared_ptr<CheckUpdateUseCase> _checkUpdate;
    std::shared_ptr<DownloadAndInstallUseCase> _downloadAndInstall;
    std::shared_ptr<core::PreferencesStore> _preferences;
};

} // namespace pylo::hub
