#pragma once

#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include "error/exceptions.h"

namespace pylo::core {

using Json = nlohmann::ordered_json;

// One part of a multipart/form-data body.
struct MultipartField {
    QString name;
    QByteArray data;
    std::optional<QString> fileName;    // present for file parts
    std::optional<QByteArray> mimeType; // of a file part
};

// What a request carries: nothing, a JSON value, raw bytes, or multipart form data.
using RequestBody = std::variant<std::monostate, Json, QByteArray, std::vector<MultipartField>>;

// Header names are kept in lower case; HTTP treats them case-insensitively.
using HttpHeaders = std::map<QByteArray, QByteArray>;

struct HttpTimeouts {
    // Zero means "no limit" for that phase.
    std::chrono::milliseconds connect{0};
    std::chrono::milliseconds send{0};
    std::chrono::milliseconds receive{0};
};

// Takes a successful answer's body as it arrives instead of the response's `raw`, for a body
// too large to hold in memory (an installer). Called on the client's thread: `begin` once when
// the head of a 2xx answer is in (`total`: the announced length, or 0), then `write` per chunk,
// never past the call's answer limit. An exception from either ends the call with it.
class ResponseSink {
public:
    virtual ~ResponseSink() = default;
    virtual void begin(int status, const HttpHeaders &headers, qint64 total) = 0;
    virtual void write(QByteArrayView chunk) = 0;
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl baseUrl; // the client's base address
    QString path; // relative to baseUrl, or an absolute address sent as given
    std::vector<std::pair<QString, QString>> query;
    HttpHeaders headers;
    RequestBody body;
    QVariantMap extra; // travels with the request through the interceptor chain
    HttpTimeouts timeouts;
    // A lower limit than the client's, for a call whose answer is small by nature; 0: the client's.
    qint64 maxResponseBytes = 0;
    // Where a 2xx answer's body goes, when it is not to be kept in the response.
    std::shared_ptr<ResponseSink> sink;

    QUrl url() const; // baseUrl + path + query
    void setHeader(const QByteArray &name, const QByteArray &value) { headers[name.toLower()] = value; }
    std::optional<QByteArray> header(const QByteArray &name) const;
    bool flag(const char *key) const { return extra.value(QLatin1String(key)).toBool(); }
};

// A decoded answer body: none (empty), JSON (the server declared JSON and it parsed), or text.
using ResponseBody = std::variant<std::monostate, Json, QString>;

struct HttpResponse {
    std::optional<int> statusCode;
    HttpHeaders headers;
    QByteArray raw;
    ResponseBody body;

    bool hasBody() const { return !std::holds_alternative<std::monostate>(body); }
    const Json *json() const { return std::get_if<Json>(&body); }
    const QString *text() const { return std::get_if<QString>(&body); }
};

enum class TransportErrorKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,
    Cancel,
    ConnectionError,
    Unknown,
};

QString transportErrorKindName(TransportErrorKind kind);

// The three kinds that mean a time-out ran out, whichever phase it was.
inline bool isTimeoutKind(TransportErrorKind kind) {
    return kind == TransportErrorKind::ConnectionTimeout || kind == TransportErrorKind::SendTimeout ||
           kind == TransportErrorKind::ReceiveTimeout;
}

// The HTTP client's error value: the request, a kind, an optional response, an optional cause and
// an optional message. Its text form never contains headers or bodies, so it is safe to log.
class TransportError : public Exception {
public:
    TransportError(HttpRequest request, TransportErrorKind kind, std::optional<HttpResponse> response = std::nullopt,
                   std::exception_ptr cause = nullptr, const std::optional<QString> &message = std::nullopt)
        : Exception(message.value_or(QString())), m_request(std::move(request)), m_kind(kind),
          m_response(std::move(response)), m_cause(std::move(cause)), m_hasMessage(message.has_value()) {}

    QString typeName() const override { return QStringLiteral("TransportError"); }
    QString textForm() const override;

    const HttpRequest &request() const { return m_request; }
    HttpRequest &request() { return m_request; }
    TransportErrorKind kind() const { return m_kind; }
    QString kindName() const { return transportErrorKindName(m_kind); }
    const std::optional<HttpResponse> &response() const { return m_response; }
    const std::exception_ptr &cause() const { return m_cause; }
    std::optional<QString> transportMessage() const {
        return m_hasMessage ? std::optional<QString>(message()) : std::nullopt;
    }

    // The same request and response, with another kind and cause ("pass it on with a new cause").
    TransportError withCause(TransportErrorKind kind, std::exception_ptr cause) const {
        TransportError e(m_request, kind, m_response, std::move(cause), transportMessage());
        e.m_mayHaveReachedServer = m_mayHaveReachedServer;
        return e;
    }

    // False only when the transport knows that no byte of the request left this machine
    // (refused, host not found, connect time-out, rejected handshake): only then is it safe to
    // send a non-idempotent request again.
    bool mayHaveReachedServer() const { return m_mayHaveReachedServer; }
    TransportError &setMayHaveReachedServer(bool value) {
        m_mayHaveReachedServer = value;
        return *this;
    }

private:
    HttpRequest m_request;
    TransportErrorKind m_kind;
    std::optional<HttpResponse> m_response;
    std::exception_ptr m_cause;
    bool m_hasMessage;
    bool m_mayHaveReachedServer = true;
};

// Whether a request path is an absolute "http://" or "https://" address (sent as given).
bool isAbsoluteHttpUrl(const QString &path);

// "<cause text form or empty> <transport message or empty>", the text that the error rules sniff.
QString causeAndMessageText(const TransportError &error);

// Whether a text names a failed TLS handshake or certificate check.
bool containsTlsFailureMarker(const QString &text);

} // namespace pylo::core
