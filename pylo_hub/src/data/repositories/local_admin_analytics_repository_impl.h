#pragma once

#include <memory>

#include "domain/repositories/admin_analytics_repository.h"

namespace pylo::hub {

class AnalyticsDatabase;

// Reads the local analytics database; built at start-up and idle until the dashboard asks.
class LocalAdminAnalyticsRepositoryImpl final : public AdminAnalyticsRepository {
public:
    explicit LocalAdminAnalyticsRepositoryImpl(std::shared_ptr<AnalyticsDatabase> database)
        : m_database(std::move(database)) {}

private:
    std::shared_ptr<AnalyticsDatabase> m_database;
};

} // namespace pylo::hub
