#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>

#include "core/analytics/analytics_clock.h"
#include "core/analytics/analytics_repository.h"

namespace pylo::hub {

// What the router tells its observer about one route.
struct AnalyticsRoute {
    std::optional<QString> name; // the route's settings name, when it has one
    QString typeName;            // the kind of route (page, dialog, sheet)
};

// Given to the router as the observer of its navigator: records every screen shown
// ("screen_view") and, when it is left, how long it was shown ("screen_duration"). Removals are
// not observed. No callback ever fails.
class AnalyticsRouterObserver {
public:
    explicit AnalyticsRouterObserver(std::shared_ptr<AnalyticsRepository> repository, NowFunction now = systemLocalClock());

    void didPush(const AnalyticsRoute &route, const std::optional<AnalyticsRoute> &previous);
    void didReplace(const std::optional<AnalyticsRoute> &newRoute, const std::optional<AnalyticsRoute> &oldRoute);
    // `previous` is the route shown again, none when the stack is now empty.
    void didPop(const AnalyticsRoute &route, const std::optional<AnalyticsRoute> &previous);

    std::optional<QString> currentRoute() const { return m_current; }

private:
    void changeTo(const AnalyticsRoute &route);
    void recordDuration();

    std::shared_ptr<AnalyticsRepository> m_repository;
    NowFunction m_now;
    std::optional<QString> m_current;
    std::optional<QDateTime> m_since;
};

} // namespace pylo::hub
