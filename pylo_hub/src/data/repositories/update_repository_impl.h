#pragma once

#include <memory>

#include "data/datasources/remote/update_api_service.h"
#include "domain/repositories/update_repository.h"

namespace pylo::hub {

class UpdateRepositoryImpl final : public UpdateRepository {
public:
    explicit UpdateRepositoryImpl(std::shared_ptr<UpdateApiService> api) : m_api(std::move(api)) {}

private:
    std::shared_ptr<UpdateApiService> m_api;
};

} // namespace pylo::hub
