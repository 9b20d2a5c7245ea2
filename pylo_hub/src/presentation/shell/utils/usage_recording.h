#pragma once

#include <chrono>
#include <memory>

#include "utils/json_read.h"

class QLoggingCategory;

namespace pylo::hub {

class AnalyticsRepository;

// "PYLO_HUB_SHELL": the main-tab frame, the menu and the problem-report page.
const QLoggingCategory &shellLog();

// Starts one usage recording that nobody waits for. Recording never changes what a screen does:
// neither a throw nor a failed recording reaches the caller; it is noted on the shell's channel.
// No repository: nothing is recorded.
void recordUsage(const std::shared_ptr<AnalyticsRepository> &analytics, const char *event,
                 core::Json props = core::Json::object());
void recordUsageTiming(const std::shared_ptr<AnalyticsRepository> &analytics, const char *event,
                       std::chrono::microseconds duration, core::Json props = core::Json::object());
// The same with the repository looked up in the service locator at this moment, as state
// holders and pages record: one that is not registered (yet, or any more) records nothing.
void recordUsageNow(const char *event, core::Json props = core::Json::object());
void recordUsageTimingNow(const char *event, std::chrono::microseconds duration, core::Json props = core::Json::object());

} // namespace pylo::hub
