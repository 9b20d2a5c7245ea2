#include <algorithm>

#include <QSslSocket>
#include <QTimer>

#include "standin_server_private.h"

namespace pylo::standin {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 413:
        return "Content Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

} // namespace

QByteArray StandinServer::Private::render(const ScriptedAnswer &a, bool head, bool &closeAfter) {
    const bool bodyAllowed = a.status >= 200 && a.status != 204 && a.status != 304;
    auto extra = [&](QByteArrayView name) -> const QByteArray * {
        for (const auto &[n, v] : a.headers) {
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return &v;
        }
        return nullptr;
    };
    QByteArray out;
    out.reserve(256 + a.body.size());
    out += "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reasonPhrase(a.status) + "\r\n";
    if (bodyAllowed && !a.contentType.isEmpty() && !extra("content-type"))
        out += "Content-Type: " + a.contentType + "\r\n";
    // A scripted Content-Length wins, so a test can announce more than it sends.
    if (bodyAllowed && !extra("content-length"))
        out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    if (const QByteArray *connection = extra("connection")) {
        if (connection->toLower().contains("close"))
            closeAfter = true;
    } else {
        out += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    }
    for (const auto &[n, v] : a.headers) {
        // An empty scripted Content-Length announces no length at all (the body then ends with
        // the connection).
        if (v.isEmpty() && n.compare("content-length", Qt::CaseInsensitive) == 0)
            continue;
        out += n + ": " + v + "\r\n";
    }
    out += "\r\n";
    if (bodyAllowed && !head)
        out += a.body;
    return out;
}

void StandinServer::Private::enqueue(const std::shared_ptr<Connection> &c, const QByteArray &method,
                                     const ScriptedAnswer &answer, bool closeAfter) {
    Pending p;
    p.seq = nextSeq++;
    p.action = answer.action;
    p.closeAfter = closeAfter;
    switch (answer.action) {
    case ScriptedAnswer::Action::Respond:
        p.bytes = render(answer, method == "HEAD", p.closeAfter);
        p.ready = answer.delay.count() <= 0;
        if (!p.ready) {
            const std::weak_ptr<Connection> weak = c;
            QTimer::singleShot(answer.delay, Qt::PreciseTimer, c->socket, [this, weak, seq = p.seq] {
                auto conn = weak.lock();
                if (!conn || conn->gone)
                    return;
                for (Pending &pending : conn->outgoing) {
                    if (pending.seq == seq)
                        pending.ready = true;
                }
                flush(conn);
            });
        }
        break;
    case ScriptedAnswer::Action::NeverAnswer:
        p.ready = false;
        break;
    case ScriptedAnswer::Action::DropConnection:
        p.ready = true;
        break;
    case ScriptedAnswer::Action::StreamForever: {
        // The head announces no length and the end of the connection as the end of the body.
        ScriptedAnswer head = answer;
        head.body.clear();
        head.headers.emplace_back("Content-Length", QByteArray());
        p.closeAfter = true;
        p.bytes = render(head, false, p.closeAfter);
        p.streamChunk = answer.body;
        p.ready = true;
        break;
    }
    case ScriptedAnswer::Action::Trickle: {
        // The head promises the whole body, so the client waits for every byte of it.
        ScriptedAnswer head = answer;
        head.body.clear();
        head.headers.emplace_back("Content-Length", QByteArray::number(answer.body.size()));
        p.closeAfter = true;
        p.bytes = render(head, false, p.closeAfter);
        p.trickled = answer.body;
        p.every = answer.delay;
        p.ready = true;
        break;
    }
    }
    if (p.closeAfter)
        c->stopped = true;
    c->outgoing.push_back(std::move(p));
}

void StandinServer::Private::flush(const std::shared_ptr<Connection> &c) {
    while (!c->gone && !c->outgoing.empty() && c->outgoing.front().ready) {
        Pending p = std::move(c->outgoing.front());
        c->outgoing.pop_front();
        if (p.action == ScriptedAnswer::Action::DropConnection) {
            c->stopped = true;
            c->outgoing.clear();
            c->socket->abort();
            onGone(c);
            return;
        }
        c->socket->write(p.bytes);
        if (p.action == ScriptedAnswer::Action::StreamForever) {
            c->stopped = true;
            c->outgoing.clear();
            c->streamChunk = std::move(p.streamChunk);
            topUpStream(c);
            return;
        }
        if (p.action == ScriptedAnswer::Action::Trickle) {
            c->stopped = true;
            c->outgoing.clear();
            trickle(c, std::move(p.trickled), p.every);
            return;
        }
        if (p.closeAfter) {
            c->stopped = true;
            c->outgoing.clear();
            c->socket->disconnectFromHost();
            return;
        }
    }
}

// One byte of `body` each `every`, then the end of the connection; the timer goes with the socket.
void StandinServer::Private::trickle(const std::shared_ptr<Connection> &c, QByteArray body,
                                     std::chrono::milliseconds every) {
    auto *timer = new QTimer(c->socket);
    timer->setInterval(std::max(every, std::chrono::milliseconds(1)));
    const std::weak_ptr<Connection> weak = c;
    QObject::connect(timer, &QTimer::timeout, c->socket,
                     [weak, timer, body = std::move(body), sent = qsizetype(0)]() mutable {
                         const auto conn = weak.lock();
                         if (!conn || conn->gone) {
                             timer->stop();
                             return;
                         }
                         if (sent < body.size())
                             conn->socket->write(body.constData() + sent++, 1);
                         if (sent >= body.size()) {
                             timer->stop();
                             conn->socket->disconnectFromHost();
                         }
                     });
    timer->start();
}

// Keeps about a mebibyte waiting in the socket: the stream goes as fast as the client reads it
// and the stand-in's own memory stays flat. Over TLS what waits sits in two places: the plain
// bytes not yet encrypted and the encrypted ones not yet sent. bytesToWrite() counts only the
// first, which empties as soon as the bytes are encrypted, so going by it alone would pile the
// whole stream up in the socket's buffer, and starve a client in the same thread.
void StandinServer::Private::topUpStream(const std::shared_ptr<Connection> &c) {
    constexpr qint64 kWaiting = qint64{1024} * 1024;
    const auto *tls = qobject_cast<const QSslSocket *>(c->socket);
    const auto waiting = [&] { return c->socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
    while (!c->gone && !c->streamChunk.isEmpty() && waiting() < kWaiting) {
        if (c->socket->write(c->streamChunk) <= 0)
            return;
    }
}

} // namespace pylo::standin
