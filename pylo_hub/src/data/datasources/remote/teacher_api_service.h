#pragma once

#include <memory>

#include "network/pylo_api_client.h"

namespace pylo::hub {

// The teacher list, one teacher's card and a teacher's week.
class TeacherApiService {
public:
    virtual ~TeacherApiService() = default;
    virtual QCoro::Task<core::Json> getTeachers() = 0;
    virtual QCoro::Task<core::Json> getTeacherInfo(QString teacherName) = 0;
    virtual QCoro::Task<core::Json> getTeacherSchedule(QString teacherName, qint64 weekOffset, bool skipRetry) = 0;
};

class TeacherApiServiceImpl final : public TeacherApiService {
public:
    explicit TeacherApiServiceImpl(std::shared_ptr<core::PyloApiClient> client) : m_client(std::move(client)) {}

    QCoro::Task<core::Json> getTeachers() override;
    // The name travels as one path segment, whatever it holds.
    QCoro::Task<core::Json> getTeacherInfo(QString teacherName) override;
    QCoro::Task<core::Json> getTeacherSchedule(QString teacherName, qint64 weekOffset, bool skipRetry) override;

private:
    std::shared_ptr<core::PyloApiClient> m_client;
};

} // namespace pylo::hub
