#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <qcoro/qcorotask.h>

#include "network/extra_certificates.h"
#include "network/http_types.h"
#include "network/interceptor.h"
#include "network/transport_security.h"
#include "utils/input_limits.h"

class QNetworkAccessManager;

namespace pylo::core {

// Which redirects a client follows.
enum class RedirectRule {
    // None: a 3xx is an answer like any other.
    none,
    // As the platform would (a GET or HEAD on any redirect; any other call only on a 303, which
    // goes on as a GET without body), but only to HTTPS addresses, whatever the first address
    // was, and at most kMaxRedirects times; a redirect elsewhere fails the call. For clients that
    // carry no credentials of their own: the headers go on to wherever the server points.
    httpsOnly,
};
inline constexpr int kMaxRedirects = 10;
// The messages of the transport errors of a redirect that is not followed.
inline const QString kInsecureRedirect = QStringLiteral("Перенаправление на адрес без HTTPS");
inline const QString kTooManyRedirects = QStringLiteral("Слишком много перенаправлений");

struct HttpClientOptions {
    QUrl baseUrl;
    HttpTimeouts timeouts;
    HttpHeaders defaultHeaders;                         // lower-case names
    bool acceptAnyStatus = false;                       // otherwise only 200..299 are answers, the rest badResponse
    std::shared_ptr<const TransportSecurity> security;  // none: the platform's validation alone
    ExtraCertificates extraCaCertificates;              // trusted in addition to the system's
    qint64 maxResponseBytes = limits::kJsonAnswerBytes; // a larger answer fails instead of eating memory
    RedirectRule redirects = RedirectRule::none;
};

// The one network access manager of the calling thread, made at its first use and deleted when
// the thread ends (the application's thread: with the application object). Every client of a
// thread shares it, so kept-alive connections are shared, and no client's end deletes the
// replies of another.
QNetworkAccessManager *threadNetworkAccessManager();

// Holds the requests that this thread's clients start, until releaseRequests() on this thread. The
// program holds its GUI thread's while it builds its first screen: the first request of a run
// loads the TLS library, and every answer is handled on that thread, so neither happens in the
// middle of building a screen that needs none of them. Requests made meanwhile go out in the order
// they were made once released; their time-outs and timings start then. Nothing is held unless
// asked, and a release without a hold does nothing.
// A held call of a client that closes meanwhile ends as "cancel", like any other waiting call.
void holdRequests();
void releaseRequests();

// Ends now, as cancelled, every request that the application thread's clients have open, as the
// program's end does once its views and services are gone: the work that waits for their answers
// can then finish before the program ends, and let go of what it holds (the databases among it).
// A request made later starts afresh.
void cancelApplicationThreadRequests();

// The message of the transport error of an answer larger than its limit.
inline const QString kAnswerTooLarge = QStringLiteral("Ответ сервера слишком велик");

// The error of a call that ended because its client closed (or aborted it) before it could finish.
TransportError cancelledError(const HttpRequest &request);

// An HTTP client over a QNetworkAccessManager that it does not own, with an ordered interceptor
// chain. Redirects are followed only as its options' rule says (by default not at all); a
// followed redirect is part of the transport, so the interceptors see the last answer alone.
//
// The client may be destroyed while its calls run: it then closes. Its open replies are aborted,
// its back-offs end early, and every call still running ends as "cancel" at its next step; the
// calls keep what they use alive themselves, so nothing of a destroyed client is touched.
class HttpClient {
public:
    // What the client's calls share with it and keep alive while they run (the manager, the options,
    // the interceptor chain, the open replies and back-offs): network/http_client_state.h.
    struct State;
    // What an interceptor keeps of the client it belongs to: it does not keep the client open (no
    // cycle through the chain), and a call through a closed client ends as "cancel".
    using Handle = std::weak_ptr<State>;

    // On this thread's shared manager.
    explicit HttpClient(HttpClientOptions options);
    HttpClient(QNetworkAccessManager *nam, HttpClientOptions options);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    const HttpClientOptions &options() const;
    QNetworkAccessManager *networkAccessManager() const;
    Handle handle() const { return m_state; }

    void addInterceptor(std::shared_ptr<Interceptor> interceptor);
    void insertInterceptor(std::size_t index, std::shared_ptr<Interceptor> interceptor);
    const std::vector<std::shared_ptr<Interceptor>> &interceptors() const;

    // A request with this client's base address, default headers and time-outs.
    HttpRequest newRequest(const QByteArray &method, const QString &path) const;

    // The whole chain: request phase, transport, response phase, error phase. Answers the
    // response or throws the TransportError that left the error phase.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);

    // The transport alone, without interceptors, with the request's own time-outs.
    QCoro::Task<HttpResponse> transmit(HttpRequest request);

    // The same through a handle: a closed client answers "cancel" at once.
    static QCoro::Task<HttpResponse> fetch(Handle client, HttpRequest request);
    static QCoro::Task<HttpResponse> transmit(Handle client, HttpRequest request);
    // Waits for `delay`, ended early when the client closes; answers whether it is still open.
    static QCoro::Task<bool> pause(Handle client, std::chrono::milliseconds delay);
    static bool isOpen(const Handle &client);

    // Aborts everything this client still has open; those calls fail with kind "cancel". The
    // client itself stays usable.
    void abortAll();

private:
    std::shared_ptr<State> m_state;
};

// Decodes an answer body: JSON when the server declared JSON and it parses (and nests no deeper
// than a sane limit), otherwise text; an empty body is no body.
ResponseBody decodeBody(const QByteArray &raw, const QByteArray &contentType);

} // namespace pylo::core
