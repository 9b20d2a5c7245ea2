#pragma once

#include <memory>

#include "data/datasources/local/local_storage_contract.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/datasources/remote/settings_api_service.h"
#include "domain/repositories/settings_repository.h"
#include "network/network_info.h"

namespace pylo::hub {

// The server's storage is the authority while it is reachable; the user's database mirrors it.
// A local change that has not reached the server yet (made offline, or its server write failed)
// carries a pending mark in the user's database: it is sent when the server is next reachable,
// and until then no server read replaces it.
class SettingsRepositoryImpl final : public SettingsRepository {
public:
    static inline const QString kLogger = QStringLiteral("PYLO_HUB_SETTINGS_REPOSITORY");
    // Key of the pending marks in the local settings store: a JSON object from setting key to
    // "set" or "delete". It never goes to the server.
    static inline const QString kPendingKey = QStringLiteral("settings_pending_sync");

    SettingsRepositoryImpl(std::shared_ptr<SettingsApiService> settingsApi, std::shared_ptr<AuthApiService> authApi,
                           std::shared_ptr<LocalStorageContract> storage, std::shared_ptr<core::NetworkInfo> networkInfo);
    ~SettingsRepositoryImpl() override;

    QCoro::Task<core::Result<std::optional<QString>>> getSetting(QString key) override;
    QCoro::Task<core::Result<std::optional<QString>>> getStoredSetting(QString key) override;
    QCoro::Task<core::Result<SettingsMap>> getSettings(QStringList keys) override;
    QCoro::Task<core::Result<core::Unit>> setSetting(QString key, QString value) override;
    QCoro::Task<core::Result<core::Unit>> deleteSetting(QString key) override;

    QCoro::Task<core::Result<QList<UserSession>>> getSessions() override;
    QCoro::Task<core::Result<core::Unit>> revokeSession(qint64 sessionId) override;
    QCoro::Task<core::Result<core::Unit>> revokeAllOtherSessions() override;

    // Sends every pending change now (when online); what fails stays pending.
    QCoro::Task<void> flushPending();

    struct State;

private:
    std::shared_ptr<State> m_state;
    core::Subscription m_reconnect;
};

} // namespace pylo::hub
