/*
 * Declares the store's remote calls as an abstract interface and gives them one final
 * implementation over a PyloApiClient. Each operation is a coroutine task that yields raw JSON, so
 * reading it into models is left to the code that awaits it.
 */
#pragma once

#include <memory>
#include <optional>

#include "network/pylo_api_client.h"

namespace pylo::hub {

// The add-on store: the catalogue, the user's add-ons and their installation.
class StoreApiService {
public:
    virtual ~StoreApiService() = default;
    // The text is taken by value, so the coroutine owns its copy while it is suspended.
    virtual QCoro::Task<core::Json> storeList(std::optional<QString> search) = 0;
    virtual QCoro::Task<core::Json> storeMyAddons() = 0;
    virtual QCoro::Task<core::Json> storeInstall(qint64 addonId) = 0;
    virtual QCoro::Task<core::Json> storeUninstall(qint64 addonId) = 0;
    virtual QCoro::Task<core::Json> storeToggle(qint64 addonId, bool active) = 0;
};

class StoreApiServiceImpl final : public StoreApiService {
public:
    explicit StoreApiServiceImpl(std::shared_ptr<core::PyloApiClient> client) : m_client(std::move(client)) {}

    QCoro::Task<core::Json> storeList(std::optional<QString> search) override;
    QCoro::Task<core::Json> storeMyAddons() override;
    QCoro::Task<core::Json> storeInstall(qint64 addonId) override;
    QCoro::Task<core::Json> storeUninstall(qint64 addonId) override;
    QCoro::Task<core::Json> storeToggle(qint64 addonId, bool active) override;

private:
    // Shared ownership: the client lives at least as long as this service.
    std::shared_ptr<core::PyloApiClient> m_client;
};

} // namespace pylo::hub
