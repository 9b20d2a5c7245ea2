#pragma once

#include <memory>

#include "domain/repositories/update_repository.h"

namespace pylo::hub {

// Whether a newer release than the running build exists; the update check fills it in.
class CheckUpdateUseCase {
public:
    explicit CheckUpdateUseCase(std::shared_ptr<UpdateRepository> repository) : m_repository(std::move(repository)) {}

private:
    std::shared_ptr<UpdateRepository> m_repository;
};

} // namespace pylo::hub
