// The auth repository with its real collaborators: the API client over HTTPS to the stand-in,
// the secure store in the real keyring, the user's database in real SQLite files. Only the
// computer's name and the usage store are fakes (their real ones have their own suites).
#include <QtTest>

#include <QTemporaryDir>
#include <QUuid>

#include "auth_test_support.h"
#include "core/analytics/username_hash.h"
#include "data/datasources/local/app_database.h"
#include "data/datasources/local/local_storage_impl.h"
#include "data/datasources/local/secure_storage.h"
#include "data/repositories/auth_repository_impl.h"
#include "log_capture.h"
#include "platform/keychain_secret_store.h"
#include "raw_sqlite.h"
#include "repo_test_support.h"
#include "stream_recorder.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using auth_test::RecordingAnalytics;
using pylo::test::await;
using pylo::test::StreamRecorder;

namespace {

// The values follow from the id: userJson(2) is "student2" and the one developer, while other ids
// give isDeveloper false. A different first name makes a newer profile of the same user tell
// itself apart from the cached one.
Json userJson(qint64 id, const char *first = "Иван") {
    return Json{{"id", id},
                {"lastname", "Петров"},
                {"name", "Петров Иван"},
                {"firstname", first},
                {"username", "student" + std::to_string(id)},
                {"isAdmin", false},
                {"isDeveloper", id == 2}};
}

// The access token carries the id, but the default refresh token does not: loginAnswer(2) gives
// "access-for-2" with "refresh-1". Passing std::nullopt leaves the refresh_token key out
// altogether, where an empty string would keep it.
Json loginAnswer(qint64 id, std::optional<std::string> refresh = "refresh-" + std::string("1")) {
    Json a{{"success", true}, {"access_token", "access-for-" + std::to_string(id)}};
    if (refresh)
        a["refresh_token"] = *refresh;
    a["user"] = userJson(id);
    return a;
}

const QString kSessionExpired = QStringLiteral("Сессия истекла. Войдите заново.");

} // namespace

class TstAuthRepository : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    std::unique_ptr<StandinServer> m_server;
    // One directory for the whole suite, deleted with the suite object; each test works in a
    // numbered subdirectory of it.
    QTemporaryDir m_dir;
    QString m_home;
    // Raised by init() before use, so the first test gets the directory "1", the next one "2", and
    // data rows count separately.
    int m_n = 0;
    std::shared_ptr<KeychainSecretStore> m_secrets;
    // Outlives the repository, so tokens saved here before a second build() are found by the new
    // one.
    std::shared_ptr<SecureStorage> m_tokens;
    std::shared_ptr<PyloApiClientImpl> m_client;
    std::shared_ptr<LocalStorageImpl> m_storage;
    std::shared_ptr<RecordingAnalytics> m_analytics;
    // Owned by the suite alone, so reset() really ends the repository, and with it the work it
    // would start.
    std::unique_ptr<AuthRepositoryImpl> m_repo;

    // Replaces the client and the repository but keeps the token store, the database storage and
    // the usage records. The new repository is constructed before the assignment destroys the old
    // one, so a test that must not have two at once resets m_repo first.
    void build(const QUrl &base) {
        ApiClientOptions o;
        o.baseUrl = base;
        o.security = pylo::test::pinnedTo(m_certs.serverPin());
        o.extraCaCertificates = m_certs.ca();
        o.timeouts = {std::chrono::seconds(3), std::chrono::seconds(3), std::chrono::seconds(3)};
        // A retry waits milliseconds, so tests with failing answers stay quick.
        o.retry.baseDelay = std::chrono::milliseconds(5);
        m_client = std::make_shared<PyloApiClientImpl>(m_tokens, o);
        m_repo = std::make_unique<AuthRepositoryImpl>(
            std::make_shared<AuthApiServiceImpl>(m_client), m_client, m_tokens,
            std::make_shared<auth_test::FixedPlatformInfo>(), m_storage, m_analytics,
            ServerAddresses{base.toString(), base.toString(), QStringLiteral("https://web.test")});
    }
    QString fileOf(const QString &userId) const { return QDir(m_home).filePath(AppDatabase::fileName(userId)); }
    // Turns the exception that db() throws when no database is open into an empty value, so that
    // "none open" can be compared like any other result.
    std::optional<QString> openUserId() const {
        try {
            return m_storage->db()->userId();
        } catch (const StateError &) {
            return std::nullopt;
        }
    }
    QStringList recorded() const { return m_analytics->texts(); }
    // Sets the server's answer and then logs in, so each call must come with the id it wants back.
    // signIn(2) signs in as "student2" and stores "access-for-2". The database work may still be
    // running when it returns; callers that look at files use settle().
    Result<AuthResult> signIn(qint64 id) {
        m_server->script("POST", "/api/auth/login", ScriptedAnswer::json(200, loginAnswer(id)));
        return await(m_repo->login(QStringLiteral("student%1").arg(id), QStringLiteral("pw")));
    }
    // Lets the pending user-database work of a step finish (background closes, warm-up reads).
    void settle() {
        // The setting's value is of no interest. Waiting for the read makes the storage work
        // through what was asked of it earlier. This is also called with no database open, as
        // after a logout.
        await(m_storage->getSetting(AuthRepositoryImpl::kWarmupKey));
        pylo::test::drainEvents(10);
    }

private slots:
    void initTestCase() {
        // Skipping is for a developer's machine; under CI the lack of a bus is a failure, so the
        // suite cannot drop out unnoticed.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("no session bus: run the suites through ./test.sh");
            QSKIP("no session bus with a keyring; ./test.sh provides one");
        }
        QVERIFY(m_certs.isValid());
        QVERIFY(m_dir.isValid());
    }
    // The server and the stores must exist before build(), which takes the address from the one
    // and hands the others to the repository. The keyring service is new, so the repository starts
    // without tokens or a user id.
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        const QString service = QStringLiteral("PyloHubTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_secrets = std::make_shared<KeychainSecretStore>(service, SecureStorage::allKeys());
        m_tokens = std::make_shared<SecureStorage>(m_secrets);
        m_home = m_dir.filePath(QString::number(++m_n));
        m_storage = std::make_shared<LocalStorageImpl>(m_home);
        m_analytics = std::make_shared<RecordingAnalytics>();
        build(m_server->baseUrl());
        // The repository puts off part of its start to the event loop. Running that here, while
        // the keyring is empty, keeps it from falling into the middle of a test that has just
        // stored a user id.
        pylo::test::drainEvents();
    }
    // The repository goes first, so that nothing opens a database again while the storage is being
    // closed. The keyring entries are removed while the store still exists, and the server goes
    // last, after the client that talks to it.
    void cleanup() {
        m_repo.reset();
        if (m_storage)
            await(m_storage->closeDatabase());
        if (m_secrets)
            await(m_secrets->removeAll());
        m_client.reset();
        m_storage.reset();
        m_server.reset();
    }

    void loginAnswers_data();
    void loginAnswers();
    void aSecondUserClosesTheFirstUsersDatabase();
    void checkSessionWithoutATokenAsksNobody();
    void checkSessionAnswersTheCachedProfileAtOnce();
    void checkSessionWithoutACacheAsksTheServer();
    void aBackgroundProfileOfAnotherAccountMovesToItsOwnDatabase();
    void anExpiredSessionIsEndedByTheCheck();
    void logout_data();
    void logout();
    void aReturningUsersDatabaseOpensRightAfterStart_data();
    void aReturningUsersDatabaseOpensRightAfterStart();
    void aBrokenUsageStoreChangesNothing();
};

// The first column picks the branch in loginAnswers(). The second is the printed form of the
// expected failure, and the third is the reason in the usage record.
void TstAuthRepository::loginAnswers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("failure"); // empty: signed in
    QTest::addColumn<QString>("reason");  // login_result's reason

    QTest::newRow("signed in") << "ok"
                               << ""
                               << "";
    // This row and the next are answers with status 200, so it is the repository that must refuse
    // them, with one message and one reason for both.
    QTest::newRow("empty token") << "emptyToken"
                                 << "ServerFailure(message: " + AuthRepositoryImpl::kEmptyAnswer + ")"
                                 << "empty_token_or_user";
    QTest::newRow("no user") << "noUser"
                             << "ServerFailure(message: " + AuthRepositoryImpl::kEmptyAnswer + ")"
                             << "empty_token_or_user";
    // For a failed request the reason is the name of the exception, while the message is the
    // server's own text.
    QTest::newRow("wrong password") << "wrongPassword"
                                    << "ServerFailure(message: Неверный логин или пароль)"
                                    << "ServerException";
    QTest::newRow("server error, not retried") << "overloaded"
                                               << "ServerFailure(message: Сервер перегружен)"
                                               << "ServerException";
    // No server is reached here, so the message is the application's own, and a refused connection
    // is reported as a timeout failure.
    QTest::newRow("refused connection") << "refused"
                                        << "TimeoutFailure(message: Нет сетевого подключения или сервер недоступен)"
                                        << "NetworkTimeoutException";
}

// Each row sets up the answer, logs in once and checks three things: the request sent, the session
// stored or not stored, and the exact usage records.
void TstAuthRepository::loginAnswers() {
    QFETCH(QString, answer);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    // Started before the login, so the signed-in user is seen even if it is emitted at once.
    StreamRecorder<std::optional<User>> users(m_repo->watchUser());

    if (answer == "ok") {
        m_server->script("POST", "/api/auth/login", ScriptedAnswer::json(200, loginAnswer(1)));
    } else if (answer == "emptyToken") {
        Json a = loginAnswer(1);
        // The key stays with an empty value here, while the next branch removes a key entirely;
        // both forms have to be refused.
        a["access_token"] = "";
        m_server->script("POST", "/api/auth/login", ScriptedAnswer::json(200, a));
    } else if (answer == "noUser") {
        Json a = loginAnswer(1);
        a.erase("user");
        m_server->script("POST", "/api/auth/login", ScriptedAnswer::json(200, a));
    } else if (answer == "wrongPassword") {
        m_server->script(
            "POST", "/api/auth/login",
            ScriptedAnswer::json(401, {{"error", "Неверный логин или пароль"}, {"code", "INVALID_CREDENTIALS"}}));
    } else if (answer == "overloaded") {
        // Five answers are ready although one request is expected: a retry would then be answered
        // and show up in the count below.
        m_server->script("POST", "/api/auth/login", ScriptedAnswer::json(503, {{"error", "Сервер перегружен"}}), 5);
    } else {
        build(repo_test::deadAddress());
    }

    // The capital S and the Cyrillic password with a space have to reach the server exactly as
    // typed.
    const Result<AuthResult> result = await(m_repo->login(QStringLiteral("Student1"), QStringLiteral("Секрет 1")));
    // Matters for the failing rows as well: a database opened late would otherwise slip past the
    // check that no file exists.
    settle();

    if (answer != "refused") {
        // One request, no bearer token, the computer's name and "desktop".
        QCOMPARE(m_server->count("POST", "/api/auth/login"), 1);
        const ReceivedRequest sent = m_server->received().first();
        QCOMPARE(sent.header("authorization"), std::nullopt);
        QCOMPARE(QString::fromStdString(sent.jsonBody().dump()),
                 QStringLiteral(
                     R"({"username":"Student1","password":"Секрет 1","device_name":"Учебный ПК","device_type":"desktop"})"));
    }

    const QString hash = hashUsername(QStringLiteral("Student1"));
    // The attempt is recorded first, whatever the outcome. value(0) gives an empty string for an
    // empty list, so the comparison fails cleanly where at(0) would abort.
    QCOMPARE(recorded().value(0), "login_attempt {\"method\":\"password\",\"username_hash\":\"" + hash + "\"}");
    if (failure.isEmpty()) {
        QVERIFY(result.isRight());
        const AuthResult &r = result.rightValue();
        QCOMPARE(r.accessToken, QStringLiteral("access-for-1"));
        QCOMPARE(r.refreshToken, QStringLiteral("refresh-1"));
        QCOMPARE(r.user.id, 1);
        QCOMPARE(r.user.firstname, QStringLiteral("Иван"));
        // The token is held twice, in the client's memory for the next request and in the keyring
        // for the next start, so both are checked.
        QCOMPARE(m_client->accessToken(), QStringLiteral("access-for-1"));
        QCOMPARE(await(m_tokens->getAccessToken()), QStringLiteral("access-for-1"));
        QCOMPARE(await(m_tokens->getRefreshToken()), QStringLiteral("refresh-1"));
        QCOMPARE(await(m_tokens->getUserId()), QStringLiteral("1"));
        QCOMPARE(openUserId(), QStringLiteral("1"));
        QVERIFY(QFileInfo::exists(fileOf("1")));
        QCOMPARE(await(m_storage->getCachedUserProfile()), r.user);
        // The stream delivers on its own time, so the last value is waited for and not read once.
        QVERIFY(pylo::test::spinUntil([&] { return users.count() > 0 && users.last() == r.user; }));
        // mid(1) skips the attempt checked above. Comparing the rest as a list fixes the order,
        // duration before result, and rules out further records.
        QCOMPARE(recorded().mid(1), (QStringList{"login_duration {\"method\":\"password\",\"result\":\"success\"}",
                                                 "login_result {\"result\":\"success\"}"}));
    } else {
        QVERIFY(result.isLeft());
        QCOMPARE(result.leftValue().toString(), failure);
        // Nothing of a session was stored.
        QCOMPARE(m_client->accessToken(), std::nullopt);
        QCOMPARE(await(m_tokens->getAccessToken()), std::nullopt);
        QCOMPARE(await(m_tokens->getUserId()), std::nullopt);
        QCOMPARE(openUserId(), std::nullopt);
        // A refused login must not leave even an empty database behind.
        QCOMPARE(QDir(m_home).entryList(QDir::Files), QStringList{});
        QCOMPARE(recorded().mid(1), (QStringList{"login_duration {\"method\":\"password\",\"result\":\"error\"}",
                                                 "login_result {\"result\":\"error\",\"reason\":\"" + reason + "\"}"}));
    }
    // Index 1 is the login_duration record in both outcomes. Its text does not show the time, so
    // its presence is checked here.
    QVERIFY(m_analytics->events.at(1).durationUs.has_value());
}

void TstAuthRepository::aSecondUserClosesTheFirstUsersDatabase() {
    QVERIFY(signIn(1).isRight());
    // User 1's profile must be in the first file before the second login changes the database.
    settle();
    StreamRecorder<std::optional<User>> users(m_repo->watchUser());
    QVERIFY(signIn(2).isRight());
    settle();
    QCOMPARE(openUserId(), QStringLiteral("2"));
    QCOMPARE(await(m_tokens->getUserId()), QStringLiteral("2"));
    // The stream's values are optional, so the user is checked before its id is read.
    QVERIFY(pylo::test::spinUntil([&] { return users.count() > 0 && users.last() && users.last()->id == 2; }));
    // Each user's profile lives in that user's own file.
    pylo::test::RawSqlite first(fileOf("1"));
    // One row in each file: the second login neither wrote into the first user's file nor carried
    // that user's row over.
    QCOMPARE(first.column("SELECT id FROM user_profile_cache"), QStringList{"1"});
    pylo::test::RawSqlite second(fileOf("2"));
    QCOMPARE(second.column("SELECT id FROM user_profile_cache"), QStringList{"2"});
}

void TstAuthRepository::checkSessionWithoutATokenAsksNobody() {
    // init() left the keyring empty, so the check has to end at the absent token, without a
    // request and without a database.
    const Result<User> result = await(m_repo->checkSession());
    QVERIFY(result.isLeft());
    QCOMPARE(result.leftValue(), AuthFailure(AuthRepositoryImpl::kNoSession));
    QCOMPARE(m_server->received().size(), 0);
    QCOMPARE(recorded(), QStringList{"check_session_duration {\"result\":\"no_token\"}"});
}

void TstAuthRepository::checkSessionAnswersTheCachedProfileAtOnce() {
    QVERIFY(signIn(1).isRight());
    settle();
    // The login is removed from both lists, so the counts and first() below concern the session
    // checks alone.
    m_server->clearReceived();
    m_analytics->events.clear();
    StreamRecorder<std::optional<User>> users(m_repo->watchUser());
    // Lets the stream deliver its starting value before it is counted; otherwise that value could
    // pass for the newer profile.
    pylo::test::drainEvents();
    const int before = users.count();

    // Answered from the cache while the server has not answered at all.
    m_server->script("GET", "/api/users/me", ScriptedAnswer::neverAnswer());
    const Result<User> result = await(m_repo->checkSession());
    QVERIFY(result.isRight());
    QCOMPARE(result.rightValue().firstname, QStringLiteral("Иван"));
    QCOMPARE(recorded(), QStringList{"check_session_duration {\"result\":\"success\"}"});

    // The next check's refresh is answered: the newer profile arrives through watchUser.
    m_server->script("GET", "/api/users/me", ScriptedAnswer::json(200, Json{{"user", userJson(1, "Пётр")}}));
    // Still the old name: a check returns the profile that was cached when it began, and the
    // refresh it starts replaces that profile afterwards.
    QCOMPARE(await(m_repo->checkSession()).rightValue().firstname, QStringLiteral("Иван"));
    QVERIFY(
        pylo::test::spinUntil([&] { return users.count() > before && users.last()->firstname == QStringLiteral("Пётр"); }));
    QCOMPARE(await(m_storage->getCachedUserProfile())->firstname, QStringLiteral("Пётр"));
    // One background request for each of the two checks, the unanswered one included.
    QCOMPARE(m_server->count("GET", "/api/users/me"), 2);
    QCOMPARE(m_server->received().first().header("authorization"), QByteArray("Bearer access-for-1"));
}

void TstAuthRepository::checkSessionWithoutACacheAsksTheServer() {
    // Tokens without a user id: there is no database to open and so no cached profile, which
    // leaves the server as the only source.
    await(m_tokens->saveTokens(QStringLiteral("stored-access"), QStringLiteral("stored-refresh")));
    build(m_server->baseUrl()); // a new run, which finds the tokens but no user id
    m_server->script("GET", "/api/users/me", ScriptedAnswer::json(200, Json{{"user", userJson(2)}}));
    const Result<User> result = await(m_repo->checkSession());
    settle();
    QVERIFY(result.isRight());
    QCOMPARE(result.rightValue().id, 2);
    // User 2 is the developer in userJson(), so this shows that the flag comes through from the
    // answer.
    QVERIFY(result.rightValue().isDeveloper);
    // The id was not stored before. It is learned from the answer, saved, and used to open that
    // user's database.
    QCOMPARE(await(m_tokens->getUserId()), QStringLiteral("2"));
    QCOMPARE(openUserId(), QStringLiteral("2"));
    QCOMPARE(await(m_storage->getCachedUserProfile()), result.rightValue());
    QCOMPARE(m_server->received().first().header("authorization"), QByteArray("Bearer stored-access"));
}

void TstAuthRepository::aBackgroundProfileOfAnotherAccountMovesToItsOwnDatabase() {
    QVERIFY(signIn(1).isRight());
    settle();
    // The server now says these tokens belong to account 2.
    m_server->script("GET", "/api/users/me", ScriptedAnswer::json(200, Json{{"user", userJson(2)}}));
    const Result<User> result = await(m_repo->checkSession());
    // The check itself still answers user 1 from the cache; the change to user 2 comes with the
    // background answer.
    QCOMPARE(result.rightValue().id, 1);
    QVERIFY(pylo::test::spinUntil([&] { return openUserId() == QStringLiteral("2"); }));
    settle();
    QCOMPARE(await(m_tokens->getUserId()), QStringLiteral("2"));
    QCOMPARE(await(m_storage->getCachedUserProfile())->id, 2);
    pylo::test::RawSqlite first(fileOf("1"));
    // The profile of account 2 must not have been written into the file that was open when it
    // arrived.
    QCOMPARE(first.column("SELECT id FROM user_profile_cache"), QStringList{"1"});
}

void TstAuthRepository::anExpiredSessionIsEndedByTheCheck() {
    await(m_tokens->saveTokens(QStringLiteral("stale-access"), QStringLiteral("stale-refresh")));
    // The id is known, but this user has no cached profile in the new directory, so the check
    // depends on the server's answer.
    await(m_tokens->saveUserId(QStringLiteral("3")));
    build(m_server->baseUrl());
    int expired = 0;
    // Declared after the counter its listener writes to, so it is destroyed before that counter.
    Subscription sub = m_repo->onSessionExpired().listen([&](const Unit &) { ++expired; });
    m_server->script("GET", "/api/users/me", ScriptedAnswer::json(401, {{"error", "expired"}, {"code", "TOKEN_EXPIRED"}}));
    m_server->script("POST", "/api/auth/refresh", ScriptedAnswer::json(401, {{"error", "rejected"}}));

    const Result<User> result = await(m_repo->checkSession());
    QVERIFY(result.isLeft());
    QCOMPARE(result.leftValue(), AuthFailure(kSessionExpired));
    // A check that finds the session expired ends with no database open. In the sign-in suite a
    // refresh refused during use leaves it open.
    QCOMPARE(openUserId(), std::nullopt);
    QCOMPARE(m_client->accessToken(), std::nullopt);
    QCOMPARE(await(m_tokens->getAccessToken()), std::nullopt);
    QCOMPARE(await(m_tokens->getRefreshToken()), std::nullopt);
    // Only the tokens go; the id stays, as it does after a logout.
    QCOMPARE(await(m_tokens->getUserId()), QStringLiteral("3"));
    // The signal may come after the result has been returned, so it is waited for.
    QVERIFY(pylo::test::spinUntil([&] { return expired == 1; }));
    QCOMPARE(recorded(), QStringList{"check_session_duration {\"result\":\"token_expired\"}"});
}

void TstAuthRepository::logout_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("with a refresh token") << "ok";
    QTest::newRow("without a refresh token") << "noRefresh";
    QTest::newRow("the request fails") << "fails";
}

// The three rows differ in the request and the result, but must end in the same local state: no
// tokens, no open database, and the user id and file kept.
void TstAuthRepository::logout() {
    QFETCH(QString, kind);
    m_server->script("POST", "/api/auth/login",
                     ScriptedAnswer::json(
                         200, loginAnswer(4, kind == "noRefresh" ? std::nullopt : std::optional<std::string>("refresh-4"))));
    QVERIFY(await(m_repo->login(QStringLiteral("student4"), QStringLiteral("pw"))).isRight());
    settle();
    // Removes the login's traces, so first() below is the logout request and the records hold the
    // logout alone.
    m_server->clearReceived();
    m_analytics->events.clear();
    if (kind == "fails")
        m_server->script("POST", "/api/auth/logout", ScriptedAnswer::json(500, {{"error", "Сервис недоступен"}}));

    const Result<Unit> result = await(m_repo->logout());
    settle();

    if (kind == "noRefresh") {
        // Without a refresh token there is nothing to hand back, so no request is made and the
        // logout still succeeds.
        QCOMPARE(m_server->received().size(), 0);
    } else {
        QCOMPARE(m_server->count("POST", "/api/auth/logout"), 1);
        const ReceivedRequest sent = m_server->received().first();
        QCOMPARE(QString::fromStdString(sent.jsonBody().dump()), QStringLiteral(R"({"refresh_token":"refresh-4"})"));
        // The request carries the access token, so it has to be sent before the client forgets
        // that token.
        QCOMPARE(sent.header("authorization"), QByteArray("Bearer access-for-4"));
    }
    if (kind == "fails") {
        QVERIFY(result.isLeft());
        // The caller is told of the server's failure, although the local sign-out checked below
        // has taken place all the same.
        QCOMPARE(result.leftValue(), ServerFailure(QStringLiteral("Сервис недоступен"), 500));
    } else {
        QVERIFY(result.isRight());
    }
    // Signed out whatever the server said; the user id stays for the next start.
    QCOMPARE(m_client->accessToken(), std::nullopt);
    QCOMPARE(await(m_tokens->getAccessToken()), std::nullopt);
    QCOMPARE(await(m_tokens->getRefreshToken()), std::nullopt);
    QCOMPARE(await(m_tokens->getUserId()), QStringLiteral("4"));
    QCOMPARE(openUserId(), std::nullopt);
    QVERIFY(QFileInfo::exists(fileOf("4")));
    QCOMPARE(recorded(), QStringList{"logout {\"reason\":\"user_initiated\"}"});
}

void TstAuthRepository::aReturningUsersDatabaseOpensRightAfterStart_data() {
    QTest::addColumn<QString>("storedId");
    QTest::addColumn<bool>("opens");
    QTest::newRow("a user id") << "17" << true;
    // A stored value that is not an id must not become part of a file name; the row expects
    // neither an open database nor a file.
    QTest::newRow("a path instead of an id") << "../../outside" << false;
    QTest::newRow("nothing stored") << "" << false;
}

void TstAuthRepository::aReturningUsersDatabaseOpensRightAfterStart() {
    QFETCH(QString, storedId);
    QFETCH(bool, opens);
    // Ends the repository made by init(), so whatever opens below is the work of the one built
    // after the id was stored.
    m_repo.reset();
    // The id must be in the keyring before build(), because the new repository looks for it as it
    // starts.
    if (!storedId.isEmpty())
        await(m_tokens->saveUserId(storedId));
    pylo::test::LogCapture logs;
    build(m_server->baseUrl());
    // Not during construction: right after the current step of the event loop.
    QCOMPARE(openUserId(), std::nullopt);
    if (opens) {
        QVERIFY(pylo::test::spinUntil([&] { return openUserId() == storedId; }));
        settle();
        QVERIFY(QFileInfo::exists(fileOf(storedId)));
        // The number is written out and belongs to the one row that opens a database; a changed
        // row needs a changed text here.
        QVERIFY(logs.contains("AuthRepository: Pre-initializing database for user 17"));
    } else {
        // The condition is never true, so this simply runs the event loop for 300 milliseconds and
        // gives an unwanted opening the time to happen. The result is ignored on purpose.
        pylo::test::spinUntil([] { return false; }, std::chrono::milliseconds(300));
        QCOMPARE(openUserId(), std::nullopt);
        QCOMPARE(QDir(m_home).entryList(QDir::Files), QStringList{});
        // Looks one level above the user's home as well, where a name with parent steps could have
        // put a file.
        QCOMPARE(QDir(m_dir.path()).entryList({"pylo_hub_*"}, QDir::Files), QStringList{});
    }
}

void TstAuthRepository::aBrokenUsageStoreChangesNothing() {
    // Set before the first call, so sign-in, check and logout all run with a usage store that
    // fails, and each must still give its normal result.
    m_analytics->failing = true;
    QVERIFY(signIn(5).isRight());
    QCOMPARE(await(m_repo->checkSession()).rightValue().id, 5);
    QVERIFY(await(m_repo->logout()).isRight());
    QCOMPARE(m_client->accessToken(), std::nullopt);
}

// Nothing here needs a window, so the suite runs with an application object that has no GUI.
QTEST_GUILESS_MAIN(TstAuthRepository)
#include "tst_auth_repository.moc"
