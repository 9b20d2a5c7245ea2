#pragma once

#include <chrono>

#include <QString>
#include <qcoro/qcorotask.h>

#include "utils/json_read.h"

namespace pylo::hub {

// The user's decision on usage recording; stored by its name.
enum class AnalyticsConsent { granted, denied, unknown };

// The one entry point for recording usage. No call ever fails to its caller and none blocks
// it: callers start a recording and do not wait for it (the returned task may be dropped).
class AnalyticsRepository {
public:
    virtual ~AnalyticsRepository() = default;

    // props: a JSON object (missing or null means empty).
    virtual QCoro::Task<> track(QString name, core::Json props = core::Json::object()) = 0;
    // Records the event with `duration_ms` (whole milliseconds, truncated) added to props.
    virtual QCoro::Task<> trackTiming(QString name, std::chrono::microseconds duration,
                                      core::Json props = core::Json::object()) = 0;
    virtual QCoro::Task<> startSession() = 0;
    virtual QCoro::Task<AnalyticsConsent> getConsent() = 0;
    virtual QCoro::Task<> setConsent(AnalyticsConsent consent) = 0;
    // Ends once every recording started before it has been stored or given up. Implementations
    // that store at once have nothing to wait for.
    virtual QCoro::Task<> flush() { co_return; }
};

} // namespace pylo::hub
