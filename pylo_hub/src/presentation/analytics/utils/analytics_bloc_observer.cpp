/*
 * Turns the callbacks of state holders into usage records. Events and errors are recorded at once
 * by name, while a loading time needs two transitions under the same holder name: one stores its
 * time in m_snapshots, the next measures from it. Exceptions raised in a callback are logged and
 * go no further.
 */
#include "presentation/analytics/utils/analytics_bloc_observer.h"

#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_log.h"
#include "core/analytics/usage_recording.h"
#include "error/exceptions.h"

namespace pylo::hub {

using core::Json;
using core::json::toStd;
namespace ev = analytics::event;
namespace pr = analytics::prop;

// An empty clock is replaced here, so onTransition can call m_now unchecked.
AnalyticsBlocObserver::AnalyticsBlocObserver(std::shared_ptr<AnalyticsRepository> repository, NowFunction now)
    : m_repository(std::move(repository)), m_now(now ? std::move(now) : systemLocalClock()) {}

void AnalyticsBlocObserver::onEvent(const core::StateHolderBase &holder, const core::EventRecord &event) {
    try {
        Json props = Json::object();
        props[pr::bloc] = toStd(holder.holderName());
        // Only the type's name is recorded, not what the event carries.
        props[pr::event] = toStd(event.typeName);
        recordUsage(m_repository, ev::blocEvent, std::move(props));
    } catch (...) {
        logAnalyticsFailure("onEvent", std::current_exception());
    }
}

void AnalyticsBlocObserver::onError(const core::StateHolderBase &holder, const core::ErrorRecord &error) {
    try {
        Json props = Json::object();
        props[pr::bloc] = toStd(holder.holderName());
        props[pr::error] = toStd(error.typeName);
        recordUsage(m_repository, ev::blocError, std::move(props));
    } catch (...) {
        logAnalyticsFailure("onError", std::current_exception());
    }
}

void AnalyticsBlocObserver::onTransition(const core::StateHolderBase &holder, const core::TransitionRecord &transition) {
    try {
        const QString name = holder.holderName();
        const QDateTime now = m_now();
        const auto it = m_snapshots.find(name);
        // A first transition has no snapshot and so times nothing. Entering a loading state at
        // 10:00:00.000 and leaving it for a loaded one at 10:00:01.500 records 1500 ms; a next
        // text holding both words counts as an error.
        if (transition.currentText.contains(QLatin1String("Loading")) && it != m_snapshots.end()) {
            const bool error = transition.nextText.contains(QLatin1String("Error"));
            if (error || transition.nextText.contains(QLatin1String("Loaded"))) {
                const auto shown = std::chrono::milliseconds(it->second.at.msecsTo(now));
                Json props = Json::object();
                props[pr::result] = error ? "error" : "loaded";
                recordUsageTiming(m_repository, QLatin1String(ev::spinnerPrefix) + name, shown, std::move(props));
            }
        }
        // Stored after the measuring, which needs the previous time.
        m_snapshots[name] = StateSnapshot{now};
    } catch (...) {
        logAnalyticsFailure("onTransition", std::current_exception());
    }
}

} // namespace pylo::hub
