#pragma once

#include <memory>

#include "data/datasources/remote/store_api_service.h"
#include "domain/repositories/store_repository.h"
#include "network/network_info.h"

namespace pylo::hub {

// The add-on store over the API server. Every call first asks whether the server is reachable
// and answers offline with a failure that names the action, without a request.
class StoreRepositoryImpl final : public StoreRepository {
public:
    static inline const QString kLogger = QStringLiteral("PYLO_HUB_STORE_REPOSITORY");
    static inline const QString kDefaultFailure = QStringLiteral("Ошибка работы с магазином дополнений");

    StoreRepositoryImpl(std::shared_ptr<StoreApiService> api, std::shared_ptr<core::NetworkInfo> networkInfo)
        : m_api(std::move(api)), m_networkInfo(std::move(networkInfo)) {}

    QCoro::Task<core::Result<QList<Addon>>> getStoreAddons(std::optional<QString> search) override;
    QCoro::Task<core::Result<QList<Addon>>> getInstalledAddons() override;
    QCoro::Task<core::Result<core::Unit>> installAddon(QString addonId) override;
    QCoro::Task<core::Result<core::Unit>> uninstallAddon(QString addonId) override;
    QCoro::Task<core::Result<core::Unit>> toggleAddon(QString addonId, bool active) override;

private:
    std::shared_ptr<StoreApiService> m_api;
    std::shared_ptr<core::NetworkInfo> m_networkInfo;
};

} // namespace pylo::hub
