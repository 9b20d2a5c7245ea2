#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>

#include "interfaces/secure_token_storage.h"
#include "network/analytics_interceptor.h"
#include "network/http_client.h"
#include "network/retry_interceptor.h"
#include "utils/either.h"
#include "utils/shared_result.h"
#include "utils/stream.h"

namespace pylo::core {

struct AppConfig;

using QueryParams = std::vector<std::pair<QString, QString>>;

// The single authenticated client of the API server. Every call answers the JSON object of the
// answer or throws an AppException (the HTTP layer's expected failures).
class PyloApiClient {
public:
    virtual ~PyloApiClient() = default;

    virtual QCoro::Task<Json> get(QString path, QueryParams queryParams = {}, bool skipAuth = false,
                                  bool skipRetry = false) = 0;
    virtual QCoro::Task<Json> post(QString path, std::optional<Json> body = std::nullopt, bool skipAuth = false,
                                   bool skipRetry = false) = 0;
    virtual QCoro::Task<Json> patch(QString path, Json body) = 0;
    virtual QCoro::Task<Json> del(QString path) = 0;

    virtual QCoro::Task<void> setTokens(QString accessToken, std::optional<QString> refreshToken) = 0;
    virtual QCoro::Task<void> clearTokens() = 0;
    virtual std::optional<QString> accessToken() const = 0;
    // One event per failed token refresh; no replay.
    virtual Stream<Unit> onSessionExpired() const = 0;
    virtual void addAnalyticsInterceptor(std::shared_ptr<AnalyticsInterceptor> interceptor) = 0;
};

struct ApiClientOptions {
    QUrl baseUrl;
    std::shared_ptr<const TransportSecurity> security;
    ExtraCertificates extraCaCertificates;
    HttpTimeouts timeouts{std::chrono::seconds(15), std::chrono::seconds(15), std::chrono::seconds(15)};
    RetryInterceptor::Options retry;
    qint64 maxResponseBytes = limits::kJsonAnswerBytes;

    // `security`: the one object built from the configuration, shared with the connectivity probe.
    static ApiClientOptions fromConfig(const AppConfig &config, std::shared_ptr<const TransportSecurity> security);
};

// Destroying the client ends every call still waiting (for the stored tokens, an answer, a
// back-off, a refresh or a repeat) as a cancellation; the calls keep the client's state alive
// themselves, so nothing of the destroyed object is touched.
class PyloApiClientImpl final : public QObject, public PyloApiClient {
    Q_OBJECT
public:
    PyloApiClientImpl(std::shared_ptr<SecureTokenStorage> tokenStore, ApiClientOptions options, QObject *parent = nullptr);
    ~PyloApiClientImpl() override;

    QCoro::Task<Json> get(QString path, QueryParams queryParams = {}, bool skipAuth = false,
                          bool skipRetry = false) override;
    QCoro::Task<Json> post(QString path, std::optional<Json> body = std::nullopt, bool skipAuth = false,
                           bool skipRetry = false) override;
    QCoro::Task<Json> patch(QString path, Json body) override;
    QCoro::Task<Json> del(QString path) override;

    QCoro::Task<void> setTokens(QString accessToken, std::optional<QString> refreshToken) override;
    QCoro::Task<void> clearTokens() override;
    std::optional<QString> accessToken() const override;
    Stream<Unit> onSessionExpired() const override;
    void addAnalyticsInterceptor(std::shared_ptr<AnalyticsInterceptor> interceptor) override;

    HttpClient &httpClient() { return *m_http; }

    // The answer body as the JSON object callers receive (see the rules in the .cpp).
    static Json processResponse(HttpResponse response);

private:
    struct State;
    static QCoro::Task<Json> send(std::shared_ptr<State> state, HttpClient::Handle http, HttpRequest request);
    static QCoro::Task<void> loadTokens(std::weak_ptr<State> state, SharedResult<void> pending,
                                        std::shared_ptr<SecureTokenStorage> store);
    static QCoro::Task<void> storeTokens(std::weak_ptr<State> state, QString accessToken,
                                         std::optional<QString> refreshToken);
    static QCoro::Task<void> forgetTokens(std::weak_ptr<State> state);
    static QCoro::Task<void> endSession(std::weak_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::unique_ptr<HttpClient> m_http;
};

} // namespace pylo::core
