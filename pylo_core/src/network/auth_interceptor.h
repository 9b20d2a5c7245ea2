#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "network/http_client.h"
#include "network/interceptor.h"

namespace pylo::core {

// Puts the bearer token on every request that wants one and, when the API server answers 401,
// buys a new access token with the refresh token and repeats the failed request with it. A failed
// refresh ends the session.
// Queued: requests pass one at a time, and failed requests pass one at a time. The error phase
// holding one 401 until its refresh and repeat are over is what makes requests that failed
// together share one refresh: the next one finds the token already renewed.
class AuthInterceptor final : public Interceptor {
public:
    struct Callbacks {
        std::function<std::optional<QString>()> accessToken;
        std::function<std::optional<QString>()> refreshToken;
        // Ends the session; the failed request's error is passed on once it has.
        std::function<QCoro::Task<void>()> refreshFailed;
        std::function<QCoro::Task<void>(QString accessToken, QString refreshToken)> tokensRefreshed;
    };
    struct Options {
        QUrl baseUrl;
        HttpTimeouts refreshTimeouts{std::chrono::seconds(15), std::chrono::milliseconds(0), std::chrono::seconds(15)};
        // A repeat must not hang: while it runs, the queued error phase is closed to everybody else.
        HttpTimeouts repeatTimeouts{std::chrono::seconds(15), std::chrono::seconds(15), std::chrono::seconds(15)};
        // Checks a repeated request's answer as the chain's response phase would (throws on failure).
        std::function<void(const HttpResponse &)> checkAnswer;
    };

    // The refresh and the repeats go out on `transport` alone (no interceptors: never retried,
    // never mapped, no bearer of their own), with its security set-up; when it closes they are
    // aborted with its other calls.
    AuthInterceptor(HttpClient::Handle transport, Callbacks callbacks, Options options);

    unsigned phases() const override { return RequestPhase | ErrorPhase; }
    bool isQueued() const override { return true; }

    QCoro::Task<RequestAction> onRequest(HttpRequest &request) override;
    QCoro::Task<ErrorAction> onError(TransportError error) override;

private:
    struct Setup {
        HttpClient::Handle transport;
        Callbacks callbacks;
        Options options;
    };
    using SetupPtr = std::shared_ptr<const Setup>;

    static QCoro::Task<ErrorAction> handleError(SetupPtr setup, TransportError error);
    static QCoro::Task<std::optional<QString>> refreshTokens(SetupPtr setup, QString refreshToken);
    static QCoro::Task<ErrorAction> retryRequest(SetupPtr setup, HttpRequest request, QString token);

    SetupPtr m_setup;
};

} // namespace pylo::core
