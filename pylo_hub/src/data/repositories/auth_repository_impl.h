#pragma once

#include <memory>

#include "core/analytics/analytics_repository.h"
#include "data/datasources/local/local_storage_contract.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/models/server_addresses.h"
#include "domain/repositories/auth_repository.h"
#include "error/failure_mapper.h"
#include "interfaces/secure_token_storage.h"
#include "network/pylo_api_client.h"
#include "platform/platform_info.h"

namespace pylo::hub {

// Ties the sign-in request to everything a session is made of: the API client's tokens (which
// it writes to the secure store), the stored user id, the user's own database with the cached
// profile, and the usage records of each attempt. Signed out means no tokens and no database
// open; the user id stays so the next start opens the last user's database early.
class AuthRepositoryImpl final : public AuthRepository, public core::FailureMapper {
public:
    static inline const QString kLogger = QStringLiteral("PYLO_HUB_AUTH_REPOSITORY");
    static inline const QString kDefaultFailure = QStringLiteral("Произошла ошибка при выполнении операции");
    static inline const QString kEmptyAnswer =
        QStringLiteral("Сервер вернул пустой токен доступа или пустой профиль пользователя");
    static inline const QString kNoSession = QStringLiteral("Нет сохраненного токена сессии");
    static inline const QString kDeviceType = QStringLiteral("desktop");
    // Read once to open the user's database early; never written.
    static inline const QString kWarmupKey = QStringLiteral("warmup_db_connection");

    // Opens a returning user's database right after the current step of the event loop.
    AuthRepositoryImpl(std::shared_ptr<AuthApiService> authApi, std::shared_ptr<core::PyloApiClient> apiClient,
                       std::shared_ptr<core::SecureTokenStorage> tokenStorage,
                       std::shared_ptr<core::PlatformInfo> platformInfo, std::shared_ptr<LocalStorageContract> storage,
                       std::shared_ptr<AnalyticsRepository> analytics, ServerAddresses addresses);
    ~AuthRepositoryImpl() override;

    QCoro::Task<core::Result<AuthResult>> login(QString userName, QString password) override;
    QCoro::Task<core::Result<User>> checkSession() override;
    QCoro::Task<core::Result<core::Unit>> logout() override;
    core::Stream<std::optional<User>> watchUser() const override;
    core::Stream<core::Unit> onSessionExpired() const override;

    struct State;

private:
    // Shared with every running operation, so one that outlives the repository still has its
    // collaborators.
    std::shared_ptr<State> m_state;
};

} // namespace pylo::hub
