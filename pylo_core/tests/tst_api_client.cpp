// The authenticated API client against the stand-in server over real HTTPS on 127.0.0.1: requests and
// their answers, what a sink takes, bounded and endless bodies, the send limit, timing records and
// what ends with the client. Refresh, retries and pinning have suites of their own.
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>

#include "api_client_test_support.h"
#include "log_capture.h"
#include "network/analytics_interceptor.h"
#include "network/error_interceptor.h"

using namespace pylo::test::api;

namespace {

// A plain HTTP server that takes in request bytes at a fixed pace (one slice per timer tick, with
// its socket's read buffer capped so the sender really waits) and answers "{}" to each whole
// request. Connections are kept open for the next request.
class SlowReader final : public QObject {
public:
    explicit SlowReader(qint64 slice) : m_slice(slice) {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                s->setReadBufferSize(m_slice);
                m_buffers[s];
                ++accepted;
            }
        });
        QObject::connect(&m_tick, &QTimer::timeout, this, [this] { take(); });
        m_tick.start(5);
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    int accepted = 0;
    int answered = 0;

private:
    void take() {
        for (auto &[socket, buffer] : m_buffers) {
            buffer += socket->read(m_slice);
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                continue;
            qint64 length = 0;
            for (const QByteArray &line : buffer.left(headerEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            const qint64 whole = headerEnd + 4 + length;
            if (buffer.size() < whole)
                continue;
            buffer.remove(0, whole);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
            ++answered;
        }
    }

    QTcpServer m_server;
    QTimer m_tick;
    qint64 m_slice;
    std::map<QTcpSocket *, QByteArray> m_buffers;
};

// One endless answer over TLS, served from a thread of its own as fast as the client's side of
// the connection takes it, counting the body bytes that went into the connection. TLS, as every
// server of the product speaks it: Qt reads a plain connection unbuffered, and a network thread
// that finds an answer coming in before its read limit reached it can then stay in one read loop
// for as long as the sender keeps up, never taking the limit (a loopback server under load does).
class EndlessAnswer final : public QThread {
public:
    explicit EndlessAnswer(pylo::test::TestCerts certs) : m_certs(std::move(certs)) {}
    std::atomic<qint64> written{0};
    std::atomic<bool> stop{false};

    ~EndlessAnswer() override {
        stop = true;
        wait();
    }
    // Starts the thread and answers the address it listens on.
    QUrl open() {
        start();
        m_listening.acquire();
        return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_port.load()));
    }

protected:
    void run() override {
        Listener server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        m_listening.release();
        while (!stop && !server.descriptor)
            server.waitForNewConnection(50);
        if (!server.descriptor)
            return;
        QSslSocket socket;
        if (!socket.setSocketDescriptor(server.descriptor))
            return;
        QFile key(m_certs.serverKey());
        if (!key.open(QIODevice::ReadOnly))
            return;
        socket.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        socket.setLocalCertificate(m_certs.serverCert());
        socket.startServerEncryption();
        const auto connected = [&] { return !stop && socket.state() == QAbstractSocket::ConnectedState; };
        while (connected() && !socket.isEncrypted())
            socket.waitForEncrypted(50);
        while (connected() && !socket.canReadLine())
            socket.waitForReadyRead(50);
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
        const QByteArray chunk(qsizetype(64) * 1024, 'x');
        while (connected()) {
            socket.write(chunk);
            while (connected() && (socket.bytesToWrite() > 0 || socket.encryptedBytesToWrite() > 0))
                socket.waitForBytesWritten(50);
            written += chunk.size();
        }
    }

private:
    // Hands the accepted connection over as it is, for a TLS socket of the thread's own.
    class Listener final : public QTcpServer {
    public:
        qintptr descriptor = 0;

    protected:
        void incomingConnection(qintptr handle) override {
            if (descriptor == 0)
                descriptor = handle;
        }
    };

    pylo::test::TestCerts m_certs;
    QSemaphore m_listening;
    std::atomic<quint16> m_port{0};
};

} // namespace

// Keeps what the client hands it, and throws at the chunk it is told to.
class RecordingSink final : public ResponseSink {
public:
    int throwAtChunk = -1;
    std::optional<int> status;
    qint64 total = -1;
    QByteArray body;
    int chunks = 0;

    void begin(int s, const HttpHeaders &, qint64 t) override {
        status = s;
        total = t;
    }
    void write(QByteArrayView chunk) override {
        if (chunks++ == throwAtChunk)
            throw std::runtime_error("the disk is full");
        body.append(chunk);
    }
};

class ApiClientTest : public ApiClientSuite {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_certs.isValid(), "the generate_test_certs fixture must run first"); }
    void init() { startStand(); }
    void cleanup() { stopStand(); }

    void requestWaitsForStoredTokens() {
        m_store->access = QStringLiteral("stored-access");
        m_store->refresh = QStringLiteral("stored-refresh");
        m_store->readDelay = 300ms;
        m_server->script("GET", "/api/users/me", ScriptedAnswer::json(200, {{"id", 1}}));
        auto client = makeClient();
        // Issued at once, before the slow store has answered.
        const Outcome o = capture(client->get(QStringLiteral("/api/users/me")));
        QVERIFY2(o.type.isEmpty(), qPrintable(o.message));
        QCOMPARE(m_server->received().size(), 1);
        QCOMPARE(m_server->received().first().header("authorization"), QByteArray("Bearer stored-access"));
    }

    // A start holds its requests while it builds its first screen: nothing reaches the server
    // (nor loads anything for it) until the release; then they go out and are answered, and the
    // release of no hold does nothing. (A held call of a client that ends is cancelled, below.)
    void heldRequestsGoOutOnlyOnceReleased() {
        m_server->script("GET", "/api/first", ScriptedAnswer::json(200, {{"n", 1}}), -1);
        m_server->script("GET", "/api/second", ScriptedAnswer::json(200, {{"n", 2}}));
        auto client = makeClient();
        holdRequests();
        const auto release = qScopeGuard([] { releaseRequests(); });
        QCoro::Task<Json> first = client->get(QStringLiteral("/api/first"));
        QCoro::Task<Json> second = client->get(QStringLiteral("/api/second"));
        QTest::qWait(300);
        QCOMPARE(m_server->connectionsAccepted(), 0);
        releaseRequests();
        QCOMPARE(await(std::move(first)), (Json{{"n", 1}}));
        QCOMPARE(await(std::move(second)), (Json{{"n", 2}}));
        releaseRequests();
        QCOMPARE(await(client->get(QStringLiteral("/api/first"))), (Json{{"n", 1}}));
        QCOMPARE(m_server->received().size(), 3);
    }

    void unreadableStoreSendsNoAuthorization() {
        m_store->access = QStringLiteral("stored-access");
        m_store->failReads = true;
        m_server->script("GET", "/api/users/me", ScriptedAnswer::json(200, {{"id", 1}}));
        auto client = makeClient();
        QVERIFY(capture(client->get(QStringLiteral("/api/users/me"))).type.isEmpty());
        QVERIFY(!m_server->received().first().header("authorization"));
    }

    void answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("expectedStatus"); // -1: none
        const QByteArray json = "application/json";
        const QByteArray html = "text/html; charset=utf-8";
        QTest::newRow("object") << 200 << json << QByteArray(R"({"a":1})") << ""
                                << "" << -1;
        QTest::newRow("empty list") << 200 << json << QByteArray("[]") << ""
                                    << "" << -1;
        QTest::newRow("non-empty list") << 200 << json << QByteArray("[1]") << "ServerException"
                                        << "Ожидался JSON объект, получен: список" << -1;
        QTest::newRow("plain text") << 200 << QByteArray("text/plain") << QByteArray("hello") << "ServerException"
                                    << "Ожидался JSON объект, получен: текст" << -1;
        QTest::newRow("number") << 200 << json << QByteArray("42") << "ServerException"
                                << "Ожидался JSON объект, получен: число" << -1;
        QTest::newRow("empty body") << 200 << json << QByteArray() << "ServerException"
                                    << "Сервер вернул пустой ответ" << -1;
        QTest::newRow("invalid json") << 200 << json << QByteArray(R"({"a":)") << "ServerException"
                                      << "Ожидался JSON объект, получен: текст" << -1;
        QTest::newRow("deeply nested") << 200 << json << QByteArray(100000, '[') << "ServerException"
                                       << "Ожидался JSON объект, получен: текст" << -1;
        QByteArray wide = "{";
        for (int i = 0; i <= 20000; ++i)
            wide += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":0";
        wide += "}";
        QTest::newRow("object with too many members") << 200 << json << wide << "ServerException"
                                                      << "Ожидался JSON объект, получен: текст" << -1;
        QTest::newRow("html 200") << 200 << html << QByteArray("<!DOCTYPE html><html><body>Oops</body></html>")
                                  << "ServerHtmlException"
                                  << "Сервер вернул HTML-страницу вместо JSON-данных" << -1;
        QTest::newRow("html 502") << 502 << html << QByteArray("<html><body>Bad Gateway</body></html>")
                                  << "ServerHtmlException"
                                  << "Сервер вернул HTML-код ошибки (502)" << -1;
        QTest::newRow("rate limit") << 200 << json << QByteArray(R"({"error":"Слишком часто","code":"TOO_MANY_REQUESTS"})")
                                    << "RateLimitException"
                                    << "Слишком часто" << -1;
        QTest::newRow("null error") << 200 << json << QByteArray(R"({"error":null})") << "ServerException"
                                    << "Неизвестная ошибка сервера" << 200;
        QTest::newRow("server error body")
            << 500 << json << QByteArray(R"({"error":"Сбой","code":"INTERNAL"})") << "ServerException"
            << "Сбой" << 500;
        QTest::newRow("404 without error member") << 404 << json << QByteArray("{}") << "ServerException"
                                                  << "Ошибка сети при выполнении запроса: Сервер ответил кодом 404" << 404;
        QTest::newRow("401 invalid token, nothing to refresh")
            << 401 << json << QByteArray(R"({"error":"Токен недействителен","code":"INVALID_TOKEN"})")
            << "TokenExpiredException"
            << "Токен недействителен" << -1;
        QTest::newRow("403 is no refresh")
            << 403 << json << QByteArray(R"({"error":"Нет доступа","code":"FORBIDDEN"})") << "ServerException"
            << "Нет доступа" << 403;
    }

    void answers() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, message);
        QFETCH(int, expectedStatus);
        ScriptedAnswer a = ScriptedAnswer::text(status, body, contentType);
        m_server->script("GET", "/api/thing", a);
        m_store->access = QStringLiteral("a1");
        // No refresh token for the 401, which then cannot be refreshed; every other answer runs
        // with one in the store, so one that started a refresh would show below.
        if (status != 401)
            m_store->refresh = QStringLiteral("r1");
        auto client = makeClient();
        const Outcome o = capture(client->get(QStringLiteral("/api/thing")));
        QCOMPARE(o.type, type);
        QCOMPARE(o.message, message);
        QCOMPARE(o.status.value_or(-1), expectedStatus);
        QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 0);
        QCOMPARE(m_server->count("GET", "/api/thing"), 1); // none of these is retried
    }

    // A body that goes to a sink: only a successful answer's, whole and never past the limit, and
    // the sink's own failure ends the call as itself.
    void aSinkTakesOnlyASuccessfulBody_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("throwAtChunk");
        QTest::addColumn<QString>("outcome"); // "sink", "response", "too large" or "sink failed"
        QTest::newRow("a 200 streams into the sink") << 200 << 3 * 1024 * 1024 << -1 << "sink";
        QTest::newRow("an empty 200 still begins it") << 200 << 0 << -1 << "sink";
        QTest::newRow("a 404 stays in the response") << 404 << 2000 << -1 << "response";
        QTest::newRow("past the limit") << 200 << 5 * 1024 * 1024 << -1 << "too large";
        QTest::newRow("the sink fails") << 200 << 3 * 1024 * 1024 << 0 << "sink failed";
    }

    void aSinkTakesOnlyASuccessfulBody() {
        QFETCH(int, status);
        QFETCH(int, size);
        QFETCH(int, throwAtChunk);
        QFETCH(QString, outcome);
        HttpClientOptions options;
        options.baseUrl = m_server->baseUrl();
        options.extraCaCertificates = m_certs.ca();
        options.timeouts = {5s, 5s, 5s};
        options.acceptAnyStatus = true;
        options.maxResponseBytes = qint64(4) * 1024 * 1024;
        HttpClient client(options);
        QByteArray body(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            body[i] = char('a' + i % 26);
        m_server->script("GET", "/files/setup.exe", ScriptedAnswer::text(status, body, "application/octet-stream"));
        auto sink = std::make_shared<RecordingSink>();
        sink->throwAtChunk = throwAtChunk;
        HttpRequest request = client.newRequest("GET", QStringLiteral("/files/setup.exe"));
        request.sink = sink;
        QString failure;
        std::optional<HttpResponse> response;
        try {
            response = await(client.fetch(std::move(request)));
        } catch (const TransportError &e) {
            failure = e.transportMessage().value_or(e.textForm());
        } catch (const std::runtime_error &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (outcome == QLatin1String("sink")) {
            QVERIFY2(response, qPrintable(failure));
            QCOMPARE(sink->status, std::optional<int>(200));
            QCOMPARE(sink->total, qint64(size));
            QCOMPARE(sink->body, body);
            QVERIFY(response->raw.isEmpty());
        } else if (outcome == QLatin1String("response")) {
            QVERIFY2(response, qPrintable(failure));
            QCOMPARE(response->statusCode, std::optional<int>(status));
            QCOMPARE(response->raw, body);
            QVERIFY(!sink->status);
        } else if (outcome == QLatin1String("too large")) {
            QCOMPARE(failure, kAnswerTooLarge);
            QVERIFY(sink->body.size() <= options.maxResponseBytes);
        } else {
            QCOMPARE(failure, QStringLiteral("the disk is full"));
            QVERIFY(sink->body.isEmpty());
        }
    }

    void hugeAnswerFailsWithoutEatingMemory() {
        auto options = clientOptions(m_certs.serverPin());
        options.maxResponseBytes = qint64(256) * 1024;
        PyloApiClientImpl client(m_store, options);
        m_server->script("GET", "/api/huge",
                         ScriptedAnswer::text(200, QByteArray(qsizetype(1024) * 1024, 'x'), "application/json"));
        const Outcome o = capture(client.get(QStringLiteral("/api/huge"), {}, false, true));
        QCOMPARE(o.type, QStringLiteral("ServerException"));
        QCOMPARE(o.message, QStringLiteral("Ошибка сети при выполнении запроса: Ответ сервера слишком велик"));
    }

    // The access manager reads an answer in a thread of its own. While this thread is busy, that
    // thread reads no further ahead than the client lets it: an endless answer waits in the
    // connection instead of piling up in memory before the size limit can see it.
    void anEndlessAnswerWaitsWhileThisThreadIsBusy() {
        EndlessAnswer endless(m_certs);
        HttpClientOptions options;
        options.baseUrl = endless.open();
        options.extraCaCertificates = m_certs.ca();
        options.timeouts = {5s, 5s, 5s};
        options.maxResponseBytes = qint64(1024) * 1024 * 1024; // far beyond what the test lets through
        HttpClient client(options);
        QCoro::Task<HttpResponse> call = client.fetch(client.newRequest("GET", QStringLiteral("/stream")));
        QVERIFY(pylo::test::spinUntil([&] { return endless.written > 0; }));
        // A long frame: no event of this thread is handled meanwhile. The read-ahead and the
        // system's socket buffers fill first (how far the system lets those grow is its own
        // business: tens of megabytes on a new kernel); from then on the server has to wait.
        const qint64 before = endless.written;
        QThread::msleep(1000);
        const qint64 filled = endless.written;
        QThread::msleep(700);
        const qint64 later = endless.written - filled;
        QVERIFY2(
            later < qint64(1024) * 1024,
            qPrintable(
                QStringLiteral("%1 bytes went out while the buffers filled, %2 after").arg(filled - before).arg(later)));
        client.abortAll();
        QVERIFY_THROWS_EXCEPTION(TransportError, await(std::move(call)));
    }

    void longUploadIsTimedByTheSendLimit_data() {
        QTest::addColumn<bool>("reuse");
        QTest::newRow("new plain connection") << false;
        QTest::newRow("reused connection") << true;
    }

    void longUploadIsTimedByTheSendLimit() {
        // The upload takes far longer than the connect and receive limits while its bytes keep
        // flowing: it is timed by the send limit, re-armed by its progress, from the moment the
        // request is on its way (however the connection came about) until its last byte left.
        QFETCH(bool, reuse);
        // 16 KiB every 5 ms: the 48 MiB take about 15 s, five times the send limit, which leaves
        // room for a loaded machine's pauses between two of the reader's turns (a full run of
        // every suite at once once paused it past a 2 s limit).
        SlowReader reader(qint64(16) * 1024);
        QVERIFY(reader.listen());
        QNetworkAccessManager nam;
        HttpClientOptions o;
        o.baseUrl = reader.baseUrl();
        // The receive limit leaves room for the bytes still in the socket buffers when the last
        // one left (some megabytes, read at the same pace), yet is well under the upload.
        o.timeouts = {1s, 3s, 6s};
        HttpClient client(&nam, o);
        if (reuse)
            QVERIFY(await(client.fetch(client.newRequest("GET", QStringLiteral("/warm")))).json());
        HttpRequest upload = client.newRequest("POST", QStringLiteral("/upload"));
        upload.setHeader("content-type", "application/octet-stream");
        upload.body = QByteArray(qsizetype(48) * 1024 * 1024, 'u');
        std::optional<TransportErrorKind> failed;
        try {
            // The client's own limits time the upload; the wait's deadline only guards against a
            // hang, and a loaded machine can stretch the 15 s past the usual 30 s.
            QVERIFY(await(client.fetch(std::move(upload)), 120s).json());
        } catch (const TransportError &e) {
            failed = e.kind();
        }
        QCOMPARE(failed, std::nullopt);
        QCOMPARE(reader.answered, reuse ? 2 : 1);
        QCOMPARE(reader.accepted, 1);
    }

    void timingRecordsOfARetriedCall() {
        m_server->script("GET", "/api/users/42/ban", ScriptedAnswer::neverAnswer(), 2);
        m_server->script("GET", "/api/users/42/ban", ScriptedAnswer::json(200, {{"ok", true}}));
        auto options = clientOptions(m_certs.serverPin());
        options.timeouts = {2s, 2s, 300ms};
        auto client = std::make_unique<PyloApiClientImpl>(m_store, options);
        std::vector<ApiTimingRecord> records;
        client->addAnalyticsInterceptor(
            std::make_shared<AnalyticsInterceptor>([&](const ApiTimingRecord &r) { records.push_back(r); }));
        QVERIFY(capture(client->get(QStringLiteral("/api/users/42/ban"), {{QStringLiteral("q"), QStringLiteral("1")}}))
                    .type.isEmpty());
        // The outer call records its own error, then each re-send its own outcome.
        QCOMPARE(records.size(), std::size_t(3));
        int retries = 0;
        for (const auto &r : records) {
            QCOMPARE(r.endpoint, QStringLiteral("/api/users/:id/ban"));
            QCOMPARE(r.method, QStringLiteral("GET"));
            QVERIFY(r.durationMs >= 0);
            retries += r.isRetry;
        }
        QCOMPARE(retries, 2);
        const auto success = std::find_if(records.begin(), records.end(), [](const auto &r) { return !r.errorType; });
        QVERIFY(success != records.end());
        QCOMPARE(success->statusCode, 200);
        QVERIFY(success->isRetry);
    }

    // A request to an absolute address (the site server's) is recorded with its server in front
    // of the sanitised path, so its rows are told apart from the API server's; neither the
    // host's digits, nor a query or user information, end up changed or recorded.
    void absoluteAddressesAreRecordedWithTheirServer_data() {
        QTest::addColumn<QString>("path"); // %1: the stand-in's "https://127.0.0.1:<port>", %2: its port
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("relative") << "/api/news/42"
                                  << "/api/news/:id";
        QTest::newRow("absolute") << "%1/api/news/42"
                                  << "%1/api/news/:id";
        QTest::newRow("absolute with a query") << "%1/api/news/42?token=abc"
                                               << "%1/api/news/:id";
        QTest::newRow("absolute with user information") << "https://someone:pw@127.0.0.1:%2/api/news/42"
                                                        << "%1/api/news/:id";
    }

    void absoluteAddressesAreRecordedWithTheirServer() {
        QFETCH(QString, path);
        QFETCH(QString, endpoint);
        const QString origin = m_server->baseUrl().toString(QUrl::StripTrailingSlash);
        const QString port = QString::number(m_server->baseUrl().port());
        m_server->script("GET", "/api/news/42", ScriptedAnswer::json(200, {{"ok", true}}));
        auto client = makeClient();
        std::vector<ApiTimingRecord> records;
        client->addAnalyticsInterceptor(
            std::make_shared<AnalyticsInterceptor>([&](const ApiTimingRecord &r) { records.push_back(r); }));
        path.replace(QLatin1String("%1"), origin).replace(QLatin1String("%2"), port);
        const Outcome o = capture(client->get(path));
        QVERIFY2(o.type.isEmpty(), qPrintable(o.message));
        QCOMPARE(records.size(), std::size_t(1));
        QCOMPARE(records[0].endpoint, QString(endpoint).replace(QLatin1String("%1"), origin));
    }

    void durationsComeFromTheMonotonicClock() {
        // The wall clock plays no part: a clock that only the test moves gives the duration.
        m_server->script("GET", "/api/users/7", ScriptedAnswer::json(200, {{"ok", true}}));
        m_server->script("GET", "/api/users/8", ScriptedAnswer::json(404, {{"error", "Нет"}}));
        auto client = makeClient();
        qint64 now = 5'000'000;
        std::vector<ApiTimingRecord> records;
        client->addAnalyticsInterceptor(
            std::make_shared<AnalyticsInterceptor>([&](const ApiTimingRecord &r) { records.push_back(r); },
                                                   [&] {
                                                       const qint64 t = now;
                                                       now += 250;
                                                       return t;
                                                   }));
        QVERIFY(capture(client->get(QStringLiteral("/api/users/7"))).type.isEmpty());
        QVERIFY(!capture(client->get(QStringLiteral("/api/users/8"))).type.isEmpty());
        QCOMPARE(records.size(), std::size_t(2));
        QCOMPARE(records[0].durationMs, 250);
        QCOMPARE(records[1].durationMs, 250);
        QCOMPARE(records[1].statusCode, 404);
    }

    void sanitizePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("id") << "/api/admin/users/42/ban"
                            << "/api/admin/users/:id/ban";
        QTest::newRow("digits then letters") << "/a/12b"
                                             << "/a/:idb";
        QTest::newRow("no digits") << "/api/schedule/week"
                                   << "/api/schedule/week";
    }

    void sanitizePath() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(AnalyticsInterceptor::sanitizePath(path), expected);
    }

    void destroyingTheClientCancelsWaitingCalls_data() {
        QTest::addColumn<QString>("moment");
        QTest::newRow("held at the start") << "held";
        QTest::newRow("first token load") << "load";
        QTest::newRow("request on the wire") << "request";
        QTest::newRow("retry back-off") << "backoff";
        QTest::newRow("token refresh") << "refresh";
        QTest::newRow("repeat after the refresh") << "repeat";
    }

    void destroyingTheClientCancelsWaitingCalls() {
        QFETCH(QString, moment);
        m_store->access = QStringLiteral("old-access");
        m_store->refresh = QStringLiteral("old-refresh");
        if (moment == QLatin1String("load"))
            m_store->readGate.emplace();
        if (moment == QLatin1String("held"))
            holdRequests();
        const auto release = qScopeGuard([] { releaseRequests(); });
        auto options = clientOptions(m_certs.serverPin());
        // A back-off far longer than any wait of this test: only the destruction can end it.
        options.retry.baseDelay = 600s;
        options.retry.randomDelay = [](qint64 cap) { return cap; };
        const QString path = QStringLiteral("/api/x");
        const QByteArray expired = R"({"error":"Токен истёк","code":"TOKEN_EXPIRED"})";
        if (moment == QLatin1String("request")) {
            m_server->script("GET", path, ScriptedAnswer::neverAnswer(), -1);
        } else if (moment == QLatin1String("backoff")) {
            m_server->script("GET", path, ScriptedAnswer::dropConnection(), -1);
        } else {
            m_server->script("GET", path, ScriptedAnswer::text(401, expired, "application/json"));
            m_server->script("GET", path, ScriptedAnswer::neverAnswer());
            m_server->script("POST", "/api/auth/refresh",
                             moment == QLatin1String("refresh")
                                 ? ScriptedAnswer::neverAnswer()
                                 : ScriptedAnswer::json(200, {{"access_token", "new-access"}}));
        }
        pylo::test::LogCapture logs;
        auto client = std::make_unique<PyloApiClientImpl>(m_store, options);
        int sessionEnds = 0;
        Subscription sub = client->onSessionExpired().listen([&](const Unit &) { ++sessionEnds; });
        const auto outcome = start(client->get(path));

        const auto reached = [&] {
            if (moment == QLatin1String("load") || moment == QLatin1String("held"))
                return true;
            if (moment == QLatin1String("request"))
                return m_server->count("GET", path) == 1;
            if (moment == QLatin1String("backoff"))
                return logs.contains(QStringLiteral("Retrying attempt 1/2"));
            if (moment == QLatin1String("refresh"))
                return m_server->count("POST", "/api/auth/refresh") == 1;
            return m_server->count("GET", path) == 2;
        };
        QVERIFY(pylo::test::spinUntil(reached));
        pylo::test::drainEvents();
        QVERIFY(!outcome->has_value());

        client.reset();
        QVERIFY2(pylo::test::spinUntil([&] { return outcome->has_value(); }), "a caller was left waiting");
        QCOMPARE((*outcome)->type, QStringLiteral("ServerException"));
        QCOMPARE((*outcome)->message, QStringLiteral("Ошибка сети при выполнении запроса: Запрос отменён"));
        // A cancelled refresh is no failed refresh: nobody is signed out.
        QCOMPARE(sessionEnds, 0);
        QCOMPARE(m_store->clears, 0);
        QVERIFY(m_store->refresh.has_value());

        // A store that answers after the client went away touches nothing of it, nor does a
        // release send what was held for it.
        if (m_store->readGate)
            m_store->readGate->complete();
        releaseRequests();
        pylo::test::drainEvents();
        if (moment == QLatin1String("held"))
            QCOMPARE(m_server->count("GET", path), 0);
        QCOMPARE(m_server->count("POST", "/api/auth/refresh"),
                 moment == QLatin1String("refresh") || moment == QLatin1String("repeat") ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_api_client.moc"
