#pragma once

// The server's inner state and the helpers its sources share. Only the stand-in's own sources
// include this; users of the library see standin_server.h alone.

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include "request_parser.h"
#include "standin_server.h"

class QDir;

Q_DECLARE_LOGGING_CATEGORY(lcStandin)

namespace pylo::standin {

inline const QString controlPrefix = QStringLiteral("/__standin/");

Json errorBody(const char *message, const char *code);
ScriptedAnswer notFound();
bool matchPath(const QString &pattern, const QStringList &have, std::vector<std::pair<QString, QString>> *params);
ReceivedRequest makeRequest(RequestParser::Request &&parsed, int connectionId);
bool setActionByName(ScriptedAnswer &answer, const std::string &action);

struct StandinServer::Private {
    struct Pending {
        quint64 seq = 0;
        ScriptedAnswer::Action action = ScriptedAnswer::Action::Respond;
        QByteArray bytes;
        QByteArray streamChunk; // StreamForever: what is sent again and again after `bytes`
        QByteArray trickled;    // Trickle: the body, sent a byte at a time after `bytes`
        std::chrono::milliseconds every{0};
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
        QByteArray streamChunk; // non-empty: the connection streams it until the client leaves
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
        Json bodyMembers = Json::object();                           // "when": {"json": ...}
        std::vector<std::pair<QByteArray, QByteArray>> headerValues; // "when": {"headers": ...}, names in lower case
        std::vector<std::pair<QString, QString>> queryValues;        // "when": {"query": ...}
        bool expandsBase = false;                                    // the body holds {{base}}
        bool fromSet = false;                                        // a fixture set's route: answers ahead of the handlers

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
    void trickle(const std::shared_ptr<Connection> &c, QByteArray body, std::chrono::milliseconds every);
    void onGone(const std::shared_ptr<Connection> &c);
    static QByteArray render(const ScriptedAnswer &a, bool head, bool &closeAfter);
};

} // namespace pylo::standin
