#pragma once

#include <memory>

#include "network/pylo_api_client.h"

namespace pylo::hub {

// The themes service: the shared catalog, its installs and the theme editor's image upload.
// The themes catalog fills it in.
class ThemesApiService {
public:
    virtual ~ThemesApiService() = default;
};

class ThemesApiServiceImpl final : public ThemesApiService {
public:
    explicit ThemesApiServiceImpl(std::shared_ptr<core::PyloApiClient> client) : m_client(std::move(client)) {}

private:
    std::shared_ptr<core::PyloApiClient> m_client;
};

} // namespace pylo::hub
