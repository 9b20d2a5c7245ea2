// The state-holder observer, the route observer and the time-to-useful-content tracker, each
// recording through the real repository into a real analytics file, with a clock the test moves.
#include <QtTest>

#include <qcoro/qcorotimer.h>

#include <stdexcept>
#include <string_view>
#include <variant>

#include "analytics_test_support.h"
#include "error/exceptions.h"
#include "log_capture.h"
#include "presentation/analytics/utils/analytics_bloc_observer.h"
#include "presentation/analytics/utils/analytics_router_observer.h"
#include "presentation/analytics/utils/ttuc_tracker.h"
#include "state/bloc.h"
#include "state/cubit.h"
#include "utils/detach.h"

using namespace pylo::hub;
using analytics_test::Bench;
using analytics_test::Json;
using analytics_test::ManualClock;
using analytics_test::props;
using analytics_test::text;
using pylo::test::await;

// The observer is installed for the whole process, so each test that installs one relies on
// cleanup() to take it away again.
class TstAnalyticsObservers : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void eventsAndErrorsAreRecordedByClassName();
    void spinnerTiming_data();
    void spinnerTiming();
    void holdersOfOneClassShareTheirTiming();
    void cubitsRecordOnlyTheirErrors();
    void aHolderBuiltBeforeTheObserverIsNotObserved();
    void routeChangesRecordViewsAndDurations();
    void replacingAndPoppingTheLastRoute();
    void ttucMarksOncePerProcess();
    void ttucColdStartAndEmptyWeek();
    void aFailingRecordingStillTakesTheMark_data();
    void aFailingRecordingStillTakesTheMark();
};

namespace test_holders {

struct LoadWeek {
    bool operator==(const LoadWeek &) const = default;
};
// `failed` decides the state that follows; when it is set, `note` is not used.
struct WeekArrived {
    QString note;
    bool failed = false;
    bool operator==(const WeekArrived &) const = default;
};
struct Explode {
    bool operator==(const Explode &) const = default;
};
using ScheduleEvent = std::variant<LoadWeek, WeekArrived, Explode>;

struct ScheduleInitial {
    bool operator==(const ScheduleInitial &) const = default;
};
struct ScheduleLoading {
    // Raised on each load, so two loading states of one holder are never equal.
    int attempt = 0;
    bool operator==(const ScheduleLoading &) const = default;
    QString textForm() const { return QStringLiteral("ScheduleLoading(attempt: %1)").arg(attempt); }
};
struct ScheduleLoaded {
    QString note;
    bool operator==(const ScheduleLoaded &) const = default;
    // The note becomes part of the state's text. That lets a test put a chosen word into the text
    // of a state that loaded normally.
    QString textForm() const { return QStringLiteral("ScheduleLoaded(note: %1)").arg(note); }
};
struct ScheduleError {
    bool operator==(const ScheduleError &) const = default;
};
using ScheduleState = std::variant<ScheduleInitial, ScheduleLoading, ScheduleLoaded, ScheduleError>;

// Shaped like the timetable's holder: loading, then loaded or failed.
class ScheduleBloc : public pylo::core::Bloc<ScheduleEvent, ScheduleState> {
    Q_OBJECT
public:
    // The initial state can be given, so a test can start a holder in a loading state that no
    // transition led to.
    explicit ScheduleBloc(ScheduleState initial = ScheduleInitial{}) : Bloc(std::move(initial)) {
        on<LoadWeek>(&ScheduleBloc::_onLoad);
        on<WeekArrived>(&ScheduleBloc::_onArrived);
        on<Explode>(&ScheduleBloc::_onExplode);
    }

private:
    int m_attempts = 0;
    // The load ends at once and leaves the holder in its loading state. The test ends the loading
    // itself by adding WeekArrived, and so decides how long it lasted on the clock.
    QCoro::Task<> _onLoad(LoadWeek, pylo::core::Emitter<ScheduleState> emitter) {
        emitter(ScheduleLoading{++m_attempts});
        co_return;
    }
    QCoro::Task<> _onArrived(WeekArrived e, pylo::core::Emitter<ScheduleState> emitter) {
        if (e.failed)
            emitter(ScheduleError{});
        else
            emitter(ScheduleLoaded{e.note});
        co_return;
    }
    // The co_return after the throw is never reached, but it makes this function a coroutine.
    // Without it the exception would leave the call directly instead of being held in the returned
    // task.
    QCoro::Task<> _onExplode(Explode, pylo::core::Emitter<ScheduleState>) {
        throw pylo::core::HttpProtocolError(QStringLiteral("garbled"));
        co_return;
    }
};

// Has no events: its state changes by direct calls, which leaves errors as the only thing for the
// observer to record.
class CounterCubit : public pylo::core::Cubit<int> {
    Q_OBJECT
public:
    CounterCubit() : Cubit(0) {}
    void increment() { emitState(state() + 1); }
    // Reports an error without throwing, so the caller carries on.
    void fail() { addError(std::make_exception_ptr(std::runtime_error("broken"))); }
};

} // namespace test_holders

using test_holders::ScheduleBloc;

namespace {

// Observes holders built while it lives; what they record ends up in the bench's file.
struct Observed {
    // Members are built in the order they are declared. The repository comes from the bench, and
    // the observer needs both the repository and the clock, so this order has to stay.
    Bench bench;
    ManualClock clock;
    std::shared_ptr<AnalyticsRepositoryImpl> repo = bench.repository();
    std::shared_ptr<AnalyticsBlocObserver> observer = std::make_shared<AnalyticsBlocObserver>(repo, clock.function());
    // Holders have to be created after this object: one built earlier is not observed, even if its
    // events are added later.
    Observed() { pylo::core::StateHolderBase::installObserver(observer); }
    // Lets the holders' handlers run and the recordings reach the file.
    QList<AnalyticsEvent> rows() {
        // The order matters: first the pending handlers run and hand over their recordings, then
        // the flush writes them, then the file is read. Reading sooner could miss rows.
        pylo::test::drainEvents();
        await(repo->flush());
        return bench.rows();
    }
    QStringList summary() {
        QStringList out;
        for (const auto &r : rows()) {
            Json p = props(r);
            // The device part differs from machine to machine, so it is dropped before the rows
            // are compared with fixed text.
            p.erase("device");
            out << r.name + QLatin1Char(' ') + text(p);
        }
        return out;
    }
};

QCoro::Task<> refuseAfterAWait() {
    // The wait suspends the coroutine, so the exception is thrown only after the caller has got
    // its task back.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("recording refused");
}

// Records nothing and fails every call, as no real repository does: at once, or (`late`) only
// after the recording has waited, when nobody is on the caller's stack any more.
class ThrowingRepository final : public AnalyticsRepository {
public:
    int calls = 0;
    bool late = false;
    QCoro::Task<> track(QString, Json) override { return refuse(); }
    QCoro::Task<> trackTiming(QString, std::chrono::microseconds, Json) override { return refuse(); }
    // Not a coroutine, as it uses no co_ keyword. With `late` unset the exception therefore passes
    // straight through track() to its caller and no task exists; with `late` set the caller gets a
    // task that fails afterwards.
    QCoro::Task<> refuse() {
        // Counted before the failure, so both kinds of refusal add to the number of calls.
        ++calls;
        if (!late)
            throw std::runtime_error("recording refused");
        return refuseAfterAWait();
    }
    QCoro::Task<> startSession() override { co_return; }
    QCoro::Task<AnalyticsConsent> getConsent() override { co_return AnalyticsConsent::granted; }
    QCoro::Task<> setConsent(AnalyticsConsent) override { co_return; }
};

} // namespace

// QtTest calls this after each test and each data row. Without it, holders of the next test would
// report to the observer of the one before.
void TstAnalyticsObservers::cleanup() { pylo::core::StateHolderBase::installObserver(nullptr); }

void TstAnalyticsObservers::eventsAndErrorsAreRecordedByClassName() {
    Observed o;
    auto bloc = std::make_shared<ScheduleBloc>();
    bloc->add(test_holders::LoadWeek{});
    // The event is recorded before its handler fails, so its row stands ahead of the error row.
    // Both rows use the bare class name, without a namespace.
    bloc->add(test_holders::Explode{});
    QCOMPARE(o.summary(), (QStringList{"bloc_event {\"bloc\":\"ScheduleBloc\",\"event\":\"LoadWeek\"}",
                                       "bloc_event {\"bloc\":\"ScheduleBloc\",\"event\":\"Explode\"}",
                                       "bloc_error {\"bloc\":\"ScheduleBloc\",\"error\":\"HttpProtocolError\"}"}));
    // summary() leaves the device part out, so its presence is checked here on the row itself.
    QVERIFY(props(o.rows().front()).contains("device"));
}

void TstAnalyticsObservers::spinnerTiming_data() {
    QTest::addColumn<bool>("startLoading"); // initial state is already a loading state when false
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("expected"); // the spinner row's props, "" for none
    QTest::newRow("loaded after 800 ms") << true << QStringLiteral("ok") << false
                                         << QStringLiteral("{\"result\":\"loaded\",\"duration_ms\":800}");
    QTest::newRow("error") << true << QString() << true << QStringLiteral("{\"result\":\"error\",\"duration_ms\":800}");
    // The result is judged by the state's text and not by its type: "ScheduleLoaded(note: Error
    // count 2)" contains Error, so a loaded state is recorded as an error.
    QTest::newRow("loaded text holding Error")
        << true << QStringLiteral("Error count 2") << false << QStringLiteral("{\"result\":\"error\",\"duration_ms\":800}");
    // The holder starts out loading, so no transition into that state was seen and there is no
    // moment to measure from.
    QTest::newRow("no entry before the first transition") << false << QStringLiteral("ok") << false << QString();
}

void TstAnalyticsObservers::spinnerTiming() {
    QFETCH(bool, startLoading);
    QFETCH(QString, note);
    QFETCH(bool, failed);
    QFETCH(QString, expected);
    Observed o;
    auto bloc =
        startLoading ? std::make_shared<ScheduleBloc>() : std::make_shared<ScheduleBloc>(test_holders::ScheduleLoading{});
    if (startLoading)
        bloc->add(test_holders::LoadWeek{});
    // Handlers run only when events are processed. Draining here stamps the start of loading at 0;
    // without it both transitions would happen at 800 and the duration would be 0.
    pylo::test::drainEvents();
    o.clock.advance(800);
    bloc->add(test_holders::WeekArrived{note, failed});
    QStringList spinners = o.summary().filter(QStringLiteral("spinner."));
    if (expected.isEmpty()) {
        QCOMPARE(spinners, QStringList());
        return;
    }
    QCOMPARE(spinners, QStringList{QStringLiteral("spinner.ScheduleBloc ") + expected});
    // Leaving a state that is not a loading one times nothing.
    o.clock.advance(500);
    // Goes from loaded or failed back to loading. The number of spinner rows stays at 1, since
    // only leaving a loading state adds one.
    bloc->add(test_holders::LoadWeek{});
    QCOMPARE(o.summary().filter(QStringLiteral("spinner.")).size(), 1);
}

void TstAnalyticsObservers::holdersOfOneClassShareTheirTiming() {
    Observed o;
    auto first = std::make_shared<ScheduleBloc>();
    auto second = std::make_shared<ScheduleBloc>();
    first->add(test_holders::LoadWeek{});
    pylo::test::drainEvents();
    o.clock.advance(300);
    // Timings are kept by class name. The first holder began at 0 and the second at 300, and the
    // second start replaces the first. The first holder's week arrives at 500, so 200 is recorded
    // and not 500.
    second->add(test_holders::LoadWeek{}); // the class's latest transition is now this one
    pylo::test::drainEvents();
    o.clock.advance(200);
    first->add(test_holders::WeekArrived{QStringLiteral("ok")});
    QCOMPARE(o.summary().filter(QStringLiteral("spinner.")),
             QStringList{QStringLiteral("spinner.ScheduleBloc {\"result\":\"loaded\",\"duration_ms\":200}")});
}

void TstAnalyticsObservers::cubitsRecordOnlyTheirErrors() {
    Observed o;
    auto cubit = std::make_shared<test_holders::CounterCubit>();
    // The two changes of state leave no row, so the error is the only line expected.
    cubit->increment();
    cubit->increment();
    cubit->fail();
    QCOMPARE(o.summary(), QStringList{QStringLiteral("bloc_error {\"bloc\":\"CounterCubit\",\"error\":\"runtime_error\"}")});
}

void TstAnalyticsObservers::aHolderBuiltBeforeTheObserverIsNotObserved() {
    // Built before the observer is installed, and the installation does not reach back to it. Both
    // holders get the same event, yet one row is recorded.
    auto early = std::make_shared<ScheduleBloc>();
    Observed o;
    early->add(test_holders::LoadWeek{});
    auto late = std::make_shared<ScheduleBloc>();
    late->add(test_holders::LoadWeek{});
    QCOMPARE(o.summary(), QStringList{QStringLiteral("bloc_event {\"bloc\":\"ScheduleBloc\",\"event\":\"LoadWeek\"}")});
}

void TstAnalyticsObservers::routeChangesRecordViewsAndDurations() {
    Observed o;
    AnalyticsRouterObserver router(o.repo, o.clock.function());
    const AnalyticsRoute a{QStringLiteral("/schedule"), QStringLiteral("PageRoute")};
    // A route without a name is recorded under its type, so this one appears as "DialogRoute".
    const AnalyticsRoute b{std::nullopt, QStringLiteral("DialogRoute")};
    router.didPush(a, std::nullopt);
    o.clock.advance(1500);
    // The new route comes first, the one beneath it second. The route being left gets its
    // duration, 1500, before the new one gets its view.
    router.didPush(b, a);
    o.clock.advance(250);
    // Popped at 1750, so the dialog lasted 1750 - 1500 = 250. The route underneath becomes current
    // again and is recorded as a new view.
    router.didPop(b, a);
    QCOMPARE(router.currentRoute(), std::optional<QString>(QStringLiteral("/schedule")));
    QCOMPARE(o.summary(), (QStringList{"screen_view {\"route\":\"/schedule\"}",
                                       "screen_duration {\"route\":\"/schedule\",\"duration_ms\":1500}",
                                       "screen_view {\"route\":\"DialogRoute\"}",
                                       "screen_duration {\"route\":\"DialogRoute\",\"duration_ms\":250}",
                                       "screen_view {\"route\":\"/schedule\"}"}));
}

void TstAnalyticsObservers::replacingAndPoppingTheLastRoute() {
    Observed o;
    AnalyticsRouterObserver router(o.repo, o.clock.function());
    const AnalyticsRoute login{QStringLiteral("/login"), QStringLiteral("PageRoute")};
    const AnalyticsRoute news{QStringLiteral("/news"), QStringLiteral("PageRoute")};
    router.didPush(login, std::nullopt);
    o.clock.advance(40);
    // Here too the new route comes first and the old one second. The login page lasted 40, and the
    // news page is timed from this moment.
    router.didReplace(news, login);
    o.clock.advance(60);
    // Popped at 100, which gives the news page 60. No route lies beneath, so no view follows and
    // the current route becomes empty.
    router.didPop(news, std::nullopt);
    QCOMPARE(router.currentRoute(), std::nullopt);
    o.clock.advance(60);
    router.didPop(news, std::nullopt); // nothing current: nothing to time
    QCOMPARE(o.summary(),
             (QStringList{"screen_view {\"route\":\"/login\"}", "screen_duration {\"route\":\"/login\",\"duration_ms\":40}",
                          "screen_view {\"route\":\"/news\"}", "screen_duration {\"route\":\"/news\",\"duration_ms\":60}"}));
}

void TstAnalyticsObservers::ttucMarksOncePerProcess() {
    Observed o;
    // Both durations count from the tracker's construction, when the clock stands at 0.
    TtucTracker ttuc(o.repo, o.clock.function());
    o.clock.advance(1234);
    ttuc.markScheduleReady(14, QStringLiteral("cache"));
    o.clock.advance(500);
    // The schedule is already marked, so this call adds no row and the first source and pair count
    // stand.
    ttuc.markScheduleReady(15, QStringLiteral("network")); // the network week after the cached one
    // 1234 + 500 = 1734: the news mark is measured from the same start and not from the schedule's
    // mark.
    ttuc.markNewsReady(20, QStringLiteral("network"));
    // A sign-out and a new sign-in later: the same process, no second marks.
    o.clock.advance(60000);
    ttuc.markScheduleReady(3, QStringLiteral("network"));
    ttuc.markNewsReady(20, QStringLiteral("cache"));
    QCOMPARE(o.summary(),
             (QStringList{
                 "ttuc_schedule_ready {\"source\":\"cache\",\"pair_count\":14,\"is_cold_start\":true,\"duration_ms\":1234}",
                 "ttuc_news_ready {\"source\":\"network\",\"item_count\":20,\"is_cold_start\":true,\"duration_ms\":1734}"}));
}

void TstAnalyticsObservers::ttucColdStartAndEmptyWeek() {
    Observed o;
    TtucTracker ttuc(o.repo, o.clock.function());
    QVERIFY(ttuc.isColdStart());
    // Cleared before the first mark, so the row says false. In the test above nothing clears it,
    // and both rows say true.
    ttuc.clearColdStart();
    o.clock.advance(90);
    // A week with no pairs still counts as ready and takes the mark. The news keeps a mark of its
    // own.
    ttuc.markScheduleReady(0, QStringLiteral("network"));
    QVERIFY(ttuc.scheduleMarked());
    QVERIFY(!ttuc.newsMarked());
    QCOMPARE(
        o.summary(),
        QStringList{
            "ttuc_schedule_ready {\"source\":\"network\",\"pair_count\":0,\"is_cold_start\":false,\"duration_ms\":90}"});
}

void TstAnalyticsObservers::aFailingRecordingStillTakesTheMark_data() {
    QTest::addColumn<bool>("late");
    QTest::newRow("refused at once") << false;
    QTest::newRow("refused after a wait") << true;
}

void TstAnalyticsObservers::aFailingRecordingStillTakesTheMark() {
    QFETCH(bool, late);
    auto repo = std::make_shared<ThrowingRepository>();
    repo->late = late;
    pylo::test::LogCapture log;
    int reported = 0;
    // Counts the failures that nobody handled. The sink refers to a local variable, so it is
    // replaced at the end, before that variable goes away.
    pylo::core::setUnhandledErrorSink([&](std::exception_ptr) { ++reported; });
    TtucTracker ttuc(repo);
    ttuc.markScheduleReady(5, QStringLiteral("cache"));
    // The first call took the mark although its recording failed, so this one never reaches the
    // repository. Three calls to the tracker give two to the repository.
    ttuc.markScheduleReady(5, QStringLiteral("cache"));
    ttuc.markNewsReady(1, QStringLiteral("cache"));
    QCOMPARE(repo->calls, 2);
    QVERIFY(ttuc.scheduleMarked());
    // In the late case the line is logged only after the wait, so the check repeats while events
    // are processed. The count of 1 also shows that the second schedule call logged nothing.
    QTRY_COMPARE(log.count(QStringLiteral("PYLO_HUB_ANALYTICS: ttuc_schedule_ready not recorded: recording refused")), 1);
    QTRY_COMPARE(log.count(QStringLiteral("PYLO_HUB_ANALYTICS: ttuc_news_ready not recorded: recording refused")), 1);

    // The observers swallow a failing repository the same way.
    pylo::core::StateHolderBase::installObserver(std::make_shared<AnalyticsBlocObserver>(repo));
    auto bloc = std::make_shared<ScheduleBloc>();
    bloc->add(test_holders::LoadWeek{});
    AnalyticsRouterObserver router(repo);
    router.didPush(AnalyticsRoute{QStringLiteral("/news"), QStringLiteral("PageRoute")}, std::nullopt);
    QCOMPARE(router.currentRoute(), std::optional<QString>(QStringLiteral("/news")));
    QTRY_VERIFY(log.contains(QStringLiteral("PYLO_HUB_ANALYTICS: bloc_event not recorded: recording refused")));
    QTRY_VERIFY(log.contains(QStringLiteral("PYLO_HUB_ANALYTICS: screen_view not recorded: recording refused")));
    // Waits until no background recording is left. Only then is the sink taken away, so a late
    // failure would still have been counted.
    QTRY_COMPARE(pylo::core::detachedWorkInFlight(), 0);
    pylo::core::setUnhandledErrorSink({});
    // A recording's failure is the recording's own: it is no crash.
    QCOMPARE(reported, 0);
}

QTEST_GUILESS_MAIN(TstAnalyticsObservers)
#include "tst_analytics_observers.moc"
