// The program itself, started twice and more as real processes: a later launch hands over and
// ends with 0 while the first window comes to the front; after the first instance was killed,
// leaving its socket behind, the next launch starts normally; a corrupt preferences file does not
// stop a start; a signed-out start says when its sign-in page is on screen, and a returning user's
// start when its schedule and its stored week are. Each run has a home and a runtime directory of
// its own and no reachable server, unless it is given the stand-in.
#include <QtTest>

#include <optional>
#include <vector>

#include <csignal>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>

#include "app/composition.h"
#include "data/datasources/local/local_storage_contract.h"
#include "di/injection.h"
#include "di/service_locator.h"
#include "domain/repositories/auth_repository.h"
#include "domain/repositories/settings_repository.h"
#include "domain/repositories/teacher_repository.h"
#include "domain/usecases/get_week_schedule_use_case.h"
#include "platform/secret_store.h"
#include "raw_sqlite.h"
#include "test_await.h"
#include "test_certs.h"
#include "test_standin.h"
#include "user_storage.h"

namespace {
const QByteArray kTray = "Start-up mark tray asked ";
} // namespace

class TstStartupE2e : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aLaterLaunchHandsOverAndTheFirstComesToTheFront();
    void aLaunchAfterACrashStartsNormally();
    void aFailedStartShowsTheErrorAndFreesTheKey();
    void aSignedOutStartSaysWhenTheSignInPageIsOnScreen();
    void aStoredSessionSaysWhenItsScheduleAndWeekAreOnScreen();
    void aRefusedSessionEndsOnTheSignInPage_data();
    void aRefusedSessionEndsOnTheSignInPage();
    void anEndingSignalEndsTheRunCleanly_data();
    void anEndingSignalEndsTheRunCleanly();

private:
    std::unique_ptr<QProcess> launch(const QStringList &arguments = {},
                                     const QString &program = QStringLiteral(PYLO_HUB_BINARY),
                                     const QProcessEnvironment &servers = {});
    QString socketPath() const { return runtime() + QStringLiteral("/pylo_hub_single_instance_checker"); }
    QString runtime() const { return m_dir->filePath(QStringLiteral("run")); }
    QString dataDir() const { return m_dir->filePath(QStringLiteral("data/Pylo/Pylo Hub")); }
    QString configDir() const { return m_dir->filePath(QStringLiteral("config/Pylo/Pylo Hub")); }
    // Whether `process` has said `fragment` on its standard error so far.
    static bool said(QProcess &process, QByteArray &seen, const QByteArray &fragment) {
        seen += process.readAllStandardError();
        return seen.contains(fragment);
    }

    // Signs in against `api` and stores a group and this week's timetable through the program's own
    // storage, in this run's home; the keyring then holds the session.
    void storeSession(const QString &api);
    // The keyring's entries of the program (the session's keyring is shared by every run).
    static void forgetSession();
    QProcessEnvironment serverEnvironment(const QString &api) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_deadApi;
    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    std::vector<std::unique_ptr<QProcess>> m_started;
};

void TstStartupE2e::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(runtime()));
    QVERIFY(QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_deadApi = QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort());
}

QProcessEnvironment TstStartupE2e::serverEnvironment(const QString &api) const {
    QProcessEnvironment env;
    for (const char *name : {"PYLO_API_BASE_URL", "PYLO_SITE_BASE_URL", "PYLO_THEMES_BASE_URL", "PYLO_ASSET_BASE_URL"})
        env.insert(QString::fromLatin1(name), api);
    env.insert(QStringLiteral("PYLO_PRODUCT_DOMAIN"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("PYLO_API_CERT_PINS"), m_certs.serverPin());
    env.insert(QStringLiteral("PYLO_EXTRA_CA_FILE"), m_certs.caFile());
    return env;
}

void TstStartupE2e::storeSession(const QString &api) {
    // The program's storage finds its files through this process's environment and names: the
    // home as well, whose documents folder holds the user's database (without it, the session
    // went to this suite's own home and the program found an empty store in the run's).
    QProcessEnvironment env = serverEnvironment(api);
    env.insert(QStringLiteral("HOME"), m_dir->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir->filePath(QStringLiteral("cache")));
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> previous;
    for (const QString &name : env.keys()) {
        const QByteArray key = name.toUtf8();
        previous.emplace_back(key, qEnvironmentVariableIsSet(key.constData()) ? std::optional(qgetenv(key.constData()))
                                                                              : std::nullopt);
        qputenv(key.constData(), env.value(name).toUtf8());
    }
    const auto restoreEnvironment = qScopeGuard([&previous] {
        for (const auto &[key, value] : previous) {
            if (value)
                qputenv(key.constData(), *value);
            else
                qunsetenv(key.constData());
        }
    });
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Pylo"));
    QCoreApplication::setApplicationName(QStringLiteral("Pylo Hub"));
    using pylo::core::getIt;
    pylo::test::await(pylo::hub::registerServices(getIt()));
    QVERIFY(pylo::test::await(
                getIt().get<pylo::hub::AuthRepository>()->login(QStringLiteral("student"), QStringLiteral("student")))
                .isRight());
    auto settings = getIt().get<pylo::hub::SettingsRepository>();
    QVERIFY(pylo::test::await(settings->setSetting(QStringLiteral("work_mode"), QStringLiteral("student"))).isRight());
    QVERIFY(pylo::test::await(
                settings->setSetting(QStringLiteral("faculty_name"), QStringLiteral("Факультет информационных технологий")))
                .isRight());
    QVERIFY(pylo::test::await(settings->setSetting(QStringLiteral("group_name"), QStringLiteral("ИС-21_1"))).isRight());
    QVERIFY(pylo::test::await(getIt().get<pylo::hub::TeacherRepository>()->getTeachers()).isRight());
    const auto synced = pylo::test::await(getIt().get<pylo::hub::GetWeekScheduleUseCase>()->sync(0));
    QVERIFY2(synced.isRight(), qPrintable(synced.isLeft() ? synced.leftValue().message() : QString()));
    // The program opens the same database file: this process lets go of it first.
    pylo::test::await(getIt().get<pylo::hub::LocalStorageContract>()->closeDatabase());
    getIt().reset();
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
}

void TstStartupE2e::forgetSession() {
    pylo::test::await(pylo::hub::PlatformEdges::ofThisComputer(pylo::core::AppConfig{}).secretStore()->removeAll());
}

void TstStartupE2e::cleanup() {
    for (auto &process : m_started) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
    m_started.clear();
    m_dir.reset();
    forgetSession();
}

std::unique_ptr<QProcess> TstStartupE2e::launch(const QStringList &arguments, const QString &program,
                                                const QProcessEnvironment &servers) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir->path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir->filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("PYLO_API_BASE_URL"), m_deadApi);
    env.insert(QStringLiteral("PYLO_SITE_BASE_URL"), m_deadApi);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("PYLO_HUB_ROOT.info=true"));
    env.insert(servers);
    process->setProcessEnvironment(env);
    process->setProgram(program);
    process->setArguments(arguments);
    process->start();
    return process;
}

void TstStartupE2e::aLaterLaunchHandsOverAndTheFirstComesToTheFront() {
    m_started.push_back(launch());
    QProcess &first = *m_started.back();
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketPath()) || first.state() == QProcess::NotRunning, 90000);
    QCOMPARE(first.state(), QProcess::Running);

    for (const QStringList &arguments : {QStringList{}, QStringList{"--from", "ярлык"}}) {
        auto second = launch(arguments);
        QVERIFY(second->waitForFinished(90000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
    }
    QByteArray seen;
    const auto handOvers = [&] {
        said(first, seen, {});
        return seen.count("A later launch asked for the window");
    };
    QTRY_COMPARE_WITH_TIMEOUT(handOvers(), qsizetype(2), 90000);
    QCOMPARE(first.state(), QProcess::Running);
    // It got as far as its root view, and nothing failed on the way.
    QTRY_VERIFY_WITH_TIMEOUT(said(first, seen, "Root view shown"), 90000);
    QVERIFY(!QFileInfo::exists(dataDir() + QStringLiteral("/crash.log")));
}

void TstStartupE2e::aLaunchAfterACrashStartsNormally() {
    m_started.push_back(launch());
    QProcess &crashed = *m_started.back();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketPath()) || crashed.state() == QProcess::NotRunning, 90000);
    // Killed outright: nothing removes its socket.
    crashed.kill();
    QVERIFY(crashed.waitForFinished(10000));
    QVERIFY(QFileInfo::exists(socketPath()));
    // And a preferences file that is not JSON at all.
    QVERIFY(QDir().mkpath(configDir()));
    QFile prefs(configDir() + QStringLiteral("/preferences.json"));
    QVERIFY(prefs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    prefs.write("{\"theme_mode\": \"dark\", garbage");
    prefs.close();

    m_started.push_back(launch());
    QProcess &next = *m_started.back();
    QByteArray seen;
    QTRY_VERIFY_WITH_TIMEOUT(said(next, seen, "Listening for later launches"), 90000);
    // It became the running instance: a launch after it hands over to it.
    auto later = launch({"again"});
    QVERIFY(later->waitForFinished(90000));
    QCOMPARE(later->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(said(next, seen, "A later launch asked for the window"), 90000);
    QTRY_VERIFY_WITH_TIMEOUT(said(next, seen, "Root view shown"), 90000);
    QCOMPARE(next.state(), QProcess::Running);
    QVERIFY(!QFileInfo::exists(dataDir() + QStringLiteral("/crash.log")));
}

void TstStartupE2e::aFailedStartShowsTheErrorAndFreesTheKey() {
    m_started.push_back(launch({}, QStringLiteral(PYLO_FAILING_START_BINARY)));
    QProcess &failed = *m_started.back();
    QByteArray seen;
    QTRY_VERIFY_WITH_TIMEOUT(said(failed, seen, "the error screen is shown") || failed.state() == QProcess::NotRunning,
                             90000);
    QCOMPARE(failed.state(), QProcess::Running);
    // The failure reached the crash log, its token masked.
    QFile log(dataDir() + QStringLiteral("/crash.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray entry = log.readAll();
    QVERIFY2(entry.contains("] Error: registration failed holding [TOKEN_HIDDEN]\nStack: "), entry.constData());
    QVERIFY(!entry.contains("eyJhbGciOiJIUzI1NiJ9"));
    QVERIFY(!seen.contains("eyJhbGciOiJIUzI1NiJ9"));
    // The window that shows the error does not hold the key: the next launch is a real start.
    QVERIFY(!QFileInfo::exists(socketPath()));
    m_started.push_back(launch());
    QProcess &next = *m_started.back();
    QByteArray nextSeen;
    QTRY_VERIFY_WITH_TIMEOUT(said(next, nextSeen, "Root view shown") || next.state() == QProcess::NotRunning, 90000);
    QCOMPARE(next.state(), QProcess::Running);
    QVERIFY(nextSeen.contains("Listening for later launches"));
}

void TstStartupE2e::aSignedOutStartSaysWhenTheSignInPageIsOnScreen() {
    m_started.push_back(launch());
    QProcess &run = *m_started.back();
    QByteArray seen;
    QTRY_VERIFY_WITH_TIMEOUT(said(run, seen, "First frame of ") || run.state() == QProcess::NotRunning, 90000);
    QCOMPARE(run.state(), QProcess::Running);
    // The page named is the sign-in page, not the splash's place under the frame, and it is
    // drawn after the root view exists; the line is said once.
    const qsizetype at = seen.indexOf("First frame of ");
    QVERIFY2(seen.indexOf("Root view shown") >= 0 && seen.indexOf("Root view shown") < at, seen.constData());
    QTRY_VERIFY_WITH_TIMEOUT((said(run, seen, {}), seen.indexOf('\n', at) > at), 90000);
    const QList<QByteArray> words = seen.mid(at, seen.indexOf('\n', at) - at).split(' ');
    QCOMPARE(words.size(), 8); // First frame of /login <n> ms after start
    QCOMPARE(words[3], QByteArray("/login"));
    bool number = false;
    QVERIFY(words[4].toLongLong(&number) >= 0 && number);
    QCOMPARE(seen.count("First frame of "), qsizetype(1));
    // The tray comes once the page is on screen.
    QTRY_VERIFY_WITH_TIMEOUT(said(run, seen, kTray), 90000);
    QVERIFY2(seen.indexOf(kTray) > at, seen.constData());
}

// A returning user's splash gives way to the frame in place (the location stays "/schedule"):
// that start, too, says when its page is on screen, and then when the first week shown, the
// stored one with its lessons, is.
void TstStartupE2e::aStoredSessionSaysWhenItsScheduleAndWeekAreOnScreen() {
    QVERIFY(m_certs.isValid());
    auto server = pylo::test::startStandin(m_certs);
    // The work mode is kept on the server as well, and read back from there while online.
    pylo::standin::serveUserStorage(*server);
    const QString api = server->baseUrl().toString(QUrl::StripTrailingSlash);
    storeSession(api);
    if (QTest::currentTestFailed())
        return;
    server->clearReceived();
    m_started.push_back(launch({}, QStringLiteral(PYLO_HUB_BINARY), serverEnvironment(api)));
    QProcess &run = *m_started.back();
    QByteArray seen;
    // What the program had said when its first request came: the start sends none (nor loads the
    // TLS library for one) before its first page is on screen.
    std::optional<QByteArray> saidBeforeTheFirstRequest;
    QObject::connect(server.get(), &pylo::standin::StandinServer::requestReceived, server.get(), [&] {
        if (!saidBeforeTheFirstRequest)
            saidBeforeTheFirstRequest = (said(run, seen, {}), seen);
    });
    const QByteArray week = "First frame of the week's timetable (cache, ";
    QVERIFY2(QTest::qWaitFor([&] { return said(run, seen, week) || run.state() == QProcess::NotRunning; }, 90000) &&
                 seen.contains(week),
             seen.right(6000).constData());
    QCOMPARE(run.state(), QProcess::Running);
    QTRY_VERIFY_WITH_TIMEOUT((said(run, seen, {}), seen.indexOf('\n', seen.indexOf(week)) > 0), 90000);
    const qsizetype page = seen.indexOf("First frame of /schedule ");
    QVERIFY2(page >= 0, seen.constData());
    QVERIFY2(seen.indexOf("First frame of /login") < 0, seen.constData());
    // The week's line names how many lessons it shows: the stored week has some.
    const qsizetype at = seen.indexOf(week) + week.size();
    bool number = false;
    const int lessons = seen.mid(at, seen.indexOf(' ', at) - at).toInt(&number);
    QVERIFY2(number && lessons > 0, seen.constData());
    QCOMPARE(seen.count("First frame of /schedule "), qsizetype(1));
    QCOMPARE(seen.count("First frame of the week's timetable"), qsizetype(1));
    QTRY_VERIFY_WITH_TIMEOUT(said(run, seen, kTray), 90000);
    QVERIFY2(seen.indexOf(kTray) > page, seen.constData());
    QTRY_VERIFY_WITH_TIMEOUT(saidBeforeTheFirstRequest.has_value(), 90000);
    QVERIFY2(saidBeforeTheFirstRequest->contains("First frame of /schedule "), saidBeforeTheFirstRequest->constData());
}

// A stored session the server refuses, whenever the refusal comes: after the timetable is on
// screen; while the root view shows the splash (the check itself asks the server); or after the
// check has let the session through but before the root view is made, as on a slow computer (the
// program whose root view waits for the session's end). Each start goes on to the sign-in page
// and says what it showed: a week the window never showed is not said to be on screen.
void TstStartupE2e::aRefusedSessionEndsOnTheSignInPage_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("profileStored");   // without it, the check itself asks the server
    QTest::addColumn<int>("refreshDelayMs");   // how late the server refuses the refresh
    QTest::addColumn<QByteArrayList>("order"); // what the program says, in this order
    QTest::addColumn<bool>("weekOnScreen");    // whether it says the week is on screen
    const QByteArray refused = "Token refresh failed";
    const QByteArray checked = "Start-up mark session checked";
    const QByteArray rootView = "Root view shown";
    const QByteArray signIn = "First frame of /login ";
    QTest::newRow("refused after the timetable is on screen")
        << QStringLiteral(PYLO_HUB_BINARY) << true << 0
        << QByteArrayList{checked, rootView, "First frame of /schedule ", refused} << true;
    QTest::newRow("refused while the splash shows")
        << QStringLiteral(PYLO_HUB_BINARY) << false << 3000 << QByteArrayList{rootView, refused, checked, signIn} << false;
    QTest::newRow("refused between the check and the root view")
        << QStringLiteral(PYLO_LATE_ROOT_VIEW_BINARY) << true << 0 << QByteArrayList{checked, refused, rootView, signIn}
        << false;
}

void TstStartupE2e::aRefusedSessionEndsOnTheSignInPage() {
    QFETCH(QString, program);
    QFETCH(bool, profileStored);
    QFETCH(int, refreshDelayMs);
    QFETCH(QByteArrayList, order);
    QFETCH(bool, weekOnScreen);
    QVERIFY(m_certs.isValid());
    auto server = pylo::test::startStandin(m_certs);
    pylo::standin::serveUserStorage(*server);
    const QString api = server->baseUrl().toString(QUrl::StripTrailingSlash);
    storeSession(api);
    if (QTest::currentTestFailed())
        return;
    if (!profileStored) {
        QDirIterator files(m_dir->path(), {QStringLiteral("pylo_hub_[0-9]*.db")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(files.hasNext());
        pylo::test::RawSqlite(files.next()).exec(QStringLiteral("DELETE FROM user_profile_cache"));
    }
    using pylo::standin::ScriptedAnswer;
    server->script("GET", QStringLiteral("/api/users/me"),
                   ScriptedAnswer::json(401, {{"error", "Токен истёк"}, {"code", "TOKEN_EXPIRED"}}), 100);
    server->script("POST", QStringLiteral("/api/auth/refresh"),
                   ScriptedAnswer::json(401, {{"error", "refresh rejected"}, {"code", "INVALID_TOKEN"}})
                       .after(std::chrono::milliseconds(refreshDelayMs)),
                   100);
    m_started.push_back(launch({}, program, serverEnvironment(api)));
    QProcess &run = *m_started.back();
    QByteArray seen;
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return (said(run, seen, kTray) && seen.contains(order.back())) || run.state() == QProcess::NotRunning; },
            90000) &&
            seen.contains(order.back()),
        seen.right(6000).constData());
    QCOMPARE(run.state(), QProcess::Running);
    qsizetype at = -1;
    for (const QByteArray &line : order) {
        const qsizetype next = seen.indexOf(line);
        QVERIFY2(next > at, (line + " out of order in:\n" + seen.right(6000)).constData());
        at = next;
    }
    QCOMPARE(seen.contains("First frame of the week's timetable"), weekOnScreen);
    QVERIFY(seen.count("First frame of /") <= 1);
    QVERIFY(!QFileInfo::exists(dataDir() + QStringLiteral("/crash.log")));
}

// A desktop's log-out sends SIGTERM, a terminal's Ctrl+C SIGINT: the run ends as through the tray's
// "Выход", with exit code 0, its files whole and its channel to later launches given up.
void TstStartupE2e::anEndingSignalEndsTheRunCleanly_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TstStartupE2e::anEndingSignalEndsTheRunCleanly() {
    QFETCH(int, signal);
    QVERIFY(m_certs.isValid());
    auto server = pylo::test::startStandin(m_certs);
    pylo::standin::serveUserStorage(*server);
    const QString api = server->baseUrl().toString(QUrl::StripTrailingSlash);
    storeSession(api);
    if (QTest::currentTestFailed())
        return;
    // The week's answer takes longer than the run: its request is under way when the signal comes.
    server->script(
        "GET", QStringLiteral("/api/schedule/week"),
        pylo::standin::ScriptedAnswer::json(200, {{"schedule", pylo::core::Json::array()}}).after(std::chrono::minutes(5)),
        100);
    m_started.push_back(launch({}, QStringLiteral(PYLO_HUB_BINARY), serverEnvironment(api)));
    QProcess &run = *m_started.back();
    QByteArray seen;
    // Signed in, on its timetable, its requests under way.
    QVERIFY2(QTest::qWaitFor([&] { return said(run, seen, kTray) || run.state() == QProcess::NotRunning; }, 90000) &&
                 seen.contains(kTray),
             seen.right(6000).constData());
    QVERIFY(QTest::qWaitFor([&] { return server->count("GET", "/api/schedule/week") > 0; }, 90000));
    QVERIFY(QFileInfo::exists(socketPath()));

    QCOMPARE(::kill(pid_t(run.processId()), signal), 0);
    QVERIFY(run.waitForFinished(30000));
    said(run, seen, {});
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(seen.contains(signal == SIGTERM ? "Ending on SIGTERM" : "Ending on SIGINT"), seen.right(3000).constData());
    QVERIFY(!QFileInfo::exists(socketPath()));
    QVERIFY(!QFileInfo::exists(dataDir() + QStringLiteral("/crash.log")));
    // The requests under way when the signal came were ended while the end still waited for the
    // work that needs their answers (which then wrote what it had to): none of them ends after
    // the end stopped waiting. And the user's database is whole.
    const QByteArray cancelled = "Запрос отменён";
    const qsizetype stoppedWaiting = seen.indexOf("pieces of work were still running at exit");
    QVERIFY2(seen.contains(cancelled), seen.right(3000).constData());
    QVERIFY2(stoppedWaiting < 0 || seen.lastIndexOf(cancelled) < stoppedWaiting, seen.right(3000).constData());
    QStringList found;
    QDirIterator files(m_dir->path(), {QStringLiteral("pylo_hub_[0-9]*.db")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        found << files.next();
    QCOMPARE(found.size(), 1);
    QCOMPARE(pylo::test::RawSqlite(found.first()).column(QStringLiteral("PRAGMA integrity_check")),
             QStringList{QStringLiteral("ok")});
}

QTEST_GUILESS_MAIN(TstStartupE2e)
#include "tst_startup_e2e.moc"
