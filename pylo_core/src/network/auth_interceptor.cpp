#include "network/auth_interceptor.h"

#include "error/app_exception.h"
#include "platform/log_channels.h"

namespace pylo::core {

namespace {
HttpClientOptions bareOptions(const AuthInterceptor::Options &o, HttpTimeouts timeouts) {
    HttpClientOptions c;
    c.baseUrl = o.baseUrl;
    c.timeouts = timeouts;
    c.defaultHeaders = {{"content-type", "application/json"}};
    c.security = o.security;
    c.extraCaCertificates = o.extraCaCertificates;
    return c;
}
const QByteArray kAuthorization = "authorization";
} // namespace

AuthInterceptor::AuthInterceptor(QNetworkAccessManager *nam, Callbacks callbacks, Options options)
    : m_callbacks(std::move(callbacks)), m_options(std::move(options)),
      m_refreshClient(nam, bareOptions(m_options, m_options.refreshTimeouts)),
      m_repeatClient(nam, bareOptions(m_options, m_options.repeatTimeouts)) {}

QCoro::Task<RequestAction> AuthInterceptor::onRequest(HttpRequest &request) {
    if (!request.flag("skipAuth")) {
        if (auto token = m_callbacks.accessToken())
            request.setHeader(kAuthorization, "Bearer " + token->toUtf8());
    }
    co_return PassOn{};
}

QCoro::Task<ErrorAction> AuthInterceptor::onError(TransportError error) {
    const auto &response = error.response();
    if (!response || response->statusCode != 401 || error.request().flag("skipAuth"))
        co_return error;

    const std::optional<QString> current = m_callbacks.accessToken();
    std::optional<QString> carried;
    if (auto header = error.request().header(kAuthorization)) {
        QString h = QString::fromUtf8(*header);
        const qsizetype at = h.indexOf(QLatin1String("Bearer "));
        if (at >= 0)
            h.remove(at, 7);
        carried = h;
    }
    if (current && carried && *current != *carried) {
        qCDebug(lcApi).noquote() << "AuthInterceptor: Token already refreshed by another request. Retrying...";
        co_return co_await retryRequest(error.request(), *current);
    }

    const std::optional<QString> refreshToken = m_callbacks.refreshToken();
    if (!refreshToken)
        co_return error;

    std::optional<QString> fresh;
    std::optional<QString> refreshFailure;
    try {
        fresh = co_await coordinateTokenRefresh(*refreshToken);
    } catch (const Exception &e) {
        refreshFailure = e.textForm();
    }
    if (refreshFailure) {
        qCDebug(lcApi).noquote() << "AuthInterceptor: Token refresh failed (" + *refreshFailure + "). Logging out...";
        if (m_callbacks.refreshFailed)
            m_callbacks.refreshFailed();
        co_return TransportError(error.request(), TransportErrorKind::BadResponse, error.response(),
                                 std::make_exception_ptr(TokenExpiredException(QStringLiteral("Сессия истекла. Войдите заново."))));
    }
    if (!fresh)
        co_return error;
    co_return co_await retryRequest(error.request(), *fresh);
}

QCoro::Task<std::optional<QString>> AuthInterceptor::coordinateTokenRefresh(QString refreshToken) {
    if (m_refresh && !m_refresh->isCompleted()) {
        // Copy: the member may be replaced by a later refresh while this one waits.
        SharedResult<QString> inFlight = *m_refresh;
        co_return co_await inFlight;
    }
    SharedResult<QString> shared;
    m_refresh = shared;
    qCDebug(lcApi).noquote() << "AuthInterceptor: Initiating token refresh...";

    std::exception_ptr failure;
    std::optional<QString> accessToken;
    try {
        HttpRequest request = m_refreshClient.newRequest("POST", QStringLiteral("/api/auth/refresh"));
        request.body = Json{{"refresh_token", refreshToken.toStdString()}};
        const HttpResponse answer = co_await m_refreshClient.transmit(std::move(request));
        const Json *json = answer.json();
        if (!json || !json->is_object() || !json->contains("access_token") || !(*json)["access_token"].is_string())
            throw ServerException(QStringLiteral("Неверный ответ сервера при обновлении токена"));
        accessToken = QString::fromStdString((*json)["access_token"].get<std::string>());
        QString newRefresh = refreshToken;
        if (auto it = json->find("refresh_token"); it != json->end() && it->is_string())
            newRefresh = QString::fromStdString(it->get<std::string>());
        if (m_callbacks.tokensRefreshed)
            co_await m_callbacks.tokensRefreshed(*accessToken, newRefresh);
        qCDebug(lcApi).noquote() << "AuthInterceptor: Token refresh successful.";
    } catch (const Exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        shared.fail(failure);
        std::rethrow_exception(failure);
    }
    shared.complete(*accessToken);
    co_return accessToken;
}

QCoro::Task<ErrorAction> AuthInterceptor::retryRequest(HttpRequest request, QString token) {
    request.setHeader(kAuthorization, "Bearer " + token.toUtf8());
    request.timeouts = m_options.repeatTimeouts;
    std::optional<HttpResponse> answer;
    std::optional<TransportError> failed;
    try {
        answer = co_await m_repeatClient.transmit(request);
    } catch (const TransportError &e) {
        failed = e;
    }
    if (failed)
        co_return std::move(*failed);

    // The repeat skips the response phase, yet a 200 with {"error": ...} is still a failure.
    std::exception_ptr rejected;
    if (m_options.checkAnswer) {
        try {
            m_options.checkAnswer(*answer);
        } catch (const Exception &) {
            rejected = std::current_exception();
        }
    }
    if (rejected)
        co_return TransportError(request, TransportErrorKind::Unknown, std::nullopt, rejected);
    co_return std::move(*answer);
}

} // namespace pylo::core
