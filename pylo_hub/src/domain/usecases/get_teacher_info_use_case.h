#pragma once

#include <memory>

#include "domain/repositories/teacher_repository.h"

namespace pylo::hub {

// The teacher card's entry into the data layer.
class GetTeacherInfoUseCase {
public:
    explicit GetTeacherInfoUseCase(std::shared_ptr<TeacherRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<core::Result<TeacherInfo>> call(QString teacherName) {
        return m_repository->getTeacherInfo(std::move(teacherName));
    }

private:
    std::shared_ptr<TeacherRepository> m_repository;
};

} // namespace pylo::hub
