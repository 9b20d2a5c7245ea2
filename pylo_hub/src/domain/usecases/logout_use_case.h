/*
 * Hands the logout request to the authentication repository and returns its task as it is, adding
 * no step.
 */
#pragma once

#include <memory>

#include "domain/repositories/auth_repository.h"

namespace pylo::hub {

class LogoutUseCase {
public:
    explicit LogoutUseCase(std::shared_ptr<AuthRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<core::Result<core::Unit>> call() const { return m_repository->logout(); }

private:
    std::shared_ptr<AuthRepository> m_repository;
};

} // namespace pylo::hub
