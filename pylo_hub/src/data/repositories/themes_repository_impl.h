#pragma once

#include <memory>

#include "data/datasources/remote/themes_api_service.h"
#include "domain/repositories/themes_repository.h"

namespace pylo::hub {

class ThemesRepositoryImpl final : public ThemesRepository {
public:
    explicit ThemesRepositoryImpl(std::shared_ptr<ThemesApiService> api) : m_api(std::move(api)) {}

private:
    std::shared_ptr<ThemesApiService> m_api;
};

} // namespace pylo::hub
