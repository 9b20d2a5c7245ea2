/*
 * Turns a caught exception into a Failure with a Russian message. The public functions settle the
 * default text and log channel, then map() logs the error and looks inside a transport error:
 * first at its cause, then its kind, then its response. What map() does not settle goes to
 * mapByType(), which chooses by exception type and falls back to the text form. The first match
 * wins in both, so the order of the checks is part of the behaviour.
 */
#include "error/failure_mapper.h"

#include <QLoggingCategory>

#include "error/app_exception.h"
#include "network/http_types.h"
#include "platform/log_channels.h"
#include "sql/sql_errors.h"

namespace pylo::core {

namespace {

// No name and the default channel's own name both give lcFailureMapper(); other names are looked
// up with logChannel().
const QLoggingCategory &channelFor(const std::optional<QString> &name) {
    if (!name || *name == QLatin1String(lcFailureMapper().categoryName()))
        return lcFailureMapper();
    return logChannel(*name);
}

bool containsAny(const QString &text, std::initializer_list<const char *> markers) {
    for (const char *m : markers)
        if (text.contains(QLatin1String(m)))
            return true;
    return false;
}

// The user's own database failed. SQLite's English text is for the log, not for the user.
Failure localDataFailure(const QString &d) {
    return CacheFailure(d + QStringLiteral(": не удалось прочитать или сохранить данные на этом компьютере"));
}

// Application exceptions keep their own message, while platform and database errors get d plus a
// fixed text. Handlers for a base also take its derived types: TlsHandshakeError lands in
// TlsError, HttpStatusError in HttpProtocolError. A null error skips the try and ends as d
// followed by ": null".
Failure mapByType(const std::exception_ptr &error, const QString &d) {
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const ServerException &e) {
            return ServerFailure(e.message(), e.statusCode());
        } catch (const ServerHtmlException &e) {
            return ServerFailure(e.message());
        } catch (const NetworkTimeoutException &e) {
            return TimeoutFailure(e.message());
        } catch (const TokenExpiredException &e) {
            return AuthFailure(e.message());
        } catch (const SocketError &) {
            return TimeoutFailure(d + QStringLiteral(": отсутствует подключение к интернету"));
        } catch (const TlsError &) {
            return ServerFailure(d + QStringLiteral(": ошибка защищённого соединения. Проверьте интернет-подключение."));
        } catch (const HttpProtocolError &) {
            return ServerFailure(d + QStringLiteral(": ошибка передачи данных по сети"));
        } catch (const AsyncTimeoutError &) {
            return TimeoutFailure(d + QStringLiteral(": превышено время ожидания ответа"));
        } catch (const sql::SqlError &) {
            return localDataFailure(d);
        } catch (const sql::DatabaseClosedError &) {
            return localDataFailure(d);
        } catch (...) {
        }
    }
    // Everything else, rate limits and programming errors included, is reported by its text form.
    const QString s = textFormOf(error);
    if (containsAny(s, {"TransportError", "HandshakeException"}))
        return ServerFailure(d + QStringLiteral(": отсутствует подключение к интернету или сервер недоступен"));
    return ServerFailure(d + QStringLiteral(": ") + s);
}

Failure map(const std::exception_ptr &error, const QString &d, const QLoggingCategory &channel) {
    // The text form of a transport error carries no headers or bodies, so it is safe to log.
    qCWarning(channel).noquote().nospace() << "Exception encountered: " << d << " (error: " << textFormOf(error) << ')';

    // A copy, so that cause and the response below stay valid until this function returns; the
    // recursive call relies on that too.
    if (const auto transport = exceptionCopy<TransportError>(error)) {
        const std::exception_ptr &cause = transport->cause();
        // An interceptor already decided what the user is told; its verdict wins.
        if (exceptionIs<AppException>(cause))
            return map(cause, d, channel);

        const QString text = causeAndMessageText(*transport);
        const TransportErrorKind kind = transport->kind();
        // Connection trouble is tested before TLS and timeouts, so a ConnectionError kind gives
        // this text whatever its cause is.
        if (exceptionIs<SocketError>(cause) || kind == TransportErrorKind::ConnectionError ||
            text.contains(QLatin1String("SocketException")))
            return TimeoutFailure(d + QStringLiteral(": отсутствует подключение к интернету или сервер недоступен"));
        if (exceptionIs<TlsError>(cause) || containsTlsFailureMarker(text))
            return ServerFailure(
                d + QStringLiteral(": не удалось установить защищённое соединение. Проверьте интернет-подключение."));
        if (isTimeoutKind(kind))
            return TimeoutFailure(d + QStringLiteral(": превышено время ожидания ответа"));
        if (const auto &response = transport->response()) {
            // The status goes into the text alone: with d "Загрузка" and status 502 the message is
            // "Загрузка: ошибка сервера (502)", while the failure's statusCode() stays empty.
            const QString status =
                response->statusCode ? QString::number(*response->statusCode) : QStringLiteral("неизвестно");
            return ServerFailure(d + QStringLiteral(": ошибка сервера (") + status + QLatin1Char(')'));
        }
    }
    return mapByType(error, d);
}

} // namespace

Failure mapExceptionToFailure(std::exception_ptr error, std::optional<QString> defaultMessage,
                              std::optional<QString> loggerName) {
    // Built before the try so that the handler below can still use it.
    const QString d = defaultMessage.value_or(QStringLiteral("Произошла ошибка при выполнении операции"));
    try {
        return map(error, d, channelFor(loggerName));
    } catch (...) {
        // Only allocation can fail above; the caller still gets a failure to show.
        return ServerFailure(d);
    }
}

Failure FailureMapper::mapExceptionToFailure(std::exception_ptr error, std::optional<QString> defaultMessage,
                                             std::optional<QString> loggerName) const {
    // The qualified name is needed: an unqualified call would find this member first and recurse
    // without end.
    return pylo::core::mapExceptionToFailure(std::move(error), std::move(defaultMessage), std::move(loggerName));
}

} // namespace pylo::core
