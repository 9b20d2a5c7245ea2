// The API client's certificate pinning: no request byte leaves on an unchecked connection, a reused
// connection is checked too, plain HTTP is refused, and the certificate decisions.
#include <QNetworkAccessManager>
#include <QSslSocket>
#include <QtTest>

#include <atomic>

#include "api_client_test_support.h"
#include "log_capture.h"

using namespace pylo::test::api;

class ApiClientPinningTest : public ApiClientSuite {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_certs.isValid(), "the generate_test_certs fixture must run first"); }
    void init() { startStand(); }
    void cleanup() { stopStand(); }

    void wrongPinSendsNoRequestByte() {
        m_store->access = QStringLiteral("secret-access-token");
        auto client = makeClient(m_certs.otherPin());
        pylo::test::LogCapture logs;
        const Outcome o = capture(client->post(QStringLiteral("/api/auth/login"), Json{{"password", "hunter2"}}, true));
        QCOMPARE(o.type, QStringLiteral("ServerException"));
        QCOMPARE(o.message, QStringLiteral("Ошибка сети при выполнении запроса: Сертификат сервера не прошёл проверку"));
        QVERIFY(m_server->handshakesCompleted() >= 1);
        QCOMPARE(m_server->bytesReceived(), 0);
        QVERIFY(m_server->received().isEmpty());
        QCOMPARE(logs.count(QStringLiteral("Security Error: Invalid certificate fingerprint: ") + m_certs.serverPin() +
                            QStringLiteral(" for host: 127.0.0.1")),
                 1);
    }

    void pinnedRequestNeverRidesAnUncheckedConnection_data() {
        QTest::addColumn<bool>("rightPin");
        QTest::newRow("wrong pin") << false;
        QTest::newRow("right pin") << true;
    }

    void pinnedRequestNeverRidesAnUncheckedConnection() {
        // An unpinned client (a connectivity probe, an update check) leaves a kept-alive
        // connection in the shared access manager. A pinned request to the same host must open
        // its own connection and have its pin judged at that handshake: on the unchecked one its
        // bearer token would leave before anything was checked.
        QFETCH(bool, rightPin);
        QNetworkAccessManager nam;
        HttpClientOptions plain;
        plain.baseUrl = m_server->baseUrl();
        plain.extraCaCertificates = m_certs.ca();
        HttpClient unpinned(&nam, plain);
        m_server->script("GET", "/api/a", ScriptedAnswer::json(200, {{"a", 1}}));
        QVERIFY(await(unpinned.fetch(unpinned.newRequest("GET", QStringLiteral("/api/a")))).json());
        QCOMPARE(m_server->openConnections(), 1);
        const qint64 before = m_server->bytesReceived();

        HttpClientOptions pinned = plain;
        pinned.security = pylo::test::pinnedTo(rightPin ? m_certs.serverPin() : m_certs.otherPin());
        HttpClient strict(&nam, pinned);
        m_server->script("GET", "/api/b", ScriptedAnswer::json(200, {{"b", 1}}));
        HttpRequest request = strict.newRequest("GET", QStringLiteral("/api/b"));
        request.setHeader("authorization", "Bearer pinned-secret");
        std::optional<TransportErrorKind> kind;
        try {
            QVERIFY(await(strict.fetch(std::move(request))).json());
        } catch (const TransportError &e) {
            kind = e.kind();
        }
        if (rightPin) {
            QCOMPARE(kind, std::nullopt);
            QCOMPARE(countWithBearer(*m_server, QStringLiteral("/api/b"), "pinned-secret"), 1);
        } else {
            QCOMPARE(kind, std::optional(TransportErrorKind::BadCertificate));
            QCOMPARE(m_server->bytesReceived(), before);
            QCOMPARE(m_server->count("GET", QStringLiteral("/api/b")), 0);
        }
        QCOMPARE(m_server->connectionsAccepted(), 2);
        QCOMPARE(m_server->handshakesCompleted(), 2);
    }

    void reusedConnectionIsCheckedToo() {
        // Pinned clients share their connections with one another, and two clients may pin
        // different certificates: the one that reuses a connection the other opened still
        // refuses the peer, at the answer, since no handshake judged it.
        QNetworkAccessManager nam;
        HttpClientOptions first;
        first.baseUrl = m_server->baseUrl();
        first.extraCaCertificates = m_certs.ca();
        first.security = pylo::test::pinnedTo(m_certs.serverPin());
        HttpClient trusting(&nam, first);
        m_server->script("GET", "/api/a", ScriptedAnswer::json(200, {{"a", 1}}));
        QVERIFY(await(trusting.fetch(trusting.newRequest("GET", QStringLiteral("/api/a")))).json());

        HttpClientOptions second = first;
        second.security = pylo::test::pinnedTo(m_certs.otherPin());
        HttpClient strict(&nam, second);
        m_server->script("GET", "/api/b", ScriptedAnswer::json(200, {{"b", 1}}));
        std::optional<TransportErrorKind> kind;
        try {
            await(strict.fetch(strict.newRequest("GET", QStringLiteral("/api/b"))));
        } catch (const TransportError &e) {
            kind = e.kind();
        }
        QCOMPARE(kind, std::optional(TransportErrorKind::BadCertificate));
        // Only one connection was made: the refusal came from the check of the answer on the
        // reused connection, not from a handshake of a new one.
        QCOMPARE(m_server->connectionsAccepted(), 1);
        QCOMPARE(m_server->handshakesCompleted(), 1);
    }

    void plainHttpIsRefusedByPinnedClient() {
        StandinServer::Options o;
        o.tls = false;
        StandinServer plainServer(o);
        QVERIFY(plainServer.listen());
        auto options = clientOptions(m_certs.serverPin());
        options.baseUrl = plainServer.baseUrl();
        PyloApiClientImpl client(m_store, options);
        const Outcome out = capture(client.get(QStringLiteral("/")));
        QCOMPARE(out.message, QStringLiteral("Ошибка сети при выполнении запроса: Соединение без TLS запрещено"));
        QCOMPARE(plainServer.connectionsAccepted(), 0);
    }

    void certificateDecisions_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("cert"); // 0 none, 1 server, 2 other, 3 unreadable
        QTest::addColumn<bool>("approved");
        QTest::newRow("api host, pinned") << "api.pylo.example" << 1 << true;
        QTest::newRow("api host, other certificate") << "api.pylo.example" << 2 << false;
        QTest::newRow("api host, unreadable") << "api.pylo.example" << 3 << false;
        QTest::newRow("no certificate") << "pylo.example" << 0 << false;
        QTest::newRow("product domain") << "pylo.example" << 2 << true;
        QTest::newRow("subdomain") << "site.pylo.example" << 2 << true;
        QTest::newRow("suffix without dot") << "evilpylo.example" << 2 << false;
        QTest::newRow("other host") << "example.org" << 1 << false;
    }

    void certificateDecisions() {
        QFETCH(QString, host);
        QFETCH(int, cert);
        QFETCH(bool, approved);
        const TransportSecurity security(QStringLiteral("API.pylo.example"), {m_certs.serverPin()},
                                         QStringLiteral("pylo.example"));
        std::optional<QSslCertificate> c;
        if (cert == 1)
            c = QSslCertificate::fromPath(m_certs.serverCert()).value(0);
        else if (cert == 2)
            c = QSslCertificate::fromPath(m_certs.otherCert()).value(0);
        else if (cert == 3)
            c = QSslCertificate();
        QCOMPARE(security.approve(c, host), approved);
    }
};

QTEST_GUILESS_MAIN(ApiClientPinningTest)
#include "tst_api_client_pinning.moc"
