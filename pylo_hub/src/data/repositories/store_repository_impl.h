#pragma once

#include <memory>

#include "data/datasources/remote/store_api_service.h"
#include "domain/repositories/store_repository.h"
#include "network/network_info.h"

namespace pylo::hub {

class StoreRepositoryImpl final : public StoreRepository {
public:
    StoreRepositoryImpl(std::shared_ptr<StoreApiService> api, std::shared_ptr<core::NetworkInfo> networkInfo)
        : m_api(std::move(api)), m_networkInfo(std::move(networkInfo)) {}

private:
    std::shared_ptr<StoreApiService> m_api;
    std::shared_ptr<core::NetworkInfo> m_networkInfo;
};

} // namespace pylo::hub
