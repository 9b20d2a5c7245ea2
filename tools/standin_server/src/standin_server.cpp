#include "standin_server.h"

#include <deque>
#include <exception>
#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "hostile_bodies.h"
#include "request_parser.h"

Q_LOGGING_CATEGORY(lcStandin, "pylo.standin", QtWarningMsg)

namespace pylo::standin {

namespace {

const QString controlPrefix = QStringLiteral("/__standin/");

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

Json errorBody(const char *message, const char *code) {
    return Json{{"error", message}, {"code", code}};
}

ScriptedAnswer notFound() {
    return ScriptedAnswer::json(404, errorBody("Не найдено", "NOT_FOUND"));
}

bool isPattern(const QString &pattern) {
    return pattern.contains(QLatin1Char(':'));
}

// The segments of an encoded path, each decoded by itself, so an escaped "/" stays inside its
// segment as it would on a real server.
QStringList splitSegments(const QByteArray &encodedPath) {
    QStringList out;
    for (const QByteArray &part : encodedPath.split('/'))
        out.append(QUrl::fromPercentEncoding(part));
    return out;
}

// ":name" stands for exactly one non-empty segment; everything else must be equal.
bool matchPath(const QString &pattern, const QStringList &have, std::vector<std::pair<QString, QString>> *params) {
    const QStringList want = pattern.split(QLatin1Char('/'));
    if (want.size() != have.size())
        return false;
    std::vector<std::pair<QString, QString>> found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':')) && want[i].size() > 1) {
            if (have[i].isEmpty())
                return false;
            found.emplace_back(want[i].mid(1), have[i]);
        } else if (want[i] != have[i]) {
            return false;
        }
    }
    if (params)
        *params = std::move(found);
    return true;
}

// Literal paths win over patterns; among equals the one registered first.
template <typename T, typename Usable>
T *bestMatch(std::vector<T> &items, const ReceivedRequest &req, std::vector<std::pair<QString, QString>> *params,
             Usable usable) {
    for (auto &item : items) {
        if (item.method == req.method && !isPattern(item.pattern) && matchPath(item.pattern, req.segments, nullptr) &&
            usable(item)) {
            params->clear();
            return &item;
        }
    }
    for (auto &item : items) {
        if (item.method == req.method && isPattern(item.pattern) && usable(item) &&
            matchPath(item.pattern, req.segments, params))
            return &item;
    }
    return nullptr;
}

QString decodeQueryPart(QByteArray s) {
    s.replace('+', ' ');
    return QUrl::fromPercentEncoding(s);
}

ReceivedRequest makeRequest(RequestParser::Request &&parsed, int connectionId) {
    ReceivedRequest r;
    r.method = std::move(parsed.method);
    r.rawPath = QString::fromLatin1(parsed.target);
    QByteArray target = parsed.target;
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const qsizetype slash = target.indexOf('/', target.indexOf("://") + 3);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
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

Json toJson(const ReceivedRequest &r) {
    Json query = Json::object();
    for (const auto &[k, v] : r.query) {
        if (!query.contains(k.toStdString()))
            query[k.toStdString()] = v.toStdString();
    }
    Json headers = Json::object();
    for (const auto &[k, v] : r.headers) {
        const std::string key = k.toStdString();
        if (headers.contains(key))
            headers[key] = headers[key].get<std::string>() + ", " + v.toStdString();
        else
            headers[key] = v.toStdString();
    }
    Json out{{"method", r.method.toStdString()},
             {"path", r.path.toStdString()},
             {"raw_path", r.rawPath.toStdString()},
             {"query", std::move(query)},
             {"headers", std::move(headers)},
             {"body", QString::fromUtf8(r.body).toStdString()},
             {"connection", r.connectionId}};
    if (const Json body = r.jsonBody(); !body.is_discarded())
        out["json"] = body;
    return out;
}

// The QSslServer and QTcpServer as they are, plus a count of accepted sockets (before any handshake).
template <typename Base> class CountingServer : public Base {
public:
    explicit CountingServer(int *accepted) : m_accepted(accepted) {}

protected:
    void incomingConnection(qintptr handle) override {
        ++*m_accepted;
        Base::incomingConnection(handle);
    }

private:
    int *m_accepted;
};

QByteArray contentTypeFor(const QString &file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("json"))
        return "application/json";
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("txt"))
        return "text/plain; charset=utf-8";
    if (suffix == QLatin1String("png"))
        return "image/png";
    return "application/octet-stream";
}

// The answer's action by its name in a fixture file or a control request ("respond", "never",
// "drop", "stream"); a stream needs a body to repeat. False for any other name.
bool setActionByName(ScriptedAnswer &answer, const std::string &action) {
    if (action == "never")
        answer.action = ScriptedAnswer::Action::NeverAnswer;
    else if (action == "drop")
        answer.action = ScriptedAnswer::Action::DropConnection;
    else if (action == "stream" && !answer.body.isEmpty())
        answer.action = ScriptedAnswer::Action::StreamForever;
    else if (action != "respond")
        return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

ScriptedAnswer ScriptedAnswer::json(int status, const Json &body) {
    ScriptedAnswer a;
    a.status = status;
    a.contentType = "application/json";
    a.body = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    return a;
}

ScriptedAnswer ScriptedAnswer::text(int status, QByteArray body, QByteArray contentType) {
    ScriptedAnswer a;
    a.status = status;
    a.contentType = std::move(contentType);
    a.body = std::move(body);
    return a;
}

ScriptedAnswer ScriptedAnswer::html(int status, QByteArray page) {
    return text(status, std::move(page), "text/html; charset=utf-8");
}

ScriptedAnswer ScriptedAnswer::empty(int status) {
    ScriptedAnswer a;
    a.status = status;
    a.contentType.clear();
    return a;
}

ScriptedAnswer ScriptedAnswer::neverAnswer() {
    ScriptedAnswer a = empty(0);
    a.action = Action::NeverAnswer;
    return a;
}

ScriptedAnswer ScriptedAnswer::streamForever(QByteArray chunk, QByteArray contentType) {
    ScriptedAnswer a = text(200, std::move(chunk), std::move(contentType));
    a.action = Action::StreamForever;
    return a;
}

ScriptedAnswer ScriptedAnswer::dropConnection() {
    ScriptedAnswer a = empty(0);
    a.action = Action::DropConnection;
    return a;
}

std::optional<QByteArray> ReceivedRequest::header(const QByteArray &name) const {
    const QByteArray lower = name.toLower();
    for (const auto &[n, v] : headers) {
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

Json ReceivedRequest::jsonBody() const {
    return Json::parse(body.begin(), body.end(), nullptr, false);
}

// ---------------------------------------------------------------------------------------------

struct StandinServer::Private {
    struct Pending {
        quint64 seq = 0;
        ScriptedAnswer::Action action = ScriptedAnswer::Action::Respond;
        QByteArray bytes;
        QByteArray streamChunk; // StreamForever: what is sent again and again after `bytes`
        bool ready = false;
        bool closeAfter = false;
    };
    struct Connection {
        int id = 0;
        QTcpSocket *socket = nullptr;
        RequestParser parser;
        std::deque<Pending> outgoing; // answers in request order
        bool stopped = false;         // takes no further requests
        bool gone = false;
        QByteArray streamChunk;       // non-empty: the connection streams it until the client leaves
    };
    struct Script {
        QByteArray method;
        QString pattern;
        std::deque<std::pair<ScriptedAnswer, int>> answers; // answer, copies left (-1: forever)
    };
    struct Route {
        QByteArray method;
        QString pattern;
        RouteHandler handler;
    };
    struct Fixture {
        QByteArray method;
        QString pattern;
        ScriptedAnswer answer;
        Json bodyMembers = Json::object(); // "when": {"json": ...}
        std::vector<std::pair<QByteArray, QByteArray>> headerValues; // "when": {"headers": ...}, names in lower case
        bool expandsBase = false; // the body holds {{base}}
        bool fromSet = false;     // a fixture set's route: answers ahead of the handlers

        bool fits(const ReceivedRequest &req) const;
    };

    StandinServer *q;
    Options options;
    std::unique_ptr<QTcpServer> server;
    QString error;
    std::vector<Script> scripts;
    std::vector<Route> routes;
    std::vector<Fixture> fixtures;
    QList<ReceivedRequest> received;
    std::map<int, std::shared_ptr<Connection>> connections;
    qint64 bytes = 0;
    int accepted = 0;
    int handshakes = 0;
    int nextConnectionId = 1;
    quint64 nextSeq = 1;

    Private(StandinServer *owner, Options o) : q(owner), options(std::move(o)) {}

    ~Private() {
        // Sockets go before the server so that none reports into a half-destroyed object.
        for (auto &[id, c] : connections) {
            c->gone = true;
            QObject::disconnect(c->socket, nullptr, nullptr, nullptr);
            c->socket->abort();
            delete c->socket;
        }
        connections.clear();
        server.reset();
    }

    bool loadFixtures();
    bool loadRouteFile(const QList<QDir> &dirs, const QString &path, bool fromSet);
    bool makeServer();
    void adopt(QTcpSocket *socket);
    void onReadyRead(const std::shared_ptr<Connection> &c);
    void takeRequests(const std::shared_ptr<Connection> &c);
    void handle(const std::shared_ptr<Connection> &c, RequestParser::Request &&parsed);
    ScriptedAnswer select(ReceivedRequest &req);
    ScriptedAnswer control(const ReceivedRequest &req);
    void enqueue(const std::shared_ptr<Connection> &c, const QByteArray &method, const ScriptedAnswer &answer,
                 bool closeAfter);
    void flush(const std::shared_ptr<Connection> &c);
    void topUpStream(const std::shared_ptr<Connection> &c);
    void onGone(const std::shared_ptr<Connection> &c);
    static QByteArray render(const ScriptedAnswer &a, bool head, bool &closeAfter);
};

bool StandinServer::Private::Fixture::fits(const ReceivedRequest &req) const {
    for (const auto &[name, wanted] : headerValues) {
        if (req.header(name) != wanted)
            return false;
    }
    if (bodyMembers.empty())
        return true;
    const Json body = req.jsonBody();
    if (!body.is_object())
        return false;
    for (const auto &[key, wanted] : bodyMembers.items()) {
        const auto it = body.find(key);
        if (it == body.end() || *it != wanted)
            return false;
    }
    return true;
}

bool StandinServer::Private::loadFixtures() {
    fixtures.clear();
    if (options.fixturesDir.isEmpty())
        return true;
    const QDir dir(options.fixturesDir);
    const auto routeFiles = [](const QDir &routesD) {
        QStringList files;
        for (const QString &name : routesD.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            files.append(routesD.filePath(name));
        return files;
    };
    // The sets first, so their routes win a tie with the sample data's.
    for (const QString &set : options.fixtureSets) {
        const QDir setDir(dir.filePath(QStringLiteral("sets/") + set));
        if (set.isEmpty() || set.contains(QLatin1Char('/')) || !setDir.exists()) {
            error = QStringLiteral("no fixture set %1 in %2").arg(set, dir.filePath(QStringLiteral("sets")));
            return false;
        }
        for (const QString &path : routeFiles(QDir(setDir.filePath(QStringLiteral("routes.d"))))) {
            if (!loadRouteFile({setDir, dir}, path, true))
                return false;
        }
    }
    // routes.json, then each area's own file under routes.d in name order, so areas add their
    // routes without touching one another's lists; an earlier route wins a tie.
    QStringList files{dir.filePath(QStringLiteral("routes.json"))};
    files += routeFiles(QDir(dir.filePath(QStringLiteral("routes.d"))));
    for (const QString &path : files) {
        if (!loadRouteFile({dir}, path, false))
            return false;
    }
    return true;
}

bool StandinServer::Private::loadRouteFile(const QList<QDir> &dirs, const QString &path, bool fromSet) {
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    const QByteArray text = file.readAll();
    const Json routesJson = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!routesJson.is_array()) {
        error = QStringLiteral("%1 is not a JSON array").arg(file.fileName());
        return false;
    }
    for (const Json &entry : routesJson) {
        const auto bad = [&](const QString &why) {
            error = QStringLiteral("%1: %2 in %3").arg(file.fileName(), why, QString::fromStdString(entry.dump()));
            return false;
        };
        if (!entry.is_object() || !entry.contains("method") || !entry["method"].is_string() ||
            !entry.contains("path") || !entry["path"].is_string())
            return bad(QStringLiteral("a route needs \"method\" and \"path\""));
        if ((entry.contains("status") && !entry["status"].is_number_integer()) ||
            (entry.contains("file") && !entry["file"].is_string()))
            return bad(QStringLiteral("\"status\" must be an integer and \"file\" a string"));
        if (int(entry.contains("file")) + int(entry.contains("body")) + int(entry.contains("generate")) > 1)
            return bad(QStringLiteral("a route takes one of \"file\", \"body\" and \"generate\""));
        const int status = entry.value("status", 200);
        ScriptedAnswer answer;
        if (entry.contains("generate")) {
            QString why;
            std::optional<ScriptedAnswer> generated = generatedAnswer(status, entry["generate"], &why);
            if (!generated)
                return bad(why);
            answer = std::move(*generated);
        } else if (entry.contains("file")) {
            const QString name = QString::fromStdString(entry["file"].get<std::string>());
            QString found = dirs.front().filePath(name);
            for (const QDir &dir : dirs) {
                if (QFileInfo::exists(dir.filePath(name))) {
                    found = dir.filePath(name);
                    break;
                }
            }
            QFile body(found);
            if (!body.open(QIODevice::ReadOnly))
                return bad(QStringLiteral("cannot read %1").arg(body.fileName()));
            const QByteArray bytes = body.readAll();
            const QByteArray type = contentTypeFor(name);
            if (type == "application/json") {
                const Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
                if (parsed.is_discarded())
                    return bad(QStringLiteral("%1 is not valid JSON").arg(body.fileName()));
                answer = ScriptedAnswer::json(status, parsed);
            } else {
                answer = ScriptedAnswer::text(status, bytes, type);
            }
        } else if (entry.contains("body")) {
            answer = ScriptedAnswer::json(status, entry["body"]);
        } else {
            answer = ScriptedAnswer::empty(status);
        }
        if (entry.contains("content_type") && entry["content_type"].is_string())
            answer.contentType = QByteArray::fromStdString(entry["content_type"].get<std::string>());
        if (entry.contains("headers") && entry["headers"].is_object()) {
            for (const auto &[k, v] : entry["headers"].items()) {
                if (v.is_string())
                    answer.headers.emplace_back(QByteArray::fromStdString(k), QByteArray::fromStdString(v.get<std::string>()));
            }
        }
        if (entry.contains("action")) {
            const std::string action = entry["action"].is_string() ? entry["action"].get<std::string>() : std::string();
            if (!setActionByName(answer, action))
                return bad(QStringLiteral("\"action\" is respond, never, drop or stream (with a body)"));
        }
        Fixture fixture;
        fixture.expandsBase = answer.body.contains("{{base}}");
        fixture.method = QByteArray::fromStdString(entry["method"].get<std::string>()).toUpper();
        fixture.pattern = QString::fromStdString(entry["path"].get<std::string>());
        fixture.answer = std::move(answer);
        fixture.fromSet = fromSet;
        if (entry.contains("when")) {
            const Json &when = entry["when"];
            if (!when.is_object())
                return bad(QStringLiteral("\"when\" must be an object"));
            for (const auto &[key, value] : when.items()) {
                if (key != "json" && key != "headers")
                    return bad(QStringLiteral("\"when\" takes only \"json\" and \"headers\""));
                if (!value.is_object())
                    return bad(QStringLiteral("\"%1\" in \"when\" must be an object").arg(QString::fromStdString(key)));
                if (key == "json") {
                    fixture.bodyMembers = value;
                } else {
                    for (const auto &[name, wanted] : value.items()) {
                        if (!wanted.is_string())
                            return bad(QStringLiteral("header values in \"when\" must be strings"));
                        fixture.headerValues.emplace_back(QByteArray::fromStdString(name).toLower(),
                                                          QByteArray::fromStdString(wanted.get<std::string>()));
                    }
                }
            }
        }
        fixtures.push_back(std::move(fixture));
    }
    return true;
}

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
    if (!c->gone && socket->state() != QAbstractSocket::ConnectedState)
        onGone(c);
}

void StandinServer::Private::onReadyRead(const std::shared_ptr<Connection> &c) {
    if (c->gone)
        return;
    const QByteArray data = c->socket->readAll();
    if (data.isEmpty())
        return;
    bytes += data.size();
    if (c->stopped)
        return;
    c->parser.feed(data);
    takeRequests(c);
}

void StandinServer::Private::takeRequests(const std::shared_ptr<Connection> &c) {
    while (!c->gone && !c->stopped) {
        if (auto parsed = c->parser.next()) {
            handle(c, std::move(*parsed));
            continue;
        }
        switch (c->parser.error()) {
        case RequestParser::Error::None:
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
    if (!keepAlive)
        c->stopped = true;
    ReceivedRequest req = makeRequest(std::move(parsed), c->id);
    ScriptedAnswer answer;
    if (options.controlRoutes && req.path.startsWith(controlPrefix)) {
        try {
            answer = control(req);
        } catch (const std::exception &e) {
            qCWarning(lcStandin) << "control request failed:" << e.what();
            answer = ScriptedAnswer::json(400, errorBody("Некорректный запрос", "BAD_REQUEST"));
        }
    } else {
        answer = select(req);
        qCDebug(lcStandin) << req.method << req.path << "->" << answer.status;
        received.append(req);
        emit q->requestReceived(req);
        if (c->gone)
            return;
    }
    enqueue(c, req.method, answer, !keepAlive);
    flush(c);
}

ScriptedAnswer StandinServer::Private::select(ReceivedRequest &req) {
    std::vector<std::pair<QString, QString>> params;
    if (Script *s = bestMatch(scripts, req, &params, [](const Script &x) { return !x.answers.empty(); })) {
        auto &[answer, left] = s->answers.front();
        ScriptedAnswer out = answer;
        if (left > 0 && --left == 0)
            s->answers.pop_front();
        req.params = std::move(params);
        return out;
    }
    const auto fixtureAnswer = [&](Fixture &f) {
        req.params = std::move(params);
        if (!f.expandsBase)
            return f.answer;
        ScriptedAnswer out = f.answer;
        out.body.replace("{{base}}", q->baseUrl().toString().toUtf8());
        return out;
    };
    // A set stands in for the sample data wherever it answers, also where the sample data is
    // served from state by a handler (the weeks, the store).
    if (Fixture *f = bestMatch(fixtures, req, &params, [&req](const Fixture &x) { return x.fromSet && x.fits(req); }))
        return fixtureAnswer(*f);
    if (Route *r = bestMatch(routes, req, &params, [](const Route &) { return true; })) {
        req.params = std::move(params);
        // A copy: the handler may register routes and so move the original.
        const RouteHandler handler = r->handler;
        try {
            return handler(req);
        } catch (const std::exception &e) {
            qCWarning(lcStandin) << "route handler for" << req.method << req.path << "threw:" << e.what();
        } catch (...) {
            qCWarning(lcStandin) << "route handler for" << req.method << req.path << "threw";
        }
        return ScriptedAnswer::json(500, errorBody("Внутренняя ошибка", "INTERNAL"));
    }
    if (Fixture *f = bestMatch(fixtures, req, &params, [&req](const Fixture &x) { return !x.fromSet && x.fits(req); }))
        return fixtureAnswer(*f);
    return notFound();
}

ScriptedAnswer StandinServer::Private::control(const ReceivedRequest &req) {
    const QString what = req.path.mid(controlPrefix.size());
    if (req.method == "POST" && what == QLatin1String("script")) {
        const Json in = req.jsonBody();
        const auto bad = [](const char *why) {
            return ScriptedAnswer::json(
                400, Json{{"error", std::string("Некорректный сценарий: ") + why}, {"code", "BAD_SCRIPT"}});
        };
        if (!in.is_object())
            return bad("ожидается объект JSON");
        if (!in.contains("method") || !in["method"].is_string() || !in.contains("path") || !in["path"].is_string())
            return bad("нужны method и path");
        const QString path = QString::fromStdString(in["path"].get<std::string>());
        if (!path.startsWith(QLatin1Char('/')))
            return bad("path должен начинаться с /");
        const Json status = in.value("status", Json(200));
        const Json times = in.value("times", Json(1));
        const Json delay = in.value("delay_ms", Json(0));
        if (!status.is_number_integer() || !times.is_number_integer() || !delay.is_number_integer() ||
            delay.get<qint64>() < 0)
            return bad("status, times и delay_ms должны быть целыми");
        ScriptedAnswer answer;
        if (in.contains("body")) {
            answer = ScriptedAnswer::json(status.get<int>(), in["body"]);
        } else if (in.contains("text")) {
            if (!in["text"].is_string())
                return bad("text должен быть строкой");
            answer = ScriptedAnswer::text(status.get<int>(), QByteArray::fromStdString(in["text"].get<std::string>()));
        } else {
            answer = ScriptedAnswer::empty(status.get<int>());
        }
        if (in.contains("content_type")) {
            if (!in["content_type"].is_string())
                return bad("content_type должен быть строкой");
            answer.contentType = QByteArray::fromStdString(in["content_type"].get<std::string>());
        }
        if (in.contains("headers")) {
            if (!in["headers"].is_object())
                return bad("headers должен быть объектом");
            for (const auto &[k, v] : in["headers"].items()) {
                if (!v.is_string())
                    return bad("значения headers должны быть строками");
                answer.headers.emplace_back(QByteArray::fromStdString(k), QByteArray::fromStdString(v.get<std::string>()));
            }
        }
        if (in.contains("action") && !in["action"].is_string())
            return bad("action должен быть строкой");
        const std::string action = in.value("action", std::string("respond"));
        if (!setActionByName(answer, action))
            return bad("action: respond, never, drop или stream (с телом)");
        answer.delay = std::chrono::milliseconds(delay.get<qint64>());
        q->script(QByteArray::fromStdString(in["method"].get<std::string>()), path, std::move(answer), times.get<int>());
        return ScriptedAnswer::json(200, Json{{"ok", true}});
    }
    if (req.method == "GET" && what == QLatin1String("received")) {
        Json out = Json::array();
        for (const ReceivedRequest &r : received)
            out.push_back(toJson(r));
        return ScriptedAnswer::json(200, out);
    }
    if (req.method == "GET" && what == QLatin1String("stats")) {
        return ScriptedAnswer::json(200, Json{{"bytes_received", bytes},
                                              {"connections_accepted", accepted},
                                              {"handshakes_completed", handshakes}});
    }
    if (req.method == "POST" && what == QLatin1String("reset")) {
        scripts.clear();
        received.clear();
        return ScriptedAnswer::json(200, Json{{"ok", true}});
    }
    return notFound();
}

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
        if (p.closeAfter) {
            c->stopped = true;
            c->outgoing.clear();
            c->socket->disconnectFromHost();
            return;
        }
    }
}

// Keeps about a mebibyte waiting in the socket: the stream goes as fast as the client reads it
// and the stand-in's own memory stays flat. Over TLS what waits sits in two places: the plain
// bytes not yet encrypted and the encrypted ones not yet sent. bytesToWrite() counts only the
// first, which empties as soon as the bytes are encrypted, so going by it alone would pile the
// whole stream up in the socket's buffer, and starve a client in the same thread.
void StandinServer::Private::topUpStream(const std::shared_ptr<Connection> &c) {
    constexpr qint64 kWaiting = 1024 * 1024;
    const auto *tls = qobject_cast<const QSslSocket *>(c->socket);
    const auto waiting = [&] { return c->socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
    while (!c->gone && !c->streamChunk.isEmpty() && waiting() < kWaiting) {
        if (c->socket->write(c->streamChunk) <= 0)
            return;
    }
}

void StandinServer::Private::onGone(const std::shared_ptr<Connection> &c) {
    if (c->gone)
        return;
    c->gone = true;
    if (c->socket->bytesAvailable() > 0)
        bytes += c->socket->readAll().size();
    c->outgoing.clear();
    connections.erase(c->id);
    c->socket->deleteLater();
}

// ---------------------------------------------------------------------------------------------

StandinServer::StandinServer(Options options, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(this, std::move(options))) {}

StandinServer::~StandinServer() = default;

bool StandinServer::listen() {
    if (d->server && d->server->isListening())
        return true;
    d->error.clear();
    if (!d->loadFixtures() || !d->makeServer())
        return false;
    QTcpServer *server = d->server.get();
    QObject::connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, server] {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            if (d->options.tls)
                ++d->handshakes;
            d->adopt(socket);
        }
    });
    if (!server->listen(QHostAddress::LocalHost, d->options.port)) {
        d->error = server->errorString();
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
        if (r.method == m && r.pattern == path) {
            r.handler = std::move(handler);
            return;
        }
    }
    d->routes.push_back({m, path, std::move(handler)});
}

void StandinServer::clearScripts() { d->scripts.clear(); }

QList<ReceivedRequest> StandinServer::received() const { return d->received; }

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
    for (const auto &[id, c] : d->connections)
        all.push_back(c);
    for (const auto &c : all) {
        if (c->gone)
            continue;
        c->stopped = true;
        c->socket->abort();
        d->onGone(c);
    }
}

} // namespace pylo::standin
