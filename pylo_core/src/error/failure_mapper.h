#pragma once

#include <exception>
#include <optional>

#include <QString>

#include "error/failure.h"

namespace pylo::core {

// Turns whatever a data source threw into the Failure the views show. Repositories derive from
// it and call mapExceptionToFailure() at their edge; it holds no state.
class FailureMapper {
public:
    // defaultMessage opens every message built here (a sensible text about the failed operation);
    // loggerName is the diagnostics channel, "FailureMapper" when none is given. Never throws.
    Failure mapExceptionToFailure(std::exception_ptr error, std::optional<QString> defaultMessage = {},
                                  std::optional<QString> loggerName = {}) const;
};

// The same mapping for callers that do not derive from FailureMapper.
Failure mapExceptionToFailure(std::exception_ptr error, std::optional<QString> defaultMessage = {},
                              std::optional<QString> loggerName = {});

} // namespace pylo::core
