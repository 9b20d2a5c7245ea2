#pragma once

#include <memory>

#include "data/datasources/remote/dev_api_service.h"
#include "domain/repositories/dev_repository.h"
#include "network/network_info.h"

namespace pylo::hub {

// The developer cabinet over the API server. Every call that reaches the server first asks
// whether it is reachable and answers offline with a failure that names the action, without a
// request. The file operations were withdrawn by the server and always fail.
class DevRepositoryImpl final : public DevRepository {
public:
    static inline const QString kLogger = QStringLiteral("PYLO_HUB_DEV_REPOSITORY");
    static inline const QString kFilesWithdrawn =
        QStringLiteral("Управление файлами дополнений больше не поддерживается по API.");

    DevRepositoryImpl(std::shared_ptr<DevApiService> api, std::shared_ptr<core::NetworkInfo> networkInfo)
        : m_api(std::move(api)), m_networkInfo(std::move(networkInfo)) {}

    QCoro::Task<core::Result<QList<Addon>>> getMyAddons() override;
    QCoro::Task<core::Result<core::Unit>> saveAddon(std::optional<QString> id, QString name, QString slug, QString version,
                                                    QString description, QString iconUrl) override;
    QCoro::Task<core::Result<core::Unit>> submitAddon(QString addonId) override;
    QCoro::Task<core::Result<QList<DevFile>>> getFiles(QString addonId) override;
    QCoro::Task<core::Result<core::Unit>> saveFile(QString addonId, QString path, QString content) override;

private:
    std::shared_ptr<DevApiService> m_api;
    std::shared_ptr<core::NetworkInfo> m_networkInfo;
};

} // namespace pylo::hub
