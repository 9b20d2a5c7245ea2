#pragma once

#include <qcoro/qcorotask.h>

#include "domain/entities/admin_analytics.h"
#include "error/failure.h"

namespace pylo::hub {

// The admin dashboard's view of the usage events recorded on this computer.
class AdminAnalyticsRepository {
public:
    virtual ~AdminAnalyticsRepository() = default;
    // The figures of the last `days` days (the dashboard asks for 7 or 30).
    virtual QCoro::Task<core::Result<AdminAnalyticsData>> getAnalyticsData(int days) = 0;
    // Empties the analytics database (events and installation facts).
    virtual QCoro::Task<core::Result<core::Unit>> clearAnalyticsData() = 0;
};

} // namespace pylo::hub
