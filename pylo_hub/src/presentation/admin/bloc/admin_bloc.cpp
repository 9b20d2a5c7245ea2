#include "presentation/admin/bloc/admin_bloc.h"

namespace pylo::hub {

// The shell's version: the real constructor, initial state and first event, and no work yet;
// the admin panel gives it its handlers.
AdminBloc::AdminBloc(std::shared_ptr<AdminRepository> repository, std::shared_ptr<AdminAnalyticsRepository> analytics)
    : Bloc(AdminState{}), _repository(std::move(repository)), _analytics(std::move(analytics)) {
    on<LoadStats>(&AdminBloc::_onLoadStats);
}

QCoro::Task<> AdminBloc::_onLoadStats(LoadStats, core::Emitter<AdminState>) { co_return; }

} // namespace pylo::hub
