#pragma once

#include <memory>

#include <QtQmlIntegration>

#include "domain/repositories/dev_repository.h"
#include "presentation/devmode/bloc/dev_mode_event.h"
#include "presentation/devmode/bloc/dev_mode_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// The developer cabinet's state: the developer's add-on manifests and their files.
class DevModeBloc : public PYLO_STATE_HOLDER(core::Bloc<DevModeEvent, DevModeState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each developer cabinet gets its own from the composition root")

public:
    explicit DevModeBloc(std::shared_ptr<DevRepository> repository);

private:
    QCoro::Task<> _onLoadDevAddons(LoadDevAddons event, core::Emitter<DevModeState> emitter);

    std::shared_ptr<DevRepository> _repository;
};

} // namespace pylo::hub
