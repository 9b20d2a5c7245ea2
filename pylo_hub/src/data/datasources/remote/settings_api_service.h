#pragma once

#include <memory>

#include <QStringList>

#include "network/pylo_api_client.h"

namespace pylo::hub {

// The server's key-value storage of the settings that follow the user.
class SettingsApiService {
public:
    virtual ~SettingsApiService() = default;
    // Several keys: {"keys": [...]}; the answer holds one member per stored key.
    virtual QCoro::Task<core::Json> storageGet(QStringList keys) = 0;
    // One key: {"key": key}; the answer is {"key", "value"}.
    virtual QCoro::Task<core::Json> storageGet(QString key) = 0;
    virtual QCoro::Task<core::Json> storageSet(QString key, QString value) = 0;
    virtual QCoro::Task<core::Json> storageDelete(QString key) = 0;
};

class SettingsApiServiceImpl final : public SettingsApiService {
public:
    explicit SettingsApiServiceImpl(std::shared_ptr<core::PyloApiClient> client) : m_client(std::move(client)) {}

    QCoro::Task<core::Json> storageGet(QStringList keys) override;
    QCoro::Task<core::Json> storageGet(QString key) override;
    QCoro::Task<core::Json> storageSet(QString key, QString value) override;
    QCoro::Task<core::Json> storageDelete(QString key) override;

private:
    std::shared_ptr<core::PyloApiClient> m_client;
};

} // namespace pylo::hub
