#pragma once

#include <map>
#include <memory>

#include <QDateTime>
#include <QString>

#include "core/analytics/analytics_clock.h"
#include "core/analytics/analytics_repository.h"
#include "state/state_holder.h"

namespace pylo::hub {

// The process-wide observer of state holders: records every event ("bloc_event") and error
// ("bloc_error") by the holder's class name, and how long a loading state lasted
// ("spinner.<holder>"), read from the text forms of the transitions. Installed by start-up, so
// holders built before that are never observed. No callback ever fails.
class AnalyticsBlocObserver final : public core::StateHolderObserver {
public:
    explicit AnalyticsBlocObserver(std::shared_ptr<AnalyticsRepository> repository, NowFunction now = systemLocalClock());

    void onEvent(const core::StateHolderBase &holder, const core::EventRecord &event) override;
    void onError(const core::StateHolderBase &holder, const core::ErrorRecord &error) override;
    void onTransition(const core::StateHolderBase &holder, const core::TransitionRecord &transition) override;

private:
    struct StateSnapshot {
        QDateTime at; // the latest transition of that holder type
    };

    std::shared_ptr<AnalyticsRepository> m_repository;
    NowFunction m_now;
    // By holder type, not instance: two live holders of one class share an entry.
    std::map<QString, StateSnapshot> m_snapshots;
};

} // namespace pylo::hub
