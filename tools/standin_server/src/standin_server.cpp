/*
 * Accepts connections, with or without TLS, and carries each from its first byte to its close.
 * listen() builds the server and adopts its pending sockets; incoming bytes pass through the
 * connection's own parser, and each finished request is answered, recorded and queued for sending.
 * The work is driven by socket signals, so a connection can end in the middle of a step. Two flags
 * deal with that: stopped means no more requests are taken from it, gone means it has left the
 * connection map.
 */
#include "standin_server.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include <QFile>
#include <QLoggingCategory>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include "standin_server_private.h"

// Debug messages, such as the line logged per request, stay off unless logging rules enable them.
Q_LOGGING_CATEGORY(lcStandin, "pylo.standin", QtWarningMsg)

namespace pylo::standin {

namespace {

// The QSslServer and QTcpServer as they are, plus a count of accepted sockets (before any handshake).
template <typename Base> class CountingServer : public Base {
public:
    // The counter belongs to the caller and must outlive the server.
    explicit CountingServer(int *accepted) : m_accepted(accepted) {}

protected:
    void incomingConnection(qintptr handle) override {
        ++*m_accepted;
        Base::incomingConnection(handle);
    }

private:
    int *m_accepted;
};

} // namespace

// On failure error holds the reason and server is left unset, so listen() can simply return false.
bool StandinServer::Private::makeServer() {
    if (!options.tls) {
        server = std::make_unique<CountingServer<QTcpServer>>(&accepted);
        return true;
    }
    QFile certFile(options.certificateFile);
    if (!certFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the certificate %1: %2").arg(options.certificateFile, certFile.errorString());
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    // fromData() reports unreadable input as an empty list, not as an error. The first certificate
    // must be the server's own, with any intermediates after it.
    if (chain.isEmpty() || chain.front().isNull()) {
        error = QStringLiteral("no PEM certificate in %1").arg(options.certificateFile);
        return false;
    }
    QFile keyFile(options.keyFile);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the key %1: %2").arg(options.keyFile, keyFile.errorString());
        return false;
    }
    const QByteArray keyPem = keyFile.readAll();
    QSslKey key;
    // QSslKey has to be told the algorithm, so each is tried until one gives a key. No passphrase
    // is passed, which is why an encrypted key ends up null.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        key = QSslKey(keyPem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        error = QStringLiteral("no unencrypted PEM private key in %1").arg(options.keyFile);
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    // Clients are not asked for a certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    config.setProtocol(options.protocol);
    // Every connection makes a full handshake, whatever the client remembers.
    config.setSslOption(QSsl::SslOptionDisableSessionTickets, true);
    // Clients offering HTTP/2 must fall back to what this server speaks.
    config.setAllowedNextProtocols(QList<QByteArray>{QByteArray(QSslConfiguration::NextProtocolHttp1_1)});
    auto ssl = std::make_unique<CountingServer<QSslServer>>(&accepted);
    ssl->setSslConfiguration(config);
    QObject::connect(ssl.get(), &QSslServer::errorOccurred, ssl.get(),
                     [](QSslSocket *, QAbstractSocket::SocketError e) { qCDebug(lcStandin) << "handshake failed:" << e; });
    server = std::move(ssl);
    return true;
}

// The map owns the connection, while the slots hold only weak pointers. A signal that comes after
// removal thus does nothing, and no slot keeps a dead connection alive.
void StandinServer::Private::adopt(QTcpSocket *socket) {
    auto c = std::make_shared<Connection>();
    c->id = nextConnectionId++;
    c->socket = socket;
    socket->setParent(server.get());
    connections[c->id] = c;
    const std::weak_ptr<Connection> weak = c;
    QObject::connect(socket, &QIODevice::readyRead, socket, [this, weak] {
        if (auto conn = weak.lock())
            onReadyRead(conn);
    });
    // Only an endless stream has a streamChunk; for other answers this does nothing. More is
    // written as the client drains the socket, so the stream goes at the client's pace.
    const auto topUp = [this, weak] {
        if (auto conn = weak.lock(); conn && !conn->streamChunk.isEmpty())
            topUpStream(conn);
    };
    QObject::connect(socket, &QIODevice::bytesWritten, socket, topUp);
    // Over TLS bytesWritten() tells only that bytes were encrypted; that they left for the
    // client, which is what makes room in the socket, comes as encryptedBytesWritten().
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, tls, topUp);
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, [this, weak] {
        if (auto conn = weak.lock())
            onGone(conn);
    });
    // Data may have arrived together with the end of the handshake.
    onReadyRead(c);
    // The peer may have left before the disconnected slot was connected, and that signal will not
    // come again.
    if (!c->gone && socket->state() != QAbstractSocket::ConnectedState)
        onGone(c);
}

void StandinServer::Private::onReadyRead(const std::shared_ptr<Connection> &c) {
    if (c->gone)
        return;
    const QByteArray data = c->socket->readAll();
    if (data.isEmpty())
        return;
    // Bytes are read and counted even on a stopped connection; they just no longer reach the
    // parser.
    bytes += data.size();
    if (c->stopped)
        return;
    c->parser.feed(data);
    takeRequests(c);
}

// The flags are tested on each round because handle() can set either. The parser's error is looked
// at only when its queue is empty, so good requests ahead of a bad one are answered first.
void StandinServer::Private::takeRequests(const std::shared_ptr<Connection> &c) {
    while (!c->gone && !c->stopped) {
        if (auto parsed = c->parser.next()) {
            handle(c, std::move(*parsed));
            continue;
        }
        switch (c->parser.error()) {
        case RequestParser::Error::None:
            // The interim reply is written straight to the socket, so it may go out only when no
            // earlier answer is still waiting; otherwise it would overtake that answer.
            if (c->parser.takeContinueRequest() && c->outgoing.empty())
                c->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            return;
        case RequestParser::Error::BodyTooLarge:
            c->stopped = true;
            enqueue(c, {}, ScriptedAnswer::json(413, errorBody("Слишком большой запрос", "PAYLOAD_TOO_LARGE")), true);
            break;
        case RequestParser::Error::BadRequest:
        case RequestParser::Error::HeadersTooLarge:
            c->stopped = true;
            enqueue(c, {}, ScriptedAnswer::json(400, errorBody("Некорректный запрос", "BAD_REQUEST")), true);
            break;
        }
        flush(c);
        return;
    }
}

void StandinServer::Private::handle(const std::shared_ptr<Connection> &c, RequestParser::Request &&parsed) {
    const bool keepAlive = parsed.keepAlive;
    // Set before the request is handled, so anything the client sent after its last request is
    // ignored.
    if (!keepAlive)
        c->stopped = true;
    ReceivedRequest req = makeRequest(std::move(parsed), c->id);
    ScriptedAnswer answer;
    // Control requests bypass select(), and are neither recorded nor signalled, so steering the
    // server from outside leaves received() and count() unaffected.
    if (options.controlRoutes && req.path.startsWith(controlPrefix)) {
        try {
            answer = control(req);
        } catch (const std::exception &e) {
            qCWarning(lcStandin) << "control request failed:" << e.what();
            answer = ScriptedAnswer::json(400, errorBody("Некорректный запрос", "BAD_REQUEST"));
        }
    } else {
        // The answer is fixed before the signal is emitted, so an answer scripted by a slot
        // applies to later requests, not to this one.
        answer = select(req);
        qCDebug(lcStandin) << req.method << req.path << "->" << answer.status;
        received.append(req);
        emit q->requestReceived(req);
        // A slot may have called closeConnections(), which leaves no socket to answer on.
        if (c->gone)
            return;
    }
    enqueue(c, req.method, answer, !keepAlive);
    flush(c);
}

// May be entered twice for one connection: abort() in closeConnections() can emit disconnected,
// and the direct call follows. The flag turns the second entry into a no-op.
void StandinServer::Private::onGone(const std::shared_ptr<Connection> &c) {
    if (c->gone)
        return;
    c->gone = true;
    // What arrived but was never read still counts towards bytesReceived().
    if (c->socket->bytesAvailable() > 0)
        bytes += c->socket->readAll().size();
    c->outgoing.clear();
    // This drops the map's reference, and c is used again below, so callers must pass a shared_ptr
    // of their own and not the one inside the map.
    connections.erase(c->id);
    // Deletion is deferred because this can run inside one of the socket's own signals.
    c->socket->deleteLater();
}

// ---------------------------------------------------------------------------------------------

StandinServer::StandinServer(Options options, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(this, std::move(options))) {}

// Defined here because the unique_ptr needs the complete Private type to delete it.
StandinServer::~StandinServer() = default;

bool StandinServer::listen() {
    if (d->server && d->server->isListening())
        return true;
    d->error.clear();
    if (!d->loadFixtures() || !d->makeServer())
        return false;
    QTcpServer *server = d->server.get();
    // One signal may stand for several waiting sockets, hence the loop. With TLS a socket becomes
    // pending only after its handshake, which makes this the place to count completed ones.
    QObject::connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, server] {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            if (d->options.tls)
                ++d->handshakes;
            d->adopt(socket);
        }
    });
    if (!server->listen(QHostAddress::LocalHost, d->options.port)) {
        d->error = server->errorString();
        // Without a server port() gives 0, and a later listen() starts afresh.
        d->server.reset();
        return false;
    }
    return true;
}

QString StandinServer::errorString() const { return d->error; }

quint16 StandinServer::port() const { return d->server ? d->server->serverPort() : 0; }

QUrl StandinServer::baseUrl() const {
    QUrl url;
    url.setScheme(d->options.tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

// Answers for the same method and path share one queue in call order. One queued with -1 stays at
// the front, so those added after it are not reached. A count of 0 must be refused here, because
// select() would never remove such an entry.
void StandinServer::script(const QByteArray &method, const QString &path, ScriptedAnswer answer, int times) {
    if (times == 0)
        return;
    const QByteArray m = method.toUpper();
    auto it = std::find_if(d->scripts.begin(), d->scripts.end(),
                           [&](const Private::Script &s) { return s.method == m && s.pattern == path; });
    if (it == d->scripts.end()) {
        d->scripts.push_back({m, path, {}});
        it = std::prev(d->scripts.end());
    }
    it->answers.emplace_back(std::move(answer), times < 0 ? -1 : times);
}

void StandinServer::route(const QByteArray &method, const QString &path, RouteHandler handler) {
    const QByteArray m = method.toUpper();
    for (auto &r : d->routes) {
        // Registering the same path again swaps the handler but keeps its place among equals. The
        // pattern text is compared, so "/a/:x" and "/a/:y" are two routes.
        if (r.method == m && r.pattern == path) {
            r.handler = std::move(handler);
            return;
        }
    }
    d->routes.push_back({m, path, std::move(handler)});
}

void StandinServer::clearScripts() { d->scripts.clear(); }

QList<ReceivedRequest> StandinServer::received() const { return d->received; }

// The path may be a pattern: "/a/:id" counts requests for "/a/1" and "/a/2" together.
int StandinServer::count(const QByteArray &method, const QString &path) const {
    return static_cast<int>(std::count_if(d->received.begin(), d->received.end(), [&](const ReceivedRequest &r) {
        return r.method == method.toUpper() && matchPath(path, r.segments, nullptr);
    }));
}

qint64 StandinServer::bytesReceived() const { return d->bytes; }

int StandinServer::connectionsAccepted() const { return d->accepted; }

int StandinServer::handshakesCompleted() const { return d->handshakes; }

int StandinServer::openConnections() const { return static_cast<int>(d->connections.size()); }

void StandinServer::clearReceived() { d->received.clear(); }

void StandinServer::closeConnections() {
    std::vector<std::shared_ptr<Private::Connection>> all;
    // Copied first because onGone() erases from the map, which would invalidate the iteration. The
    // copies also keep each connection alive until its turn is over.
    for (const auto &[id, c] : d->connections)
        all.push_back(c);
    for (const auto &c : all) {
        if (c->gone)
            continue;
        c->stopped = true;
        // abort() closes at once and discards data not yet sent, so queued answers are lost.
        c->socket->abort();
        d->onGone(c);
    }
}

} // namespace pylo::standin
