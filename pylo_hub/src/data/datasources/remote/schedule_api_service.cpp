/*
 * Fetches faculties, groups and weeks as raw JSON, passing names as query parameters rather than
 * path segments.
 */
#include "data/datasources/remote/schedule_api_service.h"

namespace pylo::hub {

using core::Json;

QCoro::Task<Json> ScheduleApiServiceImpl::getFaculties() {
    co_return co_await m_client->get(QStringLiteral("/api/schedule/faculties"));
}

QCoro::Task<Json> ScheduleApiServiceImpl::getGroups(QString facultyName) {
    core::QueryParams query{{QStringLiteral("faculty"), facultyName}};
    co_return co_await m_client->get(QStringLiteral("/api/schedule/groups"), std::move(query));
}

// The week offset is sent as given, negative values included.
QCoro::Task<Json> ScheduleApiServiceImpl::getWeek(QString facultyName, QString groupName, qint64 weekOffset,
                                                  bool skipRetry) {
    core::QueryParams query{{QStringLiteral("faculty"), facultyName},
                            {QStringLiteral("group"), groupName},
                            {QStringLiteral("offset"), QString::number(weekOffset)}};
    // The third argument keeps the token in use, and the caller decides through skipRetry whether
    // the client may retry this request.
    co_return co_await m_client->get(QStringLiteral("/api/schedule/week"), std::move(query), false, skipRetry);
}

} // namespace pylo::hub
