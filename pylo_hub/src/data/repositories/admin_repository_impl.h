#pragma once

#include <memory>

#include "data/datasources/remote/admin_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "domain/repositories/admin_repository.h"
#include "network/network_info.h"

namespace pylo::hub {

class AdminRepositoryImpl final : public AdminRepository {
public:
    AdminRepositoryImpl(std::shared_ptr<AdminApiService> adminApi, std::shared_ptr<TeacherApiService> teacherApi,
                        std::shared_ptr<core::NetworkInfo> networkInfo)
        : m_adminApi(std::move(adminApi)), m_teacherApi(std::move(teacherApi)), m_networkInfo(std::move(networkInfo)) {}

private:
    std::shared_ptr<AdminApiService> m_adminApi;
    std::shared_ptr<TeacherApiService> m_teacherApi;
    std::shared_ptr<core::NetworkInfo> m_networkInfo;
};

} // namespace pylo::hub
