// The week use case over the real repositories (stand-in over HTTPS, per-user database, the
// settings mirror), and the teacher lookup that enriches its lessons.
#include <QtTest>

#include <QTemporaryDir>

#include "data/datasources/local/app_database.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "data/datasources/remote/settings_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/repositories/repository_support.h"
#include "data/repositories/schedule_repository_impl.h"
#include "data/repositories/settings_repository_impl.h"
#include "data/repositories/teacher_repository_impl.h"
#include "domain/usecases/get_teacher_info_use_case.h"
#include "domain/usecases/get_week_schedule_use_case.h"
#include "domain/usecases/teacher_lookup.h"
#include "repo_test_support.h"
#include "stream_recorder.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using pylo::test::spinUntil;
using pylo::test::StreamRecorder;

namespace {
// Literals go through UTF-8 decoding, so the Cyrillic texts compare as the same QString whether
// they were written here or came from the server or the cache.
QString T(const char *s) { return QString::fromUtf8(s); }
// Used to build the cache key in quickWeekStepsLeaveOneLiveWatch. It has to match the faculty_name
// configured there, or that test's direct cache write would go under a different faculty.
const QString F = T("Факультет информационных технологий");

// The arguments are the short name, the full name, the lookup name and the photo. An absent field
// (nullopt) is a different input from an empty string, and the enrichment rows use both.
TeacherInfo card(std::optional<QString> name, std::optional<QString> full, std::optional<QString> lookup,
                 std::optional<QString> photo = std::nullopt) {
    TeacherInfo t;
    t.name = std::move(name);
    t.fullName = std::move(full);
    t.lookupName = std::move(lookup);
    t.photoUrl = std::move(photo);
    return t;
}
// Only the teacher text and display name vary, since these are what the enrichment matches on. The
// fixed subject lets a test check that the rest of the lesson came through.
Lesson lessonOf(QString teacher, std::optional<QString> display = std::nullopt) {
    Lesson l;
    l.id = QStringLiteral("1");
    l.subject = T("Алгебра");
    l.teacher = std::move(teacher);
    l.teacherDisplayName = std::move(display);
    return l;
}
// Puts all the given lessons on Monday and leaves the other five days empty, so a test can look at
// days[0] for changes and at days 1 to 5 for the lack of them.
ScheduleWeek weekOf(QList<Lesson> lessons) {
    ScheduleWeek w;
    w.weekStart = QStringLiteral("02.09.2024");
    // Six study days, Monday to Saturday. They share one date because these tests tell the days
    // apart by position and not by date.
    for (const char *d : {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб"})
        w.days.append(ScheduleDay{QStringLiteral("02.09.2024"), T(d), {}});
    w.days[0].lessons = std::move(lessons);
    return w;
}
} // namespace

// Each test gets its own server, database path and repositories from init(), so settings, cached
// weeks and request counts start afresh. Only the certificates, the temporary directory and the
// counter live through the whole run.
class TstWeekUseCase : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir m_dir;
    // Numbers the storage paths inside m_dir. It is raised before use, so the first test works
    // under "1", the second under "2", and no test opens a database left by another.
    int m_n = 0;
    std::unique_ptr<StandinServer> m_server;
    // The settings as the server holds them. Changing the stored map does not touch what this
    // computer has saved, which is the difference theStoredSourceAsksTheServerNothing relies on.
    repo_test::StorageRoutes m_routes;
    std::shared_ptr<repo_test::CountingStorage> m_storage;
    std::shared_ptr<repo_test::SwitchableNetworkInfo> m_net;
    std::shared_ptr<ScheduleRepositoryImpl> m_schedule;
    std::shared_ptr<TeacherRepositoryImpl> m_teachers;
    std::shared_ptr<SettingsRepositoryImpl> m_settings;
    std::unique_ptr<GetWeekScheduleUseCase> m_useCase;

    // Adds or overwrites the named keys and leaves the others alone. A second call with just
    // group_name therefore changes the group while the work mode and faculty stay as they were.
    void configure(std::initializer_list<std::pair<const char *, const char *>> values) {
        for (const auto &[k, v] : values)
            m_routes.stored[k] = v;
    }
    // Waits for one database read to finish, then lets queued events run. Tests call it before
    // taking or comparing counts, so that a late delivery falls on the right side of the
    // measurement. The value read is of no interest.
    void settle() {
        await(m_storage->real->getSetting(QStringLiteral("warmup_db_connection")));
        pylo::test::drainEvents(10);
    }

private slots:
    // A failure here stops the run before any test function starts, which is wanted because init()
    // needs both the certificates and the directory.
    void initTestCase() {
        QVERIFY(m_certs.isValid());
        QVERIFY(m_dir.isValid());
    }
    // Runs before each test function and, for data-driven ones, before each row. The server comes
    // first because the client and the repositories are built from its address.
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        m_routes = repo_test::StorageRoutes{};
        m_routes.attach(*m_server);
        m_storage = std::make_shared<repo_test::CountingStorage>(m_dir.filePath(QString::number(++m_n)));
        // Opens the database of user 7. The repositories below share this one storage object, so a
        // week written by a sync is seen by get and watch.
        m_storage->initDatabase(QStringLiteral("7"));
        m_net = std::make_shared<repo_test::SwitchableNetworkInfo>();
        auto client = repo_test::makeClient(m_certs, m_server->baseUrl());
        const QString base = m_server->baseUrl().toString();
        m_schedule = std::make_shared<ScheduleRepositoryImpl>(std::make_shared<ScheduleApiServiceImpl>(client), m_storage);
        m_teachers = std::make_shared<TeacherRepositoryImpl>(std::make_shared<TeacherApiServiceImpl>(client), m_net,
                                                             m_storage, ServerAddresses{base, base, base});
        m_settings =
            std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsApiServiceImpl>(client),
                                                     std::make_shared<AuthApiServiceImpl>(client), m_storage, m_net);
        m_useCase = std::make_unique<GetWeekScheduleUseCase>(m_schedule, m_teachers, m_settings);
    }
    // Takes things down from the user to the used: the use case, then the repositories, then the
    // database they share. The close is awaited before the storage is released, and the server
    // goes last so that it outlives its clients.
    void cleanup() {
        m_useCase.reset();
        m_settings.reset();
        m_teachers.reset();
        m_schedule.reset();
        await(m_storage->closeDatabase());
        m_storage.reset();
        m_server.reset();
    }

    // Kind Auth stands for a work mode that is absent or not recognised, kind Server for a
    // recognised mode whose own settings are incomplete. The kind travels as an int so the test
    // table can hold it plainly.
    void workModeResolution_data() {
        QTest::addColumn<QStringList>("values"); // key=value pairs on the server
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const int auth = int(Failure::Kind::Auth), srv = int(Failure::Kind::Server);
        QTest::newRow("no work mode") << QStringList{} << auth << GetWeekScheduleUseCase::kNotConfigured;
        // Faculty and group are both present, so the capital letter alone makes this row fail: the
        // mode is compared exactly. The next row shows the same for a leading space.
        QTest::newRow("capital Student") << QStringList{T("work_mode=Student"), T("faculty_name=Ф"), T("group_name=Г")}
                                         << auth << GetWeekScheduleUseCase::kNotConfigured;
        QTest::newRow("padded teacher") << QStringList{T("work_mode= teacher"), T("teacher_name=Ли")} << auth
                                        << GetWeekScheduleUseCase::kNotConfigured;
        // An empty value counts as missing, just like a key that is not there at all.
        QTest::newRow("student empty group") << QStringList{T("work_mode=student"), T("faculty_name=Ф"), T("group_name=")}
                                             << srv << GetWeekScheduleUseCase::kStudentMisconfigured;
        QTest::newRow("student no faculty") << QStringList{T("work_mode=student"), T("group_name=ИС-21")} << srv
                                            << GetWeekScheduleUseCase::kStudentMisconfigured;
        QTest::newRow("teacher no name") << QStringList{T("work_mode=teacher")} << srv
                                         << GetWeekScheduleUseCase::kTeacherMisconfigured;
        QTest::newRow("teacher empty name") << QStringList{T("work_mode=teacher"), T("teacher_name=")} << srv
                                            << GetWeekScheduleUseCase::kTeacherMisconfigured;
    }
    // Sends one bad configuration through get, sync, syncQuiet and watch, and expects the same
    // failure from all four, so a caller can handle it alike whichever way it arrives.
    void workModeResolution() {
        QFETCH(QStringList, values);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Splits at the first equals sign and keeps the value untouched. "work_mode= teacher"
        // gives the key work_mode and the value " teacher" with its space, and "group_name=" gives
        // an empty value.
        for (const QString &kv : values)
            m_routes.stored[kv.section(QLatin1Char('='), 0, 0).toStdString()] =
                kv.section(QLatin1Char('='), 1).toStdString();
        const Result<ScheduleWeek> got = await(m_useCase->get(0));
        const Result<Unit> synced = await(m_useCase->sync(0));
        const Result<Unit> quiet = await(m_useCase->syncQuiet(0));
        StreamRecorder<Result<ScheduleWeek>> watch(m_useCase->watch(0));
        QVERIFY(spinUntil([&] { return watch.done; }));
        for (const Failure &f : {got.leftValue(), synced.leftValue(), quiet.leftValue(), watch.last().leftValue()}) {
            QCOMPARE(int(f.kind()), kind);
            QCOMPARE(f.message(), message);
        }
        QCOMPARE(watch.count(), 1); // one value, then the end
        // The settings are judged before the schedule is asked for, so a bad configuration costs
        // no week request.
        QCOMPARE(m_server->count("GET", "/api/schedule/week"), 0);
    }

    void aGroupWeekFromNothingToEnriched() {
        configure(
            {{"work_mode", "student"}, {"faculty_name", "Факультет информационных технологий"}, {"group_name", "ИС-21_1"}});
        // get reads the cache and does not download a missing week by itself. The same failure
        // comes as the watch's first value below, and there the stream stays open for the week to
        // follow.
        QCOMPARE(await(m_useCase->get(0)).leftValue(), CacheFailure(T("Кэш расписания не найден")));
        StreamRecorder<Result<ScheduleWeek>> watch(m_useCase->watch(0));
        QVERIFY(spinUntil([&] { return watch.count() >= 1; }));
        QCOMPARE(watch.last().leftValue(), CacheFailure(T("Кэш расписания не найден")));

        QVERIFY(await(m_useCase->sync(0)).isRight());
        const auto asked = m_server->received();
        // Searches from the newest request backwards, so the check is on the latest week request
        // and not on an earlier one.
        const auto weekRequest = std::find_if(asked.rbegin(), asked.rend(), [](const ReceivedRequest &r) {
            return r.path == QLatin1String("/api/schedule/week");
        });
        QVERIFY(weekRequest != asked.rend());
        // The group name contains an underscore, which is also the separator in cache keys. It
        // must still reach the server whole.
        QCOMPARE(weekRequest->queryValue(QStringLiteral("group")), T("ИС-21_1"));
        // The watch was opened before the sync, so the week has to arrive through the cache write
        // with no new subscription.
        QVERIFY(spinUntil([&] { return watch.last().isRight(); }));
        const ScheduleWeek watched = watch.last().rightValue();
        const ScheduleWeek week = await(m_useCase->get(0)).rightValue();
        // There is no further wait between the first good value and this comparison, so the watch
        // must deliver a week already enriched with the teacher cards, the same as get returns.
        QCOMPARE(week, watched);
        QCOMPARE(week.days.size(), 6);
        // value(0) gives a default lesson when the list is empty, so a missing lesson shows up as
        // a failed comparison and not as an index out of range.
        const Lesson monday = week.days[0].lessons.value(0);
        QCOMPARE(monday.teacherDisplayName, T("Иванов Иван Иванович"));
        // The server's local photo address is rewritten onto the API host.
        QCOMPARE(monday.teacherPhotoUrl, m_server->baseUrl().toString() + T("/api/files/teachers/ivanov.png"));
        QCOMPARE(week.days[1].lessons.value(0).teacherDisplayName, T("Петрова Анна Сергеевна"));
        // A card without a full name gives its short name; without a photo the lesson keeps none.
        QCOMPARE(week.days[2].lessons.value(0).teacherDisplayName, T("Сидоров П.П."));
        QCOMPARE(week.days[2].lessons.value(0).teacherPhotoUrl, std::nullopt);

        // An unchanged week: the quiet sync succeeds and the watch delivers nothing new.
        settle();
        const int deliveries = watch.count();
        const int writes = m_storage->scheduleWrites;
        QVERIFY(await(m_useCase->syncQuiet(0)).isRight());
        settle();
        // The write count is checked as well as the deliveries: a week equal to the cached one is
        // not written again, and so there is nothing to wake the watch.
        QCOMPARE(m_storage->scheduleWrites, writes);
        QCOMPARE(watch.count(), deliveries);
        QVERIFY(watch.errors.isEmpty());
    }

    // The first week of a start is read with what this computer stored: no request before it
    // shows, and the server's newer choice is left to the sync that follows.
    void theStoredSourceAsksTheServerNothing() {
        configure(
            {{"work_mode", "student"}, {"faculty_name", "Факультет информационных технологий"}, {"group_name", "ИС-21_1"}});
        // Follows the server once while it still says ИС-21_1, which leaves both the settings and
        // that group's week on this computer for the stored read below.
        QVERIFY(await(m_useCase->sync(0)).isRight());
        const ScheduleWeek followed = await(m_useCase->get(0)).rightValue();
        // From here the server and this computer disagree: ИС-22_2 there, ИС-21_1 here. Which week
        // comes back tells which source was used.
        configure({{"group_name", "ИС-22_2"}});
        // Both counts are taken after the setup has made its own requests, so the comparisons
        // below cover the stored read alone.
        const int settingsAsked = m_server->count("POST", "/api/storage/get");
        const int weeksAsked = m_server->count("GET", "/api/schedule/week");
        const Result<ScheduleWeek> stored = await(m_useCase->get(0, GetWeekScheduleUseCase::SettingsSource::stored));
        QCOMPARE(m_server->count("POST", "/api/storage/get"), settingsAsked);
        QCOMPARE(m_server->count("GET", "/api/schedule/week"), weeksAsked);
        QCOMPARE(stored.rightValue(), followed);
        // The followed source takes the server's group, whose week was never stored.
        QCOMPARE(await(m_useCase->get(0)).leftValue(), CacheFailure(T("Кэш расписания не найден")));
    }

    void aTeacherWeekUnderANameThatNeedsEscaping() {
        // The name holds slashes, parent steps and a question mark. If it were put into the
        // address as it stands, it would change the path and begin a query of its own.
        configure({{"work_mode", "teacher"}, {"teacher_name", "x/../../admin/stats?y=1"}});
        QVERIFY(await(m_useCase->sync(-1)).isRight());
        const auto asked = m_server->received();
        const ReceivedRequest r = *std::find_if(asked.rbegin(), asked.rend(), [](const ReceivedRequest &x) {
            return x.path.endsWith(QLatin1String("/schedule"));
        });
        // The server decodes the full name from a single path segment. The query then holds the
        // offset and nothing else, so "?y=1" stayed part of the name. The offset -1 also covers a
        // week before the current one.
        QCOMPARE(r.param(QStringLiteral("name")), T("x/../../admin/stats?y=1"));
        QCOMPARE(r.query, (std::vector<std::pair<QString, QString>>{{T("offset"), T("-1")}}));
        const ScheduleWeek week = await(m_useCase->get(-1)).rightValue();
        QCOMPARE(week.days[0].lessons.value(0).teacherDisplayName, T("Иванов Иван Иванович"));
        QCOMPARE(week.days[3].lessons.value(0).subject, T("Математический анализ (Пр)"));
        QCOMPARE(m_server->count("GET", "/api/admin/stats"), 0);
    }

    void aMalformedCachedWeekIsAnErrorEventAndTheWatchGoesOn() {
        configure({{"work_mode", "student"}, {"faculty_name", "Ф"}, {"group_name", "Г"}});
        StreamRecorder<Result<ScheduleWeek>> watch(m_useCase->watch(0));
        QVERIFY(spinUntil([&] { return watch.count() >= 1; }));
        // Written straight to storage, past the repository, under faculty, group and week offset
        // joined by underscores: "Ф", "Г" and 0 give "Ф_Г_0". The key must match the configured
        // settings or the open watch would not read this entry.
        await(m_storage->real->cacheSchedule(T("Ф_Г_0"), T(R"({"schedule":[{"id":"nope"}]})"), 3600));
        // Content that cannot be read arrives in the recorder's errors and not as a failure value,
        // and it does not end the stream.
        QVERIFY(spinUntil([&] { return !watch.errors.isEmpty(); }));
        QVERIFY(!watch.done);
        // A sync replaces the bad entry, and the same watch, without being opened again, then
        // delivers the good week.
        QVERIFY(await(m_useCase->sync(0)).isRight());
        QVERIFY(spinUntil([&] { return watch.last().isRight(); }));
        QCOMPARE(watch.last().rightValue().days[0].lessons.size(), 1);
    }

    // Week steps faster than the first value: each left watch lets go of its week at once, so
    // only the week on screen re-reads the cache after a write; the teacher list is downloaded
    // once at most for all of them.
    void quickWeekStepsLeaveOneLiveWatch_data() {
        QTest::addColumn<int>("turns"); // event-loop turns each left watch lived
        QTest::newRow("left in the same turn") << 0;
        QTest::newRow("left while its work mode is read") << 1;
        QTest::newRow("left a few turns later") << 3;
    }
    void quickWeekStepsLeaveOneLiveWatch() {
        QFETCH(int, turns);
        configure(
            {{"work_mode", "student"}, {"faculty_name", "Факультет информационных технологий"}, {"group_name", "ИС-21_1"}});
        const int steps = 5;
        // Stores weeks 0 to 5 beforehand, so the watches opened below find their week in the cache
        // and the first value shown can be checked as a good one.
        for (int week = 0; week <= steps; ++week)
            QVERIFY(await(m_useCase->sync(week)).isRight());
        settle();
        // A baseline, since the storage may already be watching queries for its own use. The
        // checks below count from here.
        const int watchesBefore = m_storage->db()->sql().watchedQueries();

        for (int week = 0; week < steps; ++week) {
            // The recorder lives for one pass of the loop, and its destruction is what leaves the
            // watch. With 0 turns it goes before the event loop has run at all, with 1 or 3 it
            // goes while work may be under way.
            StreamRecorder<Result<ScheduleWeek>> left(m_useCase->watch(week));
            for (int i = 0; i < turns; ++i)
                QCoreApplication::processEvents();
        }
        StreamRecorder<Result<ScheduleWeek>> shown(m_useCase->watch(steps));
        QVERIFY(spinUntil([&] { return shown.count() >= 1; }));
        QVERIFY(shown.last().isRight());
        settle();
        // Five watches were left and one is open, so exactly one query may be added. A left watch
        // that held on to its week would raise the number above that.
        QCOMPARE(m_storage->db()->sql().watchedQueries(), watchesBefore + 1);
        // One download at most for all the syncs and watches: the list is not fetched again
        // within the pause after the last.
        const int teacherLists = m_server->count("GET", "/api/teachers");
        QVERIFY2(teacherLists <= 1, qPrintable(QString::number(teacherLists)));

        // A later write to the cache wakes the one week on screen, once.
        const int deliveries = shown.count();
        // The write goes to week 0 while week 5 is on screen. It still wakes the open watch, and
        // one delivery more than before shows that a single write is answered a single time.
        await(m_storage->real->cacheSchedule(repo::groupWeekKey(F, T("ИС-21_1"), 0), T(R"({"schedule":[]})"), 3600));
        QVERIFY(spinUntil([&] { return shown.count() > deliveries; }));
        settle();
        QCOMPARE(shown.count(), deliveries + 1);
        QCOMPARE(m_storage->db()->sql().watchedQueries(), watchesBefore + 1);
        QCOMPARE(m_server->count("GET", "/api/teachers"), teacherLists);
        QVERIFY(shown.errors.isEmpty());
    }

    void teacherCardUseCaseForwards() {
        GetTeacherInfoUseCase info(m_teachers);
        QCOMPARE(await(info.call(T("Иванов И.И."))).rightValue().fullName, T("Иванов Иван Иванович"));
        // Going offline after the first lookup, the test asks for a name it has not used before,
        // so the failure for a missing connection has to come through the use case unchanged.
        m_net->online = false;
        QCOMPARE(await(info.call(T("Никто"))).leftValue(),
                 NetworkFailure(T("Нет подключения к интернету для загрузки информации о преподавателе")));
    }

    // The key is the name in lower case without dots and ordinary spaces, so "Иванов И. И." and
    // "ИВАНОВ И.И." both become "ивановии". Other white space stays, and ё is not turned into е.
    void lookupKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("initials") << T("Иванов И.И.") << T("ивановии");
        QTest::newRow("spaced initials") << T("Иванов И. И.") << T("ивановии");
        QTest::newRow("capitals") << T("ИВАНОВ И.И.") << T("ивановии");
        QTest::newRow("yo stays") << T("Ёлкин Ё.") << T("ёлкинё");
        QTest::newRow("no-break space stays") << T("Иванов\u00A0И.И.") << T("иванов\u00A0ии");
        QTest::newRow("tab stays") << T("Иванов\tИ.") << T("иванов\tи");
        QTest::newRow("empty") << QString() << QString();
    }
    void lookupKeys() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(normalizeTeacherLookupKey(name), key);
        QCOMPARE(normalizeTeacherLookupKey(std::nullopt), QString());
        // A card gives one key for each of its three names, with repeats kept: here the short name
        // and the lookup name both yield "ивановии".
        const auto keys = teacherInfoLookupKeys(card(T("Иванов И.И."), T("Иванов Иван Иванович"), T("Иванов И.И.")));
        QCOMPARE(QStringList(keys.begin(), keys.end()),
                 (QStringList{T("ивановии"), T("ивановиваниванович"), T("ивановии")}));
        // Absent names still take their place as empty keys, so the result has three entries for
        // any card. The enrichment has to pass over the empty ones, as the row "empty key never
        // matches" checks.
        const auto none = teacherInfoLookupKeys(card(std::nullopt, std::nullopt, std::nullopt));
        QCOMPARE(QStringList(none.begin(), none.end()), (QStringList{QString(), QString(), QString()}));
    }

    void enrichment_data() {
        QTest::addColumn<QList<TeacherInfo>>("cards");
        QTest::addColumn<Lesson>("lesson");
        QTest::addColumn<std::optional<QString>>("display");
        QTest::addColumn<std::optional<QString>>("photo");
        const TeacherInfo ivanov = card(T("Иванов И.И."), T("Иванов Иван Иванович"), T("Иванов И.И."), T("https://p/i.jpg"));
        QTest::newRow("by teacher text") << QList<TeacherInfo>{ivanov} << lessonOf(T("Иванов И. И."))
                                         << std::optional<QString>(T("Иванов Иван Иванович"))
                                         << std::optional<QString>(T("https://p/i.jpg"));
        QTest::newRow("by full name") << QList<TeacherInfo>{ivanov} << lessonOf(T("Иванов Иван Иванович"))
                                      << std::optional<QString>(T("Иванов Иван Иванович"))
                                      << std::optional<QString>(T("https://p/i.jpg"));
        // The teacher text is empty, so the match has to come from the display name. That name is
        // then itself replaced by the card's full name.
        QTest::newRow("by display name") << QList<TeacherInfo>{ivanov} << lessonOf(QString(), T("ИВАНОВ И.И."))
                                         << std::optional<QString>(T("Иванов Иван Иванович"))
                                         << std::optional<QString>(T("https://p/i.jpg"));
        // Both cards have the key "ивановии", and the later one takes it over completely. It has
        // no photo, so the lesson gets none: the earlier card's photo is not mixed in.
        QTest::newRow("later card wins") << QList<TeacherInfo>{ivanov,
                                                               card(T("Иванов И.И."), T("Иванов Игорь Ильич"), std::nullopt)}
                                         << lessonOf(T("Иванов И.И.")) << std::optional<QString>(T("Иванов Игорь Ильич"))
                                         << std::optional<QString>();
        // The card does match, as both sides give "лию", but it has no full name to offer, so the
        // display name the lesson came with is kept.
        QTest::newRow("no full name keeps the display")
            << QList<TeacherInfo>{card(T("Ли Ю."), std::nullopt, std::nullopt)} << lessonOf(T("Ли Ю."), T("Ли"))
            << std::optional<QString>(T("Ли")) << std::optional<QString>();
        // The card's name and the lesson's teacher are both empty. If empty keys could match,
        // every lesson without a teacher would be shown as "Пустой".
        QTest::newRow("empty key never matches")
            << QList<TeacherInfo>{card(QString(), T("Пустой"), std::nullopt)} << lessonOf(QString())
            << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("no-break space does not match") << QList<TeacherInfo>{ivanov} << lessonOf(T("Иванов\u00A0И.И."))
                                                       << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("no cards") << QList<TeacherInfo>{} << lessonOf(T("Иванов И.И."), T("Иванов"))
                                  << std::optional<QString>(T("Иванов")) << std::optional<QString>();
    }
    // enrichWeek is static and takes the cards as an argument, so these rows test the matching
    // alone, without the server or the cache.
    void enrichment() {
        QFETCH(QList<TeacherInfo>, cards);
        QFETCH(Lesson, lesson);
        QFETCH(std::optional<QString>, display);
        QFETCH(std::optional<QString>, photo);
        const ScheduleWeek before = weekOf({lesson});
        const ScheduleWeek after = GetWeekScheduleUseCase::enrichWeek(before, cards);
        QCOMPARE(after.weekStart, before.weekStart);
        QCOMPARE(after.days.size(), 6);
        QCOMPARE(after.days[0].lessons[0].teacherDisplayName, display);
        QCOMPARE(after.days[0].lessons[0].teacherPhotoUrl, photo);
        QCOMPARE(after.days[0].lessons[0].subject, lesson.subject);
        // Tuesday to Saturday have no lessons and must come back equal to what went in, along with
        // the week's start and the number of days.
        for (int i = 1; i < 6; ++i)
            QCOMPARE(after.days[i], before.days[i]);
    }
};

// Runs the tests under a core application without a GUI. It supplies the event loop that the
// awaits, timers and network replies depend on.
QTEST_GUILESS_MAIN(TstWeekUseCase)
#include "tst_week_use_case.moc"
