#pragma once

#include <memory>

#include <QtQmlIntegration>

#include "domain/repositories/admin_analytics_repository.h"
#include "domain/repositories/admin_repository.h"
#include "presentation/admin/bloc/admin_event.h"
#include "presentation/admin/bloc/admin_state.h"
#include "state/bloc.h"

namespace pylo::hub {

// The admin panel's state: statistics, users, news, teacher records, add-on moderation,
// broadcasts and the local analytics dashboard.
class AdminBloc : public PYLO_STATE_HOLDER(core::Bloc<AdminEvent, AdminState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each admin page gets its own from the composition root")

public:
    AdminBloc(std::shared_ptr<AdminRepository> repository, std::shared_ptr<AdminAnalyticsRepository> analytics);

private:
    QCoro::Task<> _onLoadStats(LoadStats event, core::Emitter<AdminState> emitter);

    std::shared_ptr<AdminRepository> _repository;
    std::shared_ptr<AdminAnalyticsRepository> _analytics;
};

} // namespace pylo::hub
