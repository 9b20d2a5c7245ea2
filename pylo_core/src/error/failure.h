#pragma once

#include <optional>

#include <QHashFunctions>
#include <QString>

#include "utils/either.h"

namespace pylo::core {

// A failure the views show as it stands: its message is Russian text for the user.
// Failures are values; they are never thrown.
class Failure {
public:
    enum class Kind { Server, Auth, Timeout, Network, Cache };

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    // Only server failures carry a status, and it takes part in equality.
    std::optional<int> statusCode() const { return m_statusCode; }

    QString kindName() const;
    // "<KindName>(message: <message>)"; the status of a server failure is not shown.
    QString toString() const;

    friend bool operator==(const Failure &a, const Failure &b) {
        return a.m_kind == b.m_kind && a.m_message == b.m_message && a.m_statusCode == b.m_statusCode;
    }
    friend size_t qHash(const Failure &f, size_t seed = 0) {
        return qHashMulti(seed, static_cast<int>(f.m_kind), f.m_message, f.m_statusCode.value_or(-1),
                          f.m_statusCode.has_value());
    }

    friend Failure ServerFailure(QString message, std::optional<int> statusCode);
    friend Failure AuthFailure(QString message);
    friend Failure TimeoutFailure(QString message);
    friend Failure NetworkFailure(QString message);
    friend Failure CacheFailure(QString message);

private:
    Failure(Kind kind, QString message, std::optional<int> status = std::nullopt)
        : m_kind(kind), m_message(std::move(message)), m_statusCode(status) {}

    Kind m_kind;
    QString m_message;
    std::optional<int> m_statusCode;
};

Failure ServerFailure(QString message, std::optional<int> statusCode = std::nullopt);
Failure AuthFailure(QString message);
Failure TimeoutFailure(QString message);
// Network and cache failures exist only as the fixed instances their owners define.
Failure NetworkFailure(QString message);
Failure CacheFailure(QString message);

template <typename R> using Result = Either<Failure, R>;

} // namespace pylo::core
