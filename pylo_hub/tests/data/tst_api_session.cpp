// The API client with the real secure token store over the real keyring (gnome-keyring on the
// private session bus that the test script starts) and the stand-in server over HTTPS.
#include <QDirIterator>
#include <QProcess>
#include <QUuid>
#include <QtTest>

#include "data/datasources/local/secure_storage.h"
#include "error/app_exception.h"
#include "network/pylo_api_client.h"
#include "platform/keychain_secret_store.h"
#include "standin_server.h"
#include "test_await.h"
#include "test_certs.h"
#include "test_standin.h"

using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using namespace std::chrono_literals;

namespace {
// What secret-tool finds for one of our entries, or an empty text.
QString lookup(const QString &service, const QString &key) {
    QProcess p;
    p.start(QStringLiteral("secret-tool"),
            {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), key});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Every file under `root` whose bytes contain `needle`.
QStringList filesContaining(const QString &root, const QByteArray &needle) {
    QStringList hits;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            hits << f.fileName();
    }
    return hits;
}
} // namespace

class ApiSessionTest : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    std::unique_ptr<StandinServer> m_server;
    QString m_service;
    std::shared_ptr<KeychainSecretStore> m_secrets;
    std::shared_ptr<pylo::hub::SecureStorage> m_storage;

    std::unique_ptr<PyloApiClientImpl> makeClient() {
        ApiClientOptions o;
        o.baseUrl = m_server->baseUrl();
        o.security = pylo::test::pinnedTo(m_certs.serverPin());
        o.extraCaCertificates = m_certs.ca();
        o.timeouts = {3s, 3s, 3s};
        o.retry.baseDelay = 10ms;
        return std::make_unique<PyloApiClientImpl>(m_storage, o);
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("no session bus: run the suites through ./test.sh");
            QSKIP("no session bus with a keyring; ./test.sh provides one");
        }
        QVERIFY(m_certs.isValid());
    }

    void init() {
        m_server = pylo::test::startStandin(m_certs);
        // A service of its own per test, so runs never see each other's entries.
        m_service = QStringLiteral("PyloHubTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_secrets = std::make_shared<KeychainSecretStore>(m_service, pylo::hub::SecureStorage::allKeys());
        m_storage = std::make_shared<pylo::hub::SecureStorage>(m_secrets);
    }
    void cleanup() {
        if (m_secrets)
            await(m_secrets->removeAll());
        m_storage.reset();
        m_secrets.reset();
        m_server.reset();
    }

    void tokensLiveInTheKeyringOnly() {
        const QString access = QStringLiteral("access-") + QUuid::createUuid().toString(QUuid::Id128);
        const QString refresh = QStringLiteral("refresh-") + QUuid::createUuid().toString(QUuid::Id128);
        auto client = makeClient();
        await(client->setTokens(access, refresh));
        QCOMPARE(lookup(m_service, QStringLiteral("access_token")), access);
        QCOMPARE(lookup(m_service, QStringLiteral("refresh_token")), refresh);
        const QString home = qEnvironmentVariable("PYLO_TEST_HOME");
        QVERIFY(!home.isEmpty());
        QCOMPARE(filesContaining(home, access.toUtf8()), QStringList{});
        QCOMPARE(filesContaining(home, refresh.toUtf8()), QStringList{});

        // A new run reads them back before its first request goes out.
        m_server->script("GET", "/api/users/me", ScriptedAnswer::json(200, {{"id", 7}}));
        auto next = makeClient();
        QCOMPARE(await(next->get(QStringLiteral("/api/users/me")))["id"].get<int>(), 7);
        QCOMPARE(m_server->received().first().header("authorization"), "Bearer " + access.toUtf8());
    }

    void failedRefreshClearsTheKeyring() {
        await(m_storage->saveUserId(QStringLiteral("42")));
        auto client = makeClient();
        await(client->setTokens(QStringLiteral("stale-access"), QStringLiteral("stale-refresh")));
        m_server->script("GET", "/api/users/me",
                         ScriptedAnswer::json(401, {{"error", "expired"}, {"code", "TOKEN_EXPIRED"}}));
        m_server->script("POST", "/api/auth/refresh", ScriptedAnswer::json(401, {{"error", "rejected"}}));
        int expired = 0;
        // What a start right after the expiry would find: looked up the moment the session is said
        // to have expired, before the sign-in page that follows it.
        QStringList atExpiry;
        Subscription sub = client->onSessionExpired().listen([&](const Unit &) {
            ++expired;
            atExpiry << lookup(m_service, QStringLiteral("access_token"))
                     << lookup(m_service, QStringLiteral("refresh_token"));
        });
        QString message;
        try {
            await(client->get(QStringLiteral("/api/users/me")));
        } catch (const TokenExpiredException &e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("Сессия истекла. Войдите заново."));
        // The stream tells its listeners from the event loop, which may be after the call's failure.
        QTRY_COMPARE(expired, 1);
        QCOMPARE(atExpiry, (QStringList{QString(), QString()}));
        // The keyring is cleared by then, and by the time the caller hears of it; the user id stays.
        QVERIFY(lookup(m_service, QStringLiteral("access_token")).isEmpty());
        QVERIFY(lookup(m_service, QStringLiteral("refresh_token")).isEmpty());
        QCOMPARE(lookup(m_service, QStringLiteral("user_id")), QStringLiteral("42"));
        QCOMPARE(expired, 1);
        QCOMPARE(client->accessToken(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(ApiSessionTest)
#include "tst_api_session.moc"
