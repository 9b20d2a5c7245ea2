// The API client's token refresh against the stand-in: one refresh for concurrent expiries, what a
// refresh answer must hold, the session ended once, and the repeated call checked like any other.

#include <QtTest>

#include <atomic>

#include "api_client_test_support.h"
#include "log_capture.h"

using namespace pylo::test::api;

// Drives calls that meet a 401 and checks what the client does next: fetch new tokens and repeat
// the call, or end with an error. A typical test fills the token store, scripts the server's
// answers, builds a client and runs calls to their outcomes. It then compares these with the
// stored tokens, the requests the server received and the captured log lines. Store, server and
// certificates come from the base class, and the stand is started and stopped around each test
// function. Answers must be in place before the call that uses them.
class ApiClientRefreshTest : public ApiClientSuite {
    Q_OBJECT

private slots:
    // A failed check here makes Qt Test skip all the test functions, so missing certificates show
    // as one failure and not as many broken connections.
    void initTestCase() { QVERIFY2(m_certs.isValid(), "the generate_test_certs fixture must run first"); }
    void init() { startStand(); }
    void cleanup() { stopStand(); }

    void threeConcurrent401sShareOneRefresh() {
        m_store->access = QStringLiteral("old-access");
        m_store->refresh = QStringLiteral("old-refresh");
        // The answer depends on the token and not on the order of arrival, so the three requests
        // may come in any order. Echoing the path lets the test tell the answers apart.
        m_server->route("GET", "/api/data/:n", [](const ReceivedRequest &r) {
            if (r.header("authorization") == "Bearer new-access")
                return ScriptedAnswer::json(200, {{"path", r.path.toStdString()}});
            return ScriptedAnswer::json(401, {{"error", "Токен истёк"}, {"code", "TOKEN_EXPIRED"}});
        });
        // The delay holds the refresh open so that the other two 401s arrive while it is still
        // running. With an instant answer the calls might never overlap.
        m_server->script(
            "POST", "/api/auth/refresh",
            ScriptedAnswer::json(200, {{"access_token", "new-access"}, {"refresh_token", "new-refresh"}}).after(200ms));
        auto client = makeClient();
        pylo::test::LogCapture logs;
        // QCoro tasks start when the call is made, so all three requests are under way before the
        // first await.
        std::vector<QCoro::Task<Json>> calls;
        for (int i = 1; i <= 3; ++i)
            calls.push_back(client->get(QStringLiteral("/api/data/%1").arg(i)));
        const auto outcomes = await(all(std::move(calls)));
        // Outcome i must hold path i + 1: a repeat whose answer reached the wrong caller would
        // show here.
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(outcomes[i].type.isEmpty(), qPrintable(outcomes[i].message));
            QCOMPARE(QString::fromStdString((*outcomes[i].value)["path"].get<std::string>()),
                     QStringLiteral("/api/data/%1").arg(i + 1));
        }
        QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 1);
        // The lambda finds the refresh among the received requests. The count check above has
        // already ended the test if there is none, so -1 never reaches at().
        const auto refresh = m_server->received().at([&] {
            for (int i = 0; i < m_server->received().size(); ++i)
                if (m_server->received()[i].path == QLatin1String("/api/auth/refresh"))
                    return i;
            return -1;
        }());
        // The refresh proves itself by the refresh token in its body alone. The expired access
        // token must not go along as a header.
        QCOMPARE(refresh.jsonBody(), (Json{{"refresh_token", "old-refresh"}}));
        QVERIFY(!refresh.header("authorization"));
        // Each call succeeded, so each path was asked at least once with the new token. A sum of 3
        // therefore means exactly one repeat per call.
        int repeats = 0;
        for (int i = 1; i <= 3; ++i)
            repeats += countWithBearer(*m_server, QStringLiteral("/api/data/%1").arg(i), "new-access");
        QCOMPARE(repeats, 3);
        QCOMPARE(client->accessToken(), std::optional<QString>(QStringLiteral("new-access")));
        QCOMPARE(m_store->access, std::optional<QString>(QStringLiteral("new-access")));
        QCOMPARE(m_store->refresh, std::optional<QString>(QStringLiteral("new-refresh")));
        // The three log counts account for the three calls: one runs the refresh, and the other
        // two (1 + 2 = 3) find the token already replaced and only repeat.
        QCOMPARE(logs.count(QStringLiteral("AuthInterceptor: Initiating token refresh...")), 1);
        QCOMPARE(logs.count(QStringLiteral("AuthInterceptor: Token refresh successful.")), 1);
        QCOMPARE(logs.count(QStringLiteral("AuthInterceptor: Token already refreshed by another request. Retrying...")), 2);
        // Nothing secret reaches the log.
        for (const char *secret : {"old-access", "old-refresh", "new-access", "new-refresh", "Bearer"})
            QVERIFY2(!logs.contains(QString::fromLatin1(secret)), secret);
    }

    // A null refresh token in the answer counts as none given: the access token is replaced and
    // the stored refresh token stays.
    void refreshWithoutNewRefreshTokenKeepsTheOld() {
        m_store->access = QStringLiteral("old-access");
        m_store->refresh = QStringLiteral("keep-me");
        // Answers scripted for the same method and path are used up in order: the first send gets
        // the 401, the repeat gets the 200.
        m_server->script("GET", "/api/x", ScriptedAnswer::json(401, {{"error", "expired"}, {"code", "TOKEN_EXPIRED"}}));
        m_server->script("GET", "/api/x", ScriptedAnswer::json(200, {{"ok", true}}));
        m_server->script("POST", "/api/auth/refresh",
                         ScriptedAnswer::json(200, {{"access_token", "fresh"}, {"refresh_token", nullptr}}));
        auto client = makeClient();
        const Outcome o = capture(client->get(QStringLiteral("/api/x")));
        QVERIFY2(o.type.isEmpty(), qPrintable(o.message));
        QCOMPARE(m_store->access, std::optional<QString>(QStringLiteral("fresh")));
        QCOMPARE(m_store->refresh, std::optional<QString>(QStringLiteral("keep-me")));
        // The new access token and the kept refresh token cost one save together.
        QCOMPARE(m_store->saves, 1);
    }

    // When the refresh is refused, both tokens are dropped and the listeners hear of it once,
    // however many calls were waiting on it.
    void failedRefreshEndsTheSessionOnce() {
        m_store->access = QStringLiteral("old-access");
        m_store->refresh = QStringLiteral("old-refresh");
        m_server->route("GET", "/api/data/:n", [](const ReceivedRequest &) {
            return ScriptedAnswer::json(401, {{"error", "Токен истёк"}, {"code", "TOKEN_EXPIRED"}});
        });
        m_server->script("POST", "/api/auth/refresh",
                         ScriptedAnswer::json(401, {{"error", "refresh rejected"}, {"code", "INVALID_TOKEN"}}).after(200ms));
        auto client = makeClient();
        // Declared before the subscription, so the counter outlives the listener that refers to
        // it.
        int expired = 0;
        Subscription sub = client->onSessionExpired().listen([&](const Unit &) { ++expired; });
        pylo::test::LogCapture logs;
        std::vector<QCoro::Task<Json>> calls;
        for (int i = 1; i <= 3; ++i)
            calls.push_back(client->get(QStringLiteral("/api/data/%1").arg(i)));
        const auto outcomes = await(all(std::move(calls)));
        // Events still queued are delivered before the counter is read, so a second notification
        // could not slip past the check.
        pylo::test::drainEvents();
        QCOMPARE(expired, 1);
        QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 1);
        QCOMPARE(client->accessToken(), std::nullopt);
        QCOMPARE(m_store->access, std::nullopt);
        QCOMPARE(m_store->refresh, std::nullopt);
        // The first call is the one that ran the refresh, so it reports the ended session. The
        // other two start no second refresh and keep the message of their own 401.
        QCOMPARE(outcomes[0].type, QStringLiteral("TokenExpiredException"));
        QCOMPARE(outcomes[0].message, QStringLiteral("Сессия истекла. Войдите заново."));
        for (int i = 1; i < 3; ++i) {
            QCOMPARE(outcomes[i].type, QStringLiteral("TokenExpiredException"));
            QCOMPARE(outcomes[i].message, QStringLiteral("Токен истёк"));
        }
        // The text stops at the bracket, so the check does not depend on the reason logged after
        // it.
        QCOMPARE(logs.count(QStringLiteral("AuthInterceptor: Token refresh failed (")), 1);
        for (const char *secret : {"old-access", "old-refresh", "Bearer"})
            QVERIFY2(!logs.contains(QString::fromLatin1(secret)), secret);
    }

    // Status 200 is not enough: without access_token the refresh counts as failed. The caller sees
    // the same message as after a refused refresh, and the actual cause goes to the log.
    void refreshAnswerWithoutAccessTokenFails() {
        m_store->access = QStringLiteral("a");
        m_store->refresh = QStringLiteral("r");
        m_server->script("GET", "/api/x", ScriptedAnswer::json(401, {{"error", "expired"}, {"code", "TOKEN_EXPIRED"}}));
        m_server->script("POST", "/api/auth/refresh", ScriptedAnswer::json(200, {{"token", "wrong-key"}}));
        auto client = makeClient();
        pylo::test::LogCapture logs;
        const Outcome o = capture(client->get(QStringLiteral("/api/x")));
        QCOMPARE(o.message, QStringLiteral("Сессия истекла. Войдите заново."));
        QVERIFY(logs.contains(QStringLiteral("Неверный ответ сервера при обновлении токена")));
    }

    // Without a refresh token the call ends with its own 401. No refresh is sent and no end of
    // session is announced.
    void noRefreshTokenMeansNoRefresh() {
        m_store->access = QStringLiteral("a");
        m_server->script("GET", "/api/x", ScriptedAnswer::json(401, {{"error", "expired"}, {"code", "TOKEN_EXPIRED"}}));
        auto client = makeClient();
        int expired = 0;
        Subscription sub = client->onSessionExpired().listen([&](const Unit &) { ++expired; });
        const Outcome o = capture(client->get(QStringLiteral("/api/x")));
        pylo::test::drainEvents();
        QCOMPARE(o.type, QStringLiteral("TokenExpiredException"));
        QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 0);
        QCOMPARE(expired, 0);
    }

    // A request that went out without a token (there was none yet) and fails with 401 once one
    // is there goes straight to the refresh: it carried no token that another refresh replaced.
    void unauthorisedCallThatCarriedNoTokenIsRefreshed() {
        // The 401 is held back for 300 ms, which leaves time to set a token while the request is
        // still in flight.
        m_server->route("GET", "/api/x", [](const ReceivedRequest &r) {
            if (r.header("authorization") == "Bearer fresh")
                return ScriptedAnswer::json(200, {{"ok", true}});
            return ScriptedAnswer::json(401, {{"error", "Токен истёк"}, {"code", "TOKEN_EXPIRED"}}).after(300ms);
        });
        m_server->script("POST", "/api/auth/refresh", ScriptedAnswer::json(200, {{"access_token", "fresh"}}));
        auto client = makeClient();
        // Started without waiting for its end. The outcome appears in the holder later, which is
        // why it is polled below.
        const auto call = start(client->get(QStringLiteral("/api/x")));
        // The request must have reached the server before tokens are set, otherwise it could still
        // pick up "current" and the case would not arise.
        QVERIFY(pylo::test::spinUntil([&] { return m_server->count("GET", "/api/x") == 1; }));
        await(client->setTokens(QStringLiteral("current"), QStringLiteral("r")));
        QVERIFY(pylo::test::spinUntil([&] { return call->has_value(); }));
        QVERIFY2((*call)->type.isEmpty(), qPrintable((*call)->message));
        QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 1);
        QVERIFY(!m_server->received().first().header("authorization"));
        QCOMPARE(countWithBearer(*m_server, QStringLiteral("/api/x"), "fresh"), 1);
        // The client did not try the token set meanwhile: it went from the 401 to the refresh and
        // repeated with "fresh" only.
        QCOMPARE(countWithBearer(*m_server, QStringLiteral("/api/x"), "current"), 0);
    }

    void skipAuthCallIsNeverRefreshed() {
        // Both tokens are present, so only the flag can explain the missing header and the missing
        // refresh.
        m_store->access = QStringLiteral("a");
        m_store->refresh = QStringLiteral("r");
        m_server->script("POST", "/api/auth/login", ScriptedAnswer::json(401, {{"error", "Неверный пароль"}}));
        auto client = makeClient();
        const Outcome login = capture(client->post(QStringLiteral("/api/auth/login"), Json{{"username", "u"}}, true));
        QCOMPARE(login.message, QStringLiteral("Неверный пароль"));
        QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 0); // skipAuth: never refreshed
        QVERIFY(!m_server->received().first().header("authorization"));
    }

    // The 200 of the repeated call carries an error body and must become an exception, just as it
    // would on a first send. It also shows that a POST is repeated after a refresh.
    void repeatedAnswerIsCheckedLikeAnyAnswer() {
        m_store->access = QStringLiteral("a");
        m_store->refresh = QStringLiteral("r");
        m_server->script("POST", "/api/admin/broadcast",
                         ScriptedAnswer::json(401, {{"error", "expired"}, {"code", "TOKEN_EXPIRED"}}));
        m_server->script("POST", "/api/admin/broadcast", ScriptedAnswer::json(200, {{"error", "Рассылка отклонена"}}));
        m_server->script("POST", "/api/auth/refresh", ScriptedAnswer::json(200, {{"access_token", "b"}}));
        auto client = makeClient();
        const Outcome o = capture(client->post(QStringLiteral("/api/admin/broadcast"), Json{{"title", "t"}}));
        QCOMPARE(o.type, QStringLiteral("ServerException"));
        QCOMPARE(o.message, QStringLiteral("Рассылка отклонена"));
    }

    // A repeat that never gets an answer must end by its time limit and leave the handling of
    // later 401s free.
    void hungRepeatTimesOutAndDoesNotBlockOthers() {
        m_store->access = QStringLiteral("a");
        m_store->refresh = QStringLiteral("r");
        auto options = clientOptions(m_certs.serverPin());
        // With 400 ms as the third limit the silent repeat ends well within the 10 s given to
        // capture.
        options.timeouts = {2s, 2s, 400ms};
        PyloApiClientImpl client(m_store, options);
        m_server->script("GET", "/api/hang", ScriptedAnswer::json(401, {{"error", "expired"}, {"code", "TOKEN_EXPIRED"}}));
        m_server->script("GET", "/api/hang", ScriptedAnswer::neverAnswer());
        m_server->script("POST", "/api/auth/refresh", ScriptedAnswer::json(200, {{"access_token", "b"}}));
        // The last argument asks for no retries, so the timeout of the one repeat is reported
        // directly.
        const Outcome hung = capture(client.get(QStringLiteral("/api/hang"), {}, false, true), 10s);
        QCOMPARE(hung.type, QStringLiteral("NetworkTimeoutException"));
        QCOMPARE(hung.message, QStringLiteral("Время ожидания запроса истекло"));
        // The queued error phase is open again for the next failing call.
        m_server->script("GET", "/api/next",
                         ScriptedAnswer::json(401, {{"error", "Токен истёк"}, {"code", "TOKEN_EXPIRED"}}));
        m_server->script("GET", "/api/next", ScriptedAnswer::json(200, {{"ok", 1}}));
        // The next call gets a 401 again and needs a refresh of its own. If the hung call still
        // held the error handling, this one could not finish.
        m_server->script("POST", "/api/auth/refresh", ScriptedAnswer::json(200, {{"access_token", "c"}}));
        const Outcome next = capture(client.get(QStringLiteral("/api/next")), 10s);
        QVERIFY2(next.type.isEmpty(), qPrintable(next.message));
    }

    // Storing the new tokens throws in the middle of the first refresh. That call fails, but the
    // refresh must not stay marked as running, or the second call would never get its own.
    void refreshEndedByAnyThrownValueLetsTheNextRefreshRun() {
        m_store->access = QStringLiteral("old-access");
        m_store->refresh = QStringLiteral("r");
        m_store->throwingSaves = 1; // the first refreshed tokens cannot be kept
        // Only "second" is accepted, so the token from the broken refresh still meets a 401 and
        // forces another one.
        m_server->route("GET", "/api/x", [](const ReceivedRequest &r) {
            if (r.header("authorization") == "Bearer second")
                return ScriptedAnswer::json(200, {{"ok", true}});
            return ScriptedAnswer::json(401, {{"error", "Токен истёк"}, {"code", "TOKEN_EXPIRED"}});
        });
        m_server->script("POST", "/api/auth/refresh", ScriptedAnswer::json(200, {{"access_token", "first"}}));
        m_server->script("POST", "/api/auth/refresh", ScriptedAnswer::json(200, {{"access_token", "second"}}));
        auto client = makeClient();
        const Outcome broken = capture(client->get(QStringLiteral("/api/x")), 10s);
        QCOMPARE(broken.type, QStringLiteral("ServerException"));
        // Only the start of the message is compared, as the rest depends on what was thrown.
        QVERIFY2(broken.message.startsWith(QStringLiteral("Непредвиденная ошибка клиента: ")), qPrintable(broken.message));
        // The next 401 carries the token now in use, so it needs a refresh of its own.
        const Outcome next = capture(client->get(QStringLiteral("/api/x")), 10s);
        QVERIFY2(next.type.isEmpty(), qPrintable(next.message));
        QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 2);
        QCOMPARE(m_store->access, std::optional<QString>(QStringLiteral("second")));
    }

    // Passing no refresh token means "unchanged" and not "remove": the access token moves from a1
    // to a2 while r1 stays stored.
    void setTokensKeepsRefreshWhenNoneGiven() {
        auto client = makeClient();
        await(client->setTokens(QStringLiteral("a1"), QStringLiteral("r1")));
        await(client->setTokens(QStringLiteral("a2"), std::nullopt));
        QCOMPARE(client->accessToken(), std::optional<QString>(QStringLiteral("a2")));
        QCOMPARE(m_store->refresh, std::optional<QString>(QStringLiteral("r1")));
    }
};

// Runs the tests under a QCoreApplication, which gives them an event loop without needing a
// display.
QTEST_GUILESS_MAIN(ApiClientRefreshTest)
#include "tst_api_client_refresh.moc"
