// The schedule tab's state holder over the real week use case: the stand-in over HTTPS, the
// per-user database on disk, the settings mirror, an application clock fixed on a chosen day,
// and a connectivity answer the test decides.
#include <algorithm>
#include <map>

#include <QtTest>

#include <QTemporaryDir>

#include "auth_test_support.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "data/datasources/remote/settings_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/repositories/schedule_repository_impl.h"
#include "data/repositories/settings_repository_impl.h"
#include "data/repositories/teacher_repository_impl.h"
#include "di/service_locator.h"
#include "presentation/schedule/bloc/schedule_bloc.h"
#include "presentation/schedule/view/schedule_page_content.h"
#include "repo_test_support.h"
#include "utils/app_clock.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using pylo::test::spinUntil;

namespace {
QString T(const char *s) { return QString::fromUtf8(s); }
const QString F = T("Факультет информационных технологий");
const QString G = T("ИС-21");

// 2024-09-04 is a Wednesday; the week runs from Monday 02.09.2024.
QDateTime at(const QDate &day) { return QDateTime(day, QTime(10, 0)); }
const QDate kWednesday(2024, 9, 4);
const QDate kSunday(2024, 9, 8);

// The holder with its real handlers, put into a state by hand for the tables over one handler.
class PlacedBloc final : public ScheduleBloc {
public:
    using ScheduleBloc::ScheduleBloc;
    void put(ScheduleState next) { applyState(std::move(next), nullptr); }
};

ScheduleLoaded shownWeek(qint64 offset = 0) {
    ScheduleLoaded s;
    s.week = ScheduleBloc::buildEmptyWeek(kWednesday, offset);
    s.week.days[0].lessons.append(Lesson{});
    s.weekOffset = offset;
    s.isSyncing = true;
    return s;
}

QString kindOf(const ScheduleState &s) {
    return std::visit([](const auto &v) { return QString::fromLatin1(v.typeName.data(), v.typeName.size()); }, s);
}
} // namespace

class TstScheduleBloc : public QObject {
    Q_OBJECT

    pylo::test::TestCerts certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir dir;
    int n = 0;
    std::unique_ptr<StandinServer> server;
    repo_test::StorageRoutes routes;
    std::shared_ptr<repo_test::CountingStorage> storage;
    std::shared_ptr<repo_test::SwitchableNetworkInfo> net;
    std::shared_ptr<GetWeekScheduleUseCase> useCase;
    std::shared_ptr<AppClock> clock;
    std::shared_ptr<auth_test::RecordingAnalytics> analytics;
    std::shared_ptr<PlacedBloc> bloc;
    std::vector<ScheduleState> states;
    // What the server answers for the week of each offset: the version goes into the subjects,
    // so a new version is a changed week.
    std::map<qint64, int> versions;
    QStringList weekRequests;                                // "group/offset"
    std::map<QString, std::chrono::milliseconds> weekDelays; // "group/offset" answered this late
    bool weekFails = false;
    std::optional<QByteArray> weekBody; // answered as it is in place of the week

    void useDay(const QDate &day) {
        const qint64 micros = AppClock::toMicros(at(day));
        clock = std::make_shared<AppClock>(nullptr, [micros] { return micros; });
    }
    void configureStudent(const QString &group = G) {
        for (auto [k, v] : {std::pair{"work_mode", QStringLiteral("student")}, std::pair{"faculty_name", F},
                            std::pair{"group_name", group}}) {
            routes.stored[k] = v.toStdString();
            await(storage->setSetting(QString::fromLatin1(k), v));
        }
    }
    void start() {
        bloc = std::make_shared<PlacedBloc>(useCase, storage, clock, net);
        bloc->setRestoredBannerDuration(std::chrono::milliseconds(20));
        connect(bloc.get(), &StateHolderBase::stateChanged, this, [this] { states.push_back(bloc->state()); });
    }
    const ScheduleLoaded *loaded() const { return std::get_if<ScheduleLoaded>(&bloc->state()); }
    bool settledOn(qint64 offset) const {
        const auto *l = loaded();
        return l && l->weekOffset == offset && !l->isSyncing;
    }
    QStringList recorded(const QString &name) const {
        QStringList out;
        for (const auto &e : analytics->events)
            if (e.name == name)
                out << QString::fromStdString(e.props.dump());
        return out;
    }
    // Lets the database, the stand-in and the handlers finish what they started.
    void settle() {
        await(storage->real->getSetting(QStringLiteral("warmup")));
        pylo::test::drainEvents(20);
    }

private slots:
    void initTestCase() {
        QVERIFY(certs.isValid());
        QVERIFY(dir.isValid());
    }
    void init() {
        states.clear();
        versions.clear();
        weekRequests.clear();
        weekDelays.clear();
        weekFails = false;
        weekBody.reset();
        server = pylo::test::startStandin(certs);
        routes = repo_test::StorageRoutes{};
        routes.attach(*server);
        server->route("GET", "/api/schedule/week", [this](const ReceivedRequest &r) {
            const qint64 offset = r.queryValue(QStringLiteral("offset")).value_or(QStringLiteral("0")).toLongLong();
            const QString asked =
                r.queryValue(QStringLiteral("group")).value_or(QString()) + QLatin1Char('/') + QString::number(offset);
            weekRequests << asked;
            const auto late = weekDelays.find(asked);
            const std::chrono::milliseconds delay = late == weekDelays.end() ? std::chrono::milliseconds(0) : late->second;
            if (weekFails)
                return ScriptedAnswer::json(500, {{"error", "Внутренняя ошибка"}});
            if (weekBody)
                return ScriptedAnswer::text(200, *weekBody, "application/json");
            QFile f(QStringLiteral(PYLO_STANDIN_FIXTURES_DIR "/schedule/week.json"));
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            Json week = Json::parse(bytes.begin(), bytes.end());
            for (Json &lesson : week["schedule"])
                lesson["subject"] = lesson["subject"].get<std::string>() + " " + std::to_string(offset) + "." +
                                    std::to_string(versions[offset]);
            return ScriptedAnswer::json(200, week).after(delay);
        });
        storage = std::make_shared<repo_test::CountingStorage>(dir.filePath(QString::number(++n)));
        storage->initDatabase(QStringLiteral("7"));
        net = std::make_shared<repo_test::SwitchableNetworkInfo>();
        auto client = repo_test::makeClient(certs, server->baseUrl());
        const QString base = server->baseUrl().toString();
        auto schedule = std::make_shared<ScheduleRepositoryImpl>(std::make_shared<ScheduleApiServiceImpl>(client), storage);
        auto teachers = std::make_shared<TeacherRepositoryImpl>(std::make_shared<TeacherApiServiceImpl>(client), net,
                                                                storage, ServerAddresses{base, base, base});
        auto settings = std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsApiServiceImpl>(client),
                                                                 std::make_shared<AuthApiServiceImpl>(client), storage, net);
        useCase = std::make_shared<GetWeekScheduleUseCase>(schedule, teachers, settings);
        analytics = std::make_shared<auth_test::RecordingAnalytics>();
        getIt().registerSingleton<AnalyticsRepository>(analytics);
        useDay(kWednesday);
    }
    void cleanup() {
        if (bloc)
            bloc->close();
        settle();
        bloc.reset();
        useCase.reset();
        getIt().reset();
        await(storage->closeDatabase());
        storage.reset();
        server.reset();
    }

    // A stored week shows from the database while the sync runs; an unchanged answer changes
    // nothing but the sync mark; the neighbours end up in memory.
    void cacheFirstRoad() {
        configureStudent();
        QVERIFY(await(useCase->sync(0)).isRight());
        const ScheduleWeek stored = await(useCase->get(0)).rightValue();
        weekRequests.clear();
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && bloc->holdsWeek(-1) && bloc->holdsWeek(1); }));
        settle();

        QCOMPARE(kindOf(states.at(0)), QStringLiteral("ScheduleLoading"));
        const auto &first = std::get<ScheduleLoaded>(states.at(1));
        QCOMPARE(first.week, stored);
        QVERIFY(first.isSyncing);
        QCOMPARE(first.activeDayIndex, 2); // Wednesday
        QVERIFY(!first.isPlaceholder && !first.isOffline);
        QCOMPARE(loaded()->week, stored);
        QVERIFY(!loaded()->syncError);
        QCOMPARE(weekRequests.first(), G + QStringLiteral("/0"));
        QVERIFY(weekRequests.contains(G + QStringLiteral("/-1")) && weekRequests.contains(G + QStringLiteral("/1")));
        const QStringList loads = recorded(QStringLiteral("schedule_loaded"));
        QVERIFY(!loads.isEmpty());
        QVERIFY2(loads.first().contains(QStringLiteral("\"source\":\"cache\"")), qPrintable(loads.first()));
        QVERIFY(loads.first().contains(QStringLiteral("\"role\":\"student\"")));

        // A changed answer arrives through the watch as a new week.
        ++versions[0];
        bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return settledOn(0) && !(loaded()->week == stored); }));
        QCOMPARE(loaded()->activeDayIndex, 2);
    }

    // The start asks the frame's holder for its first week ahead of the frame, and the frame asks
    // again as its tab is built: one load, one request for the week.
    void theFirstWeekIsAskedOnce() {
        configureStudent();
        start();
        bloc->loadFirstWeek();
        bloc->loadFirstWeek();
        QVERIFY(spinUntil([&] { return settledOn(0) && bloc->holdsWeek(-1) && bloc->holdsWeek(1); }));
        settle();
        QCOMPARE(weekRequests.count(G + QStringLiteral("/0")), 1);
        QCOMPARE(std::count_if(states.begin(), states.end(),
                               [](const ScheduleState &s) { return kindOf(s) == QStringLiteral("ScheduleLoading"); }),
                 1);
    }

    void firstLoadFollowsToday_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("day");
        QTest::newRow("Monday") << QDate(2024, 9, 2) << qint64(0) << 0;
        QTest::newRow("Wednesday") << kWednesday << qint64(0) << 2;
        QTest::newRow("Saturday") << QDate(2024, 9, 7) << qint64(0) << 5;
        QTest::newRow("Sunday opens next Monday") << kSunday << qint64(1) << 0;
    }
    void firstLoadFollowsToday() {
        QFETCH(QDate, today);
        QFETCH(qint64, offset);
        QFETCH(int, day);
        useDay(today);
        configureStudent();
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(offset); }));
        QCOMPARE(bloc->targetWeekOffset(), offset);
        QCOMPARE(loaded()->activeDayIndex, day);
    }

    // On a Sunday, stepping back to this week selects index 6, which the week does not hold: an
    // empty day. A refresh then keeps that week and day instead of jumping to next Monday.
    void sundayStepBackAndRefreshKeepTheView() {
        useDay(kSunday);
        configureStudent();
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(1); }));
        bloc->add(ChangeWeekOffset{-1});
        QVERIFY(spinUntil([&] { return settledOn(0); }));
        QCOMPARE(loaded()->activeDayIndex, 6);
        QCOMPARE(loaded()->activeDay().lessons.size(), 0);
        QVERIFY(loaded()->activeDay().dayName.isEmpty());

        bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return std::holds_alternative<ScheduleLoading>(bloc->state()); }));
        QVERIFY(spinUntil([&] { return settledOn(0); }));
        settle();
        QCOMPARE(bloc->targetWeekOffset(), 0);
        QCOMPARE(loaded()->activeDayIndex, 6);
    }

    // Each step emits at once; the load of the skipped week emits nothing after the newer one.
    void twoQuickWeekSteps() {
        configureStudent();
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && bloc->holdsWeek(1); }));
        settle();
        QVERIFY(!bloc->holdsWeek(2));
        states.clear();

        bloc->add(ChangeWeekOffset{1});
        QCOMPARE(states.size(), size_t(1));
        QCOMPARE(loaded()->weekOffset, 1);
        QVERIFY(loaded()->isSyncing);
        QCOMPARE(loaded()->activeDayIndex, 0);
        bloc->add(ChangeWeekOffset{1});
        QCOMPARE(states.size(), size_t(2));
        QCOMPARE(bloc->state(), ScheduleState(ScheduleLoading{2, false, false, false}));

        QVERIFY(spinUntil([&] { return settledOn(2); }));
        settle();
        for (std::size_t i = 1; i < states.size(); ++i)
            QCOMPARE(commonOf(states[i]).weekOffset, 2);
        QCOMPARE(recorded(QStringLiteral("schedule_week_changed")),
                 (QStringList{R"({"direction":"next","target_week_offset":1})",
                              R"({"direction":"next","target_week_offset":2})"}));
    }

    // Offline with nothing stored: a placeholder of the target week's dates. On reconnection the
    // placeholder leaves memory with its mark, the week loads and the banner shows, then goes.
    void offlineWithNothingStoredThenReconnection() {
        configureStudent();
        net->online = false;
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return loaded() != nullptr; }));
        settle();
        const ScheduleLoaded placeholder = *loaded();
        QVERIFY(placeholder.isPlaceholder);
        QVERIFY(placeholder.isOffline);
        QVERIFY(!placeholder.isSyncing);
        QCOMPARE(placeholder.week.weekStart, QStringLiteral("02.09.2024"));
        QStringList dates, names;
        for (const auto &d : placeholder.week.days) {
            dates << d.date;
            names << d.dayName;
            QVERIFY(d.lessons.isEmpty());
        }
        QCOMPARE(dates, (QStringList{"02.09.2024", "03.09.2024", "04.09.2024", "05.09.2024", "06.09.2024", "07.09.2024"}));
        QCOMPARE(names, (QStringList{T("Пн"), T("Вт"), T("Ср"), T("Чт"), T("Пт"), T("Сб")}));
        QCOMPARE(recorded(QStringLiteral("schedule_offline_fallback")), QStringList{R"({"pair_count":0})"});
        QVERIFY(recorded(QStringLiteral("schedule_empty_state")).contains(R"({"reason":"no_pairs"})"));
        QVERIFY(bloc->isPlaceholderWeek(0));

        states.clear();
        net->set(true);
        QVERIFY(spinUntil(
            [&] { return settledOn(0) && !loaded()->showRestoredBanner && loaded()->week.days[0].lessons.size() > 0; }));
        // The banner went up at once with the placeholder still flagged as one, never as an empty week.
        const auto &restored = std::get<ScheduleLoaded>(states.at(0));
        QVERIFY(restored.showRestoredBanner);
        QVERIFY(!restored.isOffline);
        for (const auto &s : states)
            if (const auto *l = std::get_if<ScheduleLoaded>(&s); l && l->week == placeholder.week)
                QVERIFY(l->isPlaceholder);
        QVERIFY(!bloc->isPlaceholderWeek(0));
        QVERIFY(!loaded()->isOffline);
    }

    // Offline placeholders never reach the database, and leave memory on a refresh too.
    void refreshForgetsPlaceholders() {
        configureStudent();
        net->online = false;
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return loaded() && loaded()->isPlaceholder; }));
        bloc->add(ChangeWeekOffset{1});
        QVERIFY(spinUntil([&] { return loaded() && loaded()->weekOffset == 1 && loaded()->isPlaceholder; }));
        QVERIFY(bloc->holdsWeek(0) && bloc->isPlaceholderWeek(0));
        bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return !bloc->isPlaceholderWeek(0); }));
        settle();
        QVERIFY(!bloc->holdsWeek(0));
        QCOMPARE(recorded(QStringLiteral("schedule_pull_refresh")).size(), 1);
    }

    // No work mode in the local store: unconfigured without asking the use case, whatever the
    // server holds.
    void noStoredWorkModeIsUnconfigured() {
        routes.stored["work_mode"] = "student";
        routes.stored["faculty_name"] = F.toStdString();
        routes.stored["group_name"] = G.toStdString();
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return std::holds_alternative<ScheduleUnconfigured>(bloc->state()); }));
        settle();
        QVERIFY(weekRequests.isEmpty());
        QCOMPARE(server->received().size(), size_t(0));
    }

    void syncFailureTexts_data() {
        QTest::addColumn<ScheduleState>("before");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<ScheduleState>("after");
        const QString student = GetWeekScheduleUseCase::kStudentMisconfigured;
        const QString noLink = T("Нет сетевого подключения или сервер недоступен");
        const QString serverText = T("Время ожидания запроса истекло");
        ScheduleLoaded errored = shownWeek();
        errored.syncError = T("старая ошибка");

        QTest::newRow("work mode on a shown week")
            << ScheduleState(shownWeek()) << student << qint64(0) << ScheduleState(ScheduleUnconfigured{});
        QTest::newRow("work mode on the initial state")
            << ScheduleState(ScheduleInitial{}) << GetWeekScheduleUseCase::kNotConfigured << qint64(0)
            << ScheduleState(ScheduleUnconfigured{});
        ScheduleLoaded offline = errored;
        offline.isSyncing = false;
        offline.isOffline = true;
        QTest::newRow("timeout word keeps the old error")
            << ScheduleState(errored) << QStringLiteral("Connection timeout") << qint64(0) << ScheduleState(offline);
        ScheduleLoaded failed = shownWeek();
        failed.isSyncing = false;
        failed.syncError = serverText;
        QTest::newRow("other text on a shown week")
            << ScheduleState(shownWeek()) << serverText << qint64(0) << ScheduleState(failed);
        QTest::newRow("network while loading") << ScheduleState(ScheduleLoading{}) << noLink << qint64(0)
                                               << ScheduleState(ScheduleError{noLink, 0, false, true, false});
        QTest::newRow("other while loading") << ScheduleState(ScheduleLoading{}) << serverText << qint64(0)
                                             << ScheduleState(ScheduleError{serverText, 0, false, false, false});
        QTest::newRow("other on an error") << ScheduleState(ScheduleError{T("x"), 0, false, true, false}) << serverText
                                           << qint64(0) << ScheduleState(ScheduleError{serverText, 0, false, true, false});
        QTest::newRow("unconfigured stays")
            << ScheduleState(ScheduleUnconfigured{}) << serverText << qint64(0) << ScheduleState(ScheduleUnconfigured{});
        QTest::newRow("another week's failure")
            << ScheduleState(shownWeek()) << student << qint64(3) << ScheduleState(shownWeek());
    }
    void syncFailureTexts() {
        QFETCH(ScheduleState, before);
        QFETCH(QString, message);
        QFETCH(qint64, offset);
        QFETCH(ScheduleState, after);
        start();
        bloc->put(before);
        bloc->add(ScheduleSyncFailed{message, offset});
        QCOMPARE(kindOf(bloc->state()), kindOf(after));
        QVERIFY2(bloc->state() == after, qPrintable(bloc->stateText()));
        const auto *shown = std::get_if<ScheduleLoaded>(&after);
        QCOMPARE(bloc->syncError(), shown ? shown->syncError.value_or(QString()) : QString());
        QCOMPARE(bloc->isOffline(), commonOf(after).isOffline);
        if (kindOf(after) == QStringLiteral("ScheduleError") && kindOf(before) != kindOf(after))
            QVERIFY(recorded(QStringLiteral("schedule_empty_state")).contains(R"({"reason":"error"})"));
    }

    // A network failure marks the week offline while the monitor still says online; the next
    // successful sync takes the mark down again.
    void successfulSyncClearsTheOfflineMark() {
        configureStudent();
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0); }));
        bloc->add(ScheduleSyncFailed{T("Нет сетевого подключения или сервер недоступен"), 0});
        QVERIFY(loaded()->isOffline);
        bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return settledOn(0) && !loaded()->isOffline; }));
    }

    // "Повторить" after a failed sync: the weeks in memory go, the stored weeks stay.
    void refreshKeepsStoredWeeks() {
        configureStudent();
        await(storage->cacheSchedule(QStringLiteral("other_group_0"), QStringLiteral("{\"schedule\":[]}"), 3600));
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && bloc->holdsWeek(1); }));
        const ScheduleWeek shown = loaded()->week;
        weekFails = true;
        weekRequests.clear();
        states.clear();
        bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return settledOn(0) && loaded()->syncError.has_value(); }));
        settle();
        QVERIFY(!weekRequests.isEmpty());
        QCOMPARE(loaded()->week, shown);
        // What the holder kept in memory went (the shown week was read again, so it loaded first);
        // what was stored stayed: this group's weeks, its neighbour too, and another group's.
        QVERIFY(std::any_of(states.begin(), states.end(),
                            [](const ScheduleState &s) { return std::holds_alternative<ScheduleLoading>(s); }));
        QVERIFY(await(storage->getCachedSchedule(QStringLiteral("other_group_0"))).has_value());
        QVERIFY(await(useCase->get(0)).isRight());
        QVERIFY(await(useCase->get(1)).isRight());
    }

    // A shown week whose refresh the server fails, as "Повторить" refreshes it again: each failure
    // is a change the page answers with its message (the same text twice in a row would not be),
    // the week stays with it, and the refresh that succeeds takes the failure away.
    void eachFailedRefreshOfAShownWeekIsTold() {
        configureStudent();
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && bloc->holdsWeek(-1) && bloc->holdsWeek(1); }));
        settle();
        const ScheduleWeek shown = loaded()->week;
        const auto snacksAsked = [this] {
            int asked = 0;
            for (std::size_t i = 1; i < states.size(); ++i)
                asked += shouldShowSyncSnack(states[i - 1], states[i]) ? 1 : 0;
            return asked;
        };
        weekFails = true;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            states.assign(1, bloc->state());
            weekRequests.clear();
            bloc->add(RefreshSchedule{});
            QVERIFY(spinUntil([&] { return settledOn(0) && loaded()->syncError.has_value(); }));
            settle();
            QVERIFY2(weekRequests.contains(G + QStringLiteral("/0")), qPrintable(weekRequests.join(u' ')));
            QVERIFY2(loaded() && loaded()->syncError == T("Внутренняя ошибка"), qPrintable(bloc->stateText()));
            QVERIFY(!loaded()->isOffline && !loaded()->isSyncing);
            QCOMPARE(loaded()->week, shown);
            QCOMPARE(snacksAsked(), 1);
        }
        weekFails = false;
        states.assign(1, bloc->state());
        bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return settledOn(0) && !loaded()->syncError; }));
        settle();
        QVERIFY2(!loaded()->syncError, qPrintable(bloc->stateText()));
        QCOMPARE(snacksAsked(), 0);
    }

    // A week answer that cannot be read: the stored week stays on screen with the failed sync's
    // text, and it is still there for a start without a server.
    void anUnreadableAnswerKeepsTheStoredWeek_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("schedule an object") << QByteArray(R"({"schedule":{}})");
        QTest::newRow("schedule of an empty lesson") << QByteArray(R"({"schedule":[{}]})");
    }
    void anUnreadableAnswerKeepsTheStoredWeek() {
        QFETCH(QByteArray, body);
        configureStudent();
        QVERIFY(await(useCase->sync(0)).isRight());
        const ScheduleWeek stored = await(useCase->get(0)).rightValue();
        weekBody = body;
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && loaded()->syncError.has_value(); }));
        settle();
        QCOMPARE(loaded()->week, stored);
        QVERIFY2(loaded()->syncError->startsWith(T("Ошибка загрузки расписания: ")), qPrintable(*loaded()->syncError));
        QVERIFY(!loaded()->isOffline && !loaded()->isPlaceholder);

        bloc->close();
        settle();
        net->online = false;
        states.clear();
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0); }));
        QCOMPARE(loaded()->week, stored);
        QVERIFY(!loaded()->isPlaceholder);
    }

    // Every week shown is enriched with the teachers' names several times over (the week, its
    // neighbours): the list itself is downloaded once, not at every step.
    void tenWeekStepsDownloadTheTeacherListOnce() {
        configureStudent();
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && bloc->holdsWeek(-1) && bloc->holdsWeek(1); }));
        for (int step = 1; step <= 10; ++step) {
            bloc->add(ChangeWeekOffset{1});
            QVERIFY(spinUntil([&] { return settledOn(step) && bloc->holdsWeek(step + 1); }));
        }
        settle();
        QVERIFY(weekRequests.contains(G + QStringLiteral("/11")));
        QCOMPARE(server->count("GET", "/api/teachers"), 1);
    }

    void refreshOutsideAShownWeekReloadsNothing_data() {
        QTest::addColumn<ScheduleState>("before");
        QTest::newRow("loading") << ScheduleState(ScheduleLoading{});
        QTest::newRow("error") << ScheduleState(ScheduleError{T("x"), 0, false, false, false});
        QTest::newRow("unconfigured") << ScheduleState(ScheduleUnconfigured{});
    }
    void refreshOutsideAShownWeekReloadsNothing() {
        QFETCH(ScheduleState, before);
        configureStudent();
        start();
        bloc->put(before);
        bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return !recorded(QStringLiteral("schedule_pull_refresh")).isEmpty(); }));
        settle();
        QCOMPARE(bloc->state(), before);
        QVERIFY(weekRequests.isEmpty());
    }

    // A group change while a neighbour of the old group is still on its way: the new group's
    // neighbour is asked for all the same, and the late answer does not land in memory.
    void aGroupChangeDoesNotWaitForTheOldGroupsNeighbour() {
        configureStudent();
        weekDelays[G + QStringLiteral("/-1")] = std::chrono::milliseconds(1500);
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil(
            [&] { return settledOn(0) && bloc->holdsWeek(1) && weekRequests.contains(G + QStringLiteral("/-1")); }));
        bool probed = false;
        auto probe =
            storage
                ->watchSettings({QStringLiteral("work_mode"), QStringLiteral("group_name"), QStringLiteral("teacher_name")})
                .listen([&](const QMap<QString, QString> &) { probed = true; });
        QVERIFY(spinUntil([&] { return probed; }));
        probe.cancel();

        const QString other = T("ИС-22");
        routes.stored["group_name"] = other.toStdString();
        await(storage->setSetting(QStringLiteral("group_name"), other));
        QVERIFY(spinUntil(
            [&] { return settledOn(0) && weekRequests.contains(other + QStringLiteral("/-1")) && bloc->holdsWeek(-1); }));
    }

    // The first delivery of the settings watch only remembers; a later change of the group
    // empties memory and the store and loads the target week of the new group.
    void settingsWatch() {
        configureStudent();
        start();
        bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && bloc->holdsWeek(1); }));
        settle();
        const QStringList before = weekRequests;
        QVERIFY(await(storage->getCachedSchedule(QStringLiteral("%1_%2_0").arg(F, G))).has_value());
        // Watches deliver in the order they were made: once this later one has had its first
        // delivery, the holder has had its own, which only remembers, and the change below is a
        // change to it even on a slow machine.
        bool probed = false;
        auto probe =
            storage
                ->watchSettings({QStringLiteral("work_mode"), QStringLiteral("group_name"), QStringLiteral("teacher_name")})
                .listen([&](const QMap<QString, QString> &) { probed = true; });
        QVERIFY(spinUntil([&] { return probed; }));
        probe.cancel();

        const QString other = T("ИС-22");
        routes.stored["group_name"] = other.toStdString();
        await(storage->setSetting(QStringLiteral("group_name"), other));
        QVERIFY(spinUntil([&] {
            return settledOn(0) && weekRequests.contains(other + QStringLiteral("/-1")) &&
                   weekRequests.contains(other + QStringLiteral("/1")) && bloc->holdsWeek(1) && bloc->holdsWeek(-1);
        }));
        QVERIFY(weekRequests.contains(other + QStringLiteral("/0")));
        settle();
        QVERIFY(!await(storage->getCachedSchedule(QStringLiteral("%1_%2_0").arg(F, G))).has_value());
        QVERIFY(!before.contains(other + QStringLiteral("/0")));
        // An unrelated settings write reloads nothing.
        const qsizetype loads = weekRequests.count(other + QStringLiteral("/0"));
        await(storage->setSetting(QStringLiteral("cache_teacher_x"), QStringLiteral("{}")));
        settle();
        QCOMPARE(weekRequests.count(other + QStringLiteral("/0")), loads);
    }

    void changeDay_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<int>("emits");
        QTest::newRow("next") << 4 << "next" << 1;
        QTest::newRow("prev") << 0 << "prev" << 1;
        QTest::newRow("tap") << 2 << "tap" << 0;
    }
    void changeDay() {
        QFETCH(int, index);
        QFETCH(QString, direction);
        QFETCH(int, emits);
        start();
        bloc->add(ChangeDay{1}); // not shown yet: ignored
        QCOMPARE(states.size(), size_t(0));
        QVERIFY(recorded(QStringLiteral("schedule_day_changed")).isEmpty());
        ScheduleLoaded shown = shownWeek();
        shown.activeDayIndex = 2;
        bloc->put(shown);
        states.clear();
        bloc->add(ChangeDay{index});
        QCOMPARE(int(states.size()), emits);
        QCOMPARE(loaded()->activeDayIndex, index);
        QCOMPARE(recorded(QStringLiteral("schedule_day_changed")),
                 QStringList{QStringLiteral(R"({"direction":"%1"})").arg(direction)});
    }

    // The banner's time can run out before the reload shows a week; it goes down all the same.
    void restoredBannerGoesDownInAnyState_data() {
        QTest::addColumn<ScheduleState>("before");
        ScheduleLoaded shown = shownWeek();
        shown.showRestoredBanner = true;
        QTest::newRow("shown week") << ScheduleState(shown);
        QTest::newRow("loading") << ScheduleState(ScheduleLoading{0, false, false, true});
        QTest::newRow("error") << ScheduleState(ScheduleError{T("x"), 0, false, false, true});
    }
    void restoredBannerGoesDownInAnyState() {
        QFETCH(ScheduleState, before);
        start();
        bloc->put(before);
        QVERIFY(bloc->showRestoredBanner());
        bloc->add(HideRestoredBanner{});
        QVERIFY(!bloc->showRestoredBanner());
        QCOMPARE(kindOf(bloc->state()), kindOf(before));
    }

    void syncCompletedAfterGoingOfflineEmitsNothing() {
        start();
        ScheduleLoaded shown = shownWeek();
        shown.isSyncing = false;
        shown.isOffline = true;
        bloc->put(shown);
        states.clear();
        bloc->add(ScheduleSyncCompleted{0});
        QCOMPARE(states.size(), size_t(0));
    }

    // Closed while the database and the server still work for it: nothing more is emitted.
    void closeWithPendingAnswers() {
        configureStudent();
        start();
        bloc->add(LoadWeek{0, false});
        bloc->add(ChangeWeekOffset{1});
        const std::size_t seen = states.size();
        bloc->close();
        net->set(false);
        settle();
        QCOMPARE(states.size(), seen);
    }
};

QTEST_GUILESS_MAIN(TstScheduleBloc)
#include "tst_schedule_bloc.moc"
