#pragma once

#include <chrono>
#include <memory>

#include <QString>

#include "utils/json_read.h"

namespace pylo::hub {

class AnalyticsRepository;

// The one way a usage event is recorded by whoever does not wait for it. Recording never changes
// what its caller does: neither a throw nor a failed recording reaches the caller, and each
// failure is one line on the analytics channel. Nothing reaches the crash handler either, so
// recording what it handles cannot feed it again. No repository: nothing is recorded.
void recordUsage(const std::shared_ptr<AnalyticsRepository> &analytics, const char *event,
                 core::Json props = core::Json::object());
void recordUsageTiming(const std::shared_ptr<AnalyticsRepository> &analytics, const char *event,
                       std::chrono::microseconds duration, core::Json props = core::Json::object());
// For a name made at run time (the spinner timings carry their state holder's name).
void recordUsageTiming(const std::shared_ptr<AnalyticsRepository> &analytics, const QString &event,
                       std::chrono::microseconds duration, core::Json props = core::Json::object());
// The same with the repository looked up in the service locator at this moment, as state
// holders and pages record: one that is not registered (yet, or any more) records nothing.
void recordUsageNow(const char *event, core::Json props = core::Json::object());
void recordUsageTimingNow(const char *event, std::chrono::microseconds duration, core::Json props = core::Json::object());

} // namespace pylo::hub
