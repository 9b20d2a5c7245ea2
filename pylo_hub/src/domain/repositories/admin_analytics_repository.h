#pragma once

namespace pylo::hub {

// The admin dashboard's view of the usage events recorded on this computer. The dashboard's
// aggregation and clearing come with the admin panel's analytics tab.
class AdminAnalyticsRepository {
public:
    virtual ~AdminAnalyticsRepository() = default;
};

} // namespace pylo::hub
