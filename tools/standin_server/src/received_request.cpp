/*
 * Turns a parsed HTTP request into the ReceivedRequest that the rest of the server matches and
 * logs, and gives lookups over its parts. makeRequest() cuts the still encoded target into path
 * and query first and decodes the pieces afterwards, so escaped separators stay data. The lookups
 * return the first match, or nothing when the name is absent.
 */
#include <QUrl>

#include "standin_server_private.h"

namespace pylo::standin {

namespace {

// The segments of an encoded path, each decoded by itself, so an escaped "/" stays inside its
// segment as it would on a real server.
QStringList splitSegments(const QByteArray &encodedPath) {
    QStringList out;
    // "/a%2Fb" gives two segments, an empty one before the leading "/" and "a/b".
    for (const QByteArray &part : encodedPath.split('/'))
        out.append(QUrl::fromPercentEncoding(part));
    return out;
}

QString decodeQueryPart(QByteArray s) {
    // The plus goes first: decoded earlier, an escaped "%2B" would become a plus and then wrongly
    // a space.
    s.replace('+', ' ');
    return QUrl::fromPercentEncoding(s);
}

} // namespace

ReceivedRequest makeRequest(RequestParser::Request &&parsed, int connectionId) {
    ReceivedRequest r;
    r.method = std::move(parsed.method);
    r.rawPath = QString::fromLatin1(parsed.target);
    QByteArray target = parsed.target;
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const qsizetype slash = target.indexOf('/', target.indexOf("://") + 3);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    // The fragment is cut before the query is split off, or it would end up in the last query
    // value.
    if (const qsizetype hash = target.indexOf('#'); hash >= 0)
        target.truncate(hash);
    QByteArray query;
    if (const qsizetype q = target.indexOf('?'); q >= 0) {
        query = target.mid(q + 1);
        target.truncate(q);
    }
    r.path = QUrl::fromPercentEncoding(target);
    r.segments = splitSegments(target);
    for (const QByteArray &part : query.split('&')) {
        if (part.isEmpty())
            continue;
        // Only the first "=" separates, so "a=b=c" gives "b=c" for "a"; a bare "a" gets an empty
        // value.
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            r.query.emplace_back(decodeQueryPart(part), QString());
        else
            r.query.emplace_back(decodeQueryPart(part.left(eq)), decodeQueryPart(part.mid(eq + 1)));
    }
    r.headers = std::move(parsed.headers);
    r.body = std::move(parsed.body);
    r.connectionId = connectionId;
    return r;
}

std::optional<QByteArray> ReceivedRequest::header(const QByteArray &name) const {
    const QByteArray lower = name.toLower();
    for (const auto &[n, v] : headers) {
        // Only the asked name is lowered here, so the stored names must already be in lower case.
        if (n == lower)
            return v;
    }
    return std::nullopt;
}

std::optional<QString> ReceivedRequest::queryValue(const QString &key) const {
    for (const auto &[k, v] : query) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

std::optional<QString> ReceivedRequest::param(const QString &name) const {
    for (const auto &[k, v] : params) {
        if (k == name)
            return v;
    }
    return std::nullopt;
}

// Gives a discarded value instead of throwing when the body is empty or not JSON, so callers have
// to check the result before using it.
Json ReceivedRequest::jsonBody() const { return Json::parse(body.begin(), body.end(), nullptr, false); }

} // namespace pylo::standin
