/*
 * Builds the final address of an HTTP request and turns transport failures into text. url() uses
 * isAbsoluteHttpUrl() to decide whether the base address takes part, then appends the query pairs.
 * textForm() calls url() again, so the path it prints is the joined one. causeAndMessageText()
 * puts a failure into one string, a form that containsTlsFailureMarker() can search.
 */
#include "network/http_types.h"

#include <QUrlQuery>

#include "error/app_exception.h"

namespace pylo::core {

namespace {
QByteArray encodeQueryPart(const QString &s) {
    // Percent-encode everything but the unreserved characters, so "+", "&", "=" and "#" in a
    // value stay data and never change the query.
    return QUrl::toPercentEncoding(s);
}
} // namespace

// Only the prefix counts, in either letter case. Any other scheme is treated as a relative path
// and joined to the base.
bool isAbsoluteHttpUrl(const QString &path) {
    return path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
           path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

QUrl HttpRequest::url() const {
    QUrl resolved;
    if (isAbsoluteHttpUrl(path)) {
        resolved = QUrl(path);
    } else {
        // The base's path and the request path are joined by exactly one "/".
        QString base = baseUrl.toString(QUrl::FullyEncoded);
        // An empty path leaves the base without its trailing slashes; "/api//" with "items" gives
        // "/api/items".
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        resolved = QUrl(base + path);
    }
    if (!query.empty()) {
        // A query already in the address is kept and comes first: "/items?a=1" plus the pair b,
        // "x&y" gives "a=1&b=x%26y".
        QByteArray q = resolved.query(QUrl::FullyEncoded).toLatin1();
        for (const auto &[k, v] : query) {
            if (!q.isEmpty())
                q += '&';
            q += encodeQueryPart(k) + '=' + encodeQueryPart(v);
        }
        resolved.setQuery(QString::fromLatin1(q), QUrl::StrictMode);
    }
    return resolved;
}

std::optional<QByteArray> HttpRequest::header(const QByteArray &name) const {
    // Keys match only in lower case, as setHeader() stores them; an entry put straight into the
    // map with capitals is not found.
    auto it = headers.find(name.toLower());
    if (it == headers.end())
        return std::nullopt;
    return it->second;
}

QString transportErrorKindName(TransportErrorKind kind) {
    switch (kind) {
    case TransportErrorKind::ConnectionTimeout:
        return QStringLiteral("connectionTimeout");
    case TransportErrorKind::SendTimeout:
        return QStringLiteral("sendTimeout");
    case TransportErrorKind::ReceiveTimeout:
        return QStringLiteral("receiveTimeout");
    case TransportErrorKind::BadCertificate:
        return QStringLiteral("badCertificate");
    case TransportErrorKind::BadResponse:
        return QStringLiteral("badResponse");
    case TransportErrorKind::Cancel:
        return QStringLiteral("cancel");
    case TransportErrorKind::ConnectionError:
        return QStringLiteral("connectionError");
    case TransportErrorKind::Unknown:
        return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("unknown");
}

// The three-argument arg() substitutes in one pass, so a "%1" inside the path is left alone.
QString TransportError::textForm() const {
    // Method, path without query, status and cause: enough to diagnose, nothing secret.
    QString s = QStringLiteral("TransportError [%1]: %2 %3")
                    .arg(kindName(), QString::fromLatin1(m_request.method), m_request.url().path());
    if (m_response && m_response->statusCode)
        s += QStringLiteral(" (status %1)").arg(*m_response->statusCode);
    if (m_hasMessage && !message().isEmpty())
        s += QStringLiteral(" — ") + message();
    if (m_cause)
        s += QStringLiteral("; cause: ") + textFormOf(m_cause);
    return s;
}

// The space is always there, so the result is " " and not empty when both parts are missing.
QString causeAndMessageText(const TransportError &error) {
    const QString cause = error.cause() ? textFormOf(error.cause()) : QString();
    return cause + QLatin1Char(' ') + error.transportMessage().value_or(QString());
}

// One case-sensitive substring match is enough; "Certificate has expired" does not match.
bool containsTlsFailureMarker(const QString &text) {
    static const char *const markers[] = {"HandshakeException", "CERTIFICATE_VERIFY_FAILED", "certificate is not yet valid",
                                          "certificate has expired", "Connection terminated during handshake"};
    for (const char *m : markers)
        if (text.contains(QLatin1String(m)))
            return true;
    return false;
}

} // namespace pylo::core
