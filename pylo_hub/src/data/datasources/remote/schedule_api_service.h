/*
 * Declares the schedule lookups and their implementation over the shared API client. The calls
 * narrow step by step: a faculty name selects its groups, and faculty and group together select a
 * week.
 */
#pragma once

#include <memory>

#include "network/pylo_api_client.h"

namespace pylo::hub {

// Faculties, their groups and a group's week.
class ScheduleApiService {
public:
    virtual ~ScheduleApiService() = default;
    virtual QCoro::Task<core::Json> getFaculties() = 0;
    virtual QCoro::Task<core::Json> getGroups(QString facultyName) = 0;
    // Only this request lets the caller turn the retry off; the other two use the client's
    // defaults.
    virtual QCoro::Task<core::Json> getWeek(QString facultyName, QString groupName, qint64 weekOffset, bool skipRetry) = 0;
};

class ScheduleApiServiceImpl final : public ScheduleApiService {
public:
    explicit ScheduleApiServiceImpl(std::shared_ptr<core::PyloApiClient> client) : m_client(std::move(client)) {}

    QCoro::Task<core::Json> getFaculties() override;
    QCoro::Task<core::Json> getGroups(QString facultyName) override;
    QCoro::Task<core::Json> getWeek(QString facultyName, QString groupName, qint64 weekOffset, bool skipRetry) override;

private:
    std::shared_ptr<core::PyloApiClient> m_client;
};

} // namespace pylo::hub
