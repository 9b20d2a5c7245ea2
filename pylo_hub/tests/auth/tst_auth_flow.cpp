// Sign-in from end to end: AuthBloc over the real repository, the API client over HTTPS to the
// stand-in, the secure store in the real keyring and the user's database in its real file under
// the suite's home, once driven through the holder and once through the sign-in page's fields.
// Only the computer's name and the usage store are fakes.
#include <QtTest>

#include <QDirIterator>
#include <QProcess>
#include <QUuid>

#include "auth_test_support.h"
#include "core/analytics/username_hash.h"
#include "data/datasources/local/app_database.h"
#include "data/datasources/local/local_storage_impl.h"
#include "data/datasources/local/secure_storage.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/repositories/auth_repository_impl.h"
#include "error/app_exception.h"
#include "log_capture.h"
#include "page_test_support.h"
#include "platform/keychain_secret_store.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "raw_sqlite.h"
#include "standin_server.h"
#include "test_await.h"
#include "test_certs.h"
#include "test_standin.h"
#include "view_harness.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using pylo::test::spinUntil;

class TstAuthFlow : public QObject {
    Q_OBJECT

    // One run of the program: everything the service registration would build.
    struct Run {
        std::shared_ptr<PyloApiClientImpl> client;
        std::shared_ptr<AuthApiServiceImpl> api;
        std::shared_ptr<LocalStorageImpl> storage;
        std::shared_ptr<AuthRepositoryImpl> repository;
        std::shared_ptr<AuthBloc> bloc;
    };

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    std::unique_ptr<StandinServer> m_server;
    // The keyring service name of the current test. keyring() must look under the same name that
    // init() gave to the secret store.
    QString m_service;
    std::shared_ptr<KeychainSecretStore> m_secrets;
    // Shared by the runs of one test, so a second start() meets what the first one stored.
    std::shared_ptr<SecureStorage> m_tokens;
    // Collects over the runs of a test, so the closing search for secrets covers the restart as
    // well.
    std::shared_ptr<auth_test::RecordingAnalytics> m_analytics;
    // This test's own secrets, so finding them anywhere is a finding.
    QString m_password;
    QString m_accessToken;
    QString m_refreshToken;

    Run start();
    void stop(Run &run);
    // Asks the keyring through an outside program, so a value found here has really left the
    // application's own objects.
    QString keyring(const QString &key) const;
    static QStringList filesContaining(const QString &root, const QString &needle);
    // The id must stay the one in profile(), since the file name depends on the user. The
    // AppDatabase is a temporary made just to ask for its path.
    static QString databaseFile() { return AppDatabase(QStringLiteral("31")).filePath(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signInRestoreAndSignOut();
    void aFailedRefreshSignsOutButKeepsTheUsersData();
    void signInThroughThePage();
};

namespace {
const char *const kUserName = "i.petrov";
const QString kWrongPassword = QStringLiteral("Неверный логин или пароль");

// The full name carries a patronymic, while firstname and lastname alone give "Иван Петров". The
// display name check can therefore tell which fields were used.
Json profile() {
    return Json{{"id", 31},
                {"lastname", "Петров"},
                {"name", "Петров Иван Сергеевич"},
                {"firstname", "Иван"},
                {"username", kUserName},
                {"isAdmin", false},
                {"isDeveloper", false}};
}
} // namespace

// Makes a new client, storage, repository and bloc, but passes in the suite's m_tokens and
// m_analytics. Needs init() to have started the server, whose address goes into the options.
TstAuthFlow::Run TstAuthFlow::start() {
    Run run;
    ApiClientOptions o;
    o.baseUrl = m_server->baseUrl();
    o.security = pylo::test::pinnedTo(m_certs.serverPin());
    o.extraCaCertificates = m_certs.ca();
    o.timeouts = {std::chrono::seconds(5), std::chrono::seconds(5), std::chrono::seconds(5)};
    // Keeps the pause before a retry at a few milliseconds, so a retried request does not slow the
    // suite.
    o.retry.baseDelay = std::chrono::milliseconds(5);
    run.client = std::make_shared<PyloApiClientImpl>(m_tokens, o);
    run.api = std::make_shared<AuthApiServiceImpl>(run.client);
    // No directory is given, so the database lands in the default place, the one databaseFile()
    // names. The repository suite passes its own directory instead.
    run.storage = std::make_shared<LocalStorageImpl>();
    run.repository = std::make_shared<AuthRepositoryImpl>(
        run.api, run.client, m_tokens, std::make_shared<auth_test::FixedPlatformInfo>(), run.storage, m_analytics,
        ServerAddresses{m_server->baseUrl().toString(), m_server->baseUrl().toString(), QStringLiteral("https://web.test")});
    run.bloc = std::make_shared<AuthBloc>(LoginUseCase(run.repository), LogoutUseCase(run.repository),
                                          CheckSessionUseCase(run.repository), run.repository);
    return run;
}

// The order matters: the bloc is closed first so that it starts no more work, then the database is
// closed and waited for, and then the objects are let go. A following start() opens the same file,
// so the close must be finished by then. Empty members are skipped.
void TstAuthFlow::stop(Run &run) {
    if (run.bloc)
        run.bloc->close();
    if (run.storage)
        await(run.storage->closeDatabase());
    // Drops this Run's hold on the objects; pointers and references taken from them must not be
    // used afterwards. The events still queued are run before returning.
    run = Run{};
    pylo::test::drainEvents();
}

// Looks an entry up by the service name and the key. An entry that is not there gives an empty
// string, and so does a lookup that printed nothing for another reason, so each test that expects
// an empty value also reads one that must be present.
QString TstAuthFlow::keyring(const QString &key) const {
    QProcess p;
    p.start(QStringLiteral("secret-tool"),
            {QStringLiteral("lookup"), QStringLiteral("server"), m_service, QStringLiteral("user"), key});
    // Blocks for up to ten seconds without running the test's event loop, so the application's
    // queued work stands still meanwhile.
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Compares raw bytes with the UTF-8 form of the needle, which also finds text inside a SQLite
// file. Hidden files and subdirectories are included; a file that cannot be opened is passed over,
// and an encoded or compressed copy would not match.
QStringList TstAuthFlow::filesContaining(const QString &root, const QString &needle) {
    QStringList hits;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle.toUtf8()))
            hits << f.fileName();
    }
    return hits;
}

void TstAuthFlow::initTestCase() {
    // On a developer's machine the suite is skipped, but under CI it fails, so a run that never
    // reached a keyring cannot pass for a good one.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("no session bus: run the suites through ./test.sh");
        QSKIP("no session bus with a keyring; ./test.sh provides one");
    }
    QVERIFY(m_certs.isValid());
    // signInRestoreAndSignOut() searches this directory for the secrets, so the variable has to
    // name one.
    QVERIFY(!qEnvironmentVariableIsEmpty("PYLO_TEST_HOME"));
    // Every channel at every level: a secret written at debug level counts too.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false"));
}

void TstAuthFlow::init() {
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    // The Cyrillic start makes the password cross JSON, HTTP and the key events as non-ASCII text;
    // the twelve hex digits make it unique to this test.
    m_password = QStringLiteral("Пароль-") + id.left(12);
    m_accessToken = QStringLiteral("access-") + id;
    m_refreshToken = QStringLiteral("refresh-") + id;
    // A random name keeps the entries apart from those of other tests and of the installed
    // program.
    m_service = QStringLiteral("PyloHubTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_secrets = std::make_shared<KeychainSecretStore>(m_service, SecureStorage::allKeys());
    m_tokens = std::make_shared<SecureStorage>(m_secrets);
    m_analytics = std::make_shared<auth_test::RecordingAnalytics>();
    // The path is the same for each test here, so a file left by the previous one would break the
    // check that a refused login creates none.
    QFile::remove(databaseFile());

    m_server = pylo::test::startStandin(m_certs);
    // The learning system's accounts: one user with one password.
    m_server->route("POST", "/api/auth/login", [this](const ReceivedRequest &request) {
        const Json body = request.jsonBody();
        if (body.value("username", std::string()) != kUserName ||
            body.value("password", std::string()) != m_password.toStdString())
            return ScriptedAnswer::json(401, {{"error", kWrongPassword.toStdString()}, {"code", "INVALID_CREDENTIALS"}});
        return ScriptedAnswer::json(200, Json{{"success", true},
                                              {"access_token", m_accessToken.toStdString()},
                                              {"refresh_token", m_refreshToken.toStdString()},
                                              {"user", profile()}});
    });
    // Answers whatever token it is sent, so the profile refresh after a restored session gets the
    // same user back.
    m_server->route("GET", "/api/users/me", [](const ReceivedRequest &) {
        return ScriptedAnswer::json(200, Json{{"user", profile()}});
    });
}

// Qt Test runs this after a failed test too, so the keyring entries go away in that case as well.
// They are removed while m_secrets still exists, and the wait makes sure of it before the pointer
// is reset.
void TstAuthFlow::cleanup() {
    if (m_secrets)
        await(m_secrets->removeAll());
    m_tokens.reset();
    m_secrets.reset();
    m_server.reset();
}

void TstAuthFlow::signInRestoreAndSignOut() {
    // Created before start(), so lines logged while the objects are being built are searched too.
    pylo::test::LogCapture logs;
    Run run = start();
    // Valid until stop(run) below; from there on the test uses next.bloc.
    AuthBloc &bloc = *run.bloc;

    // A wrong password: the server's own words.
    bloc.login(QString::fromLatin1(kUserName), QStringLiteral("не тот пароль"));
    // login() switches to loading before it returns. Without that the wait on the next line would
    // end at once, on the state from before the login.
    QVERIFY(bloc.loading());
    QVERIFY(spinUntil([&] { return !bloc.loading(); }));
    QCOMPARE(bloc.stateName(), QStringLiteral("AuthError"));
    QCOMPARE(bloc.errorMessage(), kWrongPassword);
    QVERIFY(!QFileInfo::exists(databaseFile()));

    // The right one.
    bloc.login(QString::fromLatin1(kUserName), m_password);
    QVERIFY(spinUntil([&] { return bloc.authenticated(); }));
    // True after a typed password; the restored session further down must report false.
    QVERIFY(std::get<Authenticated>(bloc.state()).isNewLogin);
    QCOMPARE(bloc.userDisplayName(), QStringLiteral("Иван Петров"));
    // Index 0 is the refused login and index 1 the accepted one, which also shows that nothing was
    // sent between them.
    const ReceivedRequest sent = m_server->received().at(1);
    QCOMPARE(QString::fromStdString(sent.jsonBody().value("device_name", std::string())), QStringLiteral("Учебный ПК"));

    // The bloc reports the sign-in before the file has to exist, so the file is waited for.
    QVERIFY(spinUntil([&] { return QFileInfo::exists(databaseFile()); }));
    await(run.storage->getSetting(AuthRepositoryImpl::kWarmupKey)); // the profile write is through
    {
        // A second connection to the live file, closed with this block before the run is stopped.
        pylo::test::RawSqlite db(databaseFile());
        QCOMPARE(db.column(QStringLiteral("SELECT username FROM user_profile_cache WHERE id = 31")),
                 QStringList{QString::fromLatin1(kUserName)});
    }
    QCOMPARE(keyring(QStringLiteral("access_token")), m_accessToken);
    QCOMPARE(keyring(QStringLiteral("refresh_token")), m_refreshToken);
    QCOMPARE(keyring(QStringLiteral("user_id")), QStringLiteral("31"));

    // The next start restores the session from the keyring and the cached profile.
    stop(run);
    Run next = start();
    next.bloc->checkSession();
    QVERIFY(spinUntil([&] { return next.bloc->authenticated(); }));
    QVERIFY(!std::get<Authenticated>(next.bloc->state()).isNewLogin);
    QCOMPARE(next.bloc->userName(), QString::fromLatin1(kUserName));

    // Sign-out hands the refresh token back and leaves nothing usable behind.
    m_server->clearReceived();
    next.bloc->logout();
    QVERIFY(spinUntil([&] { return next.bloc->stateName() == QStringLiteral("Unauthenticated"); }));
    QCOMPARE(m_server->count("POST", "/api/auth/logout"), 1);
    // Kept in one local list, so that both iterators given to find_if() belong to the same object.
    const QList<ReceivedRequest> received = m_server->received();
    // Searched by path and not by position, because the restored session's profile refresh may be
    // in the list as well.
    const auto logout = std::find_if(received.begin(), received.end(),
                                     [](const ReceivedRequest &r) { return r.path == QStringLiteral("/api/auth/logout"); });
    QVERIFY(logout != received.end());
    // Comparing the whole body as text also catches an extra field.
    QCOMPARE(QString::fromStdString(logout->jsonBody().dump()),
             QStringLiteral("{\"refresh_token\":\"%1\"}").arg(m_refreshToken));
    QCOMPARE(next.client->accessToken(), std::nullopt);
    QCOMPARE(keyring(QStringLiteral("access_token")), QString());
    QCOMPARE(keyring(QStringLiteral("refresh_token")), QString());
    // Sign-out removes the tokens but leaves the user id in the keyring.
    QCOMPARE(keyring(QStringLiteral("user_id")), QStringLiteral("31"));
    // db() throws when no user's database is open, so this is the check that sign-out closed it.
    QVERIFY_THROWS_EXCEPTION(StateError, next.storage->db());
    stop(next);

    // The password and the tokens are nowhere: not in a log line, not in any file of the home
    // (the preferences file and the user's database included), not in the usage records; the
    // user name reaches those only as its digest.
    const QString home = qEnvironmentVariable("PYLO_TEST_HOME");
    // With nothing captured, the checks below would hold without proving anything.
    QVERIFY(!logs.lines().isEmpty());
    for (const QString &secret : {m_password, m_accessToken, m_refreshToken}) {
        QVERIFY2(!logs.contains(secret), qPrintable(secret));
        QCOMPARE(filesContaining(home, secret), QStringList{});
        QVERIFY(!m_analytics->dump().contains(secret));
    }
    QVERIFY(!m_analytics->dump().contains(QString::fromLatin1(kUserName)));
    // Shows that the user was recorded at all, so the plain name's absence above means something.
    QVERIFY(m_analytics->dump().contains(hashUsername(QString::fromLatin1(kUserName))));
    QVERIFY(!m_analytics->events.empty());
}

void TstAuthFlow::aFailedRefreshSignsOutButKeepsTheUsersData() {
    Run run = start();
    run.bloc->login(QString::fromLatin1(kUserName), m_password);
    QVERIFY(spinUntil([&] { return run.bloc->authenticated(); }));
    // Lets the profile write finish, because the cached profile is read back after the session has
    // ended.
    await(run.storage->getSetting(AuthRepositoryImpl::kWarmupKey));

    // The server no longer takes the tokens, and the refresh is refused.
    m_server->script("GET", "/api/users/sessions",
                     ScriptedAnswer::json(401, {{"error", "expired"}, {"code", "TOKEN_EXPIRED"}}));
    m_server->script("POST", "/api/auth/refresh", ScriptedAnswer::json(401, {{"error", "rejected"}}));
    // A flag is needed because a call that returns normally must fail the test too.
    bool failed = false;
    try {
        await(run.api->getSessions()); // any page's request
    } catch (const TokenExpiredException &) {
        failed = true;
    }
    QVERIFY(failed);
    // Nobody called the bloc here: it has to learn of the lost session from the layers below it.
    QVERIFY(spinUntil([&] { return run.bloc->stateName() == QStringLiteral("Unauthenticated"); }));
    // One refused refresh is final; a second request would mean it was tried again.
    QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 1);
    // The client clears the keyring in the background.
    QVERIFY(spinUntil([&] {
        return keyring(QStringLiteral("access_token")).isEmpty() && keyring(QStringLiteral("refresh_token")).isEmpty();
    }));
    // The user id and the open database stay: signing in again is all it takes.
    QCOMPARE(keyring(QStringLiteral("user_id")), QStringLiteral("31"));
    // Doubles as the check that the database is open, since db() would throw otherwise.
    QCOMPARE(run.storage->db()->userId(), QStringLiteral("31"));
    QCOMPARE(await(run.storage->getCachedUserProfile())->id, 31);
    QVERIFY(QFileInfo::exists(databaseFile()));
    stop(run);
}

void TstAuthFlow::signInThroughThePage() {
    Run run = start();
    {
        // The page holds a plain pointer to the bloc, so the harness lives in this inner block and
        // is gone before stop(run) releases the bloc.
        pylo::test::ViewHarness h;
        QQuickItem *page = h.load(QStringLiteral("LoginPage"),
                                  {{QStringLiteral("authBloc"), QVariant::fromValue<QObject *>(run.bloc.get())},
                                   {QStringLiteral("webBaseUrl"), QStringLiteral("https://web.test")}});
        QVERIFY(page);
        // Connected by name, because the signal belongs to a QML page and has no C++ member to
        // point to.
        QSignalSpy navigation(page, SIGNAL(navigationRequested(QString)));
        QQuickItem *userField = h.find(QStringLiteral("loginUserNameField"));
        QQuickItem *passwordField = h.find(QStringLiteral("loginPasswordField"));
        QQuickItem *submit = h.find(QStringLiteral("loginSubmitButton"));
        QVERIFY(userField && passwordField && submit);

        // A wrong password: the server's message in the snack bar. The mapper's diagnostics line
        // is the only warning this may log.
        h.expectWarning(QRegularExpression(QStringLiteral("^Exception encountered: .*")));
        h.typeInto(userField, QString::fromLatin1(kUserName));
        h.typeInto(passwordField, QStringLiteral("не тот"));
        h.click(submit);
        QVERIFY(spinUntil([&] { return run.bloc->hasError(); }));
        // The snack bar may show up a little after the bloc's state changes, hence the retrying
        // compare.
        QTRY_COMPARE(page_test::snackTexts(h.engine()), QStringList{kWrongPassword});

        // The right password, sent with Enter; Enter again while it runs sends nothing more.
        h.typeInto(passwordField, QString());
        h.pressKey(Qt::Key_A, Qt::ControlModifier);
        h.typeText(m_password);
        QCOMPARE(passwordField->property("text").toString(), m_password);
        QTest::keyClick(h.window(), Qt::Key_Return);
        // The state changes within the key press, so the second Enter and the click below fall
        // into the running request.
        QVERIFY(run.bloc->loading());
        QTest::keyClick(h.window(), Qt::Key_Return);
        h.click(submit);
        QVERIFY(spinUntil([&] { return run.bloc->authenticated(); }));
        // One request for the wrong password and one for the right one; a repeated send would make
        // three.
        QCOMPARE(m_server->count("POST", "/api/auth/login"), 2);
        QTRY_COMPARE(navigation.count(), 1);
        QCOMPARE(navigation[0][0].toString(), QStringLiteral("/"));
        h.saveScreenshot(QStringLiteral("after_sign_in"));
    }
    QVERIFY(spinUntil([&] { return QFileInfo::exists(databaseFile()); }));
    QCOMPARE(await(run.storage->getCachedUserProfile())->username, QString::fromLatin1(kUserName));
    QCOMPARE(keyring(QStringLiteral("access_token")), m_accessToken);
    QCOMPARE(keyring(QStringLiteral("refresh_token")), m_refreshToken);

    // The page is gone by now, so the sign-out goes straight to the bloc.
    run.bloc->logout();
    QVERIFY(spinUntil([&] { return run.bloc->stateName() == QStringLiteral("Unauthenticated"); }));
    QCOMPARE(m_server->count("POST", "/api/auth/logout"), 1);
    QCOMPARE(keyring(QStringLiteral("access_token")), QString());
    QVERIFY_THROWS_EXCEPTION(StateError, run.storage->db());
    stop(run);
}

// This suite opens a window and sends key events, so it cannot use the main without a GUI that the
// repository suite has.
PYLO_VIEW_TEST_MAIN(TstAuthFlow)
#include "tst_auth_flow.moc"
