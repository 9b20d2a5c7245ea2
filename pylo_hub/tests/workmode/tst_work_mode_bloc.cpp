// The work-mode holder over the real settings, schedule and teacher repositories, talking HTTPS
// to the stand-in with a real per-user database: the stored choice and favourites are read and
// written through the same road the application takes. Thin wrappers around the real
// repositories let a test hold a group answer back, count the list requests, or make one
// settings write fail (the real repository reports a failure only when its storage breaks).
#include <QtTest>

#include <QTemporaryDir>

#include <set>

#include <qcoro/qcorotimer.h>

#include "auth_test_support.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "data/datasources/remote/settings_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/repositories/schedule_repository_impl.h"
#include "data/repositories/settings_repository_impl.h"
#include "data/repositories/teacher_repository_impl.h"
#include "di/service_locator.h"
#include "presentation/workmode/bloc/work_mode_bloc.h"
#include "repo_test_support.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using auth_test::PendingCall;
using auth_test::RecordingAnalytics;
using pylo::test::await;
using pylo::test::spinUntil;

namespace {

QString T(const char *s) { return QString::fromUtf8(s); }
// The failing wrapper below answers with this text, and the tests expect the same text in the
// state, which shows that the holder passes a repository's message on unchanged.
const QString kSettingsFailure = T("Ошибка работы с настройками");
const QString kFit = T("Факультет информационных технологий");
const QString kEcon = T("Экономический факультет");

// The real settings repository; reads or chosen keys' writes can be made to fail.
class BreakableSettings final : public SettingsRepository {
public:
    explicit BreakableSettings(std::shared_ptr<SettingsRepository> real) : m_real(std::move(real)) {}
    // This touches getSettings alone, the call that reads several keys at once. Single reads and
    // all writes go on working.
    bool readFails = false;
    // The same set governs writes and deletes, so one field can break a star, a save or a reset at
    // a chosen key while the other keys still reach the real repository.
    std::set<QString> failingKeys;

    QCoro::Task<Result<std::optional<QString>>> getSetting(QString key) override { return m_real->getSetting(key); }
    QCoro::Task<Result<std::optional<QString>>> getStoredSetting(QString key) override {
        return m_real->getStoredSetting(key);
    }
    QCoro::Task<Result<SettingsMap>> getSettings(QStringList keys) override {
        if (readFails)
            return answer<SettingsMap>();
        return m_real->getSettings(keys);
    }
    // A failing key is answered before the real repository is asked, so neither the local database
    // nor the server sees the new value. That is why the tests can expect the old text to be still
    // there.
    QCoro::Task<Result<Unit>> setSetting(QString key, QString value) override {
        if (failingKeys.count(key))
            return answer<Unit>();
        return m_real->setSetting(key, value);
    }
    // A refused delete leaves the stored value in place, which aResetForgetsTheChoice relies on
    // when it checks what was left after a failure half way through.
    QCoro::Task<Result<Unit>> deleteSetting(QString key) override {
        if (failingKeys.count(key))
            return answer<Unit>();
        return m_real->deleteSetting(key);
    }
    QCoro::Task<Result<QList<UserSession>>> getSessions() override { return m_real->getSessions(); }
    QCoro::Task<Result<Unit>> revokeSession(qint64 id) override { return m_real->revokeSession(id); }
    QCoro::Task<Result<Unit>> revokeAllOtherSessions() override { return m_real->revokeAllOtherSessions(); }

private:
    // Inside this template T is the type parameter and hides the text helper of the same name. The
    // zero-length sleep suspends the coroutine, so the caller gets its failure on a later turn of
    // the event loop, and a test has to spin for it rather than check at once.
    template <typename T> static QCoro::Task<Result<T>> answer() {
        // Answered from the event loop, as a storage that had to try would.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return Left(CacheFailure(kSettingsFailure));
    }
    std::shared_ptr<SettingsRepository> m_real;
};

// The real schedule repository; counts the list requests and, when told, holds each group
// request until the test lets it through.
class CountingSchedule final : public ScheduleRepository {
public:
    explicit CountingSchedule(std::shared_ptr<ScheduleRepository> real) : m_real(std::move(real)) {}
    int facultyCalls = 0;
    // Names are kept in the order asked, repeats included, so a test can tell a second request for
    // the same faculty from a request for another one.
    QStringList groupCalls;
    int groupAnswers = 0; // group requests that have come back
    bool holdGroups = false;
    // The gates stand in the order of the requests, so index 0 is the first faculty asked for.
    // Each gate is shared with the waiting coroutine, so a test may still open it after the holder
    // is gone.
    std::vector<std::shared_ptr<PendingCall<Unit>>> heldGroups;

    QCoro::Task<Result<QList<Faculty>>> getFaculties() override {
        ++facultyCalls;
        return m_real->getFaculties();
    }
    // The name and the gate are recorded before the coroutine starts, so both can be checked as
    // soon as the call has been made. With holdGroups off the gate stays null and the request goes
    // straight through.
    QCoro::Task<Result<QList<Group>>> getGroups(QString facultyName) override {
        groupCalls << facultyName;
        std::shared_ptr<PendingCall<Unit>> gate;
        if (holdGroups) {
            gate = std::make_shared<PendingCall<Unit>>();
            heldGroups.push_back(gate);
        }
        return afterGate(m_real, gate, facultyName, &groupAnswers);
    }
    QCoro::Task<Result<Unit>> syncWeeklySchedule(QString f, QString g, qint64 o, bool s) override {
        return m_real->syncWeeklySchedule(f, g, o, s);
    }
    QCoro::Task<Result<ScheduleWeek>> getWeekSchedule(QString f, QString g, qint64 o) override {
        return m_real->getWeekSchedule(f, g, o);
    }
    Stream<Result<ScheduleWeek>> watchWeeklySchedule(QString f, QString g, qint64 o) override {
        return m_real->watchWeeklySchedule(f, g, o);
    }

private:
    // The counter belongs to the test fixture, which outlives every request.
    static QCoro::Task<Result<QList<Group>>> afterGate(std::shared_ptr<ScheduleRepository> real,
                                                       std::shared_ptr<PendingCall<Unit>> gate, QString facultyName,
                                                       int *answers) {
        // The wait comes before the real call, so a held request has not reached the server yet.
        // Opening the gate is what sends it, and aClosedHolderTakesNoLateAnswer uses this to see
        // from the server's count that the request went on.
        if (gate)
            co_await auth_test::waitFor(gate);
        // The repository pointer was passed by value and lives in the coroutine frame, so the
        // repository stays alive for this call whatever happens to the wrapper's own pointer.
        Result<QList<Group>> answer = co_await real->getGroups(facultyName);
        ++*answers;
        co_return answer;
    }
    std::shared_ptr<ScheduleRepository> m_real;
};

// The teacher side of the same idea, without a gate: the list request is counted when it is made
// and again when its answer is back, and the other calls go straight to the real repository.
class CountingTeachers final : public TeacherRepository {
public:
    explicit CountingTeachers(std::shared_ptr<TeacherRepository> real) : m_real(std::move(real)) {}
    // This goes up when the list is asked for, listAnswers when the repository has replied. While
    // the two differ a request is still under way, and a test that needs the reply waits on the
    // second.
    int listCalls = 0;
    int listAnswers = 0;

    QCoro::Task<Result<QList<TeacherInfo>>> getTeachers() override {
        ++listCalls;
        return counted(m_real, &listAnswers);
    }
    QCoro::Task<Result<TeacherInfo>> getTeacherInfo(QString name) override { return m_real->getTeacherInfo(name); }
    QCoro::Task<Result<Unit>> syncTeacherWeeklySchedule(QString n, qint64 o, bool s) override {
        return m_real->syncTeacherWeeklySchedule(n, o, s);
    }
    QCoro::Task<Result<ScheduleWeek>> getTeacherSchedule(QString n, qint64 o) override {
        return m_real->getTeacherSchedule(n, o);
    }
    Stream<Result<ScheduleWeek>> watchTeacherWeeklySchedule(QString n, qint64 o) override {
        return m_real->watchTeacherWeeklySchedule(n, o);
    }

private:
    static QCoro::Task<Result<QList<TeacherInfo>>> counted(std::shared_ptr<TeacherRepository> real, int *answers) {
        Result<QList<TeacherInfo>> answer = co_await real->getTeachers();
        ++*answers;
        co_return answer;
    }
    std::shared_ptr<TeacherRepository> m_real;
};

// The group names are built from the faculty, so an answer shows whose list it is: "ФИТ" gives
// "ФИТ-1" and "ФИТ-2". Without that, an answer for the wrong faculty could not be told from the
// right one.
Json groupsOf(const QString &faculty) {
    return Json{{"groups", Json::array({Json{{"id", 1}, {"name", (faculty + T("-1")).toStdString()}},
                                        Json{{"id", 2}, {"name", (faculty + T("-2")).toStdString()}}})}};
}

// The same two groups as groupsOf, in the form the state holds them. Ids and names have to change
// in both helpers together, or the comparisons fail.
QList<Group> groupList(const QString &faculty) { return {Group{1, faculty + T("-1")}, Group{2, faculty + T("-2")}}; }

// The state the holder shows while the stored choice is being read: the student mode is already
// set. A default WorkModeLoaded has no mode at all, and that is what a reset ends in, so the two
// must not be swapped in an expectation.
WorkModeLoaded blank() {
    WorkModeLoaded s;
    s.mode = T("student");
    return s;
}

} // namespace

// Qt Test keeps data columns by meta type, and these two types are used as columns. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(SaveWorkMode)

class TstWorkModeBloc : public QObject {
    Q_OBJECT

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir m_dir;
    // This goes up in init, which runs before every data row. Each row thus gets a database path
    // of its own under the shared directory and finds nothing left by an earlier row.
    int m_n = 0;
    std::unique_ptr<StandinServer> m_server;
    repo_test::StorageRoutes m_routes;
    std::shared_ptr<repo_test::CountingStorage> m_storage;
    std::shared_ptr<repo_test::SwitchableNetworkInfo> m_net;
    std::shared_ptr<BreakableSettings> m_settings;
    std::shared_ptr<CountingSchedule> m_schedule;
    std::shared_ptr<CountingTeachers> m_teachers;
    // One recorder serves the whole run, because the service locator keeps it between tests. Its
    // events and its failing flag are therefore put back in init.
    std::shared_ptr<RecordingAnalytics> m_analytics;
    std::shared_ptr<WorkModeBloc> m_bloc;
    std::vector<WorkModeState> m_states; // every state the views were told about

    // All three settings use cases share the one breakable repository, so a key marked as failing
    // affects the holder whichever way it writes. The connection is made after construction, so
    // m_states starts with the first change and does not hold the initial state.
    void makeBloc() {
        m_bloc = std::make_shared<WorkModeBloc>(std::make_shared<StorageGetMultipleUseCase>(m_settings),
                                                std::make_shared<StorageSetUseCase>(m_settings),
                                                std::make_shared<StorageDeleteUseCase>(m_settings), m_schedule, m_teachers);
        m_states.clear();
        // The signal brings no state along, so the slot copies the current one. Both objects live
        // in the same thread and the slot runs inside the emission, so two changes in a row give
        // two different entries.
        connect(m_bloc.get(), &StateHolderBase::stateChanged, this, [this] { m_states.push_back(m_bloc->state()); });
    }
    // When the holder is not loaded, for example before the first load or after a save, this gives
    // an empty state, so polling conditions need no check of their own. An emptiness check can
    // pass for that reason too. The reference follows the holder's state, so a test that needs a
    // snapshot takes a copy.
    const WorkModeLoaded &loaded() const {
        static const WorkModeLoaded none;
        const auto *s = std::get_if<WorkModeLoaded>(&m_bloc->state());
        return s ? *s : none;
    }
    // The error messages of every state shown so far, in order.
    QStringList shownErrors() const {
        // The texts come from m_states, so clearing that list also forgets the errors. A message
        // still present in a following state is listed twice, which is how the tests notice one
        // that was not cleared.
        QStringList out;
        for (const WorkModeState &s : m_states)
            if (const auto *l = std::get_if<WorkModeLoaded>(&s); l && l->errorMessage)
                out << *l->errorMessage;
        return out;
    }
    bool isLoaded() const { return std::holds_alternative<WorkModeLoaded>(m_bloc->state()); }
    // Adds LoadWorkMode and waits for the stored choice (and the lists it asks for) to arrive.
    void loadAndWait() {
        // Two states end the wait: the blank one and the stored choice. List answers come in later
        // states, so a test that needs a list spins for it separately. The count assumes that
        // m_states was empty before the call.
        m_bloc->add(LoadWorkMode{});
        QVERIFY(spinUntil([&] { return m_states.size() >= 2; }));
    }
    // This asks the storage underneath and not the settings repository, so it shows what is in the
    // local database, whatever the server holds.
    std::optional<QString> local(const QString &key) { return await(m_storage->real->getSetting(key)); }
    QString onServer(const char *key) const {
        return m_routes.stored.contains(key) ? QString::fromStdString(m_routes.stored[key].get<std::string>())
                                             : QStringLiteral("<none>");
    }
    // The values go to the server alone and the local database stays empty, so loading has to
    // fetch them. Call this before LoadWorkMode is added; the holder made in init reads nothing
    // until then.
    void storeOnServer(std::initializer_list<std::pair<const char *, const char *>> values) {
        for (const auto &[k, v] : values)
            m_routes.stored[k] = v;
    }

private slots:
    // If the certificates or the directory are missing, the failed check here makes Qt Test skip
    // all the tests instead of letting each one fail for the same reason.
    void initTestCase() {
        QVERIFY(m_certs.isValid());
        QVERIFY(m_dir.isValid());
        m_analytics = std::make_shared<RecordingAnalytics>();
    }
    void cleanupTestCase() { getIt().reset(); }

    // The order follows the dependencies: the server first, because the client needs its address,
    // then the database, then the repositories over both, and the holder last, because it takes
    // the wrappers.
    void init() {
        m_server = pylo::test::startStandin(m_certs);
        // Fresh routes are attached to the fresh server, so values stored by an earlier row are
        // gone.
        m_routes = repo_test::StorageRoutes{};
        m_routes.attach(*m_server);
        // The answer is built from the faculty in the query, so the group list that comes back
        // proves which faculty was really asked for.
        m_server->route("GET", "/api/schedule/groups", [](const ReceivedRequest &r) {
            return ScriptedAnswer::json(200, groupsOf(r.queryValue(T("faculty")).value_or(QString())));
        });
        m_storage = std::make_shared<repo_test::CountingStorage>(m_dir.filePath(QString::number(++m_n)));
        m_storage->initDatabase(QStringLiteral("7"));
        m_net = std::make_shared<repo_test::SwitchableNetworkInfo>();
        auto client = repo_test::makeClient(m_certs, m_server->baseUrl());
        m_settings = std::make_shared<BreakableSettings>(
            std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsApiServiceImpl>(client),
                                                     std::make_shared<AuthApiServiceImpl>(client), m_storage, m_net));
        m_schedule = std::make_shared<CountingSchedule>(
            std::make_shared<ScheduleRepositoryImpl>(std::make_shared<ScheduleApiServiceImpl>(client), m_storage));
        const QString base = m_server->baseUrl().toString();
        m_teachers = std::make_shared<CountingTeachers>(std::make_shared<TeacherRepositoryImpl>(
            std::make_shared<TeacherApiServiceImpl>(client), m_net, m_storage, ServerAddresses{base, base, base}));
        // The locator outlives a single test, so the recorder is normally still registered. It has
        // to be put back after the test that empties the locator.
        if (!getIt().isRegistered<AnalyticsRepository>())
            getIt().registerSingleton<AnalyticsRepository>(m_analytics);
        m_analytics->events.clear();
        m_analytics->failing = false;
        makeBloc();
    }
    void cleanup() {
        // A test may already have closed and dropped the holder, as aClosedHolderTakesNoLateAnswer
        // does, so the pointer can be null here.
        if (m_bloc)
            m_bloc->close();
        m_bloc.reset();
        // Background list refreshes end before the database and the server go.
        pylo::test::drainEvents(10);
        // The repositories share the storage and are dropped before it. Closing the database is
        // awaited, so it has ended before the last pointers to the storage and the server go.
        m_settings.reset();
        m_schedule.reset();
        m_teachers.reset();
        await(m_storage->closeDatabase());
        m_storage.reset();
        m_server.reset();
    }

    void favoriteSetsReadAsOrderedSets_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("absent") << std::optional<QString>() << QStringList();
        QTest::newRow("empty") << std::optional<QString>(QString()) << QStringList();
        QTest::newRow("blanks") << std::optional<QString>(T("   ")) << QStringList();
        QTest::newRow("only commas") << std::optional<QString>(T(" , ,")) << QStringList();
        // Split at the commas this gives a, an empty part, b and a again. Blanks around a name are
        // cut, the empty part is dropped and the repeat is ignored, which leaves a and b.
        QTest::newRow("blanks, empties, repeats") << std::optional<QString>(T(" a , , b , a ")) << QStringList{"a", "b"};
        QTest::newRow("order of first appearance")
            << std::optional<QString>(T("ИС-22,ИС-21,ИС-22,ИС-20")) << QStringList{T("ИС-22"), T("ИС-21"), T("ИС-20")};
        QTest::newRow("inner blanks stay")
            << std::optional<QString>(T("Иванов И.И. , Ли Ю.")) << QStringList{T("Иванов И.И."), T("Ли Ю.")};
    }
    void favoriteSetsReadAsOrderedSets() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QStringList, expected);
        QCOMPARE(parseFavoriteSet(stored), expected);
        QCOMPARE(parseFavoriteSet(favoriteSetText(expected)), expected); // what is written reads back
    }

    // The stored favourites are read as sets; each star stores the whole new set, and taking the
    // last one away stores the empty text rather than deleting the key.
    void favouritesAreStoredAfterEachToggle() {
        // The stored text is deliberately untidy. The first toggle takes a away and writes back
        // "b", so the blanks, the empty part and the repeat disappear with the first write.
        storeOnServer({{"work_mode", "student"}, {"favorite_groups", " a , , b , a "}});
        loadAndWait();
        QCOMPARE(loaded().favoriteGroups, (QStringList{"a", "b"}));
        // Each pair is the name toggled and the full text expected after it. From a and b: a goes
        // and leaves b, c is added at the end, b goes and leaves c, and c goes and leaves the
        // empty text.
        const std::vector<std::pair<QString, QString>> steps = {{"a", "b"}, {"c", "b,c"}, {"b", "c"}, {"c", ""}};
        // Named references rather than a structured binding: clang 14, which the tidy gate runs,
        // does not let the lambdas below capture one.
        for (const auto &step : steps) {
            const QString &name = step.first;
            const QString &text = step.second;
            m_bloc->add(ToggleFavoriteGroup{name});
            QVERIFY2(spinUntil([&] { return loaded().favoriteGroups == parseFavoriteSet(text); }), qPrintable(name));
            // There is no wait here, so by the time the state shows the new set, the local write
            // must be complete. A holder that showed the star first and wrote later would fail at
            // this point.
            QCOMPARE(local(T("favorite_groups")), std::optional<QString>(text));
        }
        QVERIFY(spinUntil([&] { return onServer("favorite_groups").isEmpty(); }));
        QCOMPARE(local(T("favorite_teachers")), std::nullopt); // the other kind untouched
    }

    // Stars given faster than the writes finish are all kept, in the state and in the stored
    // text, each toggle starting from the set the previous one produced.
    void quickTogglesAreAllKept_data() {
        QTest::addColumn<bool>("teachersKind");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two groups") << false << QStringList{"ИС-21", "ИС-22"} << T("ИС-21,ИС-22");
        QTest::newRow("three teachers") << true << QStringList{T("Иванов И.И."), T("Ли Ю."), T("Петрова А.С.")}
                                        << T("Иванов И.И.,Ли Ю.,Петрова А.С.");
        // The first and third toggles cancel each other: ИС-21 on, ИС-22 on, ИС-21 off leaves
        // ИС-22.
        QTest::newRow("on and off again") << false << QStringList{"ИС-21", "ИС-22", "ИС-21"} << T("ИС-22");
    }
    void quickTogglesAreAllKept() {
        QFETCH(bool, teachersKind);
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        storeOnServer({{"work_mode", "teacher"}});
        loadAndWait();
        // The events are added with no turn of the event loop between them, so later toggles
        // arrive while the first write is still running. If each began from the set on screen, the
        // second would write "ИС-22" alone and the first star would be lost.
        for (const QString &name : names) {
            if (teachersKind)
                m_bloc->add(ToggleFavoriteTeacher{name});
            else
                m_bloc->add(ToggleFavoriteGroup{name});
        }
        const QString key = teachersKind ? T("favorite_teachers") : T("favorite_groups");
        const auto set = [&] { return teachersKind ? loaded().favoriteTeachers : loaded().favoriteGroups; };
        QVERIFY(spinUntil([&] { return local(key) == expected && set() == parseFavoriteSet(expected); }));
        QVERIFY(spinUntil([&] { return onServer(teachersKind ? "favorite_teachers" : "favorite_groups") == expected; }));
    }

    void aFailedFavouriteWriteKeepsTheStar() {
        storeOnServer({{"work_mode", "student"}, {"favorite_groups", "ИС-21"}});
        loadAndWait();
        // The key is broken after loading, so the set on screen is the stored one and the toggle
        // is the first thing to fail.
        m_settings->failingKeys = {T("favorite_groups")};
        m_bloc->add(ToggleFavoriteGroup{T("ИС-22")});
        QVERIFY(spinUntil([&] { return !shownErrors().isEmpty(); }));
        QCOMPARE(shownErrors(), QStringList{kSettingsFailure});
        // The new star is not shown and the old one remains: the state and the database both keep
        // the set from before the toggle, and the message tells the user why.
        QCOMPARE(loaded().favoriteGroups, QStringList{T("ИС-21")});
        QCOMPARE(local(T("favorite_groups")), T("ИС-21"));
    }

    // What the stored choice sets in motion: the first state, the stored one, and the lists it
    // asks for (an absent mode asks for none).
    void loadingFollowsTheStoredChoice_data() {
        QTest::addColumn<QString>("mode"); // "" for nothing stored
        QTest::addColumn<QString>("faculty");
        QTest::addColumn<int>("facultyCalls");
        QTest::addColumn<QStringList>("groupCalls");
        QTest::addColumn<int>("teacherCalls");
        QTest::newRow("student with faculty") << T("student") << kEcon << 1 << QStringList{kEcon} << 0;
        // An empty faculty is stored text, not a missing key, but it names no faculty to ask
        // groups for, so the faculty list is the single request.
        QTest::newRow("student, empty faculty") << T("student") << QString() << 1 << QStringList() << 0;
        QTest::newRow("teacher") << T("teacher") << kEcon << 0 << QStringList() << 1;
        QTest::newRow("nothing stored") << QString() << QString() << 0 << QStringList() << 0;
        // An unknown mode is kept in the state as it was stored and asks for no list, just as a
        // missing mode does.
        QTest::newRow("unknown mode") << T("admin") << kEcon << 0 << QStringList() << 0;
    }
    void loadingFollowsTheStoredChoice() {
        QFETCH(QString, mode);
        QFETCH(QString, faculty);
        QFETCH(int, facultyCalls);
        QFETCH(QStringList, groupCalls);
        QFETCH(int, teacherCalls);
        if (!mode.isEmpty())
            m_routes.stored["work_mode"] = mode.toStdString();
        // The faculty is stored even when it is empty, so the state is expected to hold an empty
        // text and not an absent value. The mode differs: an empty one in the table leaves its key
        // out altogether.
        m_routes.stored["faculty_name"] = faculty.toStdString();
        storeOnServer({{"group_name", "Э-11"}, {"teacher_name", "Иванов И.И."}, {"favorite_teachers", "Ли Ю."}});
        loadAndWait();
        QCOMPARE(m_states.front(), WorkModeState(blank()));
        WorkModeLoaded expected;
        if (!mode.isEmpty())
            expected.mode = mode;
        expected.faculty = faculty;
        expected.groupName = T("Э-11");
        expected.teacherName = T("Иванов И.И.");
        expected.favoriteTeachers = {T("Ли Ю.")};
        // Whole states are compared, so this also proves that the stored choice is shown before
        // any list has arrived.
        QCOMPARE(m_states.at(1), WorkModeState(expected));
        QCOMPARE(m_schedule->facultyCalls, facultyCalls);
        QCOMPARE(m_schedule->groupCalls, groupCalls);
        QCOMPARE(m_teachers->listCalls, teacherCalls);
        // The lists asked for arrive, each in its own state.
        QVERIFY(spinUntil([&] {
            // Each part counts as fulfilled when its list was not asked for, so one condition
            // serves all the rows.
            return (facultyCalls == 0 || loaded().faculties.size() == 2) &&
                   (groupCalls.isEmpty() || loaded().groups == groupList(kEcon)) &&
                   (teacherCalls == 0 || !loaded().teachers.isEmpty());
        }));
        QCOMPARE(loaded().errorMessage, std::nullopt);
        if (facultyCalls)
            QCOMPARE(loaded().faculties.front().name, kFit);
    }

    // An unreadable stored choice leaves the first state, with no message.
    void aFailedReadLeavesTheFirstState() {
        m_settings->readFails = true;
        m_bloc->add(LoadWorkMode{});
        m_bloc->add(LoadTeachers{}); // a later answer shows the holder is done with the read
        QVERIFY(spinUntil([&] { return !loaded().teachers.isEmpty(); }));
        // Two states means the blank one and the one with the teachers. A failed read that still
        // produced a state would make it three.
        QCOMPARE(m_states.size(), std::size_t(2));
        WorkModeLoaded expected = blank();
        // The teachers are taken from the actual state, so the comparison is about everything
        // else: the mode from the blank state, no names and no message.
        expected.teachers = loaded().teachers;
        QCOMPARE(m_states.back(), WorkModeState(expected));
        QCOMPARE(m_schedule->facultyCalls, 0);
    }

    void facultiesNotMeantForChoiceAreNeverOffered_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        QTest::newRow("plain") << kEcon << true;
        QTest::newRow("cookie") << T("cookie") << false;
        // Case and surrounding text do not matter as long as "cookie" occurs. The last row,
        // "cooking", shares the first letters but not the whole word and stays on offer.
        QTest::newRow("Cookie in a name, blanks") << T("  Факультет Cookies  ") << false;
        QTest::newRow("upper case") << T("COOKIE-ФАКУЛЬТЕТ") << false;
        QTest::newRow("hash anywhere") << T("ФИТ #2") << false;
        QTest::newRow("hash first") << T("#test") << false;
        QTest::newRow("similar word") << T("Факультет cooking") << true;
    }
    void facultiesNotMeantForChoiceAreNeverOffered() {
        QFETCH(QString, name);
        QFETCH(bool, offered);
        // The name under test sits between two plain faculties, so the expected list shows that
        // filtering drops just that one and keeps the order of the others.
        const Json answer{
            {"faculties", Json::array({Json{{"id", 1}, {"name", "Первый"}}, Json{{"id", 2}, {"name", name.toStdString()}},
                                       Json{{"id", 3}, {"name", "Последний"}}})}};
        m_server->script("GET", "/api/schedule/faculties", ScriptedAnswer::json(200, answer), -1);
        storeOnServer({{"work_mode", "student"}});
        loadAndWait();
        QVERIFY(spinUntil([&] { return !loaded().faculties.isEmpty(); }));
        QStringList expected{T("Первый")};
        if (offered)
            expected << name;
        expected << T("Последний");
        QCOMPARE(m_bloc->faculties(), expected);
    }

    // A list that fails to load shows its message in one state; the lists stay as they were.
    void aFailedListShowsItsMessageOnce_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("faculties") << T("/api/schedule/faculties");
        QTest::newRow("groups") << T("/api/schedule/groups");
    }
    void aFailedListShowsItsMessageOnce() {
        QFETCH(QString, path);
        // The failing answer has to be in place before the message is fetched below, because that
        // call goes through the real repository to the same path.
        m_server->script("GET", path, ScriptedAnswer::json(500, {{"error", "Сервер расписания недоступен"}}), -1);
        // The text is the repository's own; the holder passes it on unchanged.
        const QString message = path.endsWith(T("groups")) ? await(m_schedule->getGroups(T("ФИТ"))).leftValue().message()
                                                           : await(m_schedule->getFaculties()).leftValue().message();
        // Fetching the message went through the counting wrapper, so its counters are put back
        // before the holder starts.
        m_schedule->facultyCalls = 0;
        m_schedule->groupCalls.clear();
        m_schedule->groupAnswers = 0;
        storeOnServer({{"work_mode", "student"}, {"faculty_name", "ФИТ"}});
        loadAndWait();
        QVERIFY(spinUntil([&] { return !shownErrors().isEmpty(); }));
        // These are copies taken while the message is on screen. The mode change below moves the
        // state on, and the lists have to be judged as they were at the failure.
        const QList<Faculty> faculties = loaded().faculties;
        const QList<Group> groups = loaded().groups;
        // Changing the mode and loading the teachers produces more states. If the message were
        // carried into any of them, shownErrors would hold it twice and the comparison below would
        // fail.
        m_bloc->add(SelectMode{T("teacher")});
        QVERIFY(spinUntil([&] { return !loaded().teachers.isEmpty(); }));
        QCOMPARE(shownErrors(), QStringList{message});
        QCOMPARE(loaded().errorMessage, std::nullopt);
        QCOMPARE(m_bloc->errorMessage(), QString());
        if (path.endsWith(T("groups")))
            QVERIFY(groups.isEmpty());
        else
            QVERIFY(faculties.isEmpty());
    }

    // Switching tiles asks only for lists that are still empty; an empty teacher answer (offline,
    // nothing cached) is asked for again at the next choice of the teacher tile.
    void modeTilesAskOnlyForMissingLists() {
        storeOnServer({{"work_mode", "teacher"}, {"faculty_name", "ФИТ"}});
        loadAndWait();
        QVERIFY(spinUntil([&] { return !loaded().teachers.isEmpty(); }));
        m_bloc->add(SelectMode{T("teacher")});
        // The count is checked straight after the event, with no wait, because a request is
        // counted when it is made and not when it is answered.
        QCOMPARE(m_teachers->listCalls, 1);
        m_bloc->add(SelectMode{T("student")});
        QCOMPARE(m_schedule->facultyCalls, 1);
        QCOMPARE(m_schedule->groupCalls, QStringList{T("ФИТ")});
        // Both lists must have arrived before the tiles are switched again. A list still on its
        // way counts as empty, and choosing the tile would rightly ask for it once more.
        QVERIFY(spinUntil([&] { return loaded().faculties.size() == 2 && loaded().groups.size() == 2; }));
        m_bloc->add(SelectMode{T("teacher")});
        m_bloc->add(SelectMode{T("student")});
        QCOMPARE(m_schedule->facultyCalls, 1);
        QCOMPARE(m_schedule->groupCalls.size(), 1);
        QCOMPARE(m_teachers->listCalls, 1);
    }

    void anEmptyTeacherListIsAskedForAgain() {
        m_net->online = false; // nothing cached: the repository answers an empty list
        storeOnServer({{"work_mode", "student"}});
        // With the network switched off the mode is put into the local database as well, where a
        // read can find it without the server.
        await(m_storage->real->setSetting(T("work_mode"), T("student")));
        loadAndWait();
        m_bloc->add(SelectMode{T("teacher")});
        QCOMPARE(m_teachers->listCalls, 1);
        // The first answer has to be back before the tile is chosen again. Then the second request
        // comes from the list being empty, not from the first one still being on its way.
        QVERIFY(spinUntil([&] { return m_teachers->listAnswers == 1; }));
        m_bloc->add(SelectMode{T("student")});
        m_bloc->add(SelectMode{T("teacher")});
        QCOMPARE(m_teachers->listCalls, 2);
        QVERIFY(loaded().teachers.isEmpty());
        QCOMPARE(m_bloc->mode(), T("teacher"));
    }

    // Group answers that come back out of order never leave the list of a faculty the page no
    // longer shows; a late failure of the earlier faculty is not shown either.
    void onlyTheLastFacultysGroupsAreKept_data() {
        QTest::addColumn<bool>("laterFirst");
        QTest::addColumn<bool>("earlierFails");
        QTest::newRow("later answer first") << true << false;
        QTest::newRow("in order") << false << false;
        QTest::newRow("earlier fails late") << true << true;
    }
    void onlyTheLastFacultysGroupsAreKept() {
        QFETCH(bool, laterFirst);
        QFETCH(bool, earlierFails);
        // The new route fails for the stored faculty alone. The other faculty still gets its
        // groups, so the late failure has a good list that it could wrongly disturb.
        if (earlierFails)
            m_server->route("GET", "/api/schedule/groups", [](const ReceivedRequest &r) {
                const QString f = r.queryValue(T("faculty")).value_or(QString());
                return f == T("ФИТ") ? ScriptedAnswer::json(500, {{"error", "сбой"}})
                                     : ScriptedAnswer::json(200, groupsOf(f));
            });
        storeOnServer({{"work_mode", "student"}, {"faculty_name", "ФИТ"}, {"group_name", "ФИТ-1"}});
        // Holding starts before the load, so the request for the stored faculty is caught too and
        // both answers are under the test's control.
        m_schedule->holdGroups = true;
        loadAndWait(); // asks for the stored faculty's groups
        QCOMPARE(m_schedule->groupCalls, QStringList{T("ФИТ")});
        m_bloc->add(LoadGroups{kEcon}); // the user picked another faculty
        QCOMPARE(m_schedule->heldGroups.size(), std::size_t(2));
        // Requests are held in the order they were made: the first gate belongs to the stored ФИТ,
        // the second to the faculty picked afterwards.
        auto earlier = m_schedule->heldGroups[0];
        auto later = m_schedule->heldGroups[1];
        (laterFirst ? later : earlier)->answerWith(Right(unit));
        // The wait is on the wrapper's counter and not on the state, because an answer that is
        // ignored changes no state that could be waited for.
        QVERIFY(spinUntil([&] { return m_schedule->groupAnswers == 1; }));
        if (laterFirst) {
            QCOMPARE(loaded().groups, groupList(kEcon));
        } else {
            QCOMPARE(loaded().groups, QList<Group>()); // the earlier faculty's list never shows
            // The picked faculty enters the state together with its groups, so until that answer
            // comes the state still names the stored one.
            QCOMPARE(loaded().faculty, T("ФИТ"));
        }
        (laterFirst ? earlier : later)->answerWith(Right(unit));
        QVERIFY(spinUntil([&] { return m_schedule->groupAnswers == 2; }));
        QCOMPARE(loaded().faculty, kEcon);
        QCOMPARE(loaded().groups, groupList(kEcon));
        QCOMPARE(loaded().groupName, T("ФИТ-1")); // the stored name is not the page's pick
        // All the states are searched, not just the last, so a failure message that showed briefly
        // and was replaced would be found.
        for (const WorkModeState &s : m_states)
            if (const auto *l = std::get_if<WorkModeLoaded>(&s))
                QCOMPARE(l->errorMessage, std::nullopt);
    }

    // Coming back to the student tile while the picked faculty's groups are on their way asks
    // for that faculty again, not for the stored one.
    void theStudentTileAsksAgainForThePickedFaculty() {
        storeOnServer({{"work_mode", "student"}, {"faculty_name", "ФИТ"}});
        m_schedule->holdGroups = true;
        loadAndWait();
        m_bloc->add(LoadGroups{kEcon});
        m_bloc->add(SelectMode{T("teacher")});
        m_bloc->add(SelectMode{T("student")});
        // The three requests come from the load, the user's pick and the return to the student
        // tile. The groups are still empty at that return, so the list is asked for again, and the
        // picked faculty takes precedence over the one in the state.
        QCOMPARE(m_schedule->groupCalls, (QStringList{T("ФИТ"), kEcon, kEcon}));
        for (const auto &held : m_schedule->heldGroups)
            held->answerWith(Right(unit));
        QVERIFY(spinUntil([&] { return m_schedule->groupAnswers == 3; }));
        QCOMPARE(loaded().faculty, kEcon);
        QCOMPARE(loaded().groups, groupList(kEcon));
    }

    void saveValidation_data() {
        QTest::addColumn<QString>("mode"); // "" for no mode chosen
        QTest::addColumn<std::optional<QString>>("faculty");
        QTest::addColumn<std::optional<QString>>("group");
        QTest::addColumn<std::optional<QString>>("teacher");
        QTest::addColumn<QString>("message");
        const std::optional<QString> none;
        // All the names are filled in, so the missing mode is the only thing wrong.
        QTest::newRow("no mode") << QString() << std::optional(kFit) << std::optional(T("ИС-21"))
                                 << std::optional(T("Иванов И.И.")) << WorkModeBloc::kChooseMode;
        QTest::newRow("student without group")
            << T("student") << std::optional(kFit) << none << none << WorkModeBloc::kChooseFacultyAndGroup;
        QTest::newRow("student without faculty")
            << T("student") << none << std::optional(T("ИС-21")) << none << WorkModeBloc::kChooseFacultyAndGroup;
        QTest::newRow("teacher without name")
            << T("teacher") << std::optional(kFit) << std::optional(T("ИС-21")) << none << WorkModeBloc::kEnterTeacherName;
        // A name of blanks and a tab counts as no name, so the check works on the trimmed text.
        QTest::newRow("teacher name of blanks")
            << T("teacher") << none << none << std::optional(T(" \t ")) << WorkModeBloc::kEnterTeacherName;
    }
    void saveValidation() {
        QFETCH(QString, mode);
        QFETCH(std::optional<QString>, faculty);
        QFETCH(std::optional<QString>, group);
        QFETCH(std::optional<QString>, teacher);
        QFETCH(QString, message);
        if (!mode.isEmpty())
            m_routes.stored["work_mode"] = mode.toStdString();
        loadAndWait();
        // The lists must have arrived before the snapshot below. One arriving later would add a
        // state between the two that are compared, and the test would fail now and then.
        QVERIFY(spinUntil([&] { return mode != T("teacher") || !loaded().teachers.isEmpty(); }));
        QVERIFY(spinUntil([&] { return mode != T("student") || !loaded().faculties.isEmpty(); }));
        // A copy and not a reference: the expected states are built from it after the holder has
        // moved on.
        const WorkModeLoaded s = loaded();
        const auto choice = [&] {
            QStringList out;
            for (const char *key : {"work_mode", "faculty_name", "group_name", "teacher_name"})
                out << local(T(key)).value_or(T("<none>"));
            return out;
        };
        const QStringList storedBefore = choice();
        const int serverWrites = m_server->count("POST", "/api/storage/set");
        m_states.clear();
        m_bloc->add(SaveWorkMode{faculty, group, teacher});
        WorkModeLoaded saving = s;
        saving.isSaving = true;
        WorkModeLoaded refused = s;
        refused.errorMessage = message;
        // There is no wait between the event and this comparison, so a refusal has to be complete
        // when add returns: first the saving state, then the old state with the message and
        // isSaving off again.
        QCOMPARE(m_states, (std::vector<WorkModeState>{saving, refused}));
        // A few turns of the event loop give a write started by mistake time to show up before the
        // storage, the server count and the records are checked.
        pylo::test::drainEvents(5);
        QCOMPARE(choice(), storedBefore);
        QCOMPARE(m_server->count("POST", "/api/storage/set"), serverWrites);
        QVERIFY(m_analytics->events.empty());
    }

    // A valid save stores its keys (and only those of its mode), records the activation with
    // the names as sent, and ends in WorkModeSaved.
    void aSaveStoresTheChoice_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<SaveWorkMode>("event");
        QTest::addColumn<QStringList>("stored"); // key=value after the save; "<none>" for absent
        QTest::addColumn<QString>("recorded");
        // The event also carries a teacher, which the student mode must leave alone: the old
        // teacher name stays in storage and the record does not mention the one sent.
        QTest::newRow("student")
            << T("student") << SaveWorkMode{kEcon, T("Э-11"), T("Другой")}
            << QStringList{T("work_mode=student"), T("faculty_name=") + kEcon, T("group_name=Э-11"),
                           T("teacher_name=Старый")}
            << T(R"(workmode_activated {"mode":"student","faculty":"Экономический факультет","group":"Э-11"})");
        // The blanks are cut for storage but kept in the record, so "  Ли Ю. " is stored as "Ли
        // Ю." and recorded as it was sent. The old faculty and group stay as they were.
        QTest::newRow("teacher, trimmed") << T("teacher") << SaveWorkMode{kEcon, T("Э-11"), T("  Ли Ю. ")}
                                          << QStringList{T("work_mode=teacher"), T("faculty_name=Старый ф"),
                                                         T("group_name=Старая г"), T("teacher_name=Ли Ю.")}
                                          << T(R"(workmode_activated {"mode":"teacher","teacher":"  Ли Ю. "})");
    }
    void aSaveStoresTheChoice() {
        QFETCH(QString, mode);
        QFETCH(SaveWorkMode, event);
        QFETCH(QStringList, stored);
        QFETCH(QString, recorded);
        m_routes.stored["work_mode"] = mode.toStdString();
        storeOnServer({{"faculty_name", "Старый ф"}, {"group_name", "Старая г"}, {"teacher_name", "Старый"}});
        loadAndWait();
        m_bloc->add(event);
        QVERIFY(spinUntil([&] { return m_bloc->saved(); }));
        for (const QString &pair : stored) {
            // The pair is cut at the first equals sign, and the rest is the value, so a value may
            // itself contain one.
            const QString key = pair.section(QLatin1Char('='), 0, 0);
            const QString value = pair.section(QLatin1Char('='), 1);
            QCOMPARE(local(key), std::optional<QString>(value));
            // The local value was compared at once, while the server gets time to catch up: a save
            // counts as done before its copy on the server is confirmed.
            QVERIFY2(spinUntil([&] { return onServer(key.toUtf8().constData()) == value; }), qPrintable(key));
        }
        QVERIFY(spinUntil([&] { return !m_analytics->events.empty(); }));
        QCOMPARE(m_analytics->texts(), QStringList{recorded});
        // A saved holder takes no further choice.
        const std::size_t count = m_states.size();
        m_bloc->add(SelectMode{T("student")});
        m_bloc->add(ToggleFavoriteGroup{T("Э-11")});
        pylo::test::drainEvents(5);
        QCOMPARE(m_states.size(), count);
    }

    // A write that fails ends the save in its message: the page stays open and nothing claims
    // the choice was stored.
    void aFailedWriteEndsInItsMessage_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("failingKey");
        QTest::addColumn<QString>("workModeAfter"); // the local work_mode after the attempt
        // The mode is written first, so when that write fails nothing of the choice has been
        // stored.
        QTest::newRow("student, first key") << T("student") << T("work_mode") << T("<none>");
        // The group is written last. The mode before it stays stored as "student", because a
        // failed save does not take back the writes that succeeded.
        QTest::newRow("student, last key") << T("student") << T("group_name") << T("student");
        QTest::newRow("teacher, name") << T("teacher") << T("teacher_name") << T("teacher");
    }
    void aFailedWriteEndsInItsMessage() {
        QFETCH(QString, mode);
        QFETCH(QString, failingKey);
        QFETCH(QString, workModeAfter);
        m_net->online = false;
        // Neither the server nor the local database holds a mode, so a work_mode found after the
        // attempt can only come from this save.
        loadAndWait();
        m_bloc->add(SelectMode{mode});
        m_settings->failingKeys = {failingKey};
        // Earlier states are dropped, so the errors and states checked below belong to the save
        // and to what follows it.
        m_states.clear();
        m_bloc->add(SaveWorkMode{kFit, T("ИС-21"), T("Иванов И.И.")});
        QVERIFY(spinUntil([&] { return !shownErrors().isEmpty(); }));
        QCOMPARE(shownErrors(), QStringList{kSettingsFailure});
        QCOMPARE(loaded().isSaving, false);
        QCOMPARE(loaded().mode, std::optional(mode));
        for (const WorkModeState &s : m_states)
            QVERIFY(!std::holds_alternative<WorkModeSaved>(s));
        QCOMPARE(local(T("work_mode")).value_or(T("<none>")), workModeAfter);
        QVERIFY(m_analytics->events.empty());
    }

    void usageRecordingNeverDisturbsASave_data() {
        QTest::addColumn<bool>("registered");
        QTest::newRow("recording throws") << true;
        QTest::newRow("no analytics registered") << false;
    }
    void usageRecordingNeverDisturbsASave() {
        QFETCH(bool, registered);
        m_analytics->failing = true;
        // Emptying the locator removes the recorder, so the holder has to manage without finding
        // one. The next init registers it again.
        if (!registered)
            getIt().reset();
        storeOnServer({{"work_mode", "teacher"}});
        loadAndWait();
        // A teacher save needs neither a faculty nor a group, so absent values are accepted here.
        m_bloc->add(SaveWorkMode{std::nullopt, std::nullopt, T("Иванов И.И.")});
        QVERIFY(spinUntil([&] { return m_bloc->saved(); }));
        m_bloc->add(ResetWorkMode{});
        QVERIFY(spinUntil([&] { return isLoaded(); }));
        // A reset also works from the saved state. It ends in a loaded state with no mode, which
        // is not the blank state with the student mode that a load begins with.
        QCOMPARE(m_bloc->state(), WorkModeState(WorkModeLoaded{}));
    }

    // A reset forgets the choice on both sides and keeps the favourites; a delete that fails
    // leaves the choice on screen with the failure's message.
    void aResetForgetsTheChoice_data() {
        QTest::addColumn<QString>("failingKey"); // "" for none
        QTest::newRow("all deleted") << QString();
        QTest::newRow("a delete fails") << T("group_name");
    }
    void aResetForgetsTheChoice() {
        QFETCH(QString, failingKey);
        storeOnServer({{"work_mode", "student"},
                       {"faculty_name", "ФИТ"},
                       {"group_name", "ФИТ-1"},
                       {"teacher_name", "Ли Ю."},
                       {"favorite_groups", "ФИТ-1"},
                       {"favorite_teachers", "Ли Ю."}});
        loadAndWait();
        // Both lists must be on screen before the snapshot, because the failing row compares the
        // whole state with it and a late list would spoil that.
        QVERIFY(spinUntil([&] { return loaded().groups.size() == 2 && loaded().faculties.size() == 2; }));
        if (!failingKey.isEmpty())
            m_settings->failingKeys = {failingKey};
        const WorkModeLoaded before = loaded();
        m_bloc->add(ResetWorkMode{});
        if (failingKey.isEmpty()) {
            // A default state with just the favourites filled in: the mode, the names, and also
            // the loaded faculties and groups are expected to be gone.
            WorkModeLoaded cleared;
            cleared.favoriteGroups = {T("ФИТ-1")};
            cleared.favoriteTeachers = {T("Ли Ю.")};
            QVERIFY(spinUntil([&] { return m_bloc->state() == WorkModeState(cleared); }));
            QCOMPARE(m_bloc->favoriteGroups(), QStringList{T("ФИТ-1")});
            for (const char *key : {"work_mode", "faculty_name", "group_name", "teacher_name"}) {
                QCOMPARE(local(T(key)), std::nullopt);
                // The server's copy is polled because its deletes may follow later, while the
                // local keys have to be gone as soon as the cleared state shows.
                QVERIFY2(spinUntil([&] { return onServer(key) == T("<none>"); }), key);
            }
            QCOMPARE(local(T("favorite_groups")), T("ФИТ-1"));
            QVERIFY(spinUntil([&] { return !m_analytics->events.empty(); }));
            QCOMPARE(m_analytics->texts(), QStringList{T(R"(workmode_deactivated {"completed":false})")});
        } else {
            QVERIFY(spinUntil([&] { return loaded().errorMessage.has_value(); }));
            // The screen keeps the full choice although work_mode has already been deleted from
            // the database. Keys removed before the failure are not put back, so the screen and
            // the storage differ at this point.
            WorkModeLoaded expected = before;
            expected.errorMessage = kSettingsFailure;
            QCOMPARE(m_bloc->state(), WorkModeState(expected));
            QCOMPARE(local(T("work_mode")), std::nullopt); // deleted before the failing one
            QCOMPARE(local(T("group_name")), T("ФИТ-1"));
            QCOMPARE(local(T("teacher_name")), T("Ли Ю.")); // not reached
            QVERIFY(m_analytics->events.empty());
        }
    }

    // Before the first loaded state only a load or a reset changes anything; the list loads
    // still ask their repositories.
    void eventsBeforeTheFirstLoadEmitNothing() {
        m_bloc->add(SelectMode{T("teacher")});
        m_bloc->add(SaveWorkMode{kFit, T("ИС-21"), std::nullopt});
        m_bloc->add(ToggleFavoriteGroup{T("ИС-21")});
        m_bloc->add(LoadFaculties{});
        m_bloc->add(LoadTeachers{});
        // The requests are made even though no state is loaded, and they are counted at once
        // because the calls start inside add.
        QCOMPARE(m_schedule->facultyCalls, 1);
        QCOMPARE(m_teachers->listCalls, 1);
        // The request has to reach the server first. The turns of the event loop after it let the
        // answers come back, so the empty list of states means they were ignored and not merely
        // late.
        QVERIFY(spinUntil([&] { return m_server->count("GET", "/api/teachers") == 1; }));
        pylo::test::drainEvents(10);
        QVERIFY(m_states.empty());
        QCOMPARE(local(T("favorite_groups")), std::nullopt);
        QCOMPARE(local(T("work_mode")), std::nullopt);
        QCOMPARE(m_server->count("POST", "/api/storage/set"), 0);
        // A reset is accepted without a load before it and gives the same empty state as a reset
        // after a save.
        m_bloc->add(ResetWorkMode{});
        QVERIFY(spinUntil([&] { return isLoaded(); }));
        QCOMPARE(m_bloc->state(), WorkModeState(WorkModeLoaded{}));
        QCOMPARE(m_bloc->mode(), QString());
    }

    // A page that goes away while a group answer is held: the late answer lands nowhere.
    void aClosedHolderTakesNoLateAnswer() {
        storeOnServer({{"work_mode", "student"}, {"faculty_name", "ФИТ"}});
        m_schedule->holdGroups = true;
        loadAndWait();
        QCOMPARE(m_schedule->heldGroups.size(), std::size_t(1));
        // This copy keeps the gate alive, so it can be opened after the holder has been closed and
        // released.
        auto held = m_schedule->heldGroups.front();
        m_bloc->close();
        const std::size_t count = m_states.size();
        m_bloc.reset();
        held->answerWith(Right(unit));
        // Opening the gate sends the request, so its arrival at the server proves that the late
        // answer really was on its way. Without this wait the test could pass because nothing
        // happened at all.
        QVERIFY(spinUntil([&] { return m_server->count("GET", "/api/schedule/groups") == 1; }));
        pylo::test::drainEvents(10);
        QCOMPARE(m_states.size(), count);
    }

    // What the page binds to.
    void viewPropertiesFollowTheState() {
        storeOnServer(
            {{"work_mode", "teacher"}, {"teacher_name", "Иванов И.И."}, {"favorite_teachers", "Ли Ю.,Иванов И.И."}});
        // Before the first load the properties have to give plain defaults, such as false and an
        // empty list, because the page can read them at that time.
        QVERIFY(!m_bloc->loaded());
        QCOMPARE(m_bloc->teachers(), QVariantList());
        loadAndWait();
        QVERIFY(spinUntil([&] { return !m_bloc->teachers().isEmpty(); }));
        QCOMPARE(m_bloc->mode(), T("teacher"));
        QCOMPARE(m_bloc->teacherName(), T("Иванов И.И."));
        QCOMPARE(m_bloc->favoriteTeachers(), (QStringList{T("Ли Ю."), T("Иванов И.И.")}));
        const QVariantMap first = m_bloc->teachers().front().toMap();
        QCOMPARE(first.value("name").toString(), T("Иванов И.И."));
        QCOMPARE(first.value("fullName").toString(), T("Иванов Иван Иванович"));
        QCOMPARE(first.value("department").toString(), T("Кафедра высшей математики"));
        QVERIFY(!m_bloc->isSaving());
        // The page sends empty strings where the event has absent values. They have to count as
        // missing, so in teacher mode this ends in the message asking for a name.
        m_bloc->saveWorkMode(QString(), QString(), QString());
        QVERIFY(spinUntil([&] { return m_bloc->errorMessage() == WorkModeBloc::kEnterTeacherName; }));
        m_bloc->saveWorkMode(QString(), QString(), T("Иванов И.И."));
        // The saving flag must be set when the call returns, with no turn of the event loop
        // between, so the page can show it at once. This also shows that a refused save does not
        // block the next one.
        QVERIFY(m_bloc->isSaving());
        QVERIFY(spinUntil([&] { return m_bloc->saved(); }));
        // The saved state is a different kind from the loaded one, so loaded turns false as saved
        // turns true.
        QVERIFY(!m_bloc->loaded());
    }
};

// The guiless main makes a QCoreApplication: the tests need an event loop for the network and the
// coroutines but no display. The moc include must follow the class, because Q_OBJECT is used in
// this source file.
QTEST_GUILESS_MAIN(TstWorkModeBloc)
#include "tst_work_mode_bloc.moc"
