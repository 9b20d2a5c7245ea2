#pragma once

#include <exception>
#include <optional>
#include <stdexcept>

#include <QString>

namespace pylo::core {

// Base of the expected-failure family: everything the HTTP, input/output, platform and parsing
// layers throw. Repositories catch this family (and only this family) at their edge.
// The text form is "<type name>: <message>"; type names are fixed strings, not RTTI names.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)) {}
    ~Exception() override = default;

    virtual QString typeName() const = 0;
    const QString &message() const noexcept { return m_message; }
    virtual QString textForm() const { return typeName() + QStringLiteral(": ") + m_message; }

    const char *what() const noexcept override {
        if (m_what.isEmpty())
            m_what = textForm().toUtf8();
        return m_what.constData();
    }

private:
    QString m_message;
    mutable QByteArray m_what;
};

// Base of the programming-error family (type, null and state violations). Repositories do not
// catch these: they are bugs and must surface.
class ProgrammingError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class StateError : public ProgrammingError {
public:
    using ProgrammingError::ProgrammingError;
};

// NOLINTBEGIN(bugprone-macro-parentheses): a class name and its base cannot be parenthesized
#define PYLO_EXCEPTION_TYPE(Name, Base)                                                                                     \
    class Name : public Base {                                                                                              \
    public:                                                                                                                 \
        using Base::Base;                                                                                                   \
        QString typeName() const override { return QStringLiteral(#Name); }                                                 \
    };
// NOLINTEND(bugprone-macro-parentheses)

// Socket-level failures of the platform: refused, reset, host not found, network down.
PYLO_EXCEPTION_TYPE(SocketError, Exception)
// TLS failures of the platform, with the handshake and certificate-chain variants.
PYLO_EXCEPTION_TYPE(TlsError, Exception)
PYLO_EXCEPTION_TYPE(TlsHandshakeError, TlsError)
PYLO_EXCEPTION_TYPE(TlsCertificateError, TlsError)
// Protocol violations of the platform's HTTP layer (garbled answer, redirect loop, ...).
PYLO_EXCEPTION_TYPE(HttpProtocolError, Exception)
PYLO_EXCEPTION_TYPE(HttpRedirectError, HttpProtocolError)
// An asynchronous operation ran past its deadline.
PYLO_EXCEPTION_TYPE(AsyncTimeoutError, Exception)

// HTTP protocol error that carries the status of the answer.
class HttpStatusError : public HttpProtocolError {
public:
    HttpStatusError(QString message, int status) : HttpProtocolError(std::move(message)), m_status(status) {}
    QString typeName() const override { return QStringLiteral("HttpStatusError"); }
    int status() const { return m_status; }

private:
    int m_status;
};

// An error reported by a platform service (the secure store, for example): a code and an
// optional message.
class PlatformError : public Exception {
public:
    PlatformError(QString code, const std::optional<QString> &message)
        : Exception(message.value_or(QString())), m_code(std::move(code)), m_hasMessage(message.has_value()) {}
    QString typeName() const override { return QStringLiteral("PlatformError"); }
    const QString &code() const { return m_code; }
    std::optional<QString> platformMessage() const {
        return m_hasMessage ? std::optional<QString>(message()) : std::nullopt;
    }
    QString textForm() const override {
        return QStringLiteral("PlatformError(%1, %2)").arg(m_code, m_hasMessage ? message() : QStringLiteral("null"));
    }

private:
    QString m_code;
    bool m_hasMessage;
};

// Text form of any thrown value, for logs and for messages built from it.
QString textFormOf(const std::exception_ptr &error);

// Inspecting a thrown value without rethrowing at every call site. Nothing here hands out a
// reference or pointer into the rethrown object: rethrowing may produce a copy that lives only as
// long as its handler, so a pointer kept past the catch would dangle on such a compiler.

// Whether the value is an E (or of a type derived from E).
template <typename E> bool exceptionIs(const std::exception_ptr &p) noexcept {
    if (!p)
        return false;
    try {
        std::rethrow_exception(p);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A copy of the value as an E (the E part of a derived type), or none when it is no E.
template <typename E> std::optional<E> exceptionCopy(const std::exception_ptr &p) {
    if (!p)
        return std::nullopt;
    try {
        std::rethrow_exception(p);
    } catch (const E &e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace pylo::core
