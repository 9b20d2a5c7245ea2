#pragma once

#include <memory>

#include <QtQmlIntegration>

#include "domain/repositories/store_repository.h"
#include "presentation/store/bloc/store_event.h"
#include "presentation/store/bloc/store_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// The add-on store's state: the catalogue and the user's installed add-ons.
class StoreBloc : public PYLO_STATE_HOLDER(core::Bloc<StoreEvent, StoreState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each store page gets its own from the composition root")

public:
    explicit StoreBloc(std::shared_ptr<StoreRepository> repository);

private:
    QCoro::Task<> _onLoadStore(LoadStore event, core::Emitter<StoreState> emitter);

    std::shared_ptr<StoreRepository> _repository;
};

} // namespace pylo::hub
