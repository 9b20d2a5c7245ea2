// When the API client repeats a call: dropped and refused connections, slow answers (only idempotent
// requests are repeated) and calls that ask for no repeat.
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <atomic>

#include "api_client_test_support.h"
#include "log_capture.h"

using namespace pylo::test::api;

// Checks how often a call is sent when the connection fails or no answer comes, and which error
// the caller finally gets. The limit is two repeats after the first send. Connection failures are
// counted by log lines and timeouts by the requests the server received. Tests that need short
// time limits or another address change the options first and build their own client from them.
class ApiClientRetriesTest : public ApiClientSuite {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_certs.isValid(), "the generate_test_certs fixture must run first"); }
    void init() { startStand(); }
    void cleanup() { stopStand(); }

    // Three attempts fail: the first two each log a failure and announce a repeat, the third logs
    // that the retries are used up.
    void droppedConnectionIsRetriedThenNetworkTimeout() {
        // Qt itself sends an idempotent request again on a connection that closed before any
        // answer, so only our own attempts are counted, by their log lines.
        pylo::test::LogCapture logs;
        // The -1 keeps this answer in force for every further request, so no attempt finds the
        // script empty.
        m_server->script("GET", "/api/flaky", ScriptedAnswer::dropConnection(), -1);
        auto client = makeClient();
        const Outcome o = capture(client->get(QStringLiteral("/api/flaky")));
        QCOMPARE(o.type, QStringLiteral("NetworkTimeoutException"));
        QCOMPARE(o.message, QStringLiteral("Нет сетевого подключения или сервер недоступен"));
        QCOMPARE(logs.count(
                     QStringLiteral("RetryInterceptor: [connectionError] GET /api/flaky failed (NetworkTimeoutException: ")),
                 2);
        QCOMPARE(logs.count(QStringLiteral("Retrying attempt 1/2")), 1);
        QCOMPARE(logs.count(QStringLiteral("Retrying attempt 2/2")), 1);
        QCOMPARE(logs.count(QStringLiteral("all 2 retries exhausted. Giving up.")), 1);
    }

    void refusedConnectionEndsAsNetworkTimeout() {
        QTcpServer closed;
        // No port is given, so the system picks a free one.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read before closing, because a closed QTcpServer reports port 0.
        const quint16 port = closed.serverPort();
        closed.close(); // nothing listens there now
        auto options = clientOptions(m_certs.serverPin());
        options.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port));
        PyloApiClientImpl client(m_store, options);
        pylo::test::LogCapture logs;
        // A POST that never left may be sent again safely.
        const Outcome o = capture(client.post(QStringLiteral("/api/admin/broadcast"), Json{{"title", "t"}}));
        QCOMPARE(o.type, QStringLiteral("NetworkTimeoutException"));
        QCOMPARE(o.message, QStringLiteral("Нет сетевого подключения или сервер недоступен"));
        // Two failure lines mean the POST was repeated twice, unlike the POST in the slow-answer
        // table, which is sent once.
        QCOMPARE(logs.count(QStringLiteral("RetryInterceptor: [connectionError] POST /api/admin/broadcast failed")), 2);
        QCOMPARE(logs.count(QStringLiteral("retries exhausted")), 1);
    }

    // The expected 3 is the first send plus two repeats. A request that timed out may already have
    // taken effect on the server, so POST and PATCH stay at 1.
    void slowAnswersRepeatOnlyIdempotentRequests_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("sends");
        QTest::newRow("GET is repeated") << QByteArray("GET") << 3;
        QTest::newRow("DELETE is repeated") << QByteArray("DELETE") << 3;
        QTest::newRow("POST is not") << QByteArray("POST") << 1;
        QTest::newRow("PATCH is not") << QByteArray("PATCH") << 1;
    }

    void slowAnswersRepeatOnlyIdempotentRequests() {
        QFETCH(QByteArray, method);
        QFETCH(int, sends);
        auto options = clientOptions(m_certs.serverPin());
        // Three attempts of 300 ms each keep the repeated rows short.
        options.timeouts = {2s, 2s, 300ms};
        PyloApiClientImpl client(m_store, options);
        m_server->script(method, "/api/admin/news", ScriptedAnswer::neverAnswer(), -1);
        const QString path = QStringLiteral("/api/admin/news");
        // PATCH is the fallback of this chain, so a row with a new method needs a branch of its
        // own here.
        QCoro::Task<Json> task = method == "GET"      ? client.get(path)
                                 : method == "DELETE" ? client.del(path)
                                 : method == "POST"   ? client.post(path, Json{{"title", "Новость"}})
                                                      : client.patch(path, Json{{"title", "Новость"}});
        const Outcome o = capture(std::move(task));
        QCOMPARE(o.type, QStringLiteral("NetworkTimeoutException"));
        QCOMPARE(o.message, QStringLiteral("Время ожидания запроса истекло"));
        QCOMPARE(m_server->count(method, path), sends);
    }

    // The same silent GET that the table sends three times goes out once when the last argument is
    // true.
    void skipRetrySendsOnce() {
        // Kept in force without end, so an unwanted repeat would be counted too.
        m_server->script("GET", "/api/once", ScriptedAnswer::neverAnswer(), -1);
        auto options = clientOptions(m_certs.serverPin());
        options.timeouts = {2s, 2s, 300ms};
        auto client = std::make_unique<PyloApiClientImpl>(m_store, options);
        const Outcome o = capture(client->get(QStringLiteral("/api/once"), {}, false, true));
        QCOMPARE(o.type, QStringLiteral("NetworkTimeoutException"));
        QCOMPARE(m_server->count("GET", "/api/once"), 1);
    }
};

QTEST_GUILESS_MAIN(ApiClientRetriesTest)
#include "tst_api_client_retries.moc"
