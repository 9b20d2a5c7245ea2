/*
 * Declares the developer requests with typed models in place of raw JSON, and an implementation
 * over the shared API client. Saving and submitting are separate requests: devAddonSave carries
 * the add-on's data, devAddonSubmit just the id of an add-on the server already knows.
 */
#pragma once

#include <memory>

#include "data/models/dev_models.h"
#include "network/pylo_api_client.h"

namespace pylo::hub {

// The developer cabinet: the developer's add-ons, saving and submitting one.
class DevApiService {
public:
    virtual ~DevApiService() = default;
    virtual QCoro::Task<DevMyAddonsResponse> devMyAddons() = 0;
    virtual QCoro::Task<DevEmptyResponse> devAddonSave(DevAddonRequest request) = 0;
    virtual QCoro::Task<DevEmptyResponse> devAddonSubmit(qint64 addonId) = 0;
};

class DevApiServiceImpl final : public DevApiService {
public:
    explicit DevApiServiceImpl(std::shared_ptr<core::PyloApiClient> client) : m_client(std::move(client)) {}

    QCoro::Task<DevMyAddonsResponse> devMyAddons() override;
    QCoro::Task<DevEmptyResponse> devAddonSave(DevAddonRequest request) override;
    QCoro::Task<DevEmptyResponse> devAddonSubmit(qint64 addonId) override;

private:
    std::shared_ptr<core::PyloApiClient> m_client;
};

} // namespace pylo::hub
