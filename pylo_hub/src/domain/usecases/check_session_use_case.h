/*
 * Forwards the session check to the auth repository and hands its task back unchanged, adding no
 * state or error handling.
 */
#pragma once

#include <memory>

#include "domain/repositories/auth_repository.h"

namespace pylo::hub {

class CheckSessionUseCase {
public:
    explicit CheckSessionUseCase(std::shared_ptr<AuthRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<core::Result<User>> call() const { return m_repository->checkSession(); }

private:
    std::shared_ptr<AuthRepository> m_repository;
};

} // namespace pylo::hub
