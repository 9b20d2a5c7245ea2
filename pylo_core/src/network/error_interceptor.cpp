/*
 * Sorts server answers and transport failures into application exceptions that callers can tell
 * apart. A finished answer goes through checkAnswer(), whose throw the client's chain wraps into a
 * TransportError of kind Unknown before it runs the error phase. onError() meets that error again
 * and passes it on as it is. Errors from the transport itself are classified there by their body
 * first, then as a time-out, then as connection or TLS trouble.
 */
#include "network/error_interceptor.h"

#include "error/app_exception.h"

namespace pylo::core {

namespace {

QString jsonTextForm(const Json &v) {
    // dump() on a string would keep its quotes and escapes, so strings are taken as they are; the
    // number 42 becomes "42" and an object its JSON text.
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

} // namespace

bool ErrorInterceptor::isHtmlBody(const HttpResponse &response) {
    const QString *text = response.text();
    if (!text)
        return false;
    // A page sent under a JSON content type is caught here too, since a body that fails to parse
    // stays text.
    return text->trimmed().startsWith(QLatin1Char('<')) || text->contains(QLatin1String("<html"));
}

std::exception_ptr ErrorInterceptor::errorBodyException(const HttpResponse &response) {
    const Json *json = response.json();
    if (!json || !json->is_object() || !json->contains("error"))
        return nullptr;
    const Json &error = (*json)["error"];
    const QString message = error.is_null() ? QStringLiteral("Неизвестная ошибка сервера") : jsonTextForm(error);
    std::optional<QString> code;
    if (auto it = json->find("code"); it != json->end() && !it->is_null())
        code = jsonTextForm(*it);
    // An absent or null code is an empty optional, which equals none of these names, so the answer
    // ends as a ServerException; so does a numeric 429, compared as the text "429".
    if (code == QLatin1String("TOKEN_EXPIRED") || code == QLatin1String("INVALID_TOKEN") ||
        code == QLatin1String("UNAUTHORIZED"))
        return std::make_exception_ptr(TokenExpiredException(message));
    if (code == QLatin1String("TOO_MANY_REQUESTS"))
        return std::make_exception_ptr(RateLimitException(message));
    return std::make_exception_ptr(ServerException(message, response.statusCode));
}

void ErrorInterceptor::checkAnswer(const HttpResponse &response) {
    if (isHtmlBody(response))
        throw ServerHtmlException(QStringLiteral("Сервер вернул HTML-страницу вместо JSON-данных"));
    if (auto e = errorBodyException(response))
        std::rethrow_exception(e);
}

QCoro::Task<ResponseAction> ErrorInterceptor::onResponse(HttpResponse &response, const HttpRequest &) {
    checkAnswer(response);
    co_return PassOn{};
}

QCoro::Task<ErrorAction> ErrorInterceptor::onError(TransportError error) {
    if (exceptionIs<AppException>(error.cause()))
        co_return error;
    if (const auto &response = error.response()) {
        if (isHtmlBody(*response)) {
            const QString status = response->statusCode ? QString::number(*response->statusCode) : QStringLiteral("null");
            co_return error.withCause(TransportErrorKind::BadResponse,
                                      std::make_exception_ptr(ServerHtmlException(
                                          QStringLiteral("Сервер вернул HTML-код ошибки (") + status + QLatin1Char(')'))));
        }
        if (auto e = errorBodyException(*response))
            co_return error.withCause(TransportErrorKind::BadResponse, e);
    }
    if (isTimeoutKind(error.kind())) {
        co_return error.withCause(error.kind(), std::make_exception_ptr(NetworkTimeoutException(
                                                    QStringLiteral("Время ожидания запроса истекло"))));
    }
    const QString t = causeAndMessageText(error);
    // The transport reports a failed handshake with kind Unknown, so the cause and the text are
    // searched as well as the kind.
    if (exceptionIs<TlsError>(error.cause()) || containsTlsFailureMarker(t) ||
        error.kind() == TransportErrorKind::ConnectionError || exceptionIs<SocketError>(error.cause())) {
        co_return error.withCause(error.kind(), std::make_exception_ptr(NetworkTimeoutException(
                                                    QStringLiteral("Нет сетевого подключения или сервер недоступен"))));
    }
    co_return error;
}

} // namespace pylo::core
