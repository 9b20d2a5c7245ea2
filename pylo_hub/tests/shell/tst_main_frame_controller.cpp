// The main-tab frame's logic without its view: the layout for a window width, the schedule's
// keyboard steps and their 120 ms window, tab usage records, the connectivity messages, the
// consent question, and what the frame does with its holders as it comes and goes.
#include <QSignalSpy>
#include <QtTest>

#include "frame_test_support.h"
#include "presentation/news/bloc/news_bloc.h"
#include "presentation/shell/view/main_frame_controller.h"
#include "presentation/widgets/search_focus_registry.h"
#include "test_await.h"

using pylo::hub::AnalyticsConsent;
using pylo::hub::MainFrameController;
using Layout = pylo::hub::MainFrameController::NavigationLayout;

// Drives the controller alone, with fakes around it and a clock that moves only when a test moves
// it. Frame builds the holders under an event log, open() creates the controller and gives it a
// width, and the tests then call it as the view would, with handleKey(), selectTab(),
// setWindowWidth() and frameShown(). Results are read from the log, the fake navigation, the
// analytics records and the controller's signals. Schedule and news events can be read straight
// after a call, whereas analytics, connectivity and consent pass through the event loop and have
// to be awaited or drained. Resetting the controller plays the frame's closing.
Q_DECLARE_METATYPE(Layout)
Q_DECLARE_METATYPE(pylo::hub::AnalyticsConsent)

namespace {

// The controller with its surroundings, but without a view or a theme holder. The fakes are shared
// pointers kept here, so a test can still read them after it has reset the controller.
struct Frame {
    std::shared_ptr<frame_test::EventLog> log = std::make_shared<frame_test::EventLog>();
    std::shared_ptr<auth_test::FakeAuthRepository> authRepo = std::make_shared<auth_test::FakeAuthRepository>();
    std::shared_ptr<pylo::hub::AuthBloc> auth;
    std::shared_ptr<frame_test::PlacedSchedule> schedule;
    std::shared_ptr<pylo::hub::NewsBloc> news;
    std::shared_ptr<frame_test::ManualNetworkInfo> network = std::make_shared<frame_test::ManualNetworkInfo>();
    std::shared_ptr<frame_test::ConsentAnalytics> analytics = std::make_shared<frame_test::ConsentAnalytics>();
    std::shared_ptr<frame_test::RecordingNavigation> navigation = std::make_shared<frame_test::RecordingNavigation>();
    pylo::hub::SearchFocusRegistry search;
    // The one source of time for both clocks handed to the controller. It starts well above zero,
    // and tests add to it or work relative to it.
    qint64 nowMs = 1'000'000;
    std::unique_ptr<MainFrameController> controller;

    // Here the auth holder is made under the observer too, so its events go to the same log.
    // scheduleEvents() and newsEvents() pick out a single holder by name.
    Frame() {
        pylo::core::StateHolderBase::installObserver(log);
        auth = frame_test::authBlocOver(authRepo);
        schedule = std::make_shared<frame_test::PlacedSchedule>();
        news = frame_test::quietNewsBloc();
        pylo::core::StateHolderBase::installObserver(nullptr);
    }
    // The controller goes first, since its clocks capture this struct and it points at the search
    // registry. Only then are pending network and repository answers released, and auth is closed
    // last.
    ~Frame() {
        controller.reset();
        frame_test::ManualNetworkInfo::settle(network);
        authRepo->answerUnanswered();
        auth->close();
    }
    // States that should hold at the start have to be set before this call, because creating the
    // controller may already send the first load. The default of 480 px gives the bottom bar.
    void open(qreal width = 480) {
        MainFrameController::Dependencies d;
        d.authBloc = auth;
        d.scheduleBloc = schedule;
        d.newsBloc = news;
        d.networkInfo = network;
        d.analytics = analytics;
        d.navigation = navigation;
        d.searchRegistry = &search;
        // The first clock gives milliseconds and the second microseconds, both from nowMs. Adding
        // 1500 to nowMs therefore shows up in a tab's duration as 1'500'000.
        d.clocks = {[this] { return nowMs; }, [this] { return std::chrono::microseconds(nowMs * 1000); }};
        controller = std::make_unique<MainFrameController>(std::move(d));
        controller->setWindowWidth(width);
    }
    // Takes one of two ways to the same signed-in state: a login with a name and password, or the
    // check that restores a session. The consent question treats them differently once the frame
    // is open.
    void signIn(bool newLogin) {
        if (newLogin) {
            authRepo->presetLogins.emplace_back(
                pylo::core::Right(pylo::hub::AuthResult{QStringLiteral("a"), {}, frame_test::person()}));
            auth->login(QStringLiteral("bob"), QStringLiteral("secret"));
        } else {
            authRepo->presetChecks.emplace_back(pylo::core::Right(frame_test::person()));
            auth->checkSession();
        }
        // Satisfied at once if the session was authenticated before the call, so a test that signs
        // in twice has to drain the events itself.
        QVERIFY(pylo::test::spinUntil([&] { return auth->authenticated(); }));
    }
    // Includes the load sent when the schedule tab is first shown, so tests count from one or take
    // that entry off.
    QStringList scheduleEvents() const { return log->of(QStringLiteral("ScheduleBloc")); }
    QStringList newsEvents() const { return log->of(QStringLiteral("NewsBloc")); }
};

// The frame's first request to its schedule holder, in the holder's text form.
const QString kFirstLoad = QStringLiteral("LoadWeek(weekOffset: 0, isNavigation: 0)");

// atMs counts from the moment the frame was opened, not from the press before it.
struct Press {
    qint64 atMs;
    Qt::Key key;
};

} // namespace

// Lets a whole list of presses travel through a data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(QList<Press>)

class TstMainFrameController : public QObject {
    Q_OBJECT

private slots:
    void layoutFollowsTheWindowWidth_data();
    void layoutFollowsTheWindowWidth();
    void arrowsStepTheScheduleOncePerWindow_data();
    void arrowsStepTheScheduleOncePerWindow();
    void aStepWhileLoadingStillStartsTheWindow();
    void keysOutsideTheScheduleTab_data();
    void keysOutsideTheScheduleTab();
    void searchAndBackKeys();
    void tabTapsRecordTimeAndViews();
    void failingAnalyticsChangesNothing();
    void eachHolderGetsItsFirstRequestOnce();
    void aTabShownByTheRouterIsFollowed();
    void connectivityMessages_data();
    void connectivityMessages();
    void aLateFirstAnswerAfterTheFrameWentIsDropped();
    void consentQuestion_data();
    void consentQuestion();
    void anUnansweredQuestionComesBackAtTheNextLogin();
    void aQuestionOpenWhenTheFrameGoesStoresNothing();
    void closingTheFrameRecordsTheLastTabThenClosesItsHolders();
};

// The row with 839.5 makes sure the width is compared as it is: rounded to 840 first, it would
// wrongly give a sidebar.
void TstMainFrameController::layoutFollowsTheWindowWidth_data() {
    QTest::addColumn<qreal>("width");
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<bool>("wide");
    QTest::newRow("400") << 400.0 << Layout::BottomBar << false;
    QTest::newRow("839") << 839.0 << Layout::BottomBar << false;
    QTest::newRow("839.5") << 839.5 << Layout::BottomBar << false;
    QTest::newRow("840") << 840.0 << Layout::CollapsedSidebar << true;
    QTest::newRow("1199") << 1199.0 << Layout::CollapsedSidebar << true;
    QTest::newRow("1200") << 1200.0 << Layout::ExpandedSidebar << true;
    QTest::newRow("2560") << 2560.0 << Layout::ExpandedSidebar << true;
}

void TstMainFrameController::layoutFollowsTheWindowWidth() {
    QFETCH(qreal, width);
    QFETCH(Layout, layout);
    QFETCH(bool, wide);
    QCOMPARE(MainFrameController::layoutFor(width), layout);
    Frame f;
    // Starts in the collapsed layout, so a row that stays there expects no signal and the other
    // rows expect one.
    f.open(1000);
    QSignalSpy changed(f.controller.get(), &MainFrameController::layoutChanged);
    f.controller->setWindowWidth(width);
    QCOMPARE(f.controller->layout(), layout);
    QCOMPARE(f.controller->isWide(), wide);
    // The signal stands for a change of layout and not of width: going from 1000 to 840 is silent,
    // while going from 1000 to 839 or 1200 is reported once.
    QCOMPARE(changed.size(), layout == Layout::CollapsedSidebar ? 0 : 1);
}

// Days run from 0 for Monday to 5 for Saturday. Below 840 px an arrow changes the day and goes
// over to the neighbouring week at either end, and from 840 px it always changes the week.
void TstMainFrameController::arrowsStepTheScheduleOncePerWindow_data() {
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("activeDay");
    QTest::addColumn<QList<Press>>("presses");
    QTest::addColumn<QStringList>("events");
    const auto day = [](int i) { return QStringLiteral("ChangeDay(index: %1)").arg(i); };
    const auto week = [](int d) { return QStringLiteral("ChangeWeekOffset(delta: %1)").arg(d); };
    // From day 1, the press at 0 gives day 2. Those at 50 and 119 are too early, and 120 is just
    // late enough for day 3. The one at 200 is 80 ms after that and is dropped, and 240 gives day
    // 4.
    QTest::newRow("holding right, narrow: one day per 120 ms")
        << 800.0 << 1 << QList<Press>{{0, Qt::Key_Right},   {50, Qt::Key_Right},  {119, Qt::Key_Right},
                                      {120, Qt::Key_Right}, {200, Qt::Key_Right}, {240, Qt::Key_Right}}
        << QStringList{day(2), day(3), day(4)};
    // The press at 150 comes 150 ms after the accepted one but only 50 ms after the ignored one.
    // It passes because time is counted from the accepted press; otherwise a held key could block
    // itself for good.
    QTest::newRow("an ignored press does not move the window")
        << 800.0 << 1 << QList<Press>{{0, Qt::Key_Right}, {100, Qt::Key_Right}, {150, Qt::Key_Right}}
        << QStringList{day(2), day(3)};
    QTest::newRow("right on Saturday goes to the next week")
        << 800.0 << 5 << QList<Press>{{0, Qt::Key_Right}} << QStringList{week(1)};
    QTest::newRow("left on Monday goes to the previous week")
        << 800.0 << 0 << QList<Press>{{0, Qt::Key_Left}} << QStringList{week(-1)};
    // Left from day 3 gives 2, left again gives 1, and right gives 2. 839 px is the widest whole
    // width at which arrows still move by days.
    QTest::newRow("left and right inside the week, narrow")
        << 839.0 << 3 << QList<Press>{{0, Qt::Key_Left}, {120, Qt::Key_Left}, {240, Qt::Key_Right}}
        << QStringList{day(2), day(1), day(2)};
    // The left arrow at 60 ms is dropped although the accepted press was a right arrow, so both
    // directions share one window. At 130 ms it has passed.
    QTest::newRow("wide: whole weeks from any day")
        << 840.0 << 2 << QList<Press>{{0, Qt::Key_Right}, {60, Qt::Key_Left}, {130, Qt::Key_Left}}
        << QStringList{week(1), week(-1)};
    // In the wide layout Saturday is no special case: one press gives one step of a week and no
    // extra change of day.
    QTest::newRow("wide, Saturday: still one week")
        << 1280.0 << 5 << QList<Press>{{0, Qt::Key_Right}} << QStringList{week(1)};
}

void TstMainFrameController::arrowsStepTheScheduleOncePerWindow() {
    QFETCH(qreal, width);
    QFETCH(int, activeDay);
    QFETCH(QList<Press>, presses);
    QFETCH(QStringList, events);
    Frame f;
    // Each expected day follows from the one before it, so the fake schedule has to carry its
    // active day forward as it handles the events.
    f.schedule->put(frame_test::loadedWeek(activeDay));
    f.open(width);
    const qint64 start = f.nowMs;
    for (const Press &p : presses) {
        f.nowMs = start + p.atMs;
        // A press that comes too early still returns true. The key belongs to the schedule even
        // when nothing is sent, and must not go on to something else.
        QVERIFY(f.controller->handleKey(p.key, Qt::NoModifier));
    }
    QStringList sent = f.scheduleEvents();
    // takeFirst() both checks the opening load and removes it, which leaves the events caused by
    // the keys.
    QCOMPARE(sent.takeFirst(), kFirstLoad);
    QCOMPARE(sent, events);
}

// The time window starts with the press itself and not with a step being sent, so a press during
// loading counts although there is no day to step from.
void TstMainFrameController::aStepWhileLoadingStillStartsTheWindow() {
    Frame f;
    f.schedule->put(pylo::hub::ScheduleLoading{});
    f.open(800);
    QVERIFY(f.controller->handleKey(Qt::Key_Right, Qt::NoModifier));
    f.schedule->put(frame_test::loadedWeek(2));
    f.nowMs += 60; // the week is on screen, but the step while it loaded holds this one back
    f.controller->handleKey(Qt::Key_Right, Qt::NoModifier);
    // The one entry is the opening load. Neither the press during loading nor the one 60 ms later
    // has sent anything.
    QCOMPARE(f.scheduleEvents().size(), 1);
    f.nowMs += 60;
    f.controller->handleKey(Qt::Key_Right, Qt::NoModifier);
    // Now 120 ms after the press during loading, so the step passes and moves from day 2 to 3.
    // This also shows that the dropped press at 60 ms did not start the window again.
    QCOMPARE(f.scheduleEvents().last(), QStringLiteral("ChangeDay(index: 3)"));
}

void TstMainFrameController::keysOutsideTheScheduleTab_data() {
    QTest::addColumn<int>("tab");
    QTest::newRow("news") << int(MainFrameController::NewsTab);
    QTest::newRow("menu") << int(MainFrameController::MenuTab);
}

void TstMainFrameController::keysOutsideTheScheduleTab() {
    QFETCH(int, tab);
    Frame f;
    f.schedule->put(frame_test::loadedWeek(2));
    f.open(800);
    f.controller->selectTab(tab);
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_F5}) {
        // Far more than the 120 ms window, so a refused arrow can be due only to the tab.
        f.nowMs += 500;
        // False leaves the key to whatever else may want it, such as a page that uses the arrows
        // itself.
        QVERIFY(!f.controller->handleKey(key, Qt::NoModifier));
    }
    // Still just the opening load, so none of the three keys reached the schedule from another
    // tab.
    QCOMPARE(f.scheduleEvents(), QStringList{kFirstLoad});
    // Back on the schedule, F5 asks for a refresh.
    f.controller->selectTab(MainFrameController::ScheduleTab);
    QVERIFY(f.controller->handleKey(Qt::Key_F5, Qt::NoModifier));
    QCOMPARE(f.scheduleEvents().last(), QStringLiteral("RefreshSchedule()"));
}

// Unlike the arrows and F5, these two keys do not depend on the tab. They depend on whether a page
// has registered a search and whether there is a page to go back to.
void TstMainFrameController::searchAndBackKeys() {
    Frame f;
    f.open(1280);
    // Nothing registered: Ctrl+F does nothing; a plain F is not the shortcut.
    QVERIFY(!f.controller->handleKey(Qt::Key_F, Qt::ControlModifier));
    QObject page;
    int searches = 0;
    f.search.registerCallback(&page, [&] { ++searches; });
    QVERIFY(!f.controller->handleKey(Qt::Key_F, Qt::NoModifier));
    QVERIFY(f.controller->handleKey(Qt::Key_F, Qt::ControlModifier));
    // Ctrl+F must work from the menu as well, which brings the count of searches to 2.
    f.controller->selectTab(MainFrameController::MenuTab);
    QVERIFY(f.controller->handleKey(Qt::Key_F, Qt::ControlModifier));
    QCOMPARE(searches, 2);

    // With nothing to pop, Escape is handed back as not handled and the navigation is not asked to
    // pop.
    QVERIFY(!f.controller->handleKey(Qt::Key_Escape, Qt::NoModifier));
    QCOMPARE(f.navigation->pops, 0);
    f.navigation->poppable = true;
    QVERIFY(f.controller->handleKey(Qt::Key_Escape, Qt::NoModifier));
    QCOMPARE(f.navigation->pops, 1);
}

// A change of tab makes two records, the time spent on the tab being left and then the view of the
// new one. Two real changes therefore give four records, and taps that change nothing give none.
void TstMainFrameController::tabTapsRecordTimeAndViews() {
    Frame f;
    f.open(1280);
    f.nowMs += 1500;
    f.controller->selectTab(MainFrameController::ScheduleTab); // already shown
    QVERIFY(pylo::test::spinUntil([] { return true; }));
    QVERIFY(f.analytics->events.empty());
    QVERIFY(f.navigation->switches.empty());

    f.controller->selectTab(MainFrameController::MenuTab);
    QCOMPARE(f.controller->currentIndex(), 2);
    // Made narrow between the two taps: is_wide in a record has to describe the window at the
    // moment of the tap, so the first view says true and the second false.
    f.controller->setWindowWidth(800);
    f.nowMs += 700;
    f.controller->selectTab(MainFrameController::NewsTab);
    f.nowMs += 250;
    f.controller->selectTab(MainFrameController::NewsTab);
    // An index outside the three tabs is ignored and reaches neither the navigation nor the
    // analytics.
    f.controller->selectTab(7); // no such tab

    QCOMPARE(f.navigation->switches, (std::vector<int>{2, 1}));
    QTRY_COMPARE(f.analytics->events.size(), std::size_t(4));
    const auto &e = f.analytics->events;
    QCOMPARE(e[0].text(), QStringLiteral(R"(tab_duration {"tab_index":0})"));
    // The 1500 ms since opening, in microseconds. The tap on the tab already shown came after them
    // and must not have started the count again.
    QCOMPARE(e[0].durationUs, std::optional<qint64>(1'500'000));
    QCOMPARE(e[1].text(), QStringLiteral(R"(tab_view {"tab_index":2,"source":"tap","is_wide":true})"));
    QCOMPARE(e[2].text(), QStringLiteral(R"(tab_duration {"tab_index":2})"));
    // 700 ms on the menu. The later 250 ms on the news tab are in no record, because that tab has
    // not been left.
    QCOMPARE(e[2].durationUs, std::optional<qint64>(700'000));
    QCOMPARE(e[3].text(), QStringLiteral(R"(tab_view {"tab_index":1,"source":"tap","is_wide":false})"));
}

// Recording is a side matter: when it fails, tabs must still switch and the connection's messages
// must still appear.
void TstMainFrameController::failingAnalyticsChangesNothing() {
    Frame f;
    f.analytics->failing = true;
    f.open(800);
    QSignalSpy toasts(f.controller.get(), &MainFrameController::connectivityToastRequested);
    f.controller->selectTab(MainFrameController::NewsTab);
    f.controller->selectTab(MainFrameController::MenuTab);
    QCOMPARE(f.navigation->switches, (std::vector<int>{1, 2}));
    QCOMPARE(f.controller->currentIndex(), 2);
    // Sent without a first answer, so a value from the stream alone is enough to go offline and
    // show the message.
    f.network->status.add(false);
    QTRY_COMPARE(toasts.size(), 1);
    QVERIFY(!f.controller->isOnline());
}

// A holder is asked to load when its tab is first shown, and not again on later visits, so going
// back and forth costs no requests.
void TstMainFrameController::eachHolderGetsItsFirstRequestOnce() {
    Frame f;
    f.open(800);
    QCOMPARE(f.scheduleEvents(), QStringList{kFirstLoad});
    QVERIFY(f.newsEvents().isEmpty()); // the news tab was not shown yet
    f.controller->selectTab(MainFrameController::NewsTab);
    f.controller->selectTab(MainFrameController::ScheduleTab);
    f.controller->selectTab(MainFrameController::NewsTab);
    // The news tab was shown twice, yet there is one load.
    QCOMPARE(f.newsEvents(), QStringList{QStringLiteral("LoadNewsList(limit: 20, offset: 0)")});
    QCOMPARE(f.scheduleEvents().size(), 1);
}

void TstMainFrameController::aTabShownByTheRouterIsFollowed() {
    Frame f;
    // Set before open(), because the controller takes its starting tab from the navigation.
    f.navigation->index = MainFrameController::MenuTab; // a deep link opened the menu first
    f.open(800);
    QCOMPARE(f.controller->currentIndex(), 2);
    // The schedule has not been shown yet, so it has not been asked for anything, although it is
    // the first tab.
    QVERIFY(f.scheduleEvents().isEmpty());
    QSignalSpy changed(f.controller.get(), &MainFrameController::currentIndexChanged);
    f.navigation->index = 0;
    // The index is changed before the change is announced, so the controller finds the same tab
    // whichever of the two it reads.
    f.navigation->changes.add(0);
    QTRY_COMPARE(f.controller->currentIndex(), 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.scheduleEvents().size(), 1);
    // A switch the frame did not make records nothing.
    QVERIFY(f.analytics->events.empty());
}

// A toast is written as text, kind and milliseconds, joined with slashes, the same form the test
// builds from the signal's arguments. The recorded column is compared apart from it, because a
// value can be recorded without being shown.
void TstMainFrameController::connectivityMessages_data() {
    QTest::addColumn<bool>("firstAnswer");
    QTest::addColumn<QList<bool>>("stream");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<QStringList>("recorded");
    const QString off = QStringLiteral("Отсутствует подключение к сети. Работа в автономном режиме./Offline/5000");
    const QString on = QStringLiteral("Соединение восстановлено. Данные синхронизированы./Online/3000");
    const QString toOff = QStringLiteral(R"({"to_online":false})");
    const QString toOn = QStringLiteral(R"({"to_online":true})");
    QTest::newRow("offline, then back") << true << QList<bool>{false, true} << QStringList{off, on}
                                        << QStringList{toOff, toOn};
    // The first answer sets the state without a message or a record, even when it says offline.
    QTest::newRow("a first answer of offline is silent") << false << QList<bool>{} << QStringList{} << QStringList{};
    QTest::newRow("offline at start, then online") << false << QList<bool>{true} << QStringList{on} << QStringList{toOn};
    // Five values hold three changes: offline, online, offline. The second false and the second
    // true are dropped before they are shown or recorded.
    QTest::newRow("repeated values count once") << true << QList<bool>{false, false, true, true, false}
                                                << QStringList{off, on, off} << QStringList{toOff, toOn, toOff};
    // The first value of the stream is recorded even if it agrees with the first answer. The
    // message about a restored connection, though, needs an offline state before it.
    QTest::newRow("online while online: recorded, not shown")
        << true << QList<bool>{true} << QStringList{} << QStringList{toOn};
}

void TstMainFrameController::connectivityMessages() {
    QFETCH(bool, firstAnswer);
    QFETCH(QList<bool>, stream);
    QFETCH(QStringList, toasts);
    QFETCH(QStringList, recorded);
    Frame f;
    f.open(800);
    QSignalSpy shown(f.controller.get(), &MainFrameController::connectivityToastRequested);
    QSignalSpy onlineChanged(f.controller.get(), &MainFrameController::onlineChanged);
    f.network->answer(firstAnswer);
    QTRY_COMPARE(f.controller->isOnline(), firstAnswer);
    // Checked before the stream starts, so a message caused by the first answer cannot be mistaken
    // for one of the later ones.
    QCOMPARE(shown.size(), 0);
    for (bool v : stream) {
        // The events are drained after each value, so the controller sees the values one by one
        // and the order of the messages is fixed.
        f.network->status.add(v);
        // One at a time, as a monitor reports them.
        pylo::test::drainEvents();
    }
    // Awaited first because the records arrive last. By then the signals counted below have been
    // sent.
    QTRY_COMPARE(f.analytics->named(QStringLiteral("connectivity_changed")), recorded);
    QStringList seen;
    for (const auto &args : shown)
        seen << QStringLiteral("%1/%2/%3")
                    .arg(args[0].toString(),
                         QString::fromLatin1(
                             QMetaEnum::fromType<pylo::hub::SnackBarHost::Kind>().valueToKey(args[1].toInt())))
                    .arg(args[2].toInt());
    QCOMPARE(seen, toasts);
    if (!stream.isEmpty())
        QCOMPARE(f.controller->isOnline(), stream.last());
}

// The controller asked for the state when it was opened and gets the answer after it is gone. That
// answer, and a later value of the stream, must not reach the destroyed object.
void TstMainFrameController::aLateFirstAnswerAfterTheFrameWentIsDropped() {
    Frame f;
    f.open(800);
    f.controller.reset();
    f.network->answer(false);
    f.network->status.add(false);
    pylo::test::drainEvents();
    QCOMPARE(f.analytics->named(QStringLiteral("connectivity_changed")), QStringList{});
}

// The answer column is used only in rows where the question is asked. Closing it without a choice
// stores nothing, which keeps the consent unknown.
void TstMainFrameController::consentQuestion_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<AnalyticsConsent>("storedBefore");
    QTest::addColumn<int>("answer"); // 1 allow, 0 decline, -1 closed without a choice
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QList<AnalyticsConsent>>("stored");
    using C = AnalyticsConsent;
    QTest::newRow("unknown, allowed") << true << C::unknown << 1 << true << QList<C>{C::granted};
    QTest::newRow("unknown, declined") << true << C::unknown << 0 << true << QList<C>{C::denied};
    QTest::newRow("unknown, no answer") << true << C::unknown << -1 << true << QList<C>{};
    QTest::newRow("already granted") << true << C::granted << 1 << false << QList<C>{};
    QTest::newRow("already denied") << true << C::denied << 1 << false << QList<C>{};
    QTest::newRow("signed out") << false << C::unknown << 1 << false << QList<C>{};
}

void TstMainFrameController::consentQuestion() {
    QFETCH(bool, signedIn);
    QFETCH(AnalyticsConsent, storedBefore);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QList<AnalyticsConsent>, stored);
    Frame f;
    // Set before signing in and opening, so the check that follows the first frame reads this
    // value.
    f.analytics->consent = storedBefore;
    if (signedIn)
        f.signIn(false);
    f.open(1280);
    auto *question = f.controller->consentQuestion();
    f.controller->frameShown();
    // The second call must not start another check, which shows in the number of reads at the end.
    f.controller->frameShown(); // once per frame
    if (asked) {
        QTRY_VERIFY(question->isOpen());
        if (answer == 1)
            question->allow();
        else if (answer == 0)
            question->decline();
        else
            question->dismiss();
    }
    pylo::test::drainEvents();
    QVERIFY(!question->isOpen());
    // One read for a signed-in user, whatever was stored, and none when signed out: the session is
    // looked at before the consent.
    QCOMPARE(f.analytics->consentReads, signedIn ? 1 : 0);
    QCOMPARE(QList<AnalyticsConsent>(f.analytics->stored.begin(), f.analytics->stored.end()), stored);
}

// Follows one frame through several sessions: a question left open during a new login, one closed
// without an answer, one allowed at the next login, and a check whose read fails.
void TstMainFrameController::anUnansweredQuestionComesBackAtTheNextLogin() {
    Frame f;
    f.analytics->consent = AnalyticsConsent::unknown;
    f.signIn(false);
    f.open(1280);
    auto *question = f.controller->consentQuestion();
    f.controller->frameShown();
    QTRY_VERIFY(question->isOpen());
    // A new login while it is open puts no second question.
    f.signIn(true);
    // signIn() may have returned at once, because the session was authenticated already. Draining
    // lets the new login take full effect before the reads are counted.
    pylo::test::drainEvents();
    // Still the read from the first check: while the question is open a login does not even look
    // the consent up again.
    QCOMPARE(f.analytics->consentReads, 1);
    question->dismiss();
    pylo::test::drainEvents();
    QVERIFY(f.analytics->stored.empty());
    // A restored session is no new login; the next sign-in asks again.
    f.authRepo->presetLogouts.emplace_back(pylo::core::Right(pylo::core::Unit{}));
    f.auth->logout();
    // Waits until the logout has ended as well as the session, so the following login starts from
    // a settled state and counts as a new one.
    QVERIFY(pylo::test::spinUntil([&] { return !f.auth->authenticated() && !f.auth->loading(); }));
    f.signIn(true);
    // The dismissal stored nothing, so the consent is still unknown and the login brings the same
    // question object back.
    QTRY_VERIFY(question->isOpen());
    question->allow();
    QTRY_COMPARE(f.analytics->stored.size(), std::size_t(1));
    QCOMPARE(f.analytics->stored[0], AnalyticsConsent::granted);
    // A failing read ends the check quietly.
    f.analytics->consent = AnalyticsConsent::unknown;
    // The login would lead to a question as before, so only the failing read can keep it closed.
    f.analytics->consentReadFails = true;
    f.authRepo->presetLogouts.emplace_back(pylo::core::Right(pylo::core::Unit{}));
    f.auth->logout();
    QVERIFY(pylo::test::spinUntil([&] { return !f.auth->authenticated() && !f.auth->loading(); }));
    f.signIn(true);
    pylo::test::drainEvents();
    QVERIFY(!question->isOpen());
}

// Closing the frame is not an answer. If it counted as declining, the user would not be asked
// again at the next login.
void TstMainFrameController::aQuestionOpenWhenTheFrameGoesStoresNothing() {
    Frame f;
    f.analytics->consent = AnalyticsConsent::unknown;
    f.signIn(false);
    f.open(1280);
    f.controller->frameShown();
    QTRY_VERIFY(f.controller->consentQuestion()->isOpen());
    f.controller.reset();
    pylo::test::drainEvents();
    QVERIFY(f.analytics->stored.empty());
}

// The tab being shown has no later tap to end it, so its time has to be recorded as the frame
// closes.
void TstMainFrameController::closingTheFrameRecordsTheLastTabThenClosesItsHolders() {
    Frame f;
    f.open(800);
    f.controller->selectTab(MainFrameController::NewsTab);
    f.nowMs += 420;
    f.controller.reset();
    // Compared without waiting: the frame owns the life of both holders and closes them before its
    // destruction is over.
    QVERIFY(f.schedule->isClosed());
    QVERIFY(f.news->isClosed());
    // Three records: the time on the schedule and the view of the news tab from the tap, then the
    // time on the news tab from closing. They are awaited, as they can arrive after the controller
    // has gone.
    QTRY_COMPARE(f.analytics->events.size(), std::size_t(3));
    QCOMPARE(f.analytics->events.back().text(), QStringLiteral(R"(tab_duration {"tab_index":1})"));
    // The 420 ms added after the tap, in microseconds.
    QCOMPARE(f.analytics->events.back().durationUs, std::optional<qint64>(420'000));
    // Connectivity after the frame went shows and records nothing.
    f.network->status.add(false);
    pylo::test::drainEvents();
    QCOMPARE(f.analytics->events.size(), std::size_t(3));
}

// Runs on a QCoreApplication, so these tests need no display. The controller must therefore stay
// usable without a window.
QTEST_GUILESS_MAIN(TstMainFrameController)
#include "tst_main_frame_controller.moc"
