#include "presentation/store/bloc/store_bloc.h"

namespace pylo::hub {

// The shell's version: the real constructor, initial state and first event, and no work yet;
// the add-on store gives it its handlers.
StoreBloc::StoreBloc(std::shared_ptr<StoreRepository> repository)
    : Bloc(StoreInitial{}), _repository(std::move(repository)) {
    on<LoadStore>(&StoreBloc::_onLoadStore);
}

QCoro::Task<> StoreBloc::_onLoadStore(LoadStore, core::Emitter<StoreState>) { co_return; }

} // namespace pylo::hub
