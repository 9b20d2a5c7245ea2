/*
 * Looks up the analytics repository on each call, so a repository registered later is picked up,
 * and passes the event on while containing exceptions thrown on the way.
 */
#include "presentation/theme/utils/theme_usage.h"

#include "di/service_locator.h"
#include "domain/repositories/analytics_repository.h"
#include "presentation/shell/usage_recording.h"

namespace pylo::hub {

void recordThemeUsage(const char *event, core::Json props) {
    try {
        core::ServiceLocator &locator = core::getIt();
        if (!locator.isRegistered<AnalyticsRepository>())
            return;
        recordUsage(locator.get<AnalyticsRepository>(), event, std::move(props));
    } catch (...) {
        // Recording never changes what a screen does.
    }
}

} // namespace pylo::hub
