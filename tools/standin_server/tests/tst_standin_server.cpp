// The stand-in server, driven by real clients over real TLS on 127.0.0.1: Qt's network access
// manager for what the application does, and a raw socket for what it never sends.

#include <csignal>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "addon_store.h"
#include "calendar_weeks.h"
#include "standin_server.h"
#include "test_await.h"
#include "user_storage.h"

using pylo::standin::Json;
using pylo::standin::ReceivedRequest;
using pylo::standin::ScriptedAnswer;
using pylo::standin::StandinServer;
using pylo::test::spinUntil;
using namespace std::chrono_literals;

// QCOMPARE would try Json's implicit conversions; this compares and prints both sides.
#define COMPARE_JSON(actual, expected)                                                                                      \
    do {                                                                                                                    \
        const Json a_ = (actual), e_ = (expected);                                                                          \
        QVERIFY2(a_ == e_, qPrintable(QString::fromStdString(a_.dump() + " != " + e_.dump())));                             \
    } while (false)

namespace {

struct Answer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray connection;
    bool finished = false;

    Json json() const { return Json::parse(body.begin(), body.end(), nullptr, false); }
};

QString certDir() { return qEnvironmentVariable("PYLO_TEST_CERT_DIR"); }

QString certFile(const QString &name) { return certDir() + QLatin1Char('/') + name; }

} // namespace

class TestStandinServer : public QObject {
    Q_OBJECT

private:
    QSslConfiguration m_clientTls;

    std::unique_ptr<StandinServer> start(bool tls = true, bool control = false) {
        StandinServer::Options o;
        o.tls = tls;
        o.certificateFile = certFile(QStringLiteral("server.pem"));
        o.keyFile = certFile(QStringLiteral("server.key"));
        o.controlRoutes = control;
        auto server = std::make_unique<StandinServer>(o);
        if (!server->listen()) {
            qWarning() << "listen failed:" << server->errorString();
            return nullptr;
        }
        return server;
    }

    QNetworkRequest request(const QUrl &url, const std::vector<std::pair<QByteArray, QByteArray>> &headers = {}) {
        QNetworkRequest r(url);
        r.setSslConfiguration(m_clientTls);
        for (const auto &[n, v] : headers)
            r.setRawHeader(n, v);
        return r;
    }

    static Answer finish(QNetworkReply *reply, std::chrono::milliseconds deadline = 10s) {
        Answer a;
        a.finished = spinUntil([reply] { return reply->isFinished(); }, deadline);
        a.error = reply->error();
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->isOpen())
            a.body = reply->readAll();
        a.contentType = reply->rawHeader("content-type");
        a.connection = reply->rawHeader("connection");
        reply->deleteLater();
        return a;
    }

    Answer send(QNetworkAccessManager &nam, const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                const std::vector<std::pair<QByteArray, QByteArray>> &headers = {}) {
        return finish(nam.sendCustomRequest(request(url, headers), method, body));
    }

    static QUrl at(const StandinServer &server, const QString &pathAndQuery) {
        return QUrl(server.baseUrl().toString() + pathAndQuery);
    }

    // A TLS connection that sends exactly the bytes a test gives it.
    std::unique_ptr<QSslSocket> raw(const StandinServer &server) {
        auto s = std::make_unique<QSslSocket>();
        s->setSslConfiguration(m_clientTls);
        s->connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
        if (!spinUntil([&] { return s->isEncrypted(); }))
            return nullptr;
        return s;
    }

    // Reads until the predicate holds for what arrived or the peer closes.
    static QByteArray readUntil(QSslSocket &s, const std::function<bool(const QByteArray &)> &done) {
        QByteArray in;
        spinUntil([&] {
            in += s.readAll();
            return done(in) || s.state() == QAbstractSocket::UnconnectedState;
        });
        in += s.readAll();
        return in;
    }

private slots:
    void initTestCase() {
        QVERIFY2(!certDir().isEmpty(), "PYLO_TEST_CERT_DIR is not set");
        const auto ca = QSslCertificate::fromPath(certFile(QStringLiteral("ca.pem")));
        QVERIFY2(!ca.isEmpty(), qPrintable(certFile(QStringLiteral("ca.pem"))));
        m_clientTls = QSslConfiguration::defaultConfiguration();
        m_clientTls.addCaCertificates(ca);
    }

    void scriptedAnswerAndWhatWasReceived() {
        auto server = start();
        QVERIFY(server);
        QSignalSpy spy(server.get(), &StandinServer::requestReceived);
        server->script("POST", QStringLiteral("/api/items"), ScriptedAnswer::json(201, Json{{"id", 7}, {"name", "Задача"}}));

        QNetworkAccessManager nam;
        const Answer a =
            send(nam, "POST", at(*server, QStringLiteral("/api/items?page=2&name=%D0%98%D0%B2%D0%B0%D0%BD+I&flag")),
                 R"({"title":"новая"})", {{"Content-Type", "application/json"}, {"X-Request-Tag", "abc"}});
        QCOMPARE(a.error, QNetworkReply::NoError);
        QCOMPARE(a.status, 201);
        QCOMPARE(a.contentType, QByteArray("application/json"));
        QCOMPARE(a.body, QByteArray(R"({"id":7,"name":"Задача"})"));

        const auto got = server->received();
        QCOMPARE(got.size(), 1);
        const ReceivedRequest &r = got.front();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QStringLiteral("/api/items"));
        QCOMPARE(r.rawPath, QStringLiteral("/api/items?page=2&name=%D0%98%D0%B2%D0%B0%D0%BD+I&flag"));
        QCOMPARE(r.query.size(), std::size_t(3));
        QCOMPARE(r.queryValue(QStringLiteral("page")), std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(r.queryValue(QStringLiteral("name")), std::optional<QString>(QStringLiteral("Иван I")));
        QCOMPARE(r.queryValue(QStringLiteral("flag")), std::optional<QString>(QString()));
        QVERIFY(!r.queryValue(QStringLiteral("missing")));
        QCOMPARE(r.header("X-REQUEST-TAG"), std::optional<QByteArray>("abc"));
        QCOMPARE(r.header("content-type"), std::optional<QByteArray>("application/json"));
        for (const auto &[name, value] : r.headers)
            QCOMPARE(name, name.toLower());
        QCOMPARE(r.body, QByteArray(R"({"title":"новая"})"));
        QCOMPARE(r.jsonBody().value("title", std::string()), std::string("новая"));
        QCOMPARE(server->count("POST", QStringLiteral("/api/items")), 1);
        QCOMPARE(server->count("GET", QStringLiteral("/api/items")), 0);

        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.front().front().value<ReceivedRequest>().path, QStringLiteral("/api/items"));

        // One copy was scripted: the next request falls through to the 404 answer.
        const Answer again = send(nam, "POST", at(*server, QStringLiteral("/api/items")), "{}");
        QCOMPARE(again.status, 404);
        COMPARE_JSON(again.json(), (Json{{"error", "Не найдено"}, {"code", "NOT_FOUND"}}));
        QCOMPARE(server->received().size(), 2);
        server->clearReceived();
        QVERIFY(server->received().isEmpty());
        QCOMPARE(server->count("POST", QStringLiteral("/api/items")), 0);
    }

    void answerSelection_data() {
        QTest::addColumn<QStringList>("setup"); // "script|route METHOD pattern tag"
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("from");  // the tag that answered, "fixture" or "404"
        QTest::addColumn<QString>("param"); // the value of ":id" the answer saw, if any

        const QString me = QStringLiteral("/api/users/me");
        QTest::newRow("script beats route and fixture")
            << QStringList{"route GET /api/users/me r", "script GET /api/users/me s"} << QByteArray("GET") << me << 200
            << "s" << QString();
        QTest::newRow("route beats fixture")
            << QStringList{"route GET /api/users/me r"} << QByteArray("GET") << me << 200 << "r" << QString();
        QTest::newRow("fixture") << QStringList{} << QByteArray("GET") << me << 200 << "fixture" << QString();
        QTest::newRow("query is not part of the path")
            << QStringList{} << QByteArray("GET") << QStringLiteral("/api/users/me?fields=id") << 200 << "fixture"
            << QString();
        QTest::newRow("matched on the decoded path")
            << QStringList{} << QByteArray("GET") << QStringLiteral("/api/%75sers/me") << 200 << "fixture" << QString();
        QTest::newRow("other method falls through") << QStringList{"route GET /api/things r"} << QByteArray("DELETE")
                                                    << QStringLiteral("/api/things") << 404 << "404" << QString();
        QTest::newRow("param in script") << QStringList{"script GET /api/users/:id/roles s"} << QByteArray("GET")
                                         << QStringLiteral("/api/users/42/roles") << 200 << "s"
                                         << "42";
        QTest::newRow("param in route") << QStringList{"route PUT /api/users/:id r"} << QByteArray("PUT")
                                        << QStringLiteral("/api/users/%D0%B6") << 200 << "r"
                                        << "ж";
        QTest::newRow("param needs a non-empty segment")
            << QStringList{"script GET /api/users/:id/roles s"} << QByteArray("GET") << QStringLiteral("/api/users//roles")
            << 404 << "404" << QString();
        QTest::newRow("param is exactly one segment") << QStringList{"route GET /api/users/:id r"} << QByteArray("GET")
                                                      << QStringLiteral("/api/users/1/2") << 404 << "404" << QString();
        QTest::newRow("literal beats an earlier pattern")
            << QStringList{"script GET /api/users/:id p", "script GET /api/users/me s"} << QByteArray("GET") << me << 200
            << "s" << QString();
        QTest::newRow("script pattern beats literal route")
            << QStringList{"route GET /api/users/me r", "script GET /api/users/:id p"} << QByteArray("GET") << me << 200
            << "p"
            << "me";
        QTest::newRow("unknown path") << QStringList{} << QByteArray("GET") << QStringLiteral("/api/nothing") << 404 << "404"
                                      << QString();
    }

    void answerSelection() {
        QFETCH(QStringList, setup);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, from);
        QFETCH(QString, param);

        auto server = start();
        QVERIFY(server);
        for (const QString &line : setup) {
            const QStringList p = line.split(QLatin1Char(' '));
            const std::string tag = p[3].toStdString();
            if (p[0] == QLatin1String("script")) {
                server->script(p[1].toLatin1(), p[2], ScriptedAnswer::json(200, Json{{"from", tag}}));
            } else {
                server->route(p[1].toLatin1(), p[2], [tag](const ReceivedRequest &r) {
                    return ScriptedAnswer::json(
                        200, Json{{"from", tag}, {"id", r.param(QStringLiteral("id")).value_or(QString()).toStdString()}});
                });
            }
        }
        QNetworkAccessManager nam;
        const Answer a = send(nam, method, at(*server, path));
        QCOMPARE(a.status, status);
        const Json body = a.json();
        if (from == QLatin1String("fixture"))
            QCOMPARE(body.value("user", Json::object()).value("username", std::string()), std::string("student"));
        else if (from == QLatin1String("404"))
            QCOMPARE(body.value("code", std::string()), std::string("NOT_FOUND"));
        else
            QCOMPARE(QString::fromStdString(body.value("from", std::string())), from);
        QCOMPARE(server->received().size(), 1);
        QCOMPARE(server->received().front().param(QStringLiteral("id")).value_or(QString()), param);
        if (body.contains("from") && body.contains("id"))
            QCOMPARE(QString::fromStdString(body["id"].get<std::string>()), param);
    }

    void scriptedCopiesAreConsumedInOrder() {
        auto server = start();
        QVERIFY(server);
        const QString path = QStringLiteral("/api/queue");
        server->script("GET", path, ScriptedAnswer::text(200, "a"), 2);
        server->script("GET", path, ScriptedAnswer::html(200, "<p>b</p>"));
        server->script("GET", path, ScriptedAnswer::empty(204), -1);
        server->script("GET", path, ScriptedAnswer::text(200, "never reached"));

        QNetworkAccessManager nam;
        QList<QByteArray> bodies;
        QList<QByteArray> types;
        QList<int> statuses;
        for (int i = 0; i < 5; ++i) {
            const Answer a = send(nam, "GET", at(*server, path));
            QCOMPARE(a.error, QNetworkReply::NoError);
            bodies << a.body;
            types << a.contentType;
            statuses << a.status;
        }
        QCOMPARE(bodies, (QList<QByteArray>{"a", "a", "<p>b</p>", "", ""}));
        QCOMPARE(types, (QList<QByteArray>{"text/plain; charset=utf-8", "text/plain; charset=utf-8",
                                           "text/html; charset=utf-8", "", ""}));
        QCOMPARE(statuses, (QList<int>{200, 200, 200, 204, 204}));

        server->clearScripts();
        QCOMPARE(send(nam, "GET", at(*server, path)).status, 404);
        QCOMPARE(server->count("GET", path), 6);
    }

    void fixtureRoutes_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("authorization"); // empty: no such header
        QTest::addColumn<QByteArray>("expected");      // JSON; empty for no body

        const QByteArray student =
            R"({"id":1,"lastname":"Петров","name":"Петров Иван","firstname":"Иван","username":"student","isAdmin":false,"isDeveloper":false})";
        const QByteArray admin =
            R"({"id":2,"lastname":"Смирнова","name":"Смирнова Анна","firstname":"Анна","username":"admin","isAdmin":true,"isDeveloper":true})";
        const QByteArray studentLogin =
            R"({"success":true,"access_token":"standin-access-1","refresh_token":"standin-refresh-1","user":)" + student +
            "}";
        const QByteArray adminLogin =
            R"({"success":true,"access_token":"standin-access-admin","refresh_token":"standin-refresh-admin","user":)" +
            admin + "}";
        const QByteArray studentTokens = R"({"access_token":"standin-access-2","refresh_token":"standin-refresh-2"})";
        const QByteArray adminTokens = R"({"access_token":"standin-access-admin","refresh_token":"standin-refresh-admin"})";
        const QByteArray login = "POST", get = "GET";
        const QString loginPath = QStringLiteral("/api/auth/login"), refreshPath = QStringLiteral("/api/auth/refresh"),
                      mePath = QStringLiteral("/api/users/me");
        const QByteArray adminBearer = "Bearer standin-access-admin";

        QTest::newRow("login") << login << loginPath << QByteArray("{}") << QByteArray() << studentLogin;
        QTest::newRow("login as someone") << login << loginPath << QByteArray(R"({"username":"ivanov","password":"x"})")
                                          << QByteArray() << studentLogin;
        QTest::newRow("login as admin") << login << loginPath
                                        << QByteArray(R"({"username":"admin","password":"x","device_name":"pc"})")
                                        << QByteArray() << adminLogin;
        QTest::newRow("login as Admin is someone else")
            << login << loginPath << QByteArray(R"({"username":"Admin","password":"x"})") << QByteArray() << studentLogin;
        QTest::newRow("login with admin nested deeper")
            << login << loginPath << QByteArray(R"({"user":{"username":"admin"}})") << QByteArray() << studentLogin;
        QTest::newRow("login with a form body")
            << login << loginPath << QByteArray("username=admin&password=x") << QByteArray() << studentLogin;
        QTest::newRow("login with the admin's token")
            << login << loginPath << QByteArray("{}") << adminBearer << studentLogin;
        QTest::newRow("refresh") << login << refreshPath << QByteArray(R"({"refresh_token":"standin-refresh-1"})")
                                 << QByteArray() << studentTokens;
        QTest::newRow("refresh admin") << login << refreshPath << QByteArray(R"({"refresh_token":"standin-refresh-admin"})")
                                       << QByteArray() << adminTokens;
        QTest::newRow("refresh with the admin's access token")
            << login << refreshPath << QByteArray("{}") << adminBearer << adminTokens;
        QTest::newRow("me") << get << mePath << QByteArray() << QByteArray() << QByteArray(R"({"user":)" + student + "}");
        QTest::newRow("me with the student's token")
            << get << mePath << QByteArray() << QByteArray("Bearer standin-access-2")
            << QByteArray(R"({"user":)" + student + "}");
        QTest::newRow("me as admin") << get << mePath << QByteArray() << adminBearer
                                     << QByteArray(R"({"user":)" + admin + "}");
        QTest::newRow("me with a longer token")
            << get << mePath << QByteArray() << QByteArray(adminBearer + "x") << QByteArray(R"({"user":)" + student + "}");
        QTest::newRow("me with the admin's token in the body")
            << get << mePath << QByteArray(R"({"authorization":"Bearer standin-access-admin"})") << QByteArray()
            << QByteArray(R"({"user":)" + student + "}");
        QTest::newRow("root") << get << QStringLiteral("/") << QByteArray() << QByteArray()
                              << QByteArray(R"({"status":"ok"})");
        QTest::newRow("root head") << QByteArray("HEAD") << QStringLiteral("/") << QByteArray() << QByteArray()
                                   << QByteArray();
    }

    // The pictures the news articles show: each path answers a PNG of the size the views expect,
    // labelled as one, whatever the icon's name or the thumbnail query.
    void newsPicturesArePngs_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("cover thumbnail") << QStringLiteral("/api/files/pbc_news/n1/cover.png?thumb=512x0") << 320 << 180;
        QTest::newRow("second cover") << QStringLiteral("/api/files/pbc_news/n2/sport.png") << 320 << 180;
        QTest::newRow("inline icon") << QStringLiteral("/app/assets/star.png") << 64 << 64;
        QTest::newRow("any inline icon") << QStringLiteral("/app/assets/calendar.png") << 64 << 64;
    }
    void newsPicturesArePngs() {
        QFETCH(QString, path);
        QFETCH(int, width);
        QFETCH(int, height);
        auto server = start();
        QVERIFY(server);
        QNetworkAccessManager nam;
        const Answer a = finish(nam.get(request(at(*server, path))));
        QCOMPARE(a.error, QNetworkReply::NoError);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.contentType, QByteArray("image/png"));
        QVERIFY(a.body.size() > 24);
        QCOMPARE(a.body.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        const auto be32 = [&](int at) {
            return (uchar(a.body[at]) << 24) | (uchar(a.body[at + 1]) << 16) | (uchar(a.body[at + 2]) << 8) |
                   uchar(a.body[at + 3]);
        };
        QCOMPARE(be32(16), width);
        QCOMPARE(be32(20), height);
    }

    void fixtureRoutes() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, expected);
        auto server = start();
        QVERIFY(server);
        QNetworkAccessManager nam;
        std::vector<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        if (!authorization.isEmpty())
            headers.emplace_back("Authorization", authorization);
        QNetworkReply *reply = method == "HEAD" ? nam.head(request(at(*server, path)))
                                                : nam.sendCustomRequest(request(at(*server, path), headers), method, body);
        const Answer a = finish(reply);
        QCOMPARE(a.error, QNetworkReply::NoError);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.contentType, QByteArray("application/json"));
        if (expected.isEmpty())
            QVERIFY(a.body.isEmpty());
        else
            COMPARE_JSON(a.json(), Json::parse(expected.begin(), expected.end()));
    }

    // Routes with "when" in a fixtures directory of the test's own: every condition must hold,
    // header names match in any case, and the first route that fits answers.
    void conditionalFixtureRoutes_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("header"); // "name: value"; empty: none
        QTest::addColumn<QString>("answeredBy");

        const QByteArray post = "POST";
        const QString items = QStringLiteral("/items"), item = QStringLiteral("/items/7");
        QTest::newRow("both members") << post << items << QByteArray(R"({"a":1,"b":{"c":[true]},"z":0})") << QByteArray()
                                      << "both";
        QTest::newRow("one member of two") << post << items << QByteArray(R"({"a":1})") << QByteArray() << "plain";
        QTest::newRow("member of another type")
            << post << items << QByteArray(R"({"a":"1","b":{"c":[true]}})") << QByteArray() << "plain";
        QTest::newRow("body and header") << post << items << QByteArray(R"({"a":2})") << QByteArray("X-Role: boss")
                                         << "mixed";
        QTest::newRow("header in another case")
            << post << items << QByteArray(R"({"a":2})") << QByteArray("x-ROLE: boss") << "mixed";
        QTest::newRow("header value in another case")
            << post << items << QByteArray(R"({"a":2})") << QByteArray("X-Role: Boss") << "plain";
        QTest::newRow("header without the body")
            << post << items << QByteArray("{}") << QByteArray("X-Role: boss") << "plain";
        QTest::newRow("first that fits wins")
            << post << items << QByteArray(R"({"a":1,"b":{"c":[true]},"d":1})") << QByteArray() << "both";
        QTest::newRow("later route when the first does not fit")
            << post << items << QByteArray(R"({"d":1})") << QByteArray() << "d";
        QTest::newRow("pattern with when") << post << item << QByteArray(R"({"a":1})") << QByteArray() << "item a";
        QTest::newRow("pattern without") << post << item << QByteArray("[1]") << QByteArray() << "item";
        QTest::newRow("other method") << QByteArray("PUT") << items << QByteArray(R"({"a":1,"b":{"c":[true]}})")
                                      << QByteArray() << "put";
        const QByteArray get = "GET";
        QTest::newRow("query value") << get << QStringLiteral("/items?offset=-1&x=y") << QByteArray() << QByteArray()
                                     << "week before";
        QTest::newRow("other query value")
            << get << QStringLiteral("/items?offset=1") << QByteArray() << QByteArray() << "any week";
        QTest::newRow("no query") << get << items << QByteArray() << QByteArray() << "any week";
    }

    void conditionalFixtureRoutes() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, header);
        QFETCH(QString, answeredBy);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile routes(dir.filePath(QStringLiteral("routes.json")));
        QVERIFY(routes.open(QIODevice::WriteOnly));
        routes.write(R"([
            {"method": "POST", "path": "/items", "when": {"json": {"a": 1, "b": {"c": [true]}}}, "body": {"by": "both"}},
            {"method": "POST", "path": "/items", "when": {"json": {"a": 2}, "headers": {"X-Role": "boss"}}, "body": {"by": "mixed"}},
            {"method": "POST", "path": "/items", "when": {"json": {"d": 1}}, "body": {"by": "d"}},
            {"method": "POST", "path": "/items", "body": {"by": "plain"}},
            {"method": "PUT", "path": "/items", "body": {"by": "put"}},
            {"method": "POST", "path": "/items/:id", "when": {"json": {"a": 1}}, "body": {"by": "item a"}},
            {"method": "POST", "path": "/items/:id", "body": {"by": "item"}},
            {"method": "GET", "path": "/items", "when": {"query": {"offset": "-1"}}, "body": {"by": "week before"}},
            {"method": "GET", "path": "/items", "body": {"by": "any week"}}
        ])");
        routes.close();
        StandinServer::Options o;
        o.tls = false;
        o.fixturesDir = dir.path();
        StandinServer server(o);
        QVERIFY2(server.listen(), qPrintable(server.errorString()));
        std::vector<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        if (const qsizetype colon = header.indexOf(':'); colon > 0)
            headers.emplace_back(header.left(colon), header.mid(colon + 1).trimmed());
        QNetworkAccessManager nam;
        const Answer a = send(nam, method, at(server, path), body, headers);
        QCOMPARE(a.status, 200);
        COMPARE_JSON(a.json(), (Json{{"by", answeredBy.toStdString()}}));
    }

    // Each area keeps its routes in a file of its own under routes.d: they add to routes.json,
    // which answers a tie first, then the files in name order; a broken area file stops the start.
    void areaRouteFiles() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("routes.d")));
        const auto write = [&](const QString &name, const QByteArray &text) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write(QStringLiteral("routes.json"), R"([{"method": "GET", "path": "/a", "body": {"by": "main"}}])");
        write(QStringLiteral("routes.d/b.json"), R"([{"method": "GET", "path": "/a", "body": {"by": "b"}},
            {"method": "GET", "path": "/b", "body": {"by": "b"}}, {"method": "GET", "path": "/c", "body": {"by": "b"}}])");
        write(QStringLiteral("routes.d/a.json"), R"([{"method": "GET", "path": "/c", "body": {"by": "a"}}])");
        write(QStringLiteral("routes.d/notes.txt"), "not routes");
        StandinServer::Options o;
        o.tls = false;
        o.fixturesDir = dir.path();
        {
            StandinServer server(o);
            QVERIFY2(server.listen(), qPrintable(server.errorString()));
            QNetworkAccessManager nam;
            for (const auto &[path, by] : {std::pair{"/a", "main"}, {"/b", "b"}, {"/c", "a"}}) {
                const Answer a = send(nam, "GET", at(server, QString::fromLatin1(path)));
                QCOMPARE(a.status, 200);
                COMPARE_JSON(a.json(), (Json{{"by", by}}));
            }
        }
        write(QStringLiteral("routes.d/c.json"), R"({"method": "GET"})");
        StandinServer broken(o);
        QVERIFY(!broken.listen());
        QVERIFY2(broken.errorString().contains(QStringLiteral("c.json")), qPrintable(broken.errorString()));
    }

    // The users' storage of the running stand-in: what is set is answered, one key or many, per
    // bearer token, until it is deleted.
    void userStorageKeepsEachUsersValues() {
        StandinServer::Options o;
        o.tls = false;
        StandinServer server(o);
        pylo::standin::serveUserStorage(server);
        QVERIFY(server.listen());
        QNetworkAccessManager nam;
        const auto call = [&](const char *path, const Json &body, const QByteArray &token) {
            std::vector<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"},
                                                                   {"Authorization", "Bearer " + token}};
            return send(nam, "POST", at(server, QString::fromLatin1(path)), QByteArray::fromStdString(body.dump()), headers);
        };
        QCOMPARE(call("/api/storage/set", {{"key", "group_name"}, {"value", "ИС-21"}}, "student").status, 200);
        QCOMPARE(call("/api/storage/set", {{"key", "work_mode"}, {"value", "student"}}, "student").status, 200);
        COMPARE_JSON(call("/api/storage/get", {{"key", "group_name"}}, "student").json(),
                     (Json{{"key", "group_name"}, {"value", "ИС-21"}}));
        COMPARE_JSON(call("/api/storage/get", {{"keys", {"work_mode", "group_name", "teacher_name"}}}, "student").json(),
                     (Json{{"work_mode", "student"}, {"group_name", "ИС-21"}, {"teacher_name", nullptr}}));
        COMPARE_JSON(call("/api/storage/get", {{"key", "group_name"}}, "admin").json(),
                     (Json{{"key", "group_name"}, {"value", nullptr}}));
        QCOMPARE(call("/api/storage/delete", {{"key", "group_name"}}, "student").status, 200);
        COMPARE_JSON(call("/api/storage/get", {{"key", "group_name"}}, "student").json(),
                     (Json{{"key", "group_name"}, {"value", nullptr}}));
        QCOMPARE(call("/api/storage/set", {{"value", "x"}}, "student").status, 400);
    }

    // The add-on store of the running stand-in: searches, installs, toggles and the developer's
    // manifests are answered by the next list, per user where the server keeps them per user.
    void addonStoreKeepsWhatUsersDo() {
        StandinServer::Options o;
        o.tls = false;
        StandinServer server(o);
        pylo::standin::serveAddonStore(server, QStringLiteral(PYLO_STANDIN_FIXTURES_DIR "/store"));
        QVERIFY(server.listen());
        QNetworkAccessManager nam;
        const auto call = [&](const QByteArray &method, const QString &path, const QByteArray &token,
                              const Json &body = nullptr) {
            std::vector<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"},
                                                                   {"Authorization", "Bearer " + token}};
            return send(nam, method, at(server, path),
                        body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()), headers);
        };
        const auto ids = [](const Answer &a) {
            QList<qint64> out;
            const Json body = a.json();
            for (const Json &addon : body["addons"])
                out << addon["id"].get<qint64>();
            return out;
        };
        const auto activeOf = [](const Answer &a, qint64 id) {
            const Json body = a.json();
            for (const Json &addon : body["addons"])
                if (addon["id"] == id)
                    return addon["is_active"].get<bool>();
            return false;
        };

        const Answer all = call("GET", QStringLiteral("/api/addons?limit=50&offset=0"), "student");
        QCOMPARE(ids(all), (QList<qint64>{5, 7, 9}));
        // The fixture's icon addresses follow the port the server listens on.
        QVERIFY(QString::fromStdString(all.json()["addons"][0]["icon_url"].get<std::string>())
                    .startsWith(server.baseUrl().toString() + QStringLiteral("/app/assets/")));
        QCOMPARE(ids(call("GET", QStringLiteral("/api/addons?search=%D0%97%D0%90%D0%9C%D0%95%D0%A2"), "student")),
                 QList<qint64>{7});
        QCOMPARE(ids(call("GET", QStringLiteral("/api/addons?search=campus"), "student")), QList<qint64>{9});

        QCOMPARE(ids(call("GET", QStringLiteral("/api/addons/my"), "student")), QList<qint64>{5});
        QCOMPARE(call("POST", QStringLiteral("/api/addons/install"), "student", {{"addon_id", 7}}).status, 200);
        QCOMPARE(
            call("POST", QStringLiteral("/api/addons/toggle"), "student", {{"addon_id", 7}, {"is_active", false}}).status,
            200);
        QCOMPARE(call("POST", QStringLiteral("/api/addons/uninstall"), "student", {{"addon_id", 5}}).status, 200);
        const Answer mine = call("GET", QStringLiteral("/api/addons/my"), "student");
        QCOMPARE(ids(mine), QList<qint64>{7});
        QVERIFY(!activeOf(mine, 7));
        // Another user's list is their own.
        QCOMPARE(ids(call("GET", QStringLiteral("/api/addons/my"), "admin")), QList<qint64>{5});
        QCOMPARE(call("POST", QStringLiteral("/api/addons/install"), "student", {{"addon_id", 99}}).status, 404);
        QCOMPARE(call("POST", QStringLiteral("/api/addons/uninstall"), "student", {{"addon_id", 5}}).status, 404);
        QCOMPARE(
            call("POST", QStringLiteral("/api/addons/toggle"), "student", {{"addon_id", 9}, {"is_active", true}}).status,
            404);
        QCOMPARE(call("POST", QStringLiteral("/api/addons/install"), "student", {{"addon_id", "7"}}).status, 400);

        QCOMPARE(call("POST", QStringLiteral("/api/addons/dev/save"), "admin",
                      {{"id", 5}, {"name", "Таймер"}, {"slug", "timer"}, {"version", "1.1"}})
                     .status,
                 200);
        QCOMPARE(call("POST", QStringLiteral("/api/addons/dev/save"), "admin",
                      {{"name", "Новое"}, {"slug", "new-one"}, {"version", "0.1"}})
                     .status,
                 200);
        QCOMPARE(call("POST", QStringLiteral("/api/addons/dev/13/submit"), "admin").status, 200);
        QCOMPARE(call("POST", QStringLiteral("/api/addons/dev/99/submit"), "admin").status, 404);
        const Json dev = call("GET", QStringLiteral("/api/addons/dev/list"), "admin").json()["addons"];
        QCOMPARE(dev.size(), std::size_t(5));
        COMPARE_JSON(dev[0]["version"], Json("1.1"));
        COMPARE_JSON(dev[3]["status"], Json("pending"));
        COMPARE_JSON(dev[4]["name"], Json("Новое"));
        QVERIFY(dev[4]["id"].get<qint64>() > 13);
    }

    // The timetable weeks of the running stand-in: the fixture's lessons on the current week, or
    // on the week the offset names, with their weekdays kept and ids of their own.
    void calendarWeeksFollowTheCalendar() {
        StandinServer::Options o;
        o.tls = false;
        StandinServer server(o);
        const QString dir = QStringLiteral(PYLO_STANDIN_FIXTURES_DIR "/schedule/");
        pylo::standin::serveCalendarWeeks(server, dir + QStringLiteral("week.json"),
                                          dir + QStringLiteral("teacher_week.json"));
        QVERIFY(server.listen());
        QNetworkAccessManager nam;
        const auto date = [](const Json &v) {
            return QDate::fromString(QString::fromStdString(v.get<std::string>()), QStringLiteral("dd.MM.yyyy"));
        };
        const auto week = [&](const QString &pathAndQuery) { return send(nam, "GET", at(server, pathAndQuery)).json(); };

        const Json now = week(QStringLiteral("/api/schedule/week?faculty=x&group=y&offset=0"));
        const QDate monday = date(now["week_info"]["monday"]);
        QCOMPARE(monday.dayOfWeek(), 1);
        QVERIFY(monday <= QDate::currentDate() && QDate::currentDate() <= monday.addDays(6));
        QCOMPARE(date(now["week_info"]["sunday"]), monday.addDays(6));
        QCOMPARE(now["week_info"]["offset"].get<qint64>(), 0);
        // The fixture's Monday, Tuesday and Wednesday lessons.
        QCOMPARE(date(now["schedule"][0]["date"]), monday);
        QCOMPARE(date(now["schedule"][2]["date"]), monday.addDays(2));

        const Json next = week(QStringLiteral("/api/schedule/week?faculty=x&group=y&offset=1"));
        QCOMPARE(date(next["week_info"]["monday"]), monday.addDays(7));
        QCOMPARE(date(next["schedule"][0]["date"]), monday.addDays(7));
        QCOMPARE(next["week_info"]["offset"].get<qint64>(), 1);
        QVERIFY(next["schedule"][0]["id"] != now["schedule"][0]["id"]);
        const Json before = week(QStringLiteral("/api/teachers/%D0%98%D0%B2%D0%B0%D0%BD%D0%BE%D0%B2/schedule?offset=-2"));
        QCOMPARE(date(before["week_info"]["monday"]), monday.addDays(-14));
        QCOMPARE(date(before["schedule"][0]["date"]).dayOfWeek(), 1);
        // An offset that is not a number is the current week.
        QCOMPARE(date(week(QStringLiteral("/api/schedule/week?offset=soon"))["week_info"]["monday"]), monday);
    }

    void keepAliveUntilTheClientAsksToClose() {
        auto server = start();
        QVERIFY(server);
        QNetworkAccessManager nam;
        const Answer first = send(nam, "GET", at(*server, QStringLiteral("/api/users/me")));
        const Answer second = send(nam, "POST", at(*server, QStringLiteral("/api/auth/refresh")), "{}");
        QCOMPARE(first.status, 200);
        QCOMPARE(second.status, 200);
        QCOMPARE(first.connection, QByteArray("keep-alive"));
        QCOMPARE(server->connectionsAccepted(), 1);
        QCOMPARE(server->handshakesCompleted(), 1);
        QCOMPARE(server->openConnections(), 1);
        auto got = server->received();
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].connectionId, got[1].connectionId);

        const Answer closing = send(nam, "GET", at(*server, QStringLiteral("/")), {}, {{"Connection", "close"}});
        QCOMPARE(closing.status, 200);
        QCOMPARE(closing.connection, QByteArray("close"));
        QVERIFY(spinUntil([&] { return server->openConnections() == 0; }));

        QCOMPARE(send(nam, "GET", at(*server, QStringLiteral("/"))).status, 200);
        QCOMPARE(server->connectionsAccepted(), 2);
        got = server->received();
        QCOMPARE(got[2].connectionId, got[1].connectionId);
        QVERIFY(got[3].connectionId != got[2].connectionId);
    }

    void delayedAnswerLeavesOtherConnectionsServed() {
        auto server = start();
        QVERIFY(server);
        const auto delay = 1500ms;
        server->script("GET", QStringLiteral("/api/slow"), ScriptedAnswer::json(200, Json{{"slow", true}}).after(delay));

        QNetworkAccessManager slowNam;
        QNetworkAccessManager fastNam;
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *slow = slowNam.get(request(at(*server, QStringLiteral("/api/slow"))));
        QVERIFY(spinUntil([&] { return server->count("GET", QStringLiteral("/api/slow")) == 1; }));
        const Answer fast = send(fastNam, "GET", at(*server, QStringLiteral("/api/users/me")));
        QCOMPARE(fast.status, 200);
        QVERIFY2(!slow->isFinished(), "the delayed answer came before its delay");

        const Answer a = finish(slow);
        QCOMPARE(a.error, QNetworkReply::NoError);
        QCOMPARE(a.body, QByteArray(R"({"slow":true})"));
        QVERIFY(clock.elapsed() >= delay.count() - 50);
    }

    void pipelinedRequestsAreAnsweredInOrder() {
        auto server = start();
        QVERIFY(server);
        server->script("GET", QStringLiteral("/first"), ScriptedAnswer::text(200, "first-body").after(300ms));
        server->script("GET", QStringLiteral("/second"), ScriptedAnswer::text(200, "second-body"));
        auto s = raw(*server);
        QVERIFY(s);
        s->write("GET /first HTTP/1.1\r\nHost: x\r\n\r\n"
                 "GET /second HTTP/1.1\r\nHost: x\r\n\r\n"
                 "GET /third HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        const QByteArray in = readUntil(*s, [](const QByteArray &b) { return b.contains("NOT_FOUND"); });
        const qsizetype first = in.indexOf("first-body");
        const qsizetype second = in.indexOf("second-body");
        const qsizetype third = in.indexOf("NOT_FOUND");
        QVERIFY2(first > 0 && first < second && second < third, in.constData());
        QCOMPARE(in.count("HTTP/1.1 "), 3);
        QVERIFY(spinUntil([&] { return s->state() == QAbstractSocket::UnconnectedState; }));
        QCOMPARE(server->received().size(), 3);
    }

    void requestsArriveInFragments_data() {
        QTest::addColumn<QList<QByteArray>>("fragments");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("continues"); // "100 Continue" expected before the answer

        QTest::newRow("content-length, byte by byte") << [] {
            QList<QByteArray> out;
            const QByteArray all = "POST /api/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 11\r\n\r\nhello world";
            for (char c : all)
                out << QByteArray(1, c);
            return out;
        }() << QByteArray("hello world") << false;
        QTest::newRow("chunked with extension and trailer")
            << QList<QByteArray>{"POST /api/echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=1\r\nhel",
                                 "lo\r\n6\r\n worl", "d\r\n0\r\nX-Trailer: t\r\n\r\n"}
            << QByteArray("hello world") << false;
        QTest::newRow("chunked upper-case hex")
            << QList<QByteArray>{"POST /api/echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n"}
            << QByteArray("0123456789") << false;
        QTest::newRow("expect 100-continue")
            << QList<QByteArray>{"POST /api/echo HTTP/1.1\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n", "data"}
            << QByteArray("data") << true;
        QTest::newRow("bare line feeds") << QList<QByteArray>{"POST /api/echo HTTP/1.1\nContent-Length: 2\n\nok"}
                                         << QByteArray("ok") << false;
    }

    void requestsArriveInFragments() {
        QFETCH(QList<QByteArray>, fragments);
        QFETCH(QByteArray, body);
        QFETCH(bool, continues);
        auto server = start();
        QVERIFY(server);
        server->route("POST", QStringLiteral("/api/echo"),
                      [](const ReceivedRequest &r) { return ScriptedAnswer::text(200, "echo:" + r.body); });
        auto s = raw(*server);
        QVERIFY(s);
        QByteArray in;
        for (const QByteArray &fragment : fragments) {
            s->write(fragment);
            QVERIFY(spinUntil([&] { return s->bytesToWrite() == 0 && s->encryptedBytesToWrite() == 0; }));
            pylo::test::drainEvents();
            if (continues && fragment == fragments.front()) {
                in += readUntil(*s, [](const QByteArray &b) { return b.contains("\r\n\r\n"); });
                QVERIFY2(in.startsWith("HTTP/1.1 100 Continue\r\n\r\n"), in.constData());
            }
        }
        in += readUntil(*s, [&](const QByteArray &b) { return b.contains("echo:" + body); });
        QVERIFY2(in.contains("HTTP/1.1 200 OK\r\n"), in.constData());
        QVERIFY2(in.endsWith("\r\n\r\necho:" + body), in.constData());
        QCOMPARE(server->received().size(), 1);
        QCOMPARE(server->received().front().body, body);
        QCOMPARE(server->bytesReceived(), [&] {
            qint64 n = 0;
            for (const auto &p : fragments)
                n += p.size();
            return n;
        }());
    }

    void garbageGetsBadRequest_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray ok = " HTTP/1.1\r\nHost: x\r\n\r\n";
        QTest::newRow("not http") << QByteArray("HELLO\r\n\r\n");
        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n");
        QTest::newRow("unknown version") << QByteArray("GET / HTTP/2.0\r\n\r\n");
        QTest::newRow("two spaces") << QByteArray("GET  / HTTP/1.1\r\n\r\n");
        QTest::newRow("relative target") << QByteArray("GET api" + ok);
        QTest::newRow("bad method") << QByteArray("G(T /" + ok);
        QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nHost x\r\n\r\n");
        QTest::newRow("header name with space") << QByteArray("GET / HTTP/1.1\r\nX Y: z\r\n\r\n");
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nX-A: b\r\n c\r\n\r\n");
        QTest::newRow("bad content length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\nab");
        QTest::newRow("conflicting content lengths")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab");
        QTest::newRow("length and chunked")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n");
        QTest::newRow("unknown transfer coding") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n");
        QTest::newRow("bad chunk size") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n");
        QTest::newRow("chunk without its line break")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nabc\r\n");
        QTest::newRow("oversized headers, never ended")
            << QByteArray("GET / HTTP/1.1\r\nX-Big: " + QByteArray(qsizetype(70) * 1024, 'a'));
        QTest::newRow("oversized headers, ended")
            << QByteArray("GET / HTTP/1.1\r\n" +
                          QByteArray("X-Many: 0123456789012345678901234567890123456789\r\n").repeated(1400) + "\r\n");
        QTest::newRow("binary noise") << [] {
            QByteArray b;
            for (int i = 0; i < 4096; ++i)
                b.append(char((i * 131 + 7) % 256));
            return b;
        }();
    }

    void garbageGetsBadRequest() {
        QFETCH(QByteArray, bytes);
        auto server = start();
        QVERIFY(server);
        auto s = raw(*server);
        QVERIFY(s);
        s->write(bytes);
        const QByteArray in = readUntil(*s, [](const QByteArray &) { return false; });
        QVERIFY2(in.startsWith("HTTP/1.1 400 Bad Request\r\n"), in.left(200).constData());
        QVERIFY(in.contains("Connection: close\r\n"));
        QVERIFY(in.contains("BAD_REQUEST"));
        QCOMPARE(s->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(server->received().isEmpty());

        QNetworkAccessManager nam;
        QCOMPARE(send(nam, "GET", at(*server, QStringLiteral("/"))).status, 200);
    }

    void tooLargeBodyIsRefused() {
        auto server = start();
        QVERIFY(server);
        auto s = raw(*server);
        QVERIFY(s);
        s->write("POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n");
        const QByteArray in = readUntil(*s, [](const QByteArray &) { return false; });
        QVERIFY2(in.startsWith("HTTP/1.1 413 "), in.constData());
        QVERIFY(server->received().isEmpty());
    }

    void neverAnswerStaysSilentUntilTheClientGoes() {
        auto server = start();
        QVERIFY(server);
        server->script("GET", QStringLiteral("/api/hang"), ScriptedAnswer::neverAnswer());
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(request(at(*server, QStringLiteral("/api/hang"))));
        QVERIFY(spinUntil([&] { return server->count("GET", QStringLiteral("/api/hang")) == 1; }));
        QTimer::singleShot(300ms, reply, &QNetworkReply::abort);
        const Answer a = finish(reply);
        QVERIFY(a.finished);
        QCOMPARE(a.error, QNetworkReply::OperationCanceledError);
        QCOMPARE(a.status, 0);
        QCOMPARE(server->count("GET", QStringLiteral("/api/hang")), 1);
        QVERIFY(spinUntil([&] { return server->openConnections() == 0; }));

        QNetworkAccessManager next;
        QCOMPARE(send(next, "GET", at(*server, QStringLiteral("/api/users/me"))).status, 200);
    }

    void neverAnswerHoldsLaterRequestsAndEndsOnClose() {
        auto server = start();
        QVERIFY(server);
        server->script("GET", QStringLiteral("/hang"), ScriptedAnswer::neverAnswer());
        auto s = raw(*server);
        QVERIFY(s);
        s->write("GET /hang HTTP/1.1\r\n\r\nGET / HTTP/1.1\r\n\r\n");
        QVERIFY(spinUntil([&] { return server->received().size() == 2; }));
        pylo::test::drainEvents();
        QCOMPARE(s->bytesAvailable(), 0);
        QCOMPARE(s->state(), QAbstractSocket::ConnectedState);

        server->closeConnections();
        QVERIFY(spinUntil([&] { return s->state() == QAbstractSocket::UnconnectedState; }));
        QVERIFY(s->readAll().isEmpty());
        QCOMPARE(server->openConnections(), 0);
    }

    // A fixture set answers before the sample data, from its own files first; {{base}} in a
    // body becomes the stand-in's address; a set that is not there fails the start. A set's route
    // also answers ahead of a handler that serves its path from state, and a request its "when"
    // does not fit goes on to the handler; a route may generate its body.
    void fixtureSets() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("sets/odd/routes.d")) && root.mkpath(QStringLiteral("sets/odd/data")));
        const auto write = [&](const QString &name, const QByteArray &text) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write(QStringLiteral("routes.json"), R"([{"method": "GET", "path": "/a", "body": {"by": "main"}},
            {"method": "GET", "path": "/b", "file": "shared.json"}])");
        write(QStringLiteral("shared.json"), R"({"by": "shared"})");
        write(QStringLiteral("sets/odd/routes.d/pictures.json"), R"([{"method": "GET", "path": "/a", "file": "data/a.json"},
            {"method": "GET", "path": "/c", "file": "shared.json"}])");
        write(QStringLiteral("sets/odd/routes.d/bodies.json"), R"([
            {"method": "GET", "path": "/state", "when": {"headers": {"x-who": "odd"}}, "body": {"by": "odd"}},
            {"method": "GET", "path": "/state/:id", "generate": {"kind": "nested_json", "depth": 3}}])");
        write(QStringLiteral("sets/odd/data/a.json"), R"({"by": "odd", "at": "{{base}}/p.png"})");
        StandinServer::Options o;
        o.tls = false;
        o.fixturesDir = dir.path();
        o.fixtureSets = {QStringLiteral("odd")};
        {
            StandinServer server(o);
            const auto fromState = [](const ReceivedRequest &) { return ScriptedAnswer::json(200, Json{{"by", "state"}}); };
            server.route("GET", QStringLiteral("/state"), fromState);
            server.route("GET", QStringLiteral("/state/:id"), fromState);
            QVERIFY2(server.listen(), qPrintable(server.errorString()));
            QNetworkAccessManager nam;
            COMPARE_JSON(send(nam, "GET", at(server, QStringLiteral("/a"))).json(),
                         (Json{{"by", "odd"}, {"at", server.baseUrl().toString().toStdString() + "/p.png"}}));
            COMPARE_JSON(send(nam, "GET", at(server, QStringLiteral("/b"))).json(), (Json{{"by", "shared"}}));
            COMPARE_JSON(send(nam, "GET", at(server, QStringLiteral("/c"))).json(), (Json{{"by", "shared"}}));
            COMPARE_JSON(send(nam, "GET", at(server, QStringLiteral("/state")), {}, {{"X-Who", "odd"}}).json(),
                         (Json{{"by", "odd"}}));
            COMPARE_JSON(send(nam, "GET", at(server, QStringLiteral("/state"))).json(), (Json{{"by", "state"}}));
            const Answer generated = send(nam, "GET", at(server, QStringLiteral("/state/1")));
            QCOMPARE(generated.body, QByteArray(R"({"items":[],"nested":[[[]]]})"));
            QCOMPARE(generated.contentType, QByteArray("application/json"));
            // A script still goes first.
            server.script("GET", QStringLiteral("/state/1"), ScriptedAnswer::json(200, Json{{"by", "script"}}));
            COMPARE_JSON(send(nam, "GET", at(server, QStringLiteral("/state/1"))).json(), (Json{{"by", "script"}}));
        }
        // A route with a description that makes no body, or with two bodies, fails the start.
        for (const QByteArray &route :
             {QByteArray(R"({"method": "GET", "path": "/g", "generate": {"kind": "zip_bomb"}})"),
              QByteArray(
                  R"({"method": "GET", "path": "/g", "body": {}, "generate": {"kind": "nested_json", "depth": 3}})")}) {
            write(QStringLiteral("sets/odd/routes.d/bodies.json"), '[' + route + ']');
            StandinServer bad(o);
            QVERIFY2(!bad.listen(), route.constData());
            QVERIFY2(bad.errorString().contains(QStringLiteral("bodies.json")), qPrintable(bad.errorString()));
        }
        o.fixtureSets = {QStringLiteral("missing")};
        StandinServer none(o);
        QVERIFY(!none.listen());
        QVERIFY2(none.errorString().contains(QStringLiteral("missing")), qPrintable(none.errorString()));
        // The tree's own hostile set loads over the sample data, its generated bodies with it.
        StandinServer::Options hostile;
        hostile.tls = false;
        hostile.fixtureSets = {QStringLiteral("hostile")};
        StandinServer real(hostile);
        QVERIFY2(real.listen(), qPrintable(real.errorString()));
        QNetworkAccessManager nam;
        const Answer longArticle = send(nam, "GET", at(real, QStringLiteral("/api/collections/site_news/records/h8")));
        QCOMPARE(longArticle.status, 200);
        QVERIFY(longArticle.body.size() > qsizetype(20) * 1024 * 1024);
    }

    // A streamed answer never ends: the client gets far more than the body, with no length, and
    // the stand-in forgets the connection once the client leaves. Over TLS the stand-in must wait
    // for its encrypted bytes to leave before it writes more, or the stream piles up in its own
    // buffer and never reaches the client.
    void streamForeverUntilTheClientGoes_data() {
        QTest::addColumn<bool>("tls");
        QTest::newRow("over TLS") << true;
        QTest::newRow("plain") << false;
    }
    void streamForeverUntilTheClientGoes() {
        QFETCH(bool, tls);
        auto server = start(tls);
        QVERIFY(server);
        server->script("GET", QStringLiteral("/forever.png"),
                       ScriptedAnswer::streamForever(QByteArray(1000, 'x'), "image/png"));
        std::unique_ptr<QSslSocket> s;
        if (tls) {
            s = raw(*server);
        } else {
            s = std::make_unique<QSslSocket>();
            s->connectToHost(QStringLiteral("127.0.0.1"), server->port());
            if (!s->waitForConnected(10000))
                s.reset();
        }
        QVERIFY(s);
        s->write("GET /forever.png HTTP/1.1\r\n\r\n");
        constexpr qsizetype kEnough = qsizetype(5) * 1024 * 1024;
        const QByteArray in = readUntil(*s, [](const QByteArray &got) { return got.size() > kEnough; });
        QVERIFY(in.size() > kEnough);
        QCOMPARE(s->state(), QAbstractSocket::ConnectedState);
        const QByteArray head = in.left(in.indexOf("\r\n\r\n"));
        QVERIFY(head.startsWith("HTTP/1.1 200"));
        QVERIFY(!head.toLower().contains("content-length"));
        QVERIFY(head.toLower().contains("content-type: image/png"));
        s->abort();
        QVERIFY(spinUntil([&] { return server->openConnections() == 0; }));
    }

    // A trickled answer promises its whole body in the head and then sends it a byte at a time,
    // each after the pause it was given, and closes the connection after the last one: a host
    // that keeps a client busy without ever being late with its next byte. A route file names it
    // like a control request does.
    void aTrickleSendsABodyOneByteAtATime_data() {
        QTest::addColumn<bool>("fromRouteFile");
        QTest::newRow("scripted") << false;
        QTest::newRow("a route of a fixture file") << true;
    }
    void aTrickleSendsABodyOneByteAtATime() {
        QFETCH(bool, fromRouteFile);
        const QByteArray body = R"({"a":1})";
        QTemporaryDir dir;
        StandinServer::Options o;
        o.tls = false;
        if (fromRouteFile) {
            QFile routes(dir.filePath(QStringLiteral("routes.json")));
            QVERIFY(routes.open(QIODevice::WriteOnly));
            routes.write(R"([{"method": "GET", "path": "/slow", "body": {"a": 1}, "action": "trickle", "delay_ms": 250}])");
            routes.close();
            o.fixturesDir = dir.path();
        }
        StandinServer server(o);
        QVERIFY2(server.listen(), qPrintable(server.errorString()));
        if (!fromRouteFile)
            server.script("GET", QStringLiteral("/slow"), ScriptedAnswer::trickle(body, "application/json", 250ms));
        QSslSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(s.waitForConnected(10000));
        s.write("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray in = readUntil(s, [](const QByteArray &got) { return got.contains("\r\n\r\n"); });
        const qsizetype headEnd = in.indexOf("\r\n\r\n");
        QVERIFY(headEnd > 0);
        const QByteArray head = in.left(headEnd).toLower();
        QVERIFY(head.startsWith("http/1.1 200"));
        QVERIFY(head.contains("content-length: " + QByteArray::number(body.size())));
        // The first byte comes alone: the rest is still on its way.
        if (in.size() == headEnd + 4)
            in += readUntil(s, [](const QByteArray &got) { return !got.isEmpty(); });
        QVERIFY(in.size() > headEnd + 4);
        QVERIFY(in.size() - headEnd - 4 < body.size());
        in += readUntil(s, [](const QByteArray &) { return false; });
        QCOMPARE(in.mid(headEnd + 4), body);
        QCOMPARE(s.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(spinUntil([&] { return server.openConnections() == 0; }));
    }

    void dropClosesWithoutAnswer() {
        auto server = start();
        QVERIFY(server);
        // The access manager resends a request whose connection closed early, so every try drops.
        server->script("POST", QStringLiteral("/api/drop"), ScriptedAnswer::dropConnection(), -1);
        QNetworkAccessManager nam;
        const Answer a = send(nam, "POST", at(*server, QStringLiteral("/api/drop")), "{}");
        QCOMPARE(a.error, QNetworkReply::RemoteHostClosedError);
        QCOMPARE(a.status, 0);
        QVERIFY(server->count("POST", QStringLiteral("/api/drop")) >= 1);

        auto s = raw(*server);
        QVERIFY(s);
        s->write("POST /api/drop HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
        const QByteArray in = readUntil(*s, [](const QByteArray &) { return false; });
        QVERIFY(in.isEmpty());
        QCOMPARE(s->state(), QAbstractSocket::UnconnectedState);

        server->clearScripts();
        QCOMPARE(send(nam, "POST", at(*server, QStringLiteral("/api/auth/login")), "{}").status, 200);
    }

    void handshakeWithoutRequestLeavesNoBytes_data() {
        QTest::addColumn<bool>("clientConnectedBefore");
        QTest::newRow("new client") << false;
        // A client that could resume its earlier session must still make the server finish first.
        QTest::newRow("client with an earlier session") << true;
    }

    void handshakeWithoutRequestLeavesNoBytes() {
        QFETCH(bool, clientConnectedBefore);
        auto server = start();
        QVERIFY(server);
        QNetworkAccessManager nam;
        if (clientConnectedBefore) {
            QCOMPARE(send(nam, "GET", at(*server, QStringLiteral("/"))).status, 200);
            server->closeConnections();
            QVERIFY(spinUntil([&] { return server->openConnections() == 0; }));
            nam.clearConnectionCache();
            server->clearReceived();
        }
        const int before = server->handshakesCompleted();
        const int acceptedBefore = server->connectionsAccepted();
        const qint64 bytesBefore = server->bytesReceived();
        QNetworkReply *reply = nam.get(request(at(*server, QStringLiteral("/api/users/me"))));
        QObject::connect(
            reply, &QNetworkReply::encrypted, reply, [reply] { reply->abort(); }, Qt::DirectConnection);
        const Answer a = finish(reply);
        QCOMPARE(a.error, QNetworkReply::OperationCanceledError);
        QVERIFY(spinUntil([&] { return server->handshakesCompleted() == before + 1 && server->openConnections() == 0; }));
        QCOMPARE(server->connectionsAccepted(), acceptedBefore + 1);
        QCOMPARE(server->bytesReceived(), bytesBefore);
        QVERIFY(server->received().isEmpty());

        QNetworkAccessManager other;
        QCOMPARE(send(other, "GET", at(*server, QStringLiteral("/"))).status, 200);
        QVERIFY(server->bytesReceived() > bytesBefore);
        QCOMPARE(server->handshakesCompleted(), before + 2);
    }

    void plainHttpWithoutTls() {
        auto server = start(false);
        QVERIFY(server);
        QCOMPARE(server->baseUrl().scheme(), QStringLiteral("http"));
        QCOMPARE(server->baseUrl().host(), QStringLiteral("127.0.0.1"));
        QNetworkAccessManager nam;
        const Answer a = send(nam, "POST", at(*server, QStringLiteral("/api/auth/login")), "{}");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json().value("access_token", std::string()), std::string("standin-access-1"));
        QCOMPARE(server->connectionsAccepted(), 1);
        QCOMPARE(server->handshakesCompleted(), 0);
    }

    void controlRoutes() {
        auto server = start(true, true);
        QVERIFY(server);
        QNetworkAccessManager nam;
        const QUrl scriptUrl = at(*server, QStringLiteral("/__standin/script"));
        const Answer scripted = send(
            nam, "POST", scriptUrl,
            R"({"method":"GET","path":"/api/items/:id","status":202,"text":"готово","content_type":"text/plain; charset=utf-8","delay_ms":10,"times":2})");
        QCOMPARE(scripted.status, 200);
        QCOMPARE(send(nam, "POST", scriptUrl, R"({"method":"GET"})").status, 400);
        QCOMPARE(send(nam, "POST", scriptUrl, R"({"method":"GET","path":"/x","action":"explode"})").status, 400);
        QCOMPARE(send(nam, "POST", scriptUrl, R"({"method":"GET","path":"/drop","action":"drop","times":-1})").status, 200);

        for (int i = 0; i < 2; ++i) {
            const Answer a =
                send(nam, "GET", at(*server, QStringLiteral("/api/items/%1?q=%D1%8F").arg(i)), {}, {{"X-Tag", "t"}});
            QCOMPARE(a.status, 202);
            QCOMPARE(QString::fromUtf8(a.body), QStringLiteral("готово"));
            QCOMPARE(a.contentType, QByteArray("text/plain; charset=utf-8"));
        }
        QCOMPARE(send(nam, "GET", at(*server, QStringLiteral("/api/items/3"))).status, 404);
        QCOMPARE(send(nam, "GET", at(*server, QStringLiteral("/drop"))).error, QNetworkReply::RemoteHostClosedError);

        const Json got = send(nam, "GET", at(*server, QStringLiteral("/__standin/received"))).json();
        QVERIFY(got.is_array());
        QVERIFY(got.size() >= 4);
        COMPARE_JSON(got[0]["method"], Json("GET"));
        COMPARE_JSON(got[0]["path"], Json("/api/items/0"));
        COMPARE_JSON(got[0]["query"], (Json{{"q", "я"}}));
        COMPARE_JSON(got[0]["headers"]["x-tag"], Json("t"));
        COMPARE_JSON(got[0]["body"], Json(""));
        COMPARE_JSON(got[2]["path"], Json("/api/items/3"));
        for (const Json &r : got)
            QVERIFY(!r["path"].get<std::string>().starts_with("/__standin/"));
        QCOMPARE(server->received().size(), int(got.size()));

        QCOMPARE(send(nam, "POST", at(*server, QStringLiteral("/__standin/reset")), "{}").status, 200);
        QVERIFY(server->received().isEmpty());
        QCOMPARE(send(nam, "GET", at(*server, QStringLiteral("/drop"))).status, 404);
    }

    void controlRoutesAreOffByDefault() {
        auto server = start();
        QVERIFY(server);
        QNetworkAccessManager nam;
        QCOMPARE(send(nam, "POST", at(*server, QStringLiteral("/__standin/reset")), "{}").status, 404);
        QCOMPARE(server->count("POST", QStringLiteral("/__standin/reset")), 1);
    }

    void listenFailures_data() {
        QTest::addColumn<QString>("cert");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("routes"); // routes.json of a private fixtures directory; empty: default
        QTest::addColumn<bool>("takenPort");

        const QString cert = certFile(QStringLiteral("server.pem"));
        const QString key = certFile(QStringLiteral("server.key"));
        QTest::newRow("missing certificate") << certFile(QStringLiteral("nope.pem")) << key << QByteArray() << false;
        QTest::newRow("key is a certificate") << cert << cert << QByteArray() << false;
        QTest::newRow("routes not an array") << cert << key << QByteArray(R"({"method":"GET"})") << false;
        QTest::newRow("route without path") << cert << key << QByteArray(R"([{"method":"GET"}])") << false;
        QTest::newRow("when not an object")
            << cert << key << QByteArray(R"([{"method":"GET","path":"/","when":[1]}])") << false;
        QTest::newRow("when with an unknown condition")
            << cert << key << QByteArray(R"([{"method":"GET","path":"/","when":{"cookies":{"a":"1"}}}])") << false;
        QTest::newRow("when query not a string")
            << cert << key << QByteArray(R"([{"method":"GET","path":"/","when":{"query":{"offset":1}}}])") << false;
        QTest::newRow("when json not an object")
            << cert << key << QByteArray(R"([{"method":"GET","path":"/","when":{"json":["a"]}}])") << false;
        QTest::newRow("when header not a string")
            << cert << key << QByteArray(R"([{"method":"GET","path":"/","when":{"headers":{"x-a":1}}}])") << false;
        QTest::newRow("route file missing")
            << cert << key << QByteArray(R"([{"method":"GET","path":"/","file":"no.json"}])") << false;
        QTest::newRow("port taken") << cert << key << QByteArray() << true;
    }

    void listenFailures() {
        QFETCH(QString, cert);
        QFETCH(QString, key);
        QFETCH(QByteArray, routes);
        QFETCH(bool, takenPort);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        StandinServer::Options o;
        o.certificateFile = cert;
        o.keyFile = key;
        if (!routes.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("routes.json")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(routes);
            f.close();
            o.fixturesDir = dir.path();
        }
        std::unique_ptr<StandinServer> holder;
        if (takenPort) {
            holder = start();
            QVERIFY(holder);
            o.port = holder->port();
        }
        StandinServer server(o);
        QVERIFY(!server.listen());
        QVERIFY(!server.errorString().isEmpty());
    }

    void executableServesUntilSignalled_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<int>("signal");
        QTest::newRow("https, SIGTERM") << true << int(SIGTERM);
        QTest::newRow("http, SIGINT") << false << int(SIGINT);
    }

    void executableServesUntilSignalled() {
#ifndef PYLO_STANDIN_EXECUTABLE
        QSKIP("built without the stand-in executable");
#else
        QFETCH(bool, tls);
        QFETCH(int, signal);
        QProcess process;
        QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--control")};
        if (tls)
            args << QStringLiteral("--cert") << certFile(QStringLiteral("server.pem")) << QStringLiteral("--key")
                 << certFile(QStringLiteral("server.key"));
        else
            args << QStringLiteral("--no-tls");
        process.start(QStringLiteral(PYLO_STANDIN_EXECUTABLE), args);
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
        QByteArray out;
        QVERIFY(spinUntil([&] {
            out += process.readAllStandardOutput();
            return out.contains('\n') || process.state() == QProcess::NotRunning;
        }));
        const auto match =
            QRegularExpression(QStringLiteral("^standin_server listening on (https?://127\\.0\\.0\\.1:\\d+)\n$"))
                .match(QString::fromUtf8(out));
        QVERIFY2(match.hasMatch(), out.constData());
        const QString base = match.captured(1);
        QCOMPARE(base.startsWith(QLatin1String("https:")), tls);

        QNetworkAccessManager nam;
        QCOMPARE(send(nam, "POST", QUrl(base + QStringLiteral("/__standin/script")),
                      R"({"method":"GET","path":"/api/ping","body":{"pong":1}})")
                     .status,
                 200);
        const Answer a = send(nam, "GET", QUrl(base + QStringLiteral("/api/ping?x=1")));
        QCOMPARE(a.body, QByteArray(R"({"pong":1})"));
        const Json got = send(nam, "GET", QUrl(base + QStringLiteral("/__standin/received"))).json();
        QVERIFY(got.is_array() && got.size() == 1);
        COMPARE_JSON(got[0]["query"], (Json{{"x", "1"}}));
        QCOMPARE(send(nam, "GET", QUrl(base + QStringLiteral("/api/users/me"))).status, 200);

        QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
        QVERIFY(spinUntil([&] { return process.state() == QProcess::NotRunning; }));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
#endif
    }

    void closingAndDestroyingWithOpenConnections() {
        auto server = start();
        QVERIFY(server);
        server->script("GET", QStringLiteral("/slow"), ScriptedAnswer::text(200, "late").after(200ms), -1);
        server->script("GET", QStringLiteral("/hang"), ScriptedAnswer::neverAnswer(), -1);
        std::vector<std::unique_ptr<QSslSocket>> clients;
        for (const char *path : {"/slow", "/hang", "/"}) {
            auto s = raw(*server);
            QVERIFY(s);
            s->write(QByteArray("GET ") + path + " HTTP/1.1\r\n\r\nGET / HTTP/1.1\r\n\r\n");
            clients.push_back(std::move(s));
        }
        QVERIFY(spinUntil([&] { return server->received().size() == 6; }));
        server.reset(); // with a delayed answer still due
        for (auto &s : clients)
            QVERIFY(spinUntil([&] { return s->state() == QAbstractSocket::UnconnectedState; }));
        QTest::qWait(300); // the delayed answer's time passes without a server
    }
};

QTEST_GUILESS_MAIN(TestStandinServer)
#include "tst_standin_server.moc"
