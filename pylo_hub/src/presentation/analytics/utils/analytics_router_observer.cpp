/*
 * Times one route at a time. A push, a pop or a replacement by a new route ends the current
 * timing, then starts that of the route now shown, if there is one, and records its view. Opening
 * A at 0 s, B at 5 s and popping B at 8 s records 5 s for A, 3 s for B and a second view of A.
 */
#include "presentation/analytics/utils/analytics_router_observer.h"

#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_log.h"
#include "core/analytics/usage_recording.h"
#include "error/exceptions.h"

namespace pylo::hub {

using core::Json;
using core::json::toStd;
namespace ev = analytics::event;
namespace pr = analytics::prop;

AnalyticsRouterObserver::AnalyticsRouterObserver(std::shared_ptr<AnalyticsRepository> repository, NowFunction now)
    : m_repository(std::move(repository)), m_now(now ? std::move(now) : systemLocalClock()) {}

void AnalyticsRouterObserver::didPush(const AnalyticsRoute &route, const std::optional<AnalyticsRoute> &) {
    try {
        changeTo(route);
    } catch (...) {
        logAnalyticsFailure("didPush", std::current_exception());
    }
}

void AnalyticsRouterObserver::didReplace(const std::optional<AnalyticsRoute> &newRoute,
                                         const std::optional<AnalyticsRoute> &) {
    try {
        // Without a new route the current one keeps being timed.
        if (newRoute)
            changeTo(*newRoute);
    } catch (...) {
        logAnalyticsFailure("didReplace", std::current_exception());
    }
}

void AnalyticsRouterObserver::didPop(const AnalyticsRoute &, const std::optional<AnalyticsRoute> &previous) {
    try {
        // Ends the timing even when no route is left to show. The call inside changeTo() then
        // finds nothing to record, so the time is not counted twice.
        recordDuration();
        if (previous)
            changeTo(*previous);
    } catch (...) {
        logAnalyticsFailure("didPop", std::current_exception());
    }
}

void AnalyticsRouterObserver::changeTo(const AnalyticsRoute &route) {
    recordDuration();
    // A route with no name, or an empty one, is recorded under its type name.
    const QString name = route.name && !route.name->isEmpty() ? *route.name : route.typeName;
    m_current = name;
    m_since = m_now();
    Json props = Json::object();
    props[pr::route] = toStd(name);
    recordUsage(m_repository, ev::screenView, std::move(props));
}

void AnalyticsRouterObserver::recordDuration() {
    if (m_current && m_since) {
        const auto shown = std::chrono::milliseconds(m_since->msecsTo(m_now()));
        Json props = Json::object();
        props[pr::route] = toStd(*m_current);
        recordUsageTiming(m_repository, ev::screenDuration, shown, std::move(props));
    }
    m_current.reset();
    m_since.reset();
}

} // namespace pylo::hub
