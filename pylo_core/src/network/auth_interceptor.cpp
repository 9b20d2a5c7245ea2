/*
 * Adds the bearer token to outgoing requests and recovers from a 401. handleError() first compares
 * the token the request carried with the current one: if they differ it goes straight to
 * retryRequest(), otherwise refreshTokens() fetches a new token and the repeat follows. Refresh
 * and repeat both go through HttpClient::transmit on the stored transport. Outcomes come back as
 * the awaited ErrorAction: the original error, a new error or the repeat's answer.
 */
#include "network/auth_interceptor.h"

#include "error/app_exception.h"
#include "platform/log_channels.h"

namespace pylo::core {

namespace {
const QByteArray kAuthorization = "authorization";
} // namespace

// Shared and const, so each running coroutine can hold the same set-up without copying it.
AuthInterceptor::AuthInterceptor(HttpClient::Handle transport, Callbacks callbacks, Options options)
    : m_setup(std::make_shared<const Setup>(Setup{std::move(transport), std::move(callbacks), std::move(options)})) {}

QCoro::Task<RequestAction> AuthInterceptor::onRequest(HttpRequest &request) {
    // Without a token the request still goes out, just with no header added here.
    if (!request.flag("skipAuth")) {
        if (auto token = m_setup->callbacks.accessToken())
            request.setHeader(kAuthorization, "Bearer " + token->toUtf8());
    }
    co_return PassOn{};
}

// Not a coroutine itself: it hands m_setup by value to the static handleError(), whose frame then
// keeps the set-up alive even if this interceptor is destroyed while a refresh is pending.
QCoro::Task<ErrorAction> AuthInterceptor::onError(TransportError error) { return handleError(m_setup, std::move(error)); }

QCoro::Task<ErrorAction> AuthInterceptor::handleError(SetupPtr setup, TransportError error) {
    const auto &response = error.response();
    // An answer with no status also compares unequal to 401 and is passed on.
    if (!response || response->statusCode != 401 || error.request().flag("skipAuth"))
        co_return error;

    const std::optional<QString> current = setup->callbacks.accessToken();
    std::optional<QString> carried;
    if (auto header = error.request().header(kAuthorization)) {
        QString h = QString::fromUtf8(*header);
        const qsizetype at = h.indexOf(QLatin1String("Bearer "));
        if (at >= 0)
            h.remove(at, 7);
        carried = h;
    }
    // Two requests sent with token A both get 401. The first refreshes to B; the second then finds
    // current B against carried A and is repeated with B at once. With equal tokens, or no header
    // on the request, a refresh is tried.
    if (current && carried && *current != *carried) {
        qCDebug(lcApi).noquote() << "AuthInterceptor: Token already refreshed by another request. Retrying...";
        co_return co_await retryRequest(setup, error.request(), *current);
    }

    const std::optional<QString> refreshToken = setup->callbacks.refreshToken();
    if (!refreshToken)
        co_return error;

    std::optional<QString> fresh;
    // Kept as text because co_await is not allowed inside a catch handler, and refreshFailed()
    // must be awaited.
    std::optional<QString> refreshFailure;
    try {
        fresh = co_await refreshTokens(setup, *refreshToken);
    } catch (const Exception &e) {
        refreshFailure = e.textForm();
    }
    // A refresh cut short by the client closing says nothing about the session.
    if (!HttpClient::isOpen(setup->transport))
        co_return cancelledError(error.request());
    if (refreshFailure) {
        qCDebug(lcApi).noquote() << QStringLiteral("AuthInterceptor: Token refresh failed (") + *refreshFailure +
                                        QStringLiteral("). Logging out...");
        // The session is ended before the error is returned. The TokenExpiredException travels as
        // the cause, where the failure mapper finds it and makes an AuthFailure with this message.
        if (setup->callbacks.refreshFailed)
            co_await setup->callbacks.refreshFailed();
        // NOLINTNEXTLINE(bugprone-throw-keyword-missing): the error is the answer the caller awaits
        co_return TransportError(
            error.request(), TransportErrorKind::BadResponse, error.response(),
            std::make_exception_ptr(TokenExpiredException(QStringLiteral("Сессия истекла. Войдите заново."))));
    }
    if (!fresh)
        co_return error;
    co_return co_await retryRequest(setup, error.request(), *fresh);
}

QCoro::Task<std::optional<QString>> AuthInterceptor::refreshTokens(SetupPtr setup, QString refreshToken) {
    // Whatever ends this early, nothing is left behind for a later refresh to wait on.
    qCDebug(lcApi).noquote() << "AuthInterceptor: Initiating token refresh...";
    HttpRequest request;
    request.method = "POST";
    request.baseUrl = setup->options.baseUrl;
    request.path = QStringLiteral("/api/auth/refresh");
    request.headers = {{"content-type", "application/json"}};
    request.timeouts = setup->options.refreshTimeouts;
    request.body = Json{{"refresh_token", refreshToken.toStdString()}};
    const HttpResponse answer = co_await HttpClient::transmit(setup->transport, std::move(request));
    const Json *json = answer.json();
    // The exception thrown here derives from Exception, so handleError() treats a malformed answer
    // like any failed refresh and ends the session.
    if (!json || !json->is_object() || !json->contains("access_token") || !(*json)["access_token"].is_string())
        throw ServerException(QStringLiteral("Неверный ответ сервера при обновлении токена"));
    QString accessToken = QString::fromStdString((*json)["access_token"].get<std::string>());
    // The server may leave out a new refresh token; the old one is then handed on as still
    // current.
    QString newRefresh = refreshToken;
    if (auto it = json->find("refresh_token"); it != json->end() && it->is_string())
        newRefresh = QString::fromStdString(it->get<std::string>());
    // Awaited before returning, so the callback has finished with the new pair when the repeat
    // starts.
    if (setup->callbacks.tokensRefreshed)
        co_await setup->callbacks.tokensRefreshed(accessToken, newRefresh);
    qCDebug(lcApi).noquote() << "AuthInterceptor: Token refresh successful.";
    co_return accessToken;
}

QCoro::Task<ErrorAction> AuthInterceptor::retryRequest(SetupPtr setup, HttpRequest request, QString token) {
    // Works on its own copy of the request; the caller's error keeps the original.
    request.setHeader(kAuthorization, "Bearer " + token.toUtf8());
    request.timeouts = setup->options.repeatTimeouts;
    std::optional<HttpResponse> answer;
    std::optional<TransportError> failed;
    try {
        answer = co_await HttpClient::transmit(setup->transport, request);
    } catch (const TransportError &e) {
        failed = e;
    }
    // The repeat's own error is returned without going back to handleError(), so a second 401
    // cannot start a refresh loop.
    if (failed)
        co_return std::move(*failed);

    // The repeat skips the response phase, yet a 200 with {"error": ...} is still a failure.
    std::exception_ptr rejected;
    if (setup->options.checkAnswer) {
        try {
            setup->options.checkAnswer(*answer);
        } catch (const Exception &) {
            rejected = std::current_exception();
        }
    }
    // The check's exception becomes the cause, so an AppException from it still decides the user's
    // message in the failure mapper.
    if (rejected)
        // NOLINTNEXTLINE(bugprone-throw-keyword-missing): the error is the answer the caller awaits
        co_return TransportError(request, TransportErrorKind::Unknown, std::nullopt, rejected);
    co_return std::move(*answer);
}

} // namespace pylo::core
