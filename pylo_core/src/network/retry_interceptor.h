#pragma once

#include <chrono>
#include <functional>

#include "network/http_client.h"
#include "network/interceptor.h"

namespace pylo::core {

// Sends again, after a randomised growing delay, the requests that failed for network reasons.
// Each re-send passes the whole chain of `client` again; a client that closes during the back-off
// ends the call as "cancel" at once.
class RetryInterceptor final : public Interceptor {
public:
    struct Options {
        int maxRetries = 2;
        std::chrono::milliseconds baseDelay{2000};
        // A whole number of milliseconds drawn uniformly from 0..cap inclusive. The default draws
        // from the operating system's secure source.
        std::function<qint64(qint64 cap)> randomDelay;
    };

    RetryInterceptor(HttpClient::Handle client, Options options);

    unsigned phases() const override { return ErrorPhase; }
    QCoro::Task<ErrorAction> onError(TransportError error) override;

    static bool isRetryable(const TransportError &error);
    // A request that may have reached the server is sent again only when repeating it is harmless.
    static bool isSafeToRepeat(const TransportError &error);

private:
    static QCoro::Task<ErrorAction> retry(HttpClient::Handle client, TransportError error, qint64 delay, int attempt);

    HttpClient::Handle m_client;
    Options m_options;
};

} // namespace pylo::core
