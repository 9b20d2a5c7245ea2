#pragma once

// Internal to the HTTP client: what its two halves, the chain (http_client.cpp) and the
// transport (http_transport.cpp), share of a client.

#include <memory>
#include <optional>
#include <vector>

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include "network/http_client.h"
#include "utils/shared_result.h"

namespace pylo::core {

struct HttpClient::State {
    QPointer<QNetworkAccessManager> nam;
    HttpClientOptions options;
    // Made at the first TLS request: the first use of the TLS library loads it (and the system's
    // certificate store), which a client made at start-up must not do before the first frame.
    std::optional<QSslConfiguration> sslConfiguration;
    std::vector<std::shared_ptr<Interceptor>> interceptors;
    std::vector<QPointer<QNetworkReply>> open;
    std::vector<SharedResult<void>> pauses;
    // The back-off timers' context: deleting it at close stops them.
    std::unique_ptr<QObject> timers = std::make_unique<QObject>();
    bool closed = false;

    void abortOpen() {
        auto replies = std::move(open);
        open.clear();
        for (const auto &reply : replies)
            if (reply)
                reply->abort();
    }
    void close() {
        closed = true;
        timers.reset();
        abortOpen();
        auto sleeping = std::move(pauses);
        pauses.clear();
        for (auto &wake : sleeping)
            wake.complete();
    }
};

namespace detail {

// Resumes at once unless this thread's requests are held; else once they are released, or once the
// client closes, whichever comes first.
QCoro::Task<> whenNotHeld(std::shared_ptr<HttpClient::State> state);

// One request on the wire, without interceptors, with the request's own time-outs.
QCoro::Task<HttpResponse> transmitOn(std::shared_ptr<HttpClient::State> state, HttpRequest request);

} // namespace detail

} // namespace pylo::core
