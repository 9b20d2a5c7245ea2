#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

namespace pylo::core {

// The three secrets of a signed-in user. No operation throws: a failed read answers none and a
// failed write is only logged.
class SecureTokenStorage {
public:
    virtual ~SecureTokenStorage() = default;

    virtual QCoro::Task<std::optional<QString>> getAccessToken() = 0;
    virtual QCoro::Task<std::optional<QString>> getRefreshToken() = 0;
    virtual QCoro::Task<std::optional<QString>> getUserId() = 0;
    // Writes "access_token"; writes "refresh_token" only when one is given.
    virtual QCoro::Task<void> saveTokens(QString accessToken, std::optional<QString> refreshToken) = 0;
    // Deletes both tokens; the user id stays.
    virtual QCoro::Task<void> clearTokens() = 0;
    virtual QCoro::Task<void> saveUserId(QString userId) = 0;
};

} // namespace pylo::core
