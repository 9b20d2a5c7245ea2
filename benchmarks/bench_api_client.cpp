// A GET through the whole PyloApiClient chain against the same GET through a bare
// QNetworkAccessManager, both over HTTPS to the stand-in server on 127.0.0.1 (which runs in its own
// thread, so the server's work is not billed to the client's event loop).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QThread>

#include "interfaces/secure_token_storage.h"
#include "network/pylo_api_client.h"
#include "standin_server.h"

using namespace pylo::core;
using namespace pylo::standin;

namespace {

// Answers at once without any storage behind it. The access token has the same value that the bare
// benchmark writes into its authorization header, and what is saved is dropped.
struct NoTokens final : SecureTokenStorage {
    QCoro::Task<std::optional<QString>> getAccessToken() override { co_return QStringLiteral("bench-token"); }
    QCoro::Task<std::optional<QString>> getRefreshToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> getUserId() override { co_return std::nullopt; }
    QCoro::Task<void> saveTokens(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> clearTokens() override { co_return; }
    QCoro::Task<void> saveUserId(QString) override { co_return; }
};

// Holds the server and the thread it runs on. Both server and serverContext are created, used and
// deleted through blocking calls into that thread; the remaining fields are filled by the
// constructor and then only read.
struct Environment {
    QString certDir;
    QThread serverThread;
    QObject *serverContext = nullptr;
    StandinServer *server = nullptr;
    QUrl baseUrl;
    QString pin;
    QList<QSslCertificate> ca;

    Environment() {
        certDir = QDir::tempPath() + QStringLiteral("/pylo-bench-certs");
        // execute waits for the script to end, so the pin, CA and key files are read only after it
        // has run.
        QProcess::execute(QStringLiteral(PYLO_SOURCE_DIR "/tools/standin_server/make_test_certs.sh"), {certDir});
        QFile pinFile(certDir + QStringLiteral("/server.sha256"));
        pinFile.open(QIODevice::ReadOnly);
        pin = QString::fromLatin1(pinFile.readAll()).trimmed();
        ca = QSslCertificate::fromPath(certDir + QStringLiteral("/ca.pem"));

        serverThread.start();
        serverContext = new QObject;
        // The context must live on the server thread: a blocking queued call to an object of the
        // calling thread would deadlock.
        serverContext->moveToThread(&serverThread);
        // Blocking here means server and baseUrl are set before the constructor returns.
        QMetaObject::invokeMethod(
            serverContext,
            [this] {
                StandinServer::Options o;
                o.certificateFile = certDir + QStringLiteral("/server.pem");
                o.keyFile = certDir + QStringLiteral("/server.key");
                // Created inside the call so that the server belongs to the thread whose event
                // loop serves it.
                server = new StandinServer(o);
                server->listen();
                server->script(
                    "GET", QStringLiteral("/api/bench"),
                    ScriptedAnswer::json(200, Json{{"id", 1}, {"name", "Иван"}, {"groups", Json::array({1, 2, 3})}}), -1);
                baseUrl = server->baseUrl();
            },
            Qt::BlockingQueuedConnection);
    }
    ~Environment() {
        // This must come before quit(): with no event loop left to run the call, the blocking wait
        // would never end.
        QMetaObject::invokeMethod(
            serverContext,
            [this] {
                delete server;
                delete serverContext;
            },
            Qt::BlockingQueuedConnection);
        serverThread.quit();
        // A QThread must not be destroyed while it still runs.
        serverThread.wait();
    }
};

Environment *env = nullptr;

// Reads the count on the server's own thread; n can be captured by reference because the caller
// waits for the answer.
int connectionsSoFar() {
    int n = 0;
    QMetaObject::invokeMethod(
        env->serverContext, [&n] { n = env->server->connectionsAccepted(); }, Qt::BlockingQueuedConnection);
    return n;
}

void BM_BareNetworkAccessManager(benchmark::State &state) {
    // One manager serves all iterations, so connections can be reused between requests.
    QNetworkAccessManager nam;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(env->ca);
    QNetworkRequest request(env->baseUrl.resolved(QUrl(QStringLiteral("/api/bench"))));
    request.setSslConfiguration(ssl);
    // The same request the client's transport builds, so only the chain's own work differs.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("accept", "application/json");
    request.setRawHeader("authorization", "Bearer bench-token");
    request.setRawHeader("content-type", "application/json");
    // The server outlives each run of a benchmark function, so its count is taken before and
    // after: 3 before and 4 after is reported as 1.
    const int connectionsBefore = connectionsSoFar();
    for (auto _ : state) {
        QNetworkReply *reply = nam.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        // Parsing is timed too, because the client's get also hands back Json; with exceptions
        // off, a malformed body gives a discarded value instead of throwing.
        const Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        benchmark::DoNotOptimize(parsed);
        if (reply->error() != QNetworkReply::NoError)
            state.SkipWithError("bare request failed");
        // Deleted after the loop has returned, not from within the finished signal.
        delete reply;
    }
    state.counters["connections"] = connectionsSoFar() - connectionsBefore;
}

// Turns every exception into a false answer, so the coroutine ends normally and its caller's loop
// is released. Both pointers must stay valid until then.
QCoro::Task<void> once(PyloApiClientImpl *client, bool *ok) {
    try {
        const Json j = co_await client->get(QStringLiteral("/api/bench"));
        *ok = j.contains("id");
    } catch (...) {
        *ok = false;
    }
}

void BM_PyloApiClientChain(benchmark::State &state) {
    ApiClientOptions options;
    options.baseUrl = env->baseUrl;
    options.security = std::make_shared<TransportSecurity>(QStringLiteral("127.0.0.1"), QStringList{env->pin},
                                                           QStringLiteral("pylo.example"));
    options.extraCaCertificates = env->ca;
    PyloApiClientImpl client(std::make_shared<NoTokens>(), options);
    // The callback only keeps the duration from being optimised away, so the interceptor's own
    // cost stays in the measurement.
    client.addAnalyticsInterceptor(
        std::make_shared<AnalyticsInterceptor>([](const ApiTimingRecord &r) { benchmark::DoNotOptimize(r.durationMs); }));
    const int connectionsBefore = connectionsSoFar();
    for (auto _ : state) {
        bool ok = false;
        QEventLoop loop;
        QCoro::connect(once(&client, &ok), &loop, [&loop] { loop.quit(); });
        loop.exec();
        if (!ok)
            state.SkipWithError("client request failed");
    }
    state.counters["connections"] = connectionsSoFar() - connectionsBefore;
}

// Both benchmarks use the same unit and minimum time, so their rows compare directly.
BENCHMARK(BM_BareNetworkAccessManager)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_PyloApiClientChain)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Declared after app, so it is destroyed first, while the application object still exists.
    Environment environment;
    env = &environment;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    env = nullptr;
    return 0;
}
