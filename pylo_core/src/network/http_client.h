#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <qcoro/qcorotask.h>

#include "network/http_types.h"
#include "network/interceptor.h"
#include "network/transport_security.h"

class QNetworkAccessManager;

namespace pylo::core {

struct HttpClientOptions {
    QUrl baseUrl;
    HttpTimeouts timeouts;
    HttpHeaders defaultHeaders;          // lower-case names
    bool acceptAnyStatus = false;        // otherwise only 200..299 are answers, the rest badResponse
    std::shared_ptr<const TransportSecurity> security; // none: the platform's validation alone
    QList<QSslCertificate> extraCaCertificates;        // trusted in addition to the system's
    qint64 maxResponseBytes = 64 * 1024 * 1024;        // a larger answer fails instead of eating memory
};

// An HTTP client over a QNetworkAccessManager that it does not own, with an ordered interceptor
// chain. Redirects are never followed: a 3xx is an answer like any other.
class HttpClient {
public:
    HttpClient(QNetworkAccessManager *nam, HttpClientOptions options);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    const HttpClientOptions &options() const { return m_options; }
    QNetworkAccessManager *networkAccessManager() const { return m_nam; }

    void addInterceptor(std::shared_ptr<Interceptor> interceptor);
    void insertInterceptor(std::size_t index, std::shared_ptr<Interceptor> interceptor);
    const std::vector<std::shared_ptr<Interceptor>> &interceptors() const { return m_interceptors; }

    // A request with this client's base address, default headers and time-outs.
    HttpRequest newRequest(const QByteArray &method, const QString &path) const;

    // The whole chain: request phase, transport, response phase, error phase. Answers the
    // response or throws the TransportError that left the error phase.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);

    // The transport alone, without interceptors, with the request's own time-outs.
    QCoro::Task<HttpResponse> transmit(HttpRequest request);

    // Aborts everything this client still has open; those calls fail with kind "cancel".
    void abortAll();

private:
    struct InFlight;

    QNetworkAccessManager *m_nam;
    HttpClientOptions m_options;
    QSslConfiguration m_sslConfiguration;
    std::vector<std::shared_ptr<Interceptor>> m_interceptors;
    std::shared_ptr<std::vector<QPointer<QObject>>> m_open;
};

// Decodes an answer body: JSON when the server declared JSON and it parses (and nests no deeper
// than a sane limit), otherwise text; an empty body is no body.
ResponseBody decodeBody(const QByteArray &raw, const QByteArray &contentType);

} // namespace pylo::core
