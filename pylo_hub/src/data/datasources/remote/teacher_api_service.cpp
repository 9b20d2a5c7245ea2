/*
 * Reads teacher data with GET requests through the shared API client and hands the JSON back
 * unparsed. A teacher's name goes through pathSegment before it joins an address.
 */
#include "data/datasources/remote/teacher_api_service.h"

#include "data/datasources/remote/path_segment.h"

namespace pylo::hub {

using core::Json;

QCoro::Task<Json> TeacherApiServiceImpl::getTeachers() { co_return co_await m_client->get(QStringLiteral("/api/teachers")); }

QCoro::Task<Json> TeacherApiServiceImpl::getTeacherInfo(QString teacherName) {
    const QString path = QStringLiteral("/api/teachers/") + pathSegment(teacherName);
    co_return co_await m_client->get(path);
}

QCoro::Task<Json> TeacherApiServiceImpl::getTeacherSchedule(QString teacherName, qint64 weekOffset, bool skipRetry) {
    const QString path = QStringLiteral("/api/teachers/") + pathSegment(teacherName) + QStringLiteral("/schedule");
    // The offset travels as decimal text, so -1 is sent as offset=-1.
    core::QueryParams query{{QStringLiteral("offset"), QString::number(weekOffset)}};
    co_return co_await m_client->get(path, std::move(query), false, skipRetry);
}

} // namespace pylo::hub
