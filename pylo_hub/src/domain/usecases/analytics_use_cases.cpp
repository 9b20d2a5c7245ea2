/*
 * Turns a spinner's display time and outcome into one timing event for the analytics repository.
 */
#include "domain/usecases/analytics_use_cases.h"

#include "core/analytics/analytics_events.h"

namespace pylo::hub {

QCoro::Task<> MeasureSpinnerUseCase::operator()(const QString &holderName, std::chrono::microseconds shown,
                                                bool failed) const {
    core::Json props = core::Json::object();
    props[analytics::prop::result] = failed ? "error" : "loaded";
    // Not a coroutine: the name is built before returning, so holderName need not outlive the
    // call.
    return m_repository->trackTiming(QLatin1String(analytics::event::spinnerPrefix) + holderName, shown, std::move(props));
}

} // namespace pylo::hub
