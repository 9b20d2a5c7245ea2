// The transport half of HttpClient: one request on the wire with its deadlines, its certificate
// pin and its answer limit, and the body handed to a sink as it arrives.
#include "network/http_client_state.h"

#include <algorithm>

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace pylo::core {

namespace {

HttpHeaders headersOf(const QNetworkReply *reply) {
    HttpHeaders h;
    for (const auto &[name, value] : reply->rawHeaderPairs())
        h[name.toLower()] = value;
    return h;
}

bool isSocketLevel(QNetworkReply::NetworkError e) {
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return true;
    default:
        return false;
    }
}

QString sslErrorsText(const QList<QSslError> &errors) {
    QStringList parts;
    for (const auto &e : errors)
        parts << e.errorString();
    return parts.join(QStringLiteral("; "));
}

// Watches one reply: the connect, send and receive deadlines (one timer, re-armed per phase), the
// certificate pin and the size limit. It lives as the reply's child; when it aborts the reply it
// records why, so the finished reply can be reported by its real reason rather than "cancel".
// What the watch learnt, kept apart from it: the watch dies with its reply, the waiting call
// reads this afterwards. `done` completes when the reply finishes or is deleted unfinished.
struct WatchOutcome {
    SharedResult<void> done;
    std::optional<TransportErrorKind> reason;
    QString reasonMessage;
    QList<QSslError> sslErrors;
    bool sent = false;
    bool uploaded = false;
    // A body that no sink takes, read as it arrives.
    QByteArray body;
    // A body that streams into a sink: what went there, and the sink's own failure.
    std::shared_ptr<ResponseSink> sink;
    bool sinkBegun = false;
    qint64 sinkReceived = 0;
    std::exception_ptr sinkError;

    bool mayHaveReachedServer() const { return sent || uploaded; }
};

std::optional<int> statusOf(const QNetworkReply *reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
}

// How much of an answer the access manager's network thread may read ahead of this thread. Past
// it the network thread waits until the watch has taken the bytes: however busy this thread is, an
// endless answer then never piles up beyond it before the size limit is checked. The limit reaches
// the network thread as a queued call just after the request: on a TLS connection it is taken at
// the next buffer's end at the latest. A plain connection is read unbuffered, and when a very fast
// sender's answer comes in before the limit, Qt keeps reading it in one loop and takes the limit
// only once the sender pauses: such a call ends at its time-out, with what came in meanwhile.
constexpr qint64 kReadAheadBytes = qint64{1024} * 1024;

// Takes what the reply holds of its body, never past `maxBytes`: a 2xx body with a sink goes to
// the sink, any other into `out.body`. Answers false when the call is to end: the sink failed (its
// exception is kept) or the body went over the limit.
bool takeBody(QNetworkReply *reply, WatchOutcome &out, qint64 maxBytes) {
    if (out.sinkError)
        return false;
    const std::optional<int> status = statusOf(reply);
    if (!out.sink || !status || *status < 200 || *status > 299) {
        // One byte more than may still come, so that going over the limit shows.
        const qint64 available = reply->isOpen() ? reply->bytesAvailable() : 0;
        const qint64 room = maxBytes > 0 ? maxBytes - out.body.size() + 1 : available;
        if (available > 0 && room > 0)
            out.body += reply->read(std::min(room, available));
        return maxBytes <= 0 || out.body.size() <= maxBytes;
    }
    try {
        if (!out.sinkBegun) {
            out.sinkBegun = true;
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            out.sink->begin(*status, headersOf(reply), length.isValid() ? std::max<qint64>(0, length.toLongLong()) : 0);
        }
        while (reply->bytesAvailable() > 0) {
            // One byte more than may still come, so that going over the limit shows.
            const qint64 room = maxBytes > 0 ? maxBytes - out.sinkReceived + 1 : reply->bytesAvailable();
            const QByteArray chunk = reply->read(std::min<qint64>(room, 1 << 20));
            if (chunk.isEmpty())
                break;
            if (maxBytes > 0 && out.sinkReceived + chunk.size() > maxBytes)
                return false;
            out.sinkReceived += chunk.size();
            out.sink->write(chunk);
        }
    } catch (...) {
        out.sinkError = std::current_exception();
        return false;
    }
    return true;
}

class ReplyWatch final : public QObject {
public:
    ReplyWatch(QNetworkReply *reply, std::shared_ptr<WatchOutcome> out, HttpTimeouts timeouts,
               std::shared_ptr<const TransportSecurity> security, QString host, bool tls, qint64 maxBytes, bool hasBody)
        : QObject(reply), m_reply(reply), m_out(std::move(out)), m_timeouts(timeouts), m_security(std::move(security)),
          m_host(std::move(host)), m_tls(tls), m_maxBytes(maxBytes), m_hasBody(hasBody) {
        connect(
            reply, &QNetworkReply::finished, this, [this] { m_out->done.complete(); }, Qt::DirectConnection);
        // On a new TLS connection the pin is decided when the handshake completes, before any
        // request byte leaves. A reused connection has no handshake: its request goes out first,
        // so pinned requests keep to connections of their own (see transmitOn), and the peer is
        // judged again at the answer's headers on every connection, for two clients that pin
        // different certificates of one host.
        if (tls) {
            connect(reply, &QNetworkReply::encrypted, this, &ReplyWatch::onEncrypted, Qt::DirectConnection);
            connect(
                reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &e) { m_out->sslErrors = e; },
                Qt::DirectConnection);
        }
        if (hasBody)
            connect(reply, &QNetworkReply::uploadProgress, this, &ReplyWatch::onUploadProgress);
        connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::onRequestSent);
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::onMetaData, Qt::DirectConnection);
        connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::onDownloadProgress);
        reply->setReadBufferSize(kReadAheadBytes);
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::onReadyRead, Qt::DirectConnection);
        enter(Phase::Connect);
    }
    // A reply deleted without finishing (its manager went away) still ends the wait.
    ~ReplyWatch() override { m_out->done.complete(); }

protected:
    void timerEvent(QTimerEvent *) override {
        switch (m_phase) {
        case Phase::Connect:
            fail(TransportErrorKind::ConnectionTimeout, QStringLiteral("Превышено время ожидания соединения с сервером"));
            break;
        case Phase::Send:
            fail(TransportErrorKind::SendTimeout, QStringLiteral("Превышено время отправки запроса"));
            break;
        case Phase::Receive:
            fail(TransportErrorKind::ReceiveTimeout, QStringLiteral("Превышено время ожидания ответа сервера"));
            break;
        }
    }

private:
    enum class Phase { Connect, Send, Receive };

    void enter(Phase phase) {
        m_phase = phase;
        if (m_timer)
            killTimer(m_timer);
        m_timer = 0;
        const auto limit = phase == Phase::Connect ? m_timeouts.connect
                           : phase == Phase::Send  ? m_timeouts.send
                                                   : m_timeouts.receive;
        if (limit.count() > 0)
            m_timer = startTimer(limit, Qt::PreciseTimer);
    }

    void fail(TransportErrorKind kind, QString message) {
        if (m_out->reason || m_reply->isFinished())
            return;
        m_out->reason = kind;
        m_out->reasonMessage = std::move(message);
        m_reply->abort();
    }

    bool checkPeer() {
        if (!m_security || !m_tls)
            return true;
        if (m_security->approve(m_reply->sslConfiguration().peerCertificate(), m_host))
            return true;
        fail(TransportErrorKind::BadCertificate, QStringLiteral("Сертификат сервера не прошёл проверку"));
        return false;
    }

    // The phases: connect until the request is on its way (the handshake of a new TLS connection,
    // or the first sign of the request leaving on a plain or reused one), send while a body goes
    // out (each progress re-arms it), receive from the last body byte (or a request without
    // body) on. Qt reports the request as sent once its head has left, before the body.
    void onEncrypted() {
        if (!checkPeer() || m_phase != Phase::Connect)
            return;
        enter(Phase::Send);
    }
    void onUploadProgress(qint64 bytesSent, qint64 bytesTotal) {
        if (bytesSent > 0)
            m_out->uploaded = true;
        if (m_answering)
            return;
        m_bodySent = bytesTotal > 0 && bytesSent >= bytesTotal;
        enter(m_bodySent ? Phase::Receive : Phase::Send);
    }
    void onRequestSent() {
        m_out->sent = true;
        if (m_answering)
            return;
        enter(m_hasBody && !m_bodySent ? Phase::Send : Phase::Receive);
    }
    void onMetaData() {
        m_answering = true;
        if (!checkPeer())
            return;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (m_maxBytes > 0 && length.isValid() && length.toLongLong() > m_maxBytes) {
            fail(TransportErrorKind::Unknown, kAnswerTooLarge);
            return;
        }
        enter(Phase::Receive);
    }
    void onReadyRead() {
        if (takeBody(m_reply, *m_out, m_maxBytes))
            return;
        if (m_out->sinkError) {
            if (!m_reply->isFinished())
                m_reply->abort();
            return;
        }
        fail(TransportErrorKind::Unknown, kAnswerTooLarge);
    }
    void onDownloadProgress(qint64 received, qint64 total) {
        m_answering = true;
        if (m_maxBytes > 0 && (received > m_maxBytes || total > m_maxBytes)) {
            fail(TransportErrorKind::Unknown, kAnswerTooLarge);
            return;
        }
        enter(Phase::Receive);
    }

    QNetworkReply *m_reply;
    std::shared_ptr<WatchOutcome> m_out;
    HttpTimeouts m_timeouts;
    std::shared_ptr<const TransportSecurity> m_security;
    QString m_host;
    bool m_tls;
    qint64 m_maxBytes;
    bool m_hasBody;
    bool m_bodySent = false;
    bool m_answering = false;
    Phase m_phase = Phase::Connect;
    int m_timer = 0;
};

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request on the wire. Every status is answered here; the caller decides what is a failure.
QCoro::Task<HttpResponse> transmitOnce(std::shared_ptr<HttpClient::State> state, HttpRequest request) {
    co_await detail::whenNotHeld(state);
    const QUrl url = request.url();
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const HttpClientOptions &options = state->options;
    const auto security = options.security;
    QNetworkAccessManager *nam = state->nam.data();
    if (state->closed || !nam)
        throw cancelledError(request);

    if (security && !tls) {
        // A pinned client never speaks in the clear: there is no certificate to approve.
        security->approve(std::nullopt, url.host());
        throw TransportError(request, TransportErrorKind::BadCertificate, std::nullopt, nullptr,
                             QStringLiteral("Соединение без TLS запрещено"))
            .setMayHaveReachedServer(false);
    }

    QNetworkRequest qreq(url);
    qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qreq.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    qreq.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (tls) {
        if (!state->sslConfiguration) {
            state->sslConfiguration = baseTlsConfiguration();
            if (const QList<QSslCertificate> extra = options.extraCaCertificates.list(); !extra.isEmpty())
                state->sslConfiguration->addCaCertificates(extra);
        }
        qreq.setSslConfiguration(*state->sslConfiguration);
        // The access manager keys its kept-alive connections by scheme, host, port, proxy and
        // peer-verify name, and a reused connection sends the request before anything about the
        // peer is known. A pinned request names the host it verifies (the same name, so the
        // validation itself is unchanged): it then only rides connections that other pinned
        // requests opened, each judged at its handshake, never one that an unpinned client made.
        if (security)
            qreq.setPeerVerifyName(url.host());
    }
    for (const auto &[name, value] : request.headers)
        qreq.setRawHeader(name, value);

    QByteArray payload;
    QHttpMultiPart *multipart = nullptr;
    if (auto *json = std::get_if<Json>(&request.body)) {
        payload = QByteArray::fromStdString(json->dump());
        if (!request.header("content-type"))
            qreq.setRawHeader("content-type", "application/json");
    } else if (auto *bytes = std::get_if<QByteArray>(&request.body)) {
        payload = *bytes;
    } else if (auto *fields = std::get_if<std::vector<MultipartField>>(&request.body)) {
        multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &f : *fields) {
            QHttpPart part;
            QByteArray disposition = "form-data; name=\"" + QUrl::toPercentEncoding(f.name) + '"';
            if (f.fileName)
                disposition += "; filename=\"" + QUrl::toPercentEncoding(*f.fileName) + '"';
            part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            if (f.mimeType)
                part.setHeader(QNetworkRequest::ContentTypeHeader, *f.mimeType);
            part.setBody(f.data);
            multipart->append(part);
        }
        // The multipart object sets its own content type with the boundary.
        qreq.setRawHeader("content-type", "multipart/form-data; boundary=" + multipart->boundary());
    }

    // The standard verbs go through their own operations: Qt treats a custom "HEAD" as a request
    // whose answer has a body, and would wait for bytes that never come.
    const QByteArray method = request.method.toUpper();
    const bool noBody = !multipart && std::holds_alternative<std::monostate>(request.body);
    QNetworkReply *reply = nullptr;
    if (method == "HEAD")
        reply = nam->head(qreq);
    else if (method == "GET" && noBody)
        reply = nam->get(qreq);
    else if (method == "DELETE" && noBody)
        reply = nam->deleteResource(qreq);
    else if (multipart)
        reply = nam->sendCustomRequest(qreq, method, multipart);
    else if (method == "POST")
        reply = nam->post(qreq, payload);
    else if (method == "PUT")
        reply = nam->put(qreq, payload);
    else
        reply = nam->sendCustomRequest(qreq, method, payload);
    if (multipart)
        multipart->setParent(reply);
    state->open.emplace_back(reply);

    auto out = std::make_shared<WatchOutcome>();
    out->sink = request.sink;
    qint64 maxResponseBytes = options.maxResponseBytes;
    if (request.maxResponseBytes > 0 && (maxResponseBytes <= 0 || request.maxResponseBytes < maxResponseBytes))
        maxResponseBytes = request.maxResponseBytes;
    new ReplyWatch(reply, out, request.timeouts, security, url.host(), tls, maxResponseBytes, !noBody);

    // Only values are kept across the wait: the client may close meanwhile.
    const QPointer<QNetworkReply> alive(reply);
    if (!reply->isFinished()) {
        SharedResult<void> done = out->done;
        co_await done;
    }
    std::erase_if(state->open, [reply](const QPointer<QNetworkReply> &p) { return p.isNull() || p.data() == reply; });
    state.reset();

    const bool mayHaveReached = out->mayHaveReachedServer();
    auto raise = [&](TransportError e) -> TransportError { return e.setMayHaveReachedServer(mayHaveReached); };
    if (!alive)
        throw raise(cancelledError(request));
    reply->deleteLater();

    // What the watch did not take yet, then the sink's own failure before any the abort caused.
    const bool tookAll = takeBody(reply, *out, maxResponseBytes);
    if (out->sinkError)
        std::rethrow_exception(out->sinkError);
    if (!tookAll && !out->reason) {
        out->reason = TransportErrorKind::Unknown;
        out->reasonMessage = kAnswerTooLarge;
    }
    if (out->reason)
        throw raise(TransportError(request, *out->reason, std::nullopt, nullptr, out->reasonMessage));

    const auto netError = reply->error();
    const std::optional<int> status = statusOf(reply);

    if (netError == QNetworkReply::OperationCanceledError)
        throw raise(cancelledError(request));
    if (isSocketLevel(netError)) {
        throw raise(TransportError(request, TransportErrorKind::ConnectionError, std::nullopt,
                                   std::make_exception_ptr(SocketError(reply->errorString())), reply->errorString()));
    }
    if (netError == QNetworkReply::TimeoutError) {
        throw raise(TransportError(request, TransportErrorKind::ReceiveTimeout, std::nullopt, nullptr,
                                   QStringLiteral("Превышено время ожидания ответа сервера")));
    }
    if (netError == QNetworkReply::SslHandshakeFailedError) {
        std::exception_ptr cause =
            out->sslErrors.isEmpty()
                ? std::make_exception_ptr(TlsHandshakeError(QStringLiteral("HandshakeException: ") + reply->errorString()))
                : std::make_exception_ptr(
                      TlsCertificateError(QStringLiteral("CERTIFICATE_VERIFY_FAILED: ") + sslErrorsText(out->sslErrors)));
        throw raise(TransportError(request, TransportErrorKind::Unknown, std::nullopt, cause, std::nullopt));
    }
    if (netError == QNetworkReply::InsecureRedirectError || netError == QNetworkReply::TooManyRedirectsError) {
        throw raise(TransportError(request, TransportErrorKind::Unknown, std::nullopt,
                                   std::make_exception_ptr(HttpRedirectError(reply->errorString())), std::nullopt));
    }
    if (!status) {
        if (netError == QNetworkReply::NoError) {
            throw raise(
                TransportError(request, TransportErrorKind::Unknown, std::nullopt,
                               std::make_exception_ptr(HttpProtocolError(QStringLiteral("Ответ без кода состояния")))));
        }
        throw raise(TransportError(request, TransportErrorKind::Unknown, std::nullopt,
                                   std::make_exception_ptr(HttpProtocolError(reply->errorString()))));
    }

    HttpResponse response;
    response.statusCode = status;
    response.headers = headersOf(reply);
    const bool ok = *status >= 200 && *status <= 299;
    if (ok && out->sink) {
        // A body with nothing in it still begins the sink: the answer was there.
        if (!out->sinkBegun) {
            out->sinkBegun = true;
            out->sink->begin(*status, response.headers, 0);
        }
        co_return response;
    }
    response.raw = std::move(out->body);
    auto ct = response.headers.find("content-type");
    response.body = decodeBody(response.raw, ct == response.headers.end() ? QByteArray() : ct->second);
    co_return response;
}

} // namespace

namespace detail {

QCoro::Task<HttpResponse> transmitOn(std::shared_ptr<HttpClient::State> state, HttpRequest request) {
    const bool follow = state->options.redirects == RedirectRule::httpsOnly;
    const bool acceptAnyStatus = state->options.acceptAnyStatus;
    HttpRequest hop = request;
    for (int hops = 0;; ++hops) {
        std::optional<HttpResponse> answer;
        try {
            answer = co_await transmitOnce(state, hop);
        } catch (TransportError &e) {
            // A failure further along is the call's own: the chain sees the request it sent.
            if (hops > 0)
                e.request() = request;
            throw;
        }
        HttpResponse response = std::move(*answer);
        const int status = response.statusCode.value_or(0);
        const auto location = response.headers.find("location");
        const QByteArray method = hop.method.toUpper();
        const bool reads = method == "GET" || method == "HEAD";
        // Only a 303 sends a call that changes something on, as a GET.
        const bool asGet = status == 303 && !reads;
        if (follow && isRedirectStatus(status) && (reads || asGet) && location != response.headers.end()) {
            const QUrl next = hop.url().resolved(QUrl::fromEncoded(location->second));
            const auto refuse = [&](const QString &why) {
                return TransportError(request, TransportErrorKind::Unknown, response,
                                      std::make_exception_ptr(HttpRedirectError(why)), why);
            };
            if (next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || next.host().isEmpty())
                throw refuse(kInsecureRedirect);
            if (hops >= kMaxRedirects)
                throw refuse(kTooManyRedirects);
            hop.baseUrl = QUrl();
            hop.path = next.toString(QUrl::FullyEncoded);
            hop.query.clear();
            if (asGet) {
                hop.method = "GET";
                hop.body = std::monostate{};
                hop.headers.erase("content-type");
            }
            continue;
        }
        if ((status < 200 || status > 299) && !acceptAnyStatus) {
            throw TransportError(request, TransportErrorKind::BadResponse, std::move(response), nullptr,
                                 QStringLiteral("Сервер ответил кодом %1").arg(status));
        }
        co_return response;
    }
}

} // namespace detail

} // namespace pylo::core