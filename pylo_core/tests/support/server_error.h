#pragma once

#include <exception>

#include <QString>

#include "error/app_exception.h"

namespace pylo::test {

// A failure as the server's answer gives it, for the streams and results that carry errors.
inline std::exception_ptr serverError(const char *text) {
    return std::make_exception_ptr(core::ServerException(QString::fromUtf8(text)));
}

} // namespace pylo::test
