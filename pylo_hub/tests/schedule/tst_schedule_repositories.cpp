// The schedule and teacher repositories against the stand-in over HTTPS and a real per-user
// database: lists cache first with a background refresh, weeks written only when their text
// changed, failures told by what happened, unreadable caches, and names that need escaping.
#include <QtTest>

#include <QTemporaryDir>

#include <algorithm>

#include "data/datasources/local/app_database.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/repositories/schedule_repository_impl.h"
#include "data/repositories/teacher_repository_impl.h"
#include "log_capture.h"
#include "raw_sqlite.h"
#include "repo_test_support.h"
#include "stream_recorder.h"
#include "utils/detach.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using pylo::test::spinUntil;
using pylo::test::StreamRecorder;
using repo_test::fixtureText;

namespace {
// Turns a UTF-8 literal into a QString. The Russian names, paths and messages below pass through
// it, so this source has to stay saved as UTF-8.
QString T(const char *s) { return QString::fromUtf8(s); }
// These two names also stand inside the literal cache keys further down: a group's week is stored
// under faculty, group and offset joined by underscores, as in "Факультет А_ИС-21_0". Changing
// either constant means changing those literals too.
const QString kFaculty = T("Факультет А");
const QString kGroup = T("ИС-21");
// Expected word for word when a list is asked for offline and nothing usable is cached.
const QString kOfflineFaculties = T("Нет подключения к интернету для загрузки факультетов");
const QString kOfflineGroups = T("Нет подключения к интернету для загрузки групп");

// Builds a week answer with a single Monday lesson, where only the subject varies. With
// reversedKeys the same fields go in from last to first, which gives a different text with equal
// content. That is what the write-on-change test needs to tell a text comparison from a comparison
// of values.
Json weekAnswer(const char *subject, bool reversedKeys = false) {
    Json lesson = Json::object();
    // Kept as an ordered list of pairs so that it can be walked from either end; the order of
    // insertion decides the order of the keys in the text.
    const std::vector<std::pair<const char *, Json>> fields = {
        {"id", 1},     {"classroom", "1-101"}, {"date", "02.09.2024"},     {"day", "Понедельник"},
        {"number", 1}, {"subject", subject},   {"teacher", "Иванов И.И."}, {"time", "08:00-09:35"}};
    if (reversedKeys)
        std::for_each(fields.rbegin(), fields.rend(), [&](const auto &field) { lesson[field.first] = field.second; });
    else
        for (const auto &[k, v] : fields)
            lesson[k] = v;
    // The offset in week_info is 0 whatever week was asked for. The test that syncs offset -2
    // therefore also shows that the storage key comes from the call's arguments and not from the
    // answer.
    Json week = Json::object();
    week["schedule"] = Json::array({lesson});
    week["week_info"] = Json{{"monday", "02.09.2024"}, {"offset", 0}};
    return week;
}
} // namespace

class TstScheduleRepositories : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    // One folder serves the whole run. The counter gives each test, and each row of a data-driven
    // test, a subfolder of its own, so nothing cached by one can be found by the next.
    QTemporaryDir m_dir;
    int m_n = 0;
    std::unique_ptr<StandinServer> m_server;
    // Its scheduleWrites and settingWrites counters let a test show that no write took place,
    // which the stored text alone could not: writing the same text again leaves it looking the
    // same.
    std::shared_ptr<repo_test::CountingStorage> m_storage;
    // Handed to the teacher repository only. The schedule repository takes no such object and
    // learns that it is offline from the failing request.
    std::shared_ptr<repo_test::SwitchableNetworkInfo> m_net;
    std::shared_ptr<ScheduleRepositoryImpl> m_schedule;
    std::shared_ptr<TeacherRepositoryImpl> m_teachers;

    ServerAddresses addresses() const {
        const QString base = m_server->baseUrl().toString();
        return ServerAddresses{base, base, base};
    }
    // Repositories whose requests go to `base` (the stand-in, or an address where nothing listens).
    // The teacher list is refreshed on every call that may (no pause after a download), unless the
    // test asks for a pause.
    void connectTo(const QUrl &base, std::chrono::milliseconds teacherListPause = std::chrono::milliseconds(0)) {
        // Both services share one client, and both repositories are replaced. The storage and the
        // network switch are carried over, so what the previous repositories cached stays readable
        // by the new ones.
        auto client = repo_test::makeClient(m_certs, base);
        m_schedule = std::make_shared<ScheduleRepositoryImpl>(std::make_shared<ScheduleApiServiceImpl>(client), m_storage);
        m_teachers = std::make_shared<TeacherRepositoryImpl>(std::make_shared<TeacherApiServiceImpl>(client), m_net,
                                                             m_storage, addresses(), teacherListPause);
    }
    // Two steps, because the repositories find out differently: the teacher repository asks m_net,
    // while the schedule repository only notices that the address does not answer. Flipping the
    // switch alone would leave the schedule repository online.
    void goOffline() {
        m_net->online = false;
        connectTo(repo_test::deadAddress());
    }
    // Reads the database directly, past the wrapper the repositories use, and gives nullopt for a
    // key that is not there.
    std::optional<QString> setting(const QString &key) { return await(m_storage->real->getSetting(key)); }
    std::optional<QString> cachedWeek(const QString &key) { return await(m_storage->real->getCachedSchedule(key)); }
    // The database worker has run everything queued before this point, and the deliveries that
    // came of it are out.
    void settle() {
        // The key's value is of no interest and is thrown away; only the read's place in the queue
        // counts. Tests call this before checking that something did not happen, where there is no
        // condition that spinUntil could wait for.
        await(m_storage->real->getSetting(QStringLiteral("warmup_db_connection")));
        pylo::test::drainEvents(10);
    }

private slots:
    // A failure here keeps Qt Test from running any of the tests. The certificates come from the
    // environment, so a run started without that setup ends at this point rather than in a string
    // of connection errors.
    void initTestCase() {
        QVERIFY(m_certs.isValid());
        QVERIFY(m_dir.isValid());
    }
    // Runs before every test and every data row. The server comes first because connectTo needs
    // its address, and the storage and network switch must exist before they are passed to the
    // repositories.
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        m_storage = std::make_shared<repo_test::CountingStorage>(m_dir.filePath(QString::number(++m_n)));
        m_storage->initDatabase(QStringLiteral("7"));
        m_net = std::make_shared<repo_test::SwitchableNetworkInfo>();
        connectTo(m_server->baseUrl());
    }
    // Runs after a failed test as well. The repositories are let go first since they hold the
    // storage, then the database is closed and that close awaited, and the server goes last.
    void cleanup() {
        m_schedule.reset();
        m_teachers.reset();
        await(m_storage->closeDatabase());
        m_storage.reset();
        m_server.reset();
    }

    // Follows one list through a miss, a refresh that fails and a refresh that succeeds. The
    // request count at the end sums it up: 1 for the miss, 1 for the unreadable answer, 1 that
    // brings the new faculty and 1 started by the last call, 4 in all.
    void facultiesAreServedFromTheCacheThenRefreshed() {
        const Result<QList<Faculty>> first = await(m_schedule->getFaculties());
        QVERIFY(first.isRight());
        QCOMPARE(first.rightValue().size(), 2);
        QCOMPARE(first.rightValue()[0], (Faculty{1, T("Факультет информационных технологий")}));
        QCOMPARE(setting(QStringLiteral("cache_faculties")), fixtureText(QStringLiteral("schedule/faculties.json")));

        // A refresh whose answer cannot be read leaves the cached list alone.
        {
            // Must exist before the call. The caller gets the cached list either way, so the log
            // line is the only sign that the refresh has run and failed; checking the cache
            // earlier would prove nothing.
            pylo::test::LogCapture log;
            m_server->script("GET", "/api/schedule/faculties", ScriptedAnswer::json(200, {{"faculties", {{{"id", "x"}}}}}));
            QCOMPARE(await(m_schedule->getFaculties()).rightValue(), first.rightValue());
            QVERIFY(spinUntil(
                [&] { return log.contains(QStringLiteral("PYLO_HUB_SCHEDULE_REPOSITORY: Background sync error")); }));
            QCOMPARE(setting(QStringLiteral("cache_faculties")), fixtureText(QStringLiteral("schedule/faculties.json")));
        }

        const Json renewed{{"faculties", Json::array({Json{{"id", 3}, {"name", "Новый факультет"}}})}};
        m_server->script("GET", "/api/schedule/faculties", ScriptedAnswer::json(200, renewed), -1);
        // The cached list comes back at once; the refresh lands in the cache behind it.
        const Result<QList<Faculty>> second = await(m_schedule->getFaculties());
        // Still the old list, although the server already has a new one: the call does not wait
        // for the refresh it starts.
        QCOMPARE(second.rightValue(), first.rightValue());
        // The refresh is not tied to any result the test can await, so the stored text is polled
        // until it changes.
        QVERIFY(spinUntil([&] { return setting(QStringLiteral("cache_faculties")) == repo_test::dump(renewed); }));
        const Result<QList<Faculty>> third = await(m_schedule->getFaculties());
        QCOMPARE(third.rightValue(), (QList<Faculty>{Faculty{3, T("Новый факультет")}}));
        // The third call started a refresh of its own.
        QVERIFY(spinUntil([&] { return m_server->count("GET", "/api/schedule/faculties") == 4; }));
    }

    // Five faults for each of the two lists, ten rows. Where the server sends its own error text,
    // that text is expected unchanged; an HTML page is replaced by a message with the status code,
    // 502 here.
    void listFailuresSayWhatHappened_data() {
        QTest::addColumn<bool>("groups");
        QTest::addColumn<QString>("answer"); // "offline", "500", "html", "empty", "mistyped"
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message"); // exact, or a prefix ending in "…"
        for (bool groups : {false, true}) {
            const char *list = groups ? "groups" : "faculties";
            // The opening used when the answer is JSON but has the wrong types. What follows the
            // colon varies, so those rows end in "…" and are compared by their opening only.
            const QString what = groups ? T("Ошибка загрузки групп") : T("Ошибка загрузки факультетов");
            QTest::addRow("%s offline", list)
                << groups << T("offline") << int(Failure::Kind::Network) << (groups ? kOfflineGroups : kOfflineFaculties);
            QTest::addRow("%s server error", list)
                << groups << T("500") << int(Failure::Kind::Server) << T("Сбой расписания");
            QTest::addRow("%s html", list)
                << groups << T("html") << int(Failure::Kind::Server) << T("Сервер вернул HTML-код ошибки (502)");
            QTest::addRow("%s empty", list)
                << groups << T("empty") << int(Failure::Kind::Server) << T("Сервер вернул пустой ответ");
            QTest::addRow("%s mistyped", list) << groups << T("mistyped") << int(Failure::Kind::Server) << what + T(": …");
        }
    }
    // The cache starts empty, so the outcome of the request reaches the caller instead of ending
    // in the log as it does behind a cached list.
    void listFailuresSayWhatHappened() {
        QFETCH(bool, groups);
        QFETCH(QString, answer);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const QString path = groups ? T("/api/schedule/groups") : T("/api/schedule/faculties");
        if (answer == QLatin1String("offline"))
            goOffline();
        else if (answer == QLatin1String("500"))
            m_server->script("GET", path, ScriptedAnswer::json(500, {{"error", "Сбой расписания"}, {"code", "E"}}));
        else if (answer == QLatin1String("html"))
            m_server->script("GET", path, ScriptedAnswer::html(502, "<html><body>Bad gateway</body></html>"));
        else if (answer == QLatin1String("empty"))
            m_server->script("GET", path, ScriptedAnswer::empty(200));
        else
            m_server->script("GET", path, ScriptedAnswer::json(200, {{groups ? "groups" : "faculties", 5}}));

        // Only a starting value; whichever branch runs replaces it before the checks.
        Failure failure = ServerFailure(QString());
        if (groups)
            failure = await(m_schedule->getGroups(kFaculty)).leftValue();
        else
            failure = await(m_schedule->getFaculties()).leftValue();
        QCOMPARE(int(failure.kind()), kind);
        // The marker is one character, so chopped(1) leaves the fixed part: "Ошибка загрузки
        // групп: …" becomes "Ошибка загрузки групп: ", and the real message has to begin with
        // that.
        if (message.endsWith(T("…")))
            QVERIFY2(failure.message().startsWith(message.chopped(1)), qPrintable(failure.message()));
        else
            QCOMPARE(failure.message(), message);
        QCOMPARE(m_storage->settingWrites, 0); // nothing was cached from a failed answer
    }

    // The damage ranges from text that is no JSON, through JSON of the wrong shape, to a proper
    // list holding an element with wrong types. All of it has to be treated alike, online and
    // offline, which makes eight rows.
    void damagedListCacheIsDroppedAndFetchedAgain_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("online");
        for (bool online : {true, false}) {
            const char *where = online ? "online" : "offline";
            QTest::addRow("not JSON %s", where) << T("{not json") << online;
            QTest::addRow("an array %s", where) << T("[]") << online;
            QTest::addRow("wrong member type %s", where) << T(R"({"groups":"ИС-21"})") << online;
            QTest::addRow("mistyped element %s", where) << T(R"({"groups":[{"id":"x","name":1}]})") << online;
        }
    }
    void damagedListCacheIsDroppedAndFetchedAgain() {
        QFETCH(QString, stored);
        QFETCH(bool, online);
        // Groups are cached per faculty, with the faculty's name as the end of the key.
        const QString key = T("cache_groups_") + kFaculty;
        await(m_storage->real->setSetting(key, stored));
        if (!online)
            goOffline();
        pylo::test::LogCapture log;
        const Result<QList<Group>> groups = await(m_schedule->getGroups(kFaculty));
        // Checked without waiting: with an unusable cache the call itself goes on to the network,
        // so the warning is already out when the result arrives.
        QVERIFY(log.contains(QStringLiteral("PYLO_HUB_SCHEDULE_REPOSITORY: Cache corrupted, fallback to network")));
        if (online) {
            QCOMPARE(groups.rightValue().size(), 3);
            QCOMPARE(setting(key), fixtureText(QStringLiteral("schedule/groups.json")));
            // The fallback request has to carry the faculty, and the name has to survive the trip
            // through the query string.
            QCOMPARE(m_server->received().first().queryValue(QStringLiteral("faculty")), kFaculty);
        } else {
            // The damaged text is gone even though nothing could be fetched to replace it, so the
            // next call starts from an empty cache and does not meet the same damage again.
            QCOMPARE(groups.leftValue(), NetworkFailure(kOfflineGroups));
            QCOMPARE(setting(key), std::nullopt);
        }
    }

    // The counterpart of the offline rows above: the same dead address that gives a network
    // failure with an empty cache gives a successful result here, and the failure shows up only in
    // the log.
    void cachedListOfflineAnswersAtOnceAndOnlyLogs() {
        await(m_storage->real->setSetting(QStringLiteral("cache_faculties"),
                                          fixtureText(QStringLiteral("schedule/faculties.json"))));
        goOffline();
        pylo::test::LogCapture log;
        const Result<QList<Faculty>> faculties = await(m_schedule->getFaculties());
        QCOMPARE(faculties.rightValue().size(), 2);
        QVERIFY(
            spinUntil([&] { return log.contains(QStringLiteral("PYLO_HUB_SCHEDULE_REPOSITORY: Background sync error")); }));
        // Read after the failure was logged, so this covers the state the failed refresh leaves
        // behind.
        QCOMPARE(setting(QStringLiteral("cache_faculties")), fixtureText(QStringLiteral("schedule/faculties.json")));
    }

    // This storage never gets initDatabase, so nothing can be kept between calls. The lists still
    // work, at the price of one request for each call.
    void withoutADatabaseEveryCallFetches() {
        auto bare = std::make_shared<repo_test::CountingStorage>(m_dir.filePath(QStringLiteral("none")));
        ScheduleRepositoryImpl repo(
            std::make_shared<ScheduleApiServiceImpl>(repo_test::makeClient(m_certs, m_server->baseUrl())), bare);
        QCOMPARE(await(repo.getFaculties()).rightValue().size(), 2);
        QCOMPARE(await(repo.getFaculties()).rightValue().size(), 2);
        QCOMPARE(m_server->count("GET", "/api/schedule/faculties"), 2);
        // A week is only read from the cache by this call and never fetched, so without a database
        // the answer is the ordinary cache miss, although the server could be reached.
        QCOMPARE(await(repo.getWeekSchedule(kFaculty, kGroup, 0)).leftValue(), CacheFailure(T("Кэш расписания не найден")));
    }

    // A per-user file that cannot be used must not stop what works without it: the lists come
    // from the server all the same, the database says once what is wrong with which file, and
    // the user is never shown SQLite's English text.
    void aDatabaseThatCannotBeUsedStopsNoList_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("healsItself"); // the file is set aside and a fresh one takes over
        // SQLite cannot open a directory as a database file. This one is not expected to be set
        // aside, so the calls run without a cache throughout.
        QTest::newRow("a directory at its path") << T("directory") << false;
        // The version number is the expected one, so the number alone does not reveal that the
        // tables are missing.
        QTest::newRow("the current version with the wrong tables") << T("tables") << true;
    }
    void aDatabaseThatCannotBeUsedStopsNoList() {
        QFETCH(QString, fault);
        QFETCH(bool, healsItself);
        const QString folder = m_dir.filePath(QStringLiteral("broken-") + fault);
        QVERIFY(QDir().mkpath(folder));
        // The name is built for the same "7" that initDatabase gets below. With another id the
        // storage would create a healthy file beside the broken one and the test would check
        // nothing.
        const QString file = QDir(folder).filePath(AppDatabase::fileName(QStringLiteral("7")));
        if (fault == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(file));
        } else {
            pylo::test::RawSqlite raw(file);
            raw.exec(QStringLiteral("CREATE TABLE unrelated (x TEXT); PRAGMA user_version = %1")
                         .arg(AppDatabase::kSchemaVersion));
        }
        // From before the first statement: the opening itself may be what fails.
        pylo::test::LogCapture log;
        auto broken = std::make_shared<repo_test::CountingStorage>(folder);
        broken->initDatabase(QStringLiteral("7"));
        auto client = repo_test::makeClient(m_certs, m_server->baseUrl());
        // Local repositories over the broken storage; the fixture's own ones keep their healthy
        // database and are not used here.
        ScheduleRepositoryImpl repo(std::make_shared<ScheduleApiServiceImpl>(client), broken);
        TeacherRepositoryImpl teacherRepo(std::make_shared<TeacherApiServiceImpl>(client), m_net, broken, addresses());

        // Lists, a teacher card and a repeated list are all asked for, so the fault is met by
        // several reads and writes, and the lists still have to arrive complete.
        QCOMPARE(await(repo.getFaculties()).rightValue().size(), 2);
        QCOMPARE(await(repo.getGroups(kFaculty)).rightValue().size(), 3);
        QCOMPARE(await(teacherRepo.getTeachers()).rightValue().size(), 3);
        QVERIFY(await(teacherRepo.getTeacherInfo(T("Иванов И.И."))).isRight());
        QCOMPARE(await(repo.getFaculties()).rightValue().size(), 2);
        const Result<ScheduleWeek> week = await(repo.getWeekSchedule(kFaculty, kGroup, 0));
        // A failure is right in both rows, since no week was ever synced. What matters is its
        // wording: neither "SqlError" nor an SQLite "code " may reach the user.
        QVERIFY(week.isLeft());
        QVERIFY2(!week.leftValue().message().contains(QStringLiteral("SqlError")), qPrintable(week.leftValue().message()));
        QVERIFY2(!week.leftValue().message().contains(QStringLiteral("code ")), qPrintable(week.leftValue().message()));
        // Lets deliveries that are still pending run, so that a second complaint would be in the
        // log before the lines are counted.
        pylo::test::drainEvents(20);

        const QStringList said = log.lines().filter(QStringLiteral("AppDatabase: "));
        // Exactly one line for all the calls above, and it has to name the file, so a reader of
        // the log can find it.
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(file), qPrintable(said.first()));
        // The old file is kept under a name containing ".damaged-" and not deleted. The stored
        // faculties show that the fresh database is really in use and not merely created.
        if (healsItself) {
            QCOMPARE(QDir(folder).entryList({QStringLiteral("*.damaged-*")}, QDir::Files).size(), 1);
            QCOMPARE(await(broken->real->getSetting(QStringLiteral("cache_faculties"))),
                     fixtureText(QStringLiteral("schedule/faculties.json")));
        }
        // The local repositories still hold this storage, and the shared cleanup knows nothing of
        // it, so it is closed here.
        await(broken->closeDatabase());
    }

    void aWeekIsWrittenOnlyWhenItsTextChanged() {
        // The offset is written as a signed number, so two weeks back ends the key in "_-2".
        const QString key = T("Факультет А_ИС-21_-2");
        // Watching starts before anything is stored. The first delivery is therefore the cache
        // miss, given as a value of the stream and not as a stream error.
        StreamRecorder<Result<ScheduleWeek>> watch(m_schedule->watchWeeklySchedule(kFaculty, kGroup, -2));
        QVERIFY(spinUntil([&] { return watch.count() >= 1; }));
        QVERIFY(watch.last() == (Result<ScheduleWeek>(Left(CacheFailure(T("Кэш расписания не найден"))))));

        const Json a = weekAnswer("Алгебра");
        // Scripted for two requests: the first sync and the repeat that must change nothing.
        m_server->script("GET", "/api/schedule/week", ScriptedAnswer::json(200, a), 2);
        QVERIFY(await(m_schedule->syncWeeklySchedule(kFaculty, kGroup, -2, false)).isRight());
        // The comparison covers the order of the parameters as well as their values.
        QCOMPARE(m_server->received().last().query,
                 (std::vector<std::pair<QString, QString>>{
                     {T("faculty"), kFaculty}, {T("group"), kGroup}, {T("offset"), T("-2")}}));
        QCOMPARE(cachedWeek(key), repo_test::dump(a));
        // The miss was delivery 1, so the stored week is awaited as a later one that is also a
        // success.
        QVERIFY(spinUntil([&] { return watch.count() >= 2 && watch.last().isRight(); }));
        const ScheduleWeek weekOfA = watch.last().rightValue();
        QCOMPARE(weekOfA.weekStart, T("02.09.2024"));
        // The answer held one lesson, yet the week has six days: days without lessons are present
        // and empty, and Monday is at index 0.
        QCOMPARE(weekOfA.days.size(), 6);
        QCOMPARE(weekOfA.days[0].lessons.size(), 1);
        QCOMPARE(weekOfA.days[0].lessons[0].subject, T("Алгебра"));
        // Late deliveries of the first write have to be out before the count is taken, or they
        // would look like a reaction to the second sync.
        settle();
        const int deliveries = watch.count();

        // The same answer again: no write, so the watch stays quiet.
        QVERIFY(await(m_schedule->syncWeeklySchedule(kFaculty, kGroup, -2, true)).isRight());
        settle();
        // Two syncs, one write. The repeat passed true as the last argument, so that flag does not
        // force a write either.
        QCOMPARE(m_storage->scheduleWrites, 1);
        QCOMPARE(watch.count(), deliveries);

        // The same lesson with its keys in another order is another text: it is written.
        const Json b = weekAnswer("Алгебра", true);
        // Guards the test itself: the two answers are equal as values, so a second write can only
        // come from the difference in their texts.
        QVERIFY(json::deepEqual(a, b));
        m_server->script("GET", "/api/schedule/week", ScriptedAnswer::json(200, b));
        QVERIFY(await(m_schedule->syncWeeklySchedule(kFaculty, kGroup, -2, false)).isRight());
        QCOMPARE(m_storage->scheduleWrites, 2);
        QCOMPARE(cachedWeek(key), repo_test::dump(b));
        QVERIFY(spinUntil([&] { return watch.count() > deliveries; }));
        // The watchers are told again because the stored text changed, although the week they read
        // from it equals the earlier one.
        QVERIFY(watch.last().rightValue() == weekOfA);
    }

    void aFailedSyncKeepsTheCachedWeek_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("kind");
        // A teacher's week synced against the dead address is reported as Timeout, whereas the
        // list tests expect Network after the same goOffline.
        QTest::newRow("offline") << T("offline") << int(Failure::Kind::Timeout);
        QTest::newRow("html") << T("html") << int(Failure::Kind::Server);
        QTest::newRow("empty") << T("empty") << int(Failure::Kind::Server);
        QTest::newRow("array") << T("array") << int(Failure::Kind::Server);
    }
    // Every fault has to leave both the stored text and the ability to read it as they were.
    void aFailedSyncKeepsTheCachedWeek() {
        QFETCH(QString, answer);
        QFETCH(int, kind);
        // Holds the text of the stored week. The storage key is the literal passed beside it in
        // the next call.
        const QString key = repo_test::dump(weekAnswer("Кэш"));
        await(m_storage->real->cacheSchedule(T("teacher_Иванов И.И._0"), key, 3600));
        if (answer == QLatin1String("offline"))
            goOffline();
        else if (answer == QLatin1String("html"))
            m_server->script("GET", T("/api/teachers/Иванов И.И./schedule"), ScriptedAnswer::html(500, "<html>oops</html>"));
        else if (answer == QLatin1String("empty"))
            m_server->script("GET", T("/api/teachers/Иванов И.И./schedule"), ScriptedAnswer::empty(200));
        else
            m_server->script("GET", T("/api/teachers/Иванов И.И./schedule"),
                             ScriptedAnswer::text(200, "[1]", "application/json"));
        const Result<Unit> r = await(m_teachers->syncTeacherWeeklySchedule(T("Иванов И.И."), 0, true));
        QVERIFY(r.isLeft());
        QCOMPARE(int(r.leftValue().kind()), kind);
        QCOMPARE(cachedWeek(T("teacher_Иванов И.И._0")), key);
        // The failed sync does not stand in the way of a later read; the old week still opens.
        QVERIFY(await(m_teachers->getTeacherSchedule(T("Иванов И.И."), 0)).isRight());
    }

    // An answer that does not read as a week is a failed sync, not the next stored week: the good
    // week stays in the database (what an offline start reads), and its watchers hear nothing. An
    // answer that is not JSON at all is refused before it is read as a week, with the client's text.
    void anUnreadableWeekNeverReplacesTheStoredOne_data() {
        // Five bodies, each sent once as a group's and once as a teacher's week. The first four
        // are valid JSON objects that fail only when read as a week; the last stops inside a
        // string and fails as JSON.
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("notJson");
        for (bool teacher : {false, true}) {
            const char *who = teacher ? "teacher" : "group";
            QTest::addRow("%s schedule an object", who) << teacher << QByteArray(R"({"schedule":{}})") << false;
            QTest::addRow("%s schedule of an empty lesson", who) << teacher << QByteArray(R"({"schedule":[{}]})") << false;
            QTest::addRow("%s lesson without a day", who)
                << teacher
                << QByteArray(R"({"schedule":[{"id":1,"classroom":"1","date":"x","number":1,"subject":"s","time":"t"}]})")
                << false;
            QTest::addRow("%s week_info a list", who)
                << teacher << QByteArray(R"({"schedule":[],"week_info":["02.09.2024"]})") << false;
            QTest::addRow("%s cut off in the middle", who)
                << teacher << QByteArray("{\"schedule\":[{\"id\":1,\"classroom\":\"1-101\",\"date\":\"02.09") << true;
        }
    }
    void anUnreadableWeekNeverReplacesTheStoredOne() {
        QFETCH(bool, teacher);
        QFETCH(QByteArray, body);
        QFETCH(bool, notJson);
        const QString name = T("Иванов И.И.");
        // Both kinds of week share one store, and the "teacher_" prefix keeps their keys apart.
        const QString key = teacher ? T("teacher_Иванов И.И._0") : T("Факультет А_ИС-21_0");
        const QString good = repo_test::dump(weekAnswer("Алгебра"));
        await(m_storage->real->cacheSchedule(key, good, 3600));
        StreamRecorder<Result<ScheduleWeek>> watch(teacher ? m_teachers->watchTeacherWeeklySchedule(name, 0)
                                                           : m_schedule->watchWeeklySchedule(kFaculty, kGroup, 0));
        QVERIFY(spinUntil([&] { return watch.count() >= 1; }));
        // The watch first reports the good week. Only after that has settled are the delivery and
        // write counts taken, as the baseline for the silence expected below.
        settle();
        const int deliveries = watch.count();
        const int writes = m_storage->scheduleWrites;

        m_server->script("GET", teacher ? T("/api/teachers/Иванов И.И./schedule") : T("/api/schedule/week"),
                         ScriptedAnswer::text(200, body, "application/json"));
        const Result<Unit> r = teacher ? await(m_teachers->syncTeacherWeeklySchedule(name, 0, true))
                                       : await(m_schedule->syncWeeklySchedule(kFaculty, kGroup, 0, true));
        QVERIFY(r.isLeft());
        QCOMPARE(int(r.leftValue().kind()), int(Failure::Kind::Server));
        // Text that is not JSON gives the same message for both repositories, because it is
        // refused before either reads it. In the other rows each repository puts its own opening
        // in front.
        const QString failure = notJson   ? T("Ожидался JSON объект, получен: текст")
                                : teacher ? T("Ошибка загрузки расписания преподавателя")
                                          : T("Ошибка загрузки расписания");
        QVERIFY2(r.leftValue().message().startsWith(failure), qPrintable(r.leftValue().message()));
        // Gives a wrong write or delivery the time to show itself; without this the three checks
        // that follow could pass too early.
        settle();
        QCOMPARE(m_storage->scheduleWrites, writes);
        QCOMPARE(cachedWeek(key), good);
        QCOMPARE(watch.count(), deliveries);
        // Reads the week anew through the repository: what a user opens after the failed sync is
        // still the algebra lesson.
        const Result<ScheduleWeek> week = teacher ? await(m_teachers->getTeacherSchedule(name, 0))
                                                  : await(m_schedule->getWeekSchedule(kFaculty, kGroup, 0));
        QCOMPARE(week.rightValue().days[0].lessons[0].subject, T("Алгебра"));
    }

    // Readable answers are stored whatever their size (10 MB here, under the answer limit), and a
    // second answer of the same week with other content replaces the first.
    void readableWeeksAreStoredWhateverTheirSize() {
        const QString key = T("Факультет А_ИС-21_0");
        Json big = weekAnswer("Алгебра");
        // The reader of weeks passes over this extra member, but it is stored with the rest, so
        // the whole text of over 10 million characters goes through the database and back.
        big["padding"] = std::string(10'000'000, 'x'); // NOLINT(bugprone-string-constructor): the size is the case
        m_server->script("GET", "/api/schedule/week", ScriptedAnswer::json(200, big));
        // 10 MB through TLS and the reader of a debug build outlasts the suite's short deadline
        // when the machine is busy; the size is what is tested here, not the deadline.
        m_schedule = std::make_shared<ScheduleRepositoryImpl>(std::make_shared<ScheduleApiServiceImpl>(repo_test::makeClient(
                                                                  m_certs, m_server->baseUrl(), std::chrono::seconds(60))),
                                                              m_storage);
        QVERIFY(await(m_schedule->syncWeeklySchedule(kFaculty, kGroup, 0, true)).isRight());
        // Only the lengths are compared. The value may be taken from the optional because the line
        // above has already failed the test if the sync did not succeed.
        QCOMPARE(cachedWeek(key)->size(), repo_test::dump(big).size());
        QCOMPARE(await(m_schedule->getWeekSchedule(kFaculty, kGroup, 0)).rightValue().days[0].lessons[0].subject,
                 T("Алгебра"));

        m_server->script("GET", "/api/schedule/week", ScriptedAnswer::json(200, weekAnswer("Геометрия")));
        QVERIFY(await(m_schedule->syncWeeklySchedule(kFaculty, kGroup, 0, true)).isRight());
        QCOMPARE(cachedWeek(key), repo_test::dump(weekAnswer("Геометрия")));
        QCOMPARE(await(m_schedule->getWeekSchedule(kFaculty, kGroup, 0)).rightValue().days[0].lessons[0].subject,
                 T("Геометрия"));
        // One write for the big week and one for its much smaller successor.
        QCOMPARE(m_storage->scheduleWrites, 2);
    }

    // Five states of the cache for each kind of week. A week that was never synced must be told
    // apart from a damaged one: the first has its own message, the second begins with the loading
    // error.
    void cachedWeekReads_data() {
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<QString>("stored");  // "" for nothing stored
        QTest::addColumn<QString>("failure"); // "" for a week; else the message's opening
        for (bool teacher : {false, true}) {
            const char *who = teacher ? "teacher" : "group";
            const QString d = teacher ? T("Ошибка загрузки расписания преподавателя") : T("Ошибка загрузки расписания");
            QTest::addRow("%s never synced", who) << teacher << QString() << T("Кэш расписания не найден");
            // Text that cannot be parsed is reported as CacheDataError. JSON with the wrong types
            // takes the same opening, but what follows it is left open in the next two rows.
            QTest::addRow("%s not JSON", who) << teacher << T("{\"schedule\": [") << d + T(": CacheDataError");
            QTest::addRow("%s mistyped", who) << teacher << T(R"({"schedule":5})") << d + T(": ");
            QTest::addRow("%s lesson mistyped", who) << teacher << T(R"({"schedule":[{"id":"x"}]})") << d + T(": ");
            QTest::addRow("%s readable", who) << teacher << repo_test::dump(weekAnswer("Алгебра")) << QString();
        }
    }
    void cachedWeekReads() {
        QFETCH(bool, teacher);
        QFETCH(QString, stored);
        QFETCH(QString, failure);
        const QString key = teacher ? T("teacher_Ли Ю_1") : T("Факультет А_ИС-21_1");
        // An empty string means that no entry is made at all, which is not the same as an entry
        // holding empty text.
        if (!stored.isEmpty())
            await(m_storage->real->cacheSchedule(key, stored, 3600));
        const Result<ScheduleWeek> week = teacher ? await(m_teachers->getTeacherSchedule(T("Ли Ю"), 1))
                                                  : await(m_schedule->getWeekSchedule(kFaculty, kGroup, 1));
        if (failure.isEmpty()) {
            QCOMPARE(week.rightValue().days.size(), 6);
            QCOMPARE(week.rightValue().days[0].lessons.size(), 1);
            QCOMPARE(week.rightValue().days[0].lessons[0].subject, T("Алгебра"));
            // The rest of the test looks at the failure, which a successful result does not have.
            return;
        }
        QVERIFY2(week.leftValue().message().startsWith(failure), qPrintable(week.leftValue().message()));
        // A damaged week stays where it was; the next sync replaces it.
        QCOMPARE(cachedWeek(key), stored.isEmpty() ? std::nullopt : std::optional<QString>(stored));
    }

    // Four unusable entries, each with a watcher. Text that is no JSON reaches the group's watcher
    // as a failure value; the other three arrive as stream errors. The recorder keeps values and
    // errors apart, so which way each one came can be checked.
    void watchOfAnUnreadableEntry() {
        await(m_storage->real->cacheSchedule(T("Факультет А_ИС-21_0"), T("<html>"), 3600));
        await(m_storage->real->cacheSchedule(T("teacher_Ли Ю_0"), T("[1,2]"), 3600));
        // JSON objects that are no week: a lesson list that is a number.
        await(m_storage->real->cacheSchedule(T("Факультет А_ИС-21_1"), T(R"({"schedule":5})"), 3600));
        await(m_storage->real->cacheSchedule(T("teacher_Ли Ю_1"), T(R"({"schedule":[{"id":"x"}]})"), 3600));
        StreamRecorder<Result<ScheduleWeek>> group(m_schedule->watchWeeklySchedule(kFaculty, kGroup, 0));
        StreamRecorder<Result<ScheduleWeek>> teacher(m_teachers->watchTeacherWeeklySchedule(T("Ли Ю"), 0));
        StreamRecorder<Result<ScheduleWeek>> groupNoWeek(m_schedule->watchWeeklySchedule(kFaculty, kGroup, 1));
        StreamRecorder<Result<ScheduleWeek>> teacherNoWeek(m_teachers->watchTeacherWeeklySchedule(T("Ли Ю"), 1));
        // All four watches are awaited together, so the checks below do not depend on which of
        // them reports first.
        QVERIFY(spinUntil([&] {
            return group.count() >= 1 && !teacher.errors.isEmpty() && !groupNoWeek.errors.isEmpty() &&
                   !teacherNoWeek.errors.isEmpty();
        }));
        QVERIFY(group.last() == (Result<ScheduleWeek>(Left(CacheFailure(T("Данные кэша повреждены"))))));
        // An array is valid JSON but not an object. The teacher's watcher gets an error for it and
        // no value whatsoever.
        QCOMPARE(teacher.count(), 0);
        QVERIFY(teacher.errors.first().contains(QStringLiteral("CacheDataError")));
        for (const StreamRecorder<Result<ScheduleWeek>> *noWeek : {&groupNoWeek, &teacherNoWeek}) {
            QCOMPARE(noWeek->count(), 0);
            QVERIFY2(noWeek->errors.first().contains(QStringLiteral("JSON type violation")),
                     qPrintable(noWeek->errors.first()));
            // As with the teacher's first watch, an error does not end the stream.
            QVERIFY(!noWeek->done);
        }
        QVERIFY(!teacher.done); // the stream stays open
    }

    // Each name has characters that mean something in a URL: slashes and dots, a question mark, a
    // hash, a percent sign and a space.
    void aTeacherWeekWithANameThatNeedsEscaping_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("climbs the path") << T("x/../../admin/stats");
        QTest::newRow("starts a query") << T("a?b=1");
        QTest::newRow("fragment and percent") << T("Ли #1 100%");
    }
    void aTeacherWeekWithANameThatNeedsEscaping() {
        QFETCH(QString, name);
        QVERIFY(await(m_teachers->syncTeacherWeeklySchedule(name, 0, false)).isRight());
        const ReceivedRequest r = m_server->received().last();
        QCOMPARE(r.param(QStringLiteral("name")), name);
        // The empty first segment comes from the leading slash. Were the slashes in
        // "x/../../admin/stats" not escaped, the name alone would add five segments in place of
        // one and the path would have nine.
        QCOMPARE(r.segments.size(), 5); // "", "api", "teachers", the name, "schedule"
        // A question mark left unescaped in "a?b=1" would start the query early, and the offset
        // would no longer be the only parameter.
        QCOMPARE(r.query, (std::vector<std::pair<QString, QString>>{{T("offset"), T("0")}}));
        // The cache key uses the name as it is, without escaping, so a read with the same name
        // finds the entry.
        QCOMPARE(cachedWeek(T("teacher_") + name + T("_0")), fixtureText(QStringLiteral("schedule/teacher_week.json")));
        const Result<ScheduleWeek> week = await(m_teachers->getTeacherSchedule(name, 0));
        QCOMPARE(week.rightValue().days[0].lessons.size(), 1);
        QCOMPARE(week.rightValue().days[3].lessons.size(), 1);
        // Only the teacher's own routes were asked for.
        for (const ReceivedRequest &each : m_server->received())
            QVERIFY2(each.segments.value(2) == QLatin1String("teachers"), qPrintable(each.rawPath));
    }

    // Here the server stays reachable throughout and only m_net changes. When no request arrives,
    // it is because the repository asked m_net, not because a connection failed.
    void teachersAreServedCacheFirstAndRefreshedOnlyOnline() {
        m_net->online = false;
        // Unlike the faculty and group lists, this one answers offline with an empty list and
        // success, not with a failure.
        QCOMPARE(await(m_teachers->getTeachers()).rightValue(), QList<TeacherInfo>{}); // offline, nothing cached
        QCOMPARE(m_server->received().size(), 0);

        m_net->online = true;
        const QList<TeacherInfo> list = await(m_teachers->getTeachers()).rightValue();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].fullName, T("Иванов Иван Иванович"));
        QCOMPARE(list[2].fullName, T("Сидоров П.П.")); // no full name: the short one
        QCOMPARE(setting(QStringLiteral("cache_teachers_list")), fixtureText(QStringLiteral("teachers/list.json")));

        m_net->online = false;
        QCOMPARE(await(m_teachers->getTeachers()).rightValue(), list);
        // Gives a refresh that should not exist the chance to appear before the requests are
        // counted.
        settle();
        QCOMPARE(m_server->count("GET", "/api/teachers"), 1); // offline: no refresh

        m_net->online = true;
        m_server->script("GET", "/api/teachers", ScriptedAnswer::json(200, {{"teachers", Json::array()}}));
        QCOMPARE(await(m_teachers->getTeachers()).rightValue(), list);
        // The answer is an empty list, yet it still replaces the three teachers: an empty list is
        // a valid answer, not a failed one.
        QVERIFY(spinUntil([&] { return setting(QStringLiteral("cache_teachers_list")) == T(R"({"teachers":[]})"); }));
        // The changed text is read anew, not taken from the list parsed before.
        m_net->online = false;
        // Offline, so this result can only come from what is stored, and no further refresh can
        // interfere.
        QCOMPARE(await(m_teachers->getTeachers()).rightValue(), QList<TeacherInfo>{});

        // A damaged list is dropped, and said so on the repository's own channel.
        await(m_storage->real->setSetting(QStringLiteral("cache_teachers_list"), T("{not json")));
        pylo::test::LogCapture log;
        // Still offline, so nothing can replace the damaged text and the result is the same as
        // with an empty cache.
        QCOMPARE(await(m_teachers->getTeachers()).rightValue(), QList<TeacherInfo>{});
        QCOMPARE(log.count(T("PYLO_HUB_TEACHER_REPOSITORY: Cache corrupted, fallback to network")), 1);
        QCOMPARE(setting(QStringLiteral("cache_teachers_list")), std::nullopt);
    }

    // Each week shown asks for the list several times over; the server is asked for it once in a
    // while: one refresh at a time, none within the pause after a download, and an unchanged
    // list is not written again (a write wakes every settings watch).
    void theTeacherListIsDownloadedOnceInAWhile() {
        // Uses the repository's own pause instead of the zero the other tests run with. The first
        // call downloads the list; the ten that follow fall inside the pause and are answered
        // without a request.
        connectTo(m_server->baseUrl(), TeacherRepositoryImpl::kListRefreshPause);
        const QList<TeacherInfo> list = await(m_teachers->getTeachers()).rightValue();
        QCOMPARE(list.size(), 3);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(await(m_teachers->getTeachers()).rightValue(), list);
        settle();
        QCOMPARE(m_server->count("GET", "/api/teachers"), 1);
        QCOMPARE(m_storage->settingWrites, 1);

        // Without a pause: the calls made while a refresh waits for its answer share it, and an
        // unchanged list is not written again.
        connectTo(m_server->baseUrl());
        // The two second delay keeps the refresh under way while the five calls below are made.
        // The body is the list already stored, so this refresh has nothing new to write.
        m_server->script(
            "GET", "/api/teachers",
            ScriptedAnswer::text(200, fixtureText(QStringLiteral("teachers/list.json")).toUtf8(), "application/json")
                .after(std::chrono::seconds(2)));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(await(m_teachers->getTeachers()).rightValue(), list);
        // Waits for the background refresh to finish. The limit has to be longer than the scripted
        // delay of two seconds.
        QVERIFY(settleDetachedWork(std::chrono::seconds(10)));
        // One request from the first half and one shared by the five calls. The server's count
        // runs on, since connectTo replaced the repositories and not the server.
        QCOMPARE(m_server->count("GET", "/api/teachers"), 2);
        QCOMPARE(m_storage->settingWrites, 1);
        // Once it has ended, the next call may refresh again.
        QCOMPARE(await(m_teachers->getTeachers()).rightValue(), list);
        QVERIFY(settleDetachedWork(std::chrono::seconds(10)));
        // Shows that a finished refresh makes way for the next one, so sharing does not block
        // later refreshes for good.
        QCOMPARE(m_server->count("GET", "/api/teachers"), 3);
    }

    // Each row sets what the server answers and what is cached beforehand, then gives the expected
    // name or failure and the text the cache must hold afterwards.
    void teacherCards_data() {
        QTest::addColumn<QString>("answer"); // JSON the server answers, or "" for the fixture
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("stored");   // the card text in the cache before, "" for none
        QTest::addColumn<QString>("fullName"); // expected; "" when a failure is expected
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("storedAfter");
        // Only the object under "teacher" is stored, not the whole answer around it.
        const QString ivanov =
            repo_test::dump(Json::parse(fixtureText(QStringLiteral("teachers/card.json")).toStdString())["teacher"]);
        QTest::newRow("online card") << QString() << true << QString() << T("Иванов Иван Иванович") << QString() << ivanov;
        // A card sent without the "teacher" wrapper is accepted as it is and stored whole.
        QTest::newRow("online bare card") << T(R"({"name":"Ли Ю.","full_name":"Ли Юн"})") << true << QString() << T("Ли Юн")
                                          << QString() << T(R"({"name":"Ли Ю.","full_name":"Ли Юн"})");
        // A null "teacher" counts as no wrapper, so the outer object is read as the card. It has
        // no full name, and the short one is used in its place.
        QTest::newRow("online null teacher") << T(R"({"teacher":null,"name":"Ли Ю."})") << true << QString() << T("Ли Ю.")
                                             << QString() << T(R"({"teacher":null,"name":"Ли Ю."})");
        // Online, a bad answer is reported even though an older card is cached. The old card is
        // not shown instead, but it is not lost either.
        QTest::newRow("online mistyped") << T(R"({"teacher":5})") << true << T(R"({"name":"Старый"})") << QString()
                                         << T("Ошибка загрузки информации о преподавателе: ") << T(R"({"name":"Старый"})");
        QTest::newRow("online html") << T("<html>") << true << QString() << QString()
                                     << T("Сервер вернул HTML-код ошибки (500)") << QString();
        QTest::newRow("offline cached") << QString() << false << T(R"({"name":"Старый","full_name":"Старый С.С."})")
                                        << T("Старый С.С.") << QString()
                                        << T(R"({"name":"Старый","full_name":"Старый С.С."})");
        QTest::newRow("offline nothing cached")
            << QString() << false << QString() << QString()
            << T("Нет подключения к интернету для загрузки информации о преподавателе") << QString();
        // A damaged card stays in the cache and the call fails, whereas the damaged lists above
        // are removed.
        QTest::newRow("offline damaged") << QString() << false << T("{oops") << QString()
                                         << T("Ошибка загрузки информации о преподавателе: ") << T("{oops");
    }
    void teacherCards() {
        QFETCH(QString, answer);
        QFETCH(bool, online);
        QFETCH(QString, stored);
        QFETCH(QString, fullName);
        QFETCH(QString, failure);
        QFETCH(QString, storedAfter);
        const QString name = T("Иванов И.И.");
        const QString key = T("cache_teacher_") + name;
        if (!stored.isEmpty())
            await(m_storage->real->setSetting(key, stored));
        if (answer == QLatin1String("<html>"))
            m_server->script("GET", T("/api/teachers/") + name, ScriptedAnswer::html(500, "<html>oops</html>"));
        else if (!answer.isEmpty())
            m_server->script("GET", T("/api/teachers/") + name,
                             ScriptedAnswer::text(200, answer.toUtf8(), "application/json"));
        if (!online)
            goOffline();
        const Result<TeacherInfo> card = await(m_teachers->getTeacherInfo(name));
        if (failure.isEmpty()) {
            QCOMPARE(card.rightValue().fullName, fullName);
        } else {
            QVERIFY2(card.leftValue().message().startsWith(failure), qPrintable(card.leftValue().message()));
        }
        // Checked in every row, successes and failures alike; an empty expectation means that the
        // key must not exist.
        QCOMPARE(setting(key), storedAfter.isEmpty() ? std::nullopt : std::optional<QString>(storedAfter));
    }
};

// Starts the tests with a QCoreApplication, so there is an event loop to work with but no display
// is needed. The moc file has to be included below because the Q_OBJECT class is defined in this
// source and not in a header.
QTEST_GUILESS_MAIN(TstScheduleRepositories)
#include "tst_schedule_repositories.moc"
