#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSsl>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace pylo::standin {

using Json = nlohmann::ordered_json;

// What the stand-in does with one request.
struct ScriptedAnswer {
    enum class Action {
        Respond,        // send status, headers and body (after `delay`)
        NeverAnswer,    // read the request, then keep the connection open and silent
        DropConnection, // read the request, then close the connection without a byte
        StreamForever,  // send status and headers without a length, then the body again and again
                        // for as long as the client reads (a download that never ends)
        Trickle,        // send status and headers with the body's length, then the body one byte
                        // each `delay` (a host that keeps a connection busy without ever being late)
    };
    Action action = Action::Respond;
    int status = 200;
    QByteArray contentType = "application/json";
    std::vector<std::pair<QByteArray, QByteArray>> headers; // extra response headers; an empty "Content-Length" sends none
    QByteArray body;
    std::chrono::milliseconds delay{0};

    static ScriptedAnswer json(int status, const Json &body);
    static ScriptedAnswer text(int status, QByteArray body, QByteArray contentType = "text/plain; charset=utf-8");
    static ScriptedAnswer html(int status, QByteArray page);
    static ScriptedAnswer empty(int status);
    static ScriptedAnswer neverAnswer();
    static ScriptedAnswer dropConnection();
    static ScriptedAnswer streamForever(QByteArray chunk, QByteArray contentType);
    static ScriptedAnswer trickle(QByteArray body, QByteArray contentType, std::chrono::milliseconds every);
    ScriptedAnswer after(std::chrono::milliseconds d) const {
        auto copy = *this;
        copy.delay = d;
        return copy;
    }
};

// One request as the stand-in received it.
struct ReceivedRequest {
    QByteArray method;
    QString path;                                   // decoded path, without the query
    QStringList segments;                           // the path's segments, each decoded on its own ("a%2Fb" stays one)
    QString rawPath;                                // the request target exactly as sent
    std::vector<std::pair<QString, QString>> query; // decoded, in order
    std::vector<std::pair<QByteArray, QByteArray>> headers; // names in lower case, in order
    QByteArray body;
    int connectionId = 0;
    std::vector<std::pair<QString, QString>> params; // ":name" segments of the pattern that answered

    std::optional<QByteArray> header(const QByteArray &name) const;
    std::optional<QString> queryValue(const QString &key) const;
    std::optional<QString> param(const QString &name) const;
    Json jsonBody() const; // discarded value when the body is not JSON
};

using RouteHandler = std::function<ScriptedAnswer(const ReceivedRequest &)>;

// A small HTTP/1.1 server on 127.0.0.1 only, with TLS from a certificate and key given as PEM files.
// How it answers a request, in this order: the next scripted answer queued for its method and
// path; the routes of the fixture sets; a handler set with route(); the fixture routes loaded
// from the fixtures directory; else 404 with {"error": "Не найдено", "code": "NOT_FOUND"}.
// Paths in route() and script() may hold ":name" segments that match any one segment.
//
// routes.json is an array of routes: {"method", "path" (":name" segments allowed), "status"
// (200 if left out), then "file" (a file of the fixtures directory), "body" (inline JSON) or
// "generate" (a body made when the routes load, see hostile_bodies.h), "content_type", "headers"
// (extra response headers)}. A route may also carry
// "when": {"json": {member: value, ...}, "headers": {name: value, ...}}: it then answers only a
// request whose JSON body is an object holding each of those members with an equal value, and
// which carries each of those headers (name in any case) with exactly that value. Of the routes
// that fit a request, a literal path wins over a pattern, and otherwise the one listed first, so
// a route with "when" goes before the plain route of its path, which answers everyone else.
// A route may also name an "action": "respond" (the default), "never" (no answer), "drop" (the
// connection closed without a byte), "stream" (its body sent again and again, never ending) or
// "trickle" (its body one byte every "delay_ms", 10 s unless given). "delay_ms" delays the
// answer of a route that responds.
// The text {{base}} in a fixture's body is replaced by baseUrl() when it is answered, so fixtures
// can point at the stand-in whatever port it got.
//
// Fixture sets: each name in Options::fixtureSets is a directory sets/<name>/ of the fixtures
// directory whose routes.d/*.json (in name order) are loaded before routes.json. A set's routes
// answer ahead of the handlers and of the sample routes (after scripted answers), so a set stands
// in for the sample data on its paths, also where the sample data is served from state; a
// request that no route of the set fits (see "when") goes on to them. A file a set's route names
// is looked up in the set's directory first, then in the fixtures directory. Each concern of a
// set keeps a route file of its own there, so sets grow without two concerns editing one list.
class StandinServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool tls = true;
        QString certificateFile; // PEM
        QString keyFile;         // PEM, unencrypted
        QString fixturesDir = QStringLiteral(PYLO_STANDIN_FIXTURES_DIR);
        quint16 port = 0;           // 0: any free port
        bool controlRoutes = false; // "/__standin/..." routes for scripting from another process
        QStringList fixtureSets;    // see "Fixture sets" above; the first listed wins a tie
        // TLS 1.2 by default: its server finishes the handshake before the client does, so a
        // client that aborts as soon as it is encrypted still counts in handshakesCompleted().
        QSsl::SslProtocol protocol = QSsl::TlsV1_2;
    };

    explicit StandinServer(Options options, QObject *parent = nullptr);
    ~StandinServer() override;

    // Starts listening on 127.0.0.1; false (with errorString()) when it cannot.
    bool listen();
    QString errorString() const;
    quint16 port() const;
    QUrl baseUrl() const; // "https://127.0.0.1:<port>" (or http without TLS)

    // Queue `times` copies of an answer for method + path (-1: answer so forever).
    void script(const QByteArray &method, const QString &path, ScriptedAnswer answer, int times = 1);
    void route(const QByteArray &method, const QString &path, RouteHandler handler);
    void clearScripts();

    QList<ReceivedRequest> received() const;
    int count(const QByteArray &method, const QString &path) const;
    // Decrypted bytes received over all connections, whether or not they formed a request.
    qint64 bytesReceived() const;
    int connectionsAccepted() const;
    int handshakesCompleted() const;
    int openConnections() const; // connections past the handshake that are still open
    void clearReceived();

    // Closes every open connection (kept-alive ones included).
    void closeConnections();

signals:
    // Emitted before the request is answered. A slot may script or close connections, but must
    // not delete the server (use deleteLater()).
    void requestReceived(const pylo::standin::ReceivedRequest &request);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pylo::standin
