/*
 * Gives the AppException family its concrete types. ServerException is written out because it
 * carries a status besides the message; the others come from the macro and add just a type name.
 */
#pragma once

#include <optional>

#include "error/exceptions.h"

namespace pylo::core {

// What the HTTP layer throws for failures the user can be told about.
class AppException : public Exception {
public:
    using Exception::Exception;
};

class ServerException : public AppException {
public:
    explicit ServerException(QString message, std::optional<int> statusCode = std::nullopt)
        : AppException(std::move(message)), m_statusCode(statusCode) {}
    QString typeName() const override { return QStringLiteral("ServerException"); }
    std::optional<int> statusCode() const { return m_statusCode; }

private:
    // Empty when no status was given; mapByType passes it on unchanged to ServerFailure.
    std::optional<int> m_statusCode;
};

PYLO_EXCEPTION_TYPE(ServerHtmlException, AppException)
PYLO_EXCEPTION_TYPE(TokenExpiredException, AppException)
PYLO_EXCEPTION_TYPE(NetworkTimeoutException, AppException)
PYLO_EXCEPTION_TYPE(RateLimitException, AppException)

} // namespace pylo::core
