/*
 * Passes a user name and password to the authentication repository and returns its result, moving
 * both strings out of the parameters it was given.
 */
#pragma once

#include <memory>

#include <QString>

#include "domain/repositories/auth_repository.h"

namespace pylo::hub {

struct LoginParams {
    QString userName;
    QString password;

    // Compares both fields, so parameters differing just in the password are unequal.
    friend bool operator==(const LoginParams &, const LoginParams &) = default;
};

class LoginUseCase {
public:
    explicit LoginUseCase(std::shared_ptr<AuthRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<core::Result<AuthResult>> call(LoginParams params) const {
        return m_repository->login(std::move(params.userName), std::move(params.password));
    }

private:
    std::shared_ptr<AuthRepository> m_repository;
};

} // namespace pylo::hub
