#pragma once

#include <memory>

#include "data/datasources/remote/dev_api_service.h"
#include "domain/repositories/dev_repository.h"
#include "network/network_info.h"

namespace pylo::hub {

class DevRepositoryImpl final : public DevRepository {
public:
    DevRepositoryImpl(std::shared_ptr<DevApiService> api, std::shared_ptr<core::NetworkInfo> networkInfo)
        : m_api(std::move(api)), m_networkInfo(std::move(networkInfo)) {}

private:
    std::shared_ptr<DevApiService> m_api;
    std::shared_ptr<core::NetworkInfo> m_networkInfo;
};

} // namespace pylo::hub
