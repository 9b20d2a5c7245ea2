#pragma once

#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "domain/entities/auth_result.h"
#include "domain/entities/user.h"
#include "error/failure.h"
#include "utils/stream.h"

namespace pylo::hub {

// Signs the user in and out and restores the session at start. Failures come back as Left
// values; only programming errors (a violated type rule, a broken state) escape as exceptions.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    virtual QCoro::Task<core::Result<AuthResult>> login(QString userName, QString password) = 0;
    virtual QCoro::Task<core::Result<User>> checkSession() = 0;
    // Tokens are cleared and the database closed whatever the answer.
    virtual QCoro::Task<core::Result<core::Unit>> logout() = 0;
    // The cached profile of the signed-in user: each listener first gets the latest value.
    virtual core::Stream<std::optional<User>> watchUser() const = 0;
    // One event each time the API client gave up on a token refresh (the auth API's stream).
    virtual core::Stream<core::Unit> onSessionExpired() const = 0;
};

} // namespace pylo::hub
