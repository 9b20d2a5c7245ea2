#pragma once

#include <functional>
#include <optional>

#include "network/http_client.h"
#include "network/interceptor.h"
#include "utils/shared_result.h"

namespace pylo::core {

// Puts the bearer token on every request that wants one and, when the API server answers 401,
// buys a new access token with the refresh token, once for all requests that failed together,
// and repeats the failed request with it. A failed refresh ends the session.
// Queued: requests pass one at a time, and separately failed requests pass one at a time.
class AuthInterceptor final : public Interceptor {
public:
    struct Callbacks {
        std::function<std::optional<QString>()> accessToken;
        std::function<std::optional<QString>()> refreshToken;
        std::function<void()> refreshFailed;
        std::function<QCoro::Task<void>(QString accessToken, QString refreshToken)> tokensRefreshed;
    };
    struct Options {
        QUrl baseUrl;
        std::shared_ptr<const TransportSecurity> security;
        QList<QSslCertificate> extraCaCertificates;
        HttpTimeouts refreshTimeouts{std::chrono::seconds(15), std::chrono::milliseconds(0), std::chrono::seconds(15)};
        // A repeat must not hang: while it runs, the queued error phase is closed to everybody else.
        HttpTimeouts repeatTimeouts{std::chrono::seconds(15), std::chrono::seconds(15), std::chrono::seconds(15)};
        // Checks a repeated request's answer as the chain's response phase would (throws on failure).
        std::function<void(const HttpResponse &)> checkAnswer;
    };

    AuthInterceptor(QNetworkAccessManager *nam, Callbacks callbacks, Options options);

    unsigned phases() const override { return RequestPhase | ErrorPhase; }
    bool isQueued() const override { return true; }

    QCoro::Task<RequestAction> onRequest(HttpRequest &request) override;
    QCoro::Task<ErrorAction> onError(TransportError error) override;

private:
    QCoro::Task<std::optional<QString>> coordinateTokenRefresh(QString refreshToken);
    QCoro::Task<ErrorAction> retryRequest(HttpRequest request, QString token);

    Callbacks m_callbacks;
    Options m_options;
    HttpClient m_refreshClient; // no interceptors: never retried, never mapped, no bearer
    HttpClient m_repeatClient;  // no interceptors
    std::optional<SharedResult<QString>> m_refresh;
};

} // namespace pylo::core
