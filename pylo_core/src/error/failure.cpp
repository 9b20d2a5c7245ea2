/*
 * Builds failures of each kind and renders them as text. The constructor that takes the parts is
 * private, so code outside the class goes through these friend functions, and of them just
 * ServerFailure passes a status on.
 */
#include "error/failure.h"

namespace pylo::core {

Failure ServerFailure(QString message, std::optional<int> statusCode) {
    return Failure(Failure::Kind::Server, std::move(message), statusCode);
}
Failure AuthFailure(QString message) { return Failure(Failure::Kind::Auth, std::move(message)); }
Failure TimeoutFailure(QString message) { return Failure(Failure::Kind::Timeout, std::move(message)); }
Failure NetworkFailure(QString message) { return Failure(Failure::Kind::Network, std::move(message)); }
Failure CacheFailure(QString message) { return Failure(Failure::Kind::Cache, std::move(message)); }

QString Failure::kindName() const {
    switch (m_kind) {
    case Kind::Server:
        return QStringLiteral("ServerFailure");
    case Kind::Auth:
        return QStringLiteral("AuthFailure");
    case Kind::Timeout:
        return QStringLiteral("TimeoutFailure");
    case Kind::Network:
        return QStringLiteral("NetworkFailure");
    case Kind::Cache:
        return QStringLiteral("CacheFailure");
    }
    // Reached only when m_kind holds no listed value. Without a default label, compilers can warn
    // about a new Kind missing above.
    return QStringLiteral("Failure");
}

QString Failure::toString() const { return kindName() + QStringLiteral("(message: ") + m_message + QLatin1Char(')'); }

} // namespace pylo::core
