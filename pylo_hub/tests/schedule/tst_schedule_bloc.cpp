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

    pylo::test::TestCerts m_certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir m_dir;
    int m_n = 0;
    std::unique_ptr<StandinServer> m_server;
    repo_test::StorageRoutes m_routes;
    std::shared_ptr<repo_test::CountingStorage> m_storage;
    std::shared_ptr<repo_test::SwitchableNetworkInfo> m_net;
    std::shared_ptr<GetWeekScheduleUseCase> m_useCase;
    std::shared_ptr<AppClock> m_clock;
    std::shared_ptr<auth_test::RecordingAnalytics> m_analytics;
    std::shared_ptr<PlacedBloc> m_bloc;
    std::vector<ScheduleState> m_states;
    // What the server answers for the week of each offset: the version goes into the subjects,
    // so a new version is a changed week.
    std::map<qint64, int> m_versions;
    QStringList m_weekRequests;                                // "group/offset"
    std::map<QString, std::chrono::milliseconds> m_weekDelays; // "group/offset" answered this late
    bool m_weekFails = false;
    std::optional<QByteArray> m_weekBody; // answered as it is in place of the week

    void useDay(const QDate &day) {
        const qint64 micros = AppClock::toMicros(at(day));
        m_clock = std::make_shared<AppClock>(nullptr, [micros] { return micros; });
    }
    void configureStudent(const QString &group = G) {
        for (auto [k, v] : {std::pair{"work_mode", QStringLiteral("student")}, std::pair{"faculty_name", F},
                            std::pair{"group_name", group}}) {
            m_routes.stored[k] = v.toStdString();
            await(m_storage->setSetting(QString::fromLatin1(k), v));
        }
    }
    void start() {
        m_bloc = std::make_shared<PlacedBloc>(m_useCase, m_storage, m_clock, m_net);
        m_bloc->setRestoredBannerDuration(std::chrono::milliseconds(20));
        connect(m_bloc.get(), &StateHolderBase::stateChanged, this, [this] { m_states.push_back(m_bloc->state()); });
    }
    const ScheduleLoaded *loaded() const { return std::get_if<ScheduleLoaded>(&m_bloc->state()); }
    bool settledOn(qint64 offset) const {
        const auto *l = loaded();
        return l && l->weekOffset == offset && !l->isSyncing;
    }
    QStringList recorded(const QString &name) const {
        QStringList out;
        for (const auto &e : m_analytics->events)
            if (e.name == name)
                out << QString::fromStdString(e.props.dump());
        return out;
    }
    // Lets the database, the stand-in and the handlers finish what they started.
    void settle() {
        await(m_storage->real->getSetting(QStringLiteral("warmup")));
        pylo::test::drainEvents(20);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_certs.isValid());
        QVERIFY(m_dir.isValid());
    }
    void init() {
        m_states.clear();
        m_versions.clear();
        m_weekRequests.clear();
        m_weekDelays.clear();
        m_weekFails = false;
        m_weekBody.reset();
        m_server = pylo::test::startStandin(m_certs);
        m_routes = repo_test::StorageRoutes{};
        m_routes.attach(*m_server);
        m_server->route("GET", "/api/schedule/week", [this](const ReceivedRequest &r) {
            const qint64 offset = r.queryValue(QStringLiteral("offset")).value_or(QStringLiteral("0")).toLongLong();
            const QString asked =
                r.queryValue(QStringLiteral("group")).value_or(QString()) + QLatin1Char('/') + QString::number(offset);
            m_weekRequests << asked;
            const auto late = m_weekDelays.find(asked);
            const std::chrono::milliseconds delay = late == m_weekDelays.end() ? std::chrono::milliseconds(0) : late->second;
            if (m_weekFails)
                return ScriptedAnswer::json(500, {{"error", "Внутренняя ошибка"}});
            if (m_weekBody)
                return ScriptedAnswer::text(200, *m_weekBody, "application/json");
            QFile f(QStringLiteral(PYLO_STANDIN_FIXTURES_DIR "/schedule/week.json"));
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            Json week = Json::parse(bytes.begin(), bytes.end());
            for (Json &lesson : week["schedule"])
                lesson["subject"] = lesson["subject"].get<std::string>() + " " + std::to_string(offset) + "." +
                                    std::to_string(m_versions[offset]);
            return ScriptedAnswer::json(200, week).after(delay);
        });
        m_storage = std::make_shared<repo_test::CountingStorage>(m_dir.filePath(QString::number(++m_n)));
        m_storage->initDatabase(QStringLiteral("7"));
        m_net = std::make_shared<repo_test::SwitchableNetworkInfo>();
        auto client = repo_test::makeClient(m_certs, m_server->baseUrl());
        const QString base = m_server->baseUrl().toString();
        auto schedule =
            std::make_shared<ScheduleRepositoryImpl>(std::make_shared<ScheduleApiServiceImpl>(client), m_storage);
        auto teachers = std::make_shared<TeacherRepositoryImpl>(std::make_shared<TeacherApiServiceImpl>(client), m_net,
                                                                m_storage, ServerAddresses{base, base, base});
        auto settings =
            std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsApiServiceImpl>(client),
                                                     std::make_shared<AuthApiServiceImpl>(client), m_storage, m_net);
        m_useCase = std::make_shared<GetWeekScheduleUseCase>(schedule, teachers, settings);
        m_analytics = std::make_shared<auth_test::RecordingAnalytics>();
        getIt().registerSingleton<AnalyticsRepository>(m_analytics);
        useDay(kWednesday);
    }
    void cleanup() {
        if (m_bloc)
            m_bloc->close();
        settle();
        m_bloc.reset();
        m_useCase.reset();
        getIt().reset();
        await(m_storage->closeDatabase());
        m_storage.reset();
        m_server.reset();
    }

    // A stored week shows from the database while the sync runs; an unchanged answer changes
    // nothing but the sync mark; the neighbours end up in memory.
    void cacheFirstRoad() {
        configureStudent();
        QVERIFY(await(m_useCase->sync(0)).isRight());
        const ScheduleWeek stored = await(m_useCase->get(0)).rightValue();
        m_weekRequests.clear();
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && m_bloc->holdsWeek(-1) && m_bloc->holdsWeek(1); }));
        settle();

        QCOMPARE(kindOf(m_states.at(0)), QStringLiteral("ScheduleLoading"));
        const auto &first = std::get<ScheduleLoaded>(m_states.at(1));
        QCOMPARE(first.week, stored);
        QVERIFY(first.isSyncing);
        QCOMPARE(first.activeDayIndex, 2); // Wednesday
        QVERIFY(!first.isPlaceholder && !first.isOffline);
        QCOMPARE(loaded()->week, stored);
        QVERIFY(!loaded()->syncError);
        QCOMPARE(m_weekRequests.first(), G + QStringLiteral("/0"));
        QVERIFY(m_weekRequests.contains(G + QStringLiteral("/-1")) && m_weekRequests.contains(G + QStringLiteral("/1")));
        const QStringList loads = recorded(QStringLiteral("schedule_loaded"));
        QVERIFY(!loads.isEmpty());
        QVERIFY2(loads.first().contains(QStringLiteral("\"source\":\"cache\"")), qPrintable(loads.first()));
        QVERIFY(loads.first().contains(QStringLiteral("\"role\":\"student\"")));

        // A changed answer arrives through the watch as a new week.
        ++m_versions[0];
        m_bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return settledOn(0) && !(loaded()->week == stored); }));
        QCOMPARE(loaded()->activeDayIndex, 2);
    }

    // The start asks the frame's holder for its first week ahead of the frame, and the frame asks
    // again as its tab is built: one load, one request for the week.
    void theFirstWeekIsAskedOnce() {
        configureStudent();
        start();
        m_bloc->loadFirstWeek();
        m_bloc->loadFirstWeek();
        QVERIFY(spinUntil([&] { return settledOn(0) && m_bloc->holdsWeek(-1) && m_bloc->holdsWeek(1); }));
        settle();
        QCOMPARE(m_weekRequests.count(G + QStringLiteral("/0")), 1);
        QCOMPARE(std::count_if(m_states.begin(), m_states.end(),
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
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(offset); }));
        QCOMPARE(m_bloc->targetWeekOffset(), offset);
        QCOMPARE(loaded()->activeDayIndex, day);
    }

    // On a Sunday, stepping back to this week selects index 6, which the week does not hold: an
    // empty day. A refresh then keeps that week and day instead of jumping to next Monday.
    void sundayStepBackAndRefreshKeepTheView() {
        useDay(kSunday);
        configureStudent();
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(1); }));
        m_bloc->add(ChangeWeekOffset{-1});
        QVERIFY(spinUntil([&] { return settledOn(0); }));
        QCOMPARE(loaded()->activeDayIndex, 6);
        QCOMPARE(loaded()->activeDay().lessons.size(), 0);
        QVERIFY(loaded()->activeDay().dayName.isEmpty());

        m_bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return std::holds_alternative<ScheduleLoading>(m_bloc->state()); }));
        QVERIFY(spinUntil([&] { return settledOn(0); }));
        settle();
        QCOMPARE(m_bloc->targetWeekOffset(), 0);
        QCOMPARE(loaded()->activeDayIndex, 6);
    }

    // Each step emits at once; the load of the skipped week emits nothing after the newer one.
    void twoQuickWeekSteps() {
        configureStudent();
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && m_bloc->holdsWeek(1); }));
        settle();
        QVERIFY(!m_bloc->holdsWeek(2));
        m_states.clear();

        m_bloc->add(ChangeWeekOffset{1});
        QCOMPARE(m_states.size(), size_t(1));
        QCOMPARE(loaded()->weekOffset, 1);
        QVERIFY(loaded()->isSyncing);
        QCOMPARE(loaded()->activeDayIndex, 0);
        m_bloc->add(ChangeWeekOffset{1});
        QCOMPARE(m_states.size(), size_t(2));
        QCOMPARE(m_bloc->state(), ScheduleState(ScheduleLoading{2, false, false, false}));

        QVERIFY(spinUntil([&] { return settledOn(2); }));
        settle();
        for (std::size_t i = 1; i < m_states.size(); ++i)
            QCOMPARE(commonOf(m_states[i]).weekOffset, 2);
        QCOMPARE(recorded(QStringLiteral("schedule_week_changed")),
                 (QStringList{R"({"direction":"next","target_week_offset":1})",
                              R"({"direction":"next","target_week_offset":2})"}));
    }

    // Offline with nothing stored: a placeholder of the target week's dates. On reconnection the
    // placeholder leaves memory with its mark, the week loads and the banner shows, then goes.
    void offlineWithNothingStoredThenReconnection() {
        configureStudent();
        m_net->online = false;
        start();
        m_bloc->add(LoadWeek{0, false});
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
        QVERIFY(m_bloc->isPlaceholderWeek(0));

        m_states.clear();
        m_net->set(true);
        QVERIFY(spinUntil(
            [&] { return settledOn(0) && !loaded()->showRestoredBanner && loaded()->week.days[0].lessons.size() > 0; }));
        // The banner went up at once with the placeholder still flagged as one, never as an empty week.
        const auto &restored = std::get<ScheduleLoaded>(m_states.at(0));
        QVERIFY(restored.showRestoredBanner);
        QVERIFY(!restored.isOffline);
        for (const auto &s : m_states)
            if (const auto *l = std::get_if<ScheduleLoaded>(&s); l && l->week == placeholder.week)
                QVERIFY(l->isPlaceholder);
        QVERIFY(!m_bloc->isPlaceholderWeek(0));
        QVERIFY(!loaded()->isOffline);
    }

    // Offline placeholders never reach the database, and leave memory on a refresh too.
    void refreshForgetsPlaceholders() {
        configureStudent();
        m_net->online = false;
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return loaded() && loaded()->isPlaceholder; }));
        m_bloc->add(ChangeWeekOffset{1});
        QVERIFY(spinUntil([&] { return loaded() && loaded()->weekOffset == 1 && loaded()->isPlaceholder; }));
        QVERIFY(m_bloc->holdsWeek(0) && m_bloc->isPlaceholderWeek(0));
        m_bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return !m_bloc->isPlaceholderWeek(0); }));
        settle();
        QVERIFY(!m_bloc->holdsWeek(0));
        QCOMPARE(recorded(QStringLiteral("schedule_pull_refresh")).size(), 1);
    }

    // No work mode in the local store: unconfigured without asking the use case, whatever the
    // server holds.
    void noStoredWorkModeIsUnconfigured() {
        m_routes.stored["work_mode"] = "student";
        m_routes.stored["faculty_name"] = F.toStdString();
        m_routes.stored["group_name"] = G.toStdString();
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return std::holds_alternative<ScheduleUnconfigured>(m_bloc->state()); }));
        settle();
        QVERIFY(m_weekRequests.isEmpty());
        QCOMPARE(m_server->received().size(), size_t(0));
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
        m_bloc->put(before);
        m_bloc->add(ScheduleSyncFailed{message, offset});
        QCOMPARE(kindOf(m_bloc->state()), kindOf(after));
        QVERIFY2(m_bloc->state() == after, qPrintable(m_bloc->stateText()));
        const auto *shown = std::get_if<ScheduleLoaded>(&after);
        QCOMPARE(m_bloc->syncError(), shown ? shown->syncError.value_or(QString()) : QString());
        QCOMPARE(m_bloc->isOffline(), commonOf(after).isOffline);
        if (kindOf(after) == QStringLiteral("ScheduleError") && kindOf(before) != kindOf(after))
            QVERIFY(recorded(QStringLiteral("schedule_empty_state")).contains(R"({"reason":"error"})"));
    }

    // A network failure marks the week offline while the monitor still says online; the next
    // successful sync takes the mark down again.
    void successfulSyncClearsTheOfflineMark() {
        configureStudent();
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0); }));
        m_bloc->add(ScheduleSyncFailed{T("Нет сетевого подключения или сервер недоступен"), 0});
        QVERIFY(loaded()->isOffline);
        m_bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return settledOn(0) && !loaded()->isOffline; }));
    }

    // "Повторить" after a failed sync: the weeks in memory go, the stored weeks stay.
    void refreshKeepsStoredWeeks() {
        configureStudent();
        await(m_storage->cacheSchedule(QStringLiteral("other_group_0"), QStringLiteral("{\"schedule\":[]}"), 3600));
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && m_bloc->holdsWeek(1); }));
        const ScheduleWeek shown = loaded()->week;
        m_weekFails = true;
        m_weekRequests.clear();
        m_states.clear();
        m_bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return settledOn(0) && loaded()->syncError.has_value(); }));
        settle();
        QVERIFY(!m_weekRequests.isEmpty());
        QCOMPARE(loaded()->week, shown);
        // What the holder kept in memory went (the shown week was read again, so it loaded first);
        // what was stored stayed: this group's weeks, its neighbour too, and another group's.
        QVERIFY(std::any_of(m_states.begin(), m_states.end(),
                            [](const ScheduleState &s) { return std::holds_alternative<ScheduleLoading>(s); }));
        QVERIFY(await(m_storage->getCachedSchedule(QStringLiteral("other_group_0"))).has_value());
        QVERIFY(await(m_useCase->get(0)).isRight());
        QVERIFY(await(m_useCase->get(1)).isRight());
    }

    // A shown week whose refresh the server fails, as "Повторить" refreshes it again: each failure
    // is a change the page answers with its message (the same text twice in a row would not be),
    // the week stays with it, and the refresh that succeeds takes the failure away.
    void eachFailedRefreshOfAShownWeekIsTold() {
        configureStudent();
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && m_bloc->holdsWeek(-1) && m_bloc->holdsWeek(1); }));
        settle();
        const ScheduleWeek shown = loaded()->week;
        const auto snacksAsked = [this] {
            int asked = 0;
            for (std::size_t i = 1; i < m_states.size(); ++i)
                asked += shouldShowSyncSnack(m_states[i - 1], m_states[i]) ? 1 : 0;
            return asked;
        };
        m_weekFails = true;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            m_states.assign(1, m_bloc->state());
            m_weekRequests.clear();
            m_bloc->add(RefreshSchedule{});
            QVERIFY(spinUntil([&] { return settledOn(0) && loaded()->syncError.has_value(); }));
            settle();
            QVERIFY2(m_weekRequests.contains(G + QStringLiteral("/0")), qPrintable(m_weekRequests.join(u' ')));
            QVERIFY2(loaded() && loaded()->syncError == T("Внутренняя ошибка"), qPrintable(m_bloc->stateText()));
            QVERIFY(!loaded()->isOffline && !loaded()->isSyncing);
            QCOMPARE(loaded()->week, shown);
            QCOMPARE(snacksAsked(), 1);
        }
        m_weekFails = false;
        m_states.assign(1, m_bloc->state());
        m_bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return settledOn(0) && !loaded()->syncError; }));
        settle();
        QVERIFY2(!loaded()->syncError, qPrintable(m_bloc->stateText()));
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
        QVERIFY(await(m_useCase->sync(0)).isRight());
        const ScheduleWeek stored = await(m_useCase->get(0)).rightValue();
        m_weekBody = body;
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && loaded()->syncError.has_value(); }));
        settle();
        QCOMPARE(loaded()->week, stored);
        QVERIFY2(loaded()->syncError->startsWith(T("Ошибка загрузки расписания: ")), qPrintable(*loaded()->syncError));
        QVERIFY(!loaded()->isOffline && !loaded()->isPlaceholder);

        m_bloc->close();
        settle();
        m_net->online = false;
        m_states.clear();
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0); }));
        QCOMPARE(loaded()->week, stored);
        QVERIFY(!loaded()->isPlaceholder);
    }

    // Every week shown is enriched with the teachers' names several times over (the week, its
    // neighbours): the list itself is downloaded once, not at every step.
    void tenWeekStepsDownloadTheTeacherListOnce() {
        configureStudent();
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && m_bloc->holdsWeek(-1) && m_bloc->holdsWeek(1); }));
        for (int step = 1; step <= 10; ++step) {
            m_bloc->add(ChangeWeekOffset{1});
            QVERIFY(spinUntil([&] { return settledOn(step) && m_bloc->holdsWeek(step + 1); }));
        }
        settle();
        QVERIFY(m_weekRequests.contains(G + QStringLiteral("/11")));
        QCOMPARE(m_server->count("GET", "/api/teachers"), 1);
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
        m_bloc->put(before);
        m_bloc->add(RefreshSchedule{});
        QVERIFY(spinUntil([&] { return !recorded(QStringLiteral("schedule_pull_refresh")).isEmpty(); }));
        settle();
        QCOMPARE(m_bloc->state(), before);
        QVERIFY(m_weekRequests.isEmpty());
    }

    // A group change while a neighbour of the old group is still on its way: the new group's
    // neighbour is asked for all the same, and the late answer does not land in memory.
    void aGroupChangeDoesNotWaitForTheOldGroupsNeighbour() {
        configureStudent();
        m_weekDelays[G + QStringLiteral("/-1")] = std::chrono::milliseconds(1500);
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil(
            [&] { return settledOn(0) && m_bloc->holdsWeek(1) && m_weekRequests.contains(G + QStringLiteral("/-1")); }));
        bool probed = false;
        auto probe =
            m_storage
                ->watchSettings({QStringLiteral("work_mode"), QStringLiteral("group_name"), QStringLiteral("teacher_name")})
                .listen([&](const QMap<QString, QString> &) { probed = true; });
        QVERIFY(spinUntil([&] { return probed; }));
        probe.cancel();

        const QString other = T("ИС-22");
        m_routes.stored["group_name"] = other.toStdString();
        await(m_storage->setSetting(QStringLiteral("group_name"), other));
        QVERIFY(spinUntil([&] {
            return settledOn(0) && m_weekRequests.contains(other + QStringLiteral("/-1")) && m_bloc->holdsWeek(-1);
        }));
    }

    // The first delivery of the settings watch only remembers; a later change of the group
    // empties memory and the store and loads the target week of the new group.
    void settingsWatch() {
        configureStudent();
        start();
        m_bloc->add(LoadWeek{0, false});
        QVERIFY(spinUntil([&] { return settledOn(0) && m_bloc->holdsWeek(1); }));
        settle();
        const QStringList before = m_weekRequests;
        QVERIFY(await(m_storage->getCachedSchedule(QStringLiteral("%1_%2_0").arg(F, G))).has_value());
        // Watches deliver in the order they were made: once this later one has had its first
        // delivery, the holder has had its own, which only remembers, and the change below is a
        // change to it even on a slow machine.
        bool probed = false;
        auto probe =
            m_storage
                ->watchSettings({QStringLiteral("work_mode"), QStringLiteral("group_name"), QStringLiteral("teacher_name")})
                .listen([&](const QMap<QString, QString> &) { probed = true; });
        QVERIFY(spinUntil([&] { return probed; }));
        probe.cancel();

        const QString other = T("ИС-22");
        m_routes.stored["group_name"] = other.toStdString();
        await(m_storage->setSetting(QStringLiteral("group_name"), other));
        QVERIFY(spinUntil([&] {
            return settledOn(0) && m_weekRequests.contains(other + QStringLiteral("/-1")) &&
                   m_weekRequests.contains(other + QStringLiteral("/1")) && m_bloc->holdsWeek(1) && m_bloc->holdsWeek(-1);
        }));
        QVERIFY(m_weekRequests.contains(other + QStringLiteral("/0")));
        settle();
        QVERIFY(!await(m_storage->getCachedSchedule(QStringLiteral("%1_%2_0").arg(F, G))).has_value());
        QVERIFY(!before.contains(other + QStringLiteral("/0")));
        // An unrelated settings write reloads nothing.
        const qsizetype loads = m_weekRequests.count(other + QStringLiteral("/0"));
        await(m_storage->setSetting(QStringLiteral("cache_teacher_x"), QStringLiteral("{}")));
        settle();
        QCOMPARE(m_weekRequests.count(other + QStringLiteral("/0")), loads);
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
        m_bloc->add(ChangeDay{1}); // not shown yet: ignored
        QCOMPARE(m_states.size(), size_t(0));
        QVERIFY(recorded(QStringLiteral("schedule_day_changed")).isEmpty());
        ScheduleLoaded shown = shownWeek();
        shown.activeDayIndex = 2;
        m_bloc->put(shown);
        m_states.clear();
        m_bloc->add(ChangeDay{index});
        QCOMPARE(int(m_states.size()), emits);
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
        m_bloc->put(before);
        QVERIFY(m_bloc->showRestoredBanner());
        m_bloc->add(HideRestoredBanner{});
        QVERIFY(!m_bloc->showRestoredBanner());
        QCOMPARE(kindOf(m_bloc->state()), kindOf(before));
    }

    void syncCompletedAfterGoingOfflineEmitsNothing() {
        start();
        ScheduleLoaded shown = shownWeek();
        shown.isSyncing = false;
        shown.isOffline = true;
        m_bloc->put(shown);
        m_states.clear();
        m_bloc->add(ScheduleSyncCompleted{0});
        QCOMPARE(m_states.size(), size_t(0));
    }

    // Closed while the database and the server still work for it: nothing more is emitted.
    void closeWithPendingAnswers() {
        configureStudent();
        start();
        m_bloc->add(LoadWeek{0, false});
        m_bloc->add(ChangeWeekOffset{1});
        const std::size_t seen = m_states.size();
        m_bloc->close();
        m_net->set(false);
        settle();
        QCOMPARE(m_states.size(), seen);
    }
};

QTEST_GUILESS_MAIN(TstScheduleBloc)
#include "tst_schedule_bloc.moc"
