// The router as the application drives it: over the real authentication holder (its repository
// answered by the test), through start-up, signing in, signing out and an expired session; the
// tab branches built on first visit and kept; push completing on pop; the route observer seeing
// the root stack's moves only; unknown locations logged and survived.
#include <QtTest>

#include <QPointer>

#include "auth_test_support.h"
#include "presentation/analytics/utils/analytics_router_observer.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/router/app_router.h"
#include "presentation/router/bloc_refresh_listenable.h"
#include "test_await.h"
#include "utils/detach.h"

using namespace pylo::hub;
using pylo::core::AuthFailure;
using pylo::core::Left;
using pylo::core::Right;
using pylo::core::ServerFailure;
using pylo::core::Unit;
using pylo::test::spinUntil;

namespace {

User person(int id, bool admin = false, bool developer = false) {
    User u;
    u.id = id;
    u.username = QStringLiteral("user%1").arg(id);
    u.name = u.username;
    u.isAdmin = admin;
    u.isDeveloper = developer;
    return u;
}

QString stateOf(const AuthBloc &bloc) { return bloc.stateName(); }

struct Fixture {
    std::shared_ptr<auth_test::FakeAuthRepository> repo = std::make_shared<auth_test::FakeAuthRepository>();
    std::shared_ptr<AuthBloc> bloc =
        std::make_shared<AuthBloc>(LoginUseCase(repo), LogoutUseCase(repo), CheckSessionUseCase(repo), repo);
    std::shared_ptr<auth_test::RecordingAnalytics> analytics = std::make_shared<auth_test::RecordingAnalytics>();
    QDateTime clock = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
    std::shared_ptr<AnalyticsRouterObserver> observer =
        std::make_shared<AnalyticsRouterObserver>(analytics, [this] { return clock; });
    std::unique_ptr<AppRouter> router = std::make_unique<AppRouter>(bloc, observer);

    ~Fixture() {
        router.reset();
        repo->answerUnanswered();
        bloc->close();
    }

    RouteStackModel &root() const { return *router->rootStack(); }
    RouteStackModel &branch(int i) const { return *router->branchStack(i); }
    QStringList rootLocations() const {
        QStringList out;
        for (RouteEntry *e : root().entries())
            out << (e->kind() == RouteEntry::Kind::shell ? QStringLiteral("[frame]") : e->location());
        return out;
    }
    QList<int> builtBranches() const {
        QList<int> out;
        for (int i = 0; i < 3; ++i)
            if (branch(i).count() > 0)
                out << i;
        return out;
    }
    bool waitFor(const char *state) const {
        return spinUntil([&] { return stateOf(*bloc) == QLatin1String(state); });
    }
    // Start-up ending in a restored session of `user`.
    bool restore(const User &user) {
        bloc->checkSession();
        repo->checkCalls.back()->answerWith(Right(user));
        return waitFor("Authenticated");
    }
    bool signOut() {
        bloc->logout();
        repo->logoutCalls.back()->answerWith(Right(Unit{}));
        return waitFor("Unauthenticated");
    }
};

} // namespace

class TstAppRouter : public QObject {
    Q_OBJECT

private slots:
    void startsOnTheScheduleBehindTheSplash();
    void startUpEnds_data();
    void startUpEnds();
    void signingInAtTheSignInPage();
    void aFailedSignInStaysOnTheSignInPage();
    void signingOutFromAPushedPage();
    void anExpiredSessionGoesToSignInFromAnywhere_data();
    void anExpiredSessionGoesToSignInFromAnywhere();
    void losingARoleLeavesItsPage();
    void aStateEqualToTheCurrentOneRunsNoRedirect();
    void theListenableStopsWhenDisposed();
    void branchesAreBuiltOnFirstVisitAndKept();
    void goingToATabKeepsTheFrame();
    void pushCompletesWithTheResultOfThePop();
    void pushEndingElsewhereAnswersNoEntry_data();
    void pushEndingElsewhereAnswersNoEntry();
    void aPageRemovedByGoCompletesEmpty();
    void popAtTheBottomDoesNothing();
    void aPageThatRefusesItsPopIsToldAndStays();
    void theObserverSeesTheRootStackOnly();
    void unknownLocationsAreLoggedAndSurvived();
    void pagePropertiesComeFromArgumentsAndRecipes();
    void aLaunchLocationOpensOnceSignedIn_data();
    void aLaunchLocationOpensOnceSignedIn();
};

void TstAppRouter::startsOnTheScheduleBehindTheSplash() {
    Fixture f;
    QCOMPARE(f.router->location(), QStringLiteral("/schedule"));
    QCOMPARE(f.rootLocations(), QStringList{"[frame]"});
    QVERIFY(f.router->shellShowsSplash());
    // No tab is shown behind the splash, so none is built.
    QCOMPARE(f.builtBranches(), QList<int>{});
    QVERIFY(!f.router->canPop());
    f.bloc->checkSession();
    QCOMPARE(stateOf(*f.bloc), QStringLiteral("AuthLoading"));
    QVERIFY(f.router->shellShowsSplash());
    QCOMPARE(f.builtBranches(), QList<int>{});
}

void TstAppRouter::startUpEnds_data() {
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QStringList>("root");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("frameKept");
    QTest::newRow("a stored session") << true << QStringList{"[frame]"} << "/schedule" << true;
    QTest::newRow("no stored session") << false << QStringList{"/login"} << "/login" << false;
}

void TstAppRouter::startUpEnds() {
    QFETCH(bool, restored);
    QFETCH(QStringList, root);
    QFETCH(QString, location);
    QFETCH(bool, frameKept);
    Fixture f;
    QPointer<RouteEntry> frame = f.root().top();
    QSignalSpy firstTab(f.router->branchStack(0), &QAbstractItemModel::rowsInserted);
    f.bloc->checkSession();
    if (restored)
        f.repo->checkCalls.back()->answerWith(Right(person(1)));
    else
        f.repo->checkCalls.back()->answerWith(Left(AuthFailure(QStringLiteral("no token"))));
    QVERIFY(f.waitFor(restored ? "Authenticated" : "Unauthenticated"));
    QCOMPARE(f.rootLocations(), root);
    QCOMPARE(f.router->location(), location);
    QVERIFY(!f.router->shellShowsSplash());
    // Signed in, the splash gives way to the frame in place; signed out, the frame goes.
    QCOMPARE(f.root().at(0) == frame.data(), frameKept);
    QCOMPARE(f.builtBranches(), restored ? QList<int>{0} : QList<int>{});
    // Signed out, the frame's tab is not built on the way to the sign-in page.
    QCOMPARE(firstTab.count(), restored ? 1 : 0);
}

void TstAppRouter::signingInAtTheSignInPage() {
    Fixture f;
    f.bloc->checkSession();
    f.repo->checkCalls.back()->answerWith(Left(AuthFailure(QStringLiteral("no token"))));
    QVERIFY(f.waitFor("Unauthenticated"));
    QPointer<RouteEntry> signIn = f.root().top();
    QSignalSpy moves(f.router.get(), &AppRouter::locationChanged);
    f.bloc->login(QStringLiteral("bob"), QStringLiteral("secret"));
    QCOMPARE(stateOf(*f.bloc), QStringLiteral("AuthLoading"));
    // The sign-in page stays while signing in; it is not the frame, so no splash.
    QCOMPARE(f.root().top(), signIn.data());
    QCOMPARE(moves.count(), 0);
    f.repo->loginCalls.back()->answerWith(Right(AuthResult{QStringLiteral("a"), {}, person(2)}));
    QVERIFY(f.waitFor("Authenticated"));
    QCOMPARE(f.rootLocations(), QStringList{"[frame]"});
    QCOMPARE(f.router->location(), QStringLiteral("/schedule"));
    QCOMPARE(f.builtBranches(), QList<int>{0});
    QCOMPARE(moves.count(), 1);
    // The sign-in page's own go to "/" ends on the schedule too, the frame kept.
    QPointer<RouteEntry> frame = f.root().top();
    f.router->go(QStringLiteral("/"));
    QCOMPARE(f.root().top(), frame.data());
    QCOMPARE(f.router->location(), QStringLiteral("/schedule"));
}

void TstAppRouter::aFailedSignInStaysOnTheSignInPage() {
    Fixture f;
    f.bloc->checkSession();
    f.repo->checkCalls.back()->answerWith(Left(AuthFailure(QStringLiteral("no token"))));
    QVERIFY(f.waitFor("Unauthenticated"));
    QPointer<RouteEntry> signIn = f.root().top();
    f.bloc->login(QStringLiteral("bob"), QStringLiteral("wrong"));
    f.repo->loginCalls.back()->answerWith(Left(ServerFailure(QStringLiteral("Неверный логин или пароль"), 401)));
    QVERIFY(f.waitFor("AuthError"));
    QCOMPARE(f.root().top(), signIn.data());
    QCOMPARE(f.router->location(), QStringLiteral("/login"));
}

void TstAppRouter::signingOutFromAPushedPage() {
    Fixture f;
    QVERIFY(f.restore(person(3)));
    f.router->goBranch(2);
    RouteEntry *devices = f.router->push(QStringLiteral("/devices"));
    QVERIFY(devices);
    QSignalSpy completed(devices, &RouteEntry::completed);
    QCOMPARE(f.rootLocations(), (QStringList{"[frame]", "/devices"}));
    QCOMPARE(f.builtBranches(), (QList<int>{0, 2}));

    f.bloc->logout();
    // While signing out the frame gives way to the splash under the page; its tabs are forgotten.
    QVERIFY(f.router->shellShowsSplash());
    QCOMPARE(f.builtBranches(), QList<int>{});
    QCOMPARE(f.rootLocations(), (QStringList{"[frame]", "/devices"}));
    QCOMPARE(f.router->location(), QStringLiteral("/devices"));

    f.repo->logoutCalls.back()->answerWith(Right(Unit{}));
    QVERIFY(f.waitFor("Unauthenticated"));
    QCOMPARE(f.rootLocations(), QStringList{"/login"});
    QCOMPARE(completed.count(), 1);
    QVERIFY(!completed[0][0].isValid());

    // Signing in again shows a new frame on its first tab.
    f.bloc->login(QStringLiteral("bob"), QStringLiteral("secret"));
    f.repo->loginCalls.back()->answerWith(Right(AuthResult{QStringLiteral("a"), {}, person(3)}));
    QVERIFY(f.waitFor("Authenticated"));
    QCOMPARE(f.router->location(), QStringLiteral("/schedule"));
    QCOMPARE(f.router->currentBranch(), 0);
    QCOMPARE(f.builtBranches(), QList<int>{0});
}

void TstAppRouter::anExpiredSessionGoesToSignInFromAnywhere_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("push");
    QTest::newRow("a tab") << "/news" << false;
    QTest::newRow("a page of the root") << "/about" << false;
    QTest::newRow("a pushed page") << "/appearance" << true;
    QTest::newRow("the not-found page") << "/nowhere" << false;
}

void TstAppRouter::anExpiredSessionGoesToSignInFromAnywhere() {
    QFETCH(QString, location);
    QFETCH(bool, push);
    Fixture f;
    QVERIFY(f.restore(person(4)));
    if (location == QLatin1String("/nowhere"))
        QTest::ignoreMessage(QtWarningMsg, "no page for /nowhere");
    if (push)
        QVERIFY(f.router->push(location));
    else
        f.router->go(location);
    QCOMPARE(f.router->location(), location);
    f.repo->expiries.add(Unit{});
    QVERIFY(f.waitFor("Unauthenticated"));
    QCOMPARE(f.rootLocations(), QStringList{"/login"});
    QCOMPARE(f.builtBranches(), QList<int>{});
}

void TstAppRouter::losingARoleLeavesItsPage() {
    Fixture f;
    QVERIFY(f.restore(person(5, true, true)));
    f.router->go(QStringLiteral("/admin"));
    QCOMPARE(f.router->location(), QStringLiteral("/admin"));
    // A newer profile without the administrator's right: the redirect runs again.
    f.repo->users.add(person(5, false, true));
    QVERIFY(spinUntil([&] { return f.router->location() == QLatin1String("/schedule"); }));
    f.router->go(QStringLiteral("/devmode"));
    QCOMPARE(f.router->location(), QStringLiteral("/devmode"));
    f.repo->users.add(person(5, false, false));
    QVERIFY(spinUntil([&] { return f.router->location() == QLatin1String("/schedule"); }));
}

void TstAppRouter::aStateEqualToTheCurrentOneRunsNoRedirect() {
    Fixture f;
    QVERIFY(f.restore(person(6)));
    BlocRefreshListenable listenable(f.bloc.get());
    QSignalSpy notified(&listenable, &BlocRefreshListenable::notified);
    QSignalSpy moves(f.router.get(), &AppRouter::locationChanged);
    // The same profile again: no new state, no notification, nothing moves.
    f.repo->users.add(person(6));
    pylo::test::drainEvents();
    QCOMPARE(notified.count(), 0);
    // A changed profile is a new state: one notification.
    f.repo->users.add(person(6, true));
    QVERIFY(notified.wait());
    QCOMPARE(notified.count(), 1);
    QCOMPARE(moves.count(), 0);
}

void TstAppRouter::theListenableStopsWhenDisposed() {
    Fixture f;
    BlocRefreshListenable listenable(f.bloc.get());
    QSignalSpy notified(&listenable, &BlocRefreshListenable::notified);
    f.bloc->checkSession();
    QCOMPARE(notified.count(), 1);
    listenable.dispose();
    QVERIFY(listenable.isDisposed());
    f.repo->checkCalls.back()->answerWith(Right(person(1)));
    QVERIFY(f.waitFor("Authenticated"));
    QCOMPARE(notified.count(), 1);
    listenable.dispose();
}

void TstAppRouter::branchesAreBuiltOnFirstVisitAndKept() {
    Fixture f;
    QVERIFY(f.restore(person(7)));
    QPointer<RouteEntry> schedule = f.branch(0).top();
    QVERIFY(schedule);
    QSignalSpy tabs(f.router.get(), &AppRouter::currentBranchChanged);
    f.router->goBranch(1);
    QCOMPARE(f.router->currentBranch(), 1);
    QCOMPARE(f.router->location(), QStringLiteral("/news"));
    QCOMPARE(f.builtBranches(), (QList<int>{0, 1}));
    QPointer<RouteEntry> news = f.branch(1).top();
    f.router->goBranch(0);
    f.router->goBranch(1);
    // Both kept: the same entries, no rebuilt page.
    QCOMPARE(f.branch(0).top(), schedule.data());
    QCOMPARE(f.branch(1).top(), news.data());
    QCOMPARE(tabs.count(), 3);
    // The same tab again changes nothing.
    f.router->goBranch(1);
    QCOMPARE(tabs.count(), 3);
    // No such tab: logged, nothing moves.
    QTest::ignoreMessage(QtWarningMsg, "no tab 3");
    f.router->goBranch(3);
    QCOMPARE(f.router->currentBranch(), 1);
    QCOMPARE(f.builtBranches(), (QList<int>{0, 1}));
    QCOMPARE(f.rootLocations(), QStringList{"[frame]"});
}

void TstAppRouter::goingToATabKeepsTheFrame() {
    Fixture f;
    QVERIFY(f.restore(person(8)));
    QPointer<RouteEntry> frame = f.root().top();
    QVERIFY(f.router->push(QStringLiteral("/about")));
    QVERIFY(f.router->push(QStringLiteral("/report")));
    f.router->go(QStringLiteral("/menu"));
    QCOMPARE(f.rootLocations(), QStringList{"[frame]"});
    QCOMPARE(f.root().top(), frame.data());
    QCOMPARE(f.router->currentBranch(), 2);
    QCOMPARE(f.router->location(), QStringLiteral("/menu"));
    // A page of the root in place of the frame: the frame and its tabs go.
    f.router->go(QStringLiteral("/about"));
    QCOMPARE(f.rootLocations(), QStringList{"/about"});
    QCOMPARE(f.builtBranches(), QList<int>{});
    QTRY_VERIFY(frame.isNull());
}

void TstAppRouter::pushCompletesWithTheResultOfThePop() {
    Fixture f;
    QVERIFY(f.restore(person(9)));
    auto result = std::make_shared<std::optional<QVariant>>();
    auto waiting = [](AppRouter *router, std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
        const QVariant popped = co_await router->pushForResult(QStringLiteral("/theme_editor"), 3);
        out->emplace(popped);
    };
    pylo::core::detach(waiting(f.router.get(), result), pylo::core::stateHolderLog());
    QCOMPARE(f.router->location(), QStringLiteral("/theme_editor"));
    QCOMPARE(f.root().top()->arguments().extra, QVariant(3));
    QVERIFY(f.router->canPop());
    pylo::test::drainEvents();
    QVERIFY(!result->has_value());
    QVERIFY(f.router->pop(QStringLiteral("saved")));
    QVERIFY(spinUntil([&] { return result->has_value(); }));
    QCOMPARE(**result, QVariant(QStringLiteral("saved")));
    QCOMPARE(f.rootLocations(), QStringList{"[frame]"});
    QVERIFY(!f.router->canPop());
}

void TstAppRouter::pushEndingElsewhereAnswersNoEntry_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("root");
    QTest::addColumn<QString>("shown");
    QTest::newRow("guarded page") << "/admin" << QStringList{"[frame]"} << "/schedule";
    QTest::newRow("a tab") << "/news" << QStringList{"[frame]"} << "/news";
    QTest::newRow("home") << "/" << QStringList{"[frame]"} << "/schedule";
    QTest::newRow("sign-in") << "/login" << QStringList{"[frame]"} << "/schedule";
}

void TstAppRouter::pushEndingElsewhereAnswersNoEntry() {
    QFETCH(QString, location);
    QFETCH(QStringList, root);
    QFETCH(QString, shown);
    Fixture f;
    QVERIFY(f.restore(person(10)));
    QVERIFY(f.router->push(QStringLiteral("/about")));
    QCOMPARE(f.router->push(location), nullptr);
    QCOMPARE(f.rootLocations(), root);
    QCOMPARE(f.router->location(), shown);
    QVariant popped = pylo::test::await(f.router->pushForResult(location));
    QVERIFY(!popped.isValid());
}

void TstAppRouter::aPageRemovedByGoCompletesEmpty() {
    Fixture f;
    QVERIFY(f.restore(person(11)));
    auto result = std::make_shared<std::optional<QVariant>>();
    auto waiting = [](AppRouter *router, std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
        const QVariant popped = co_await router->pushForResult(QStringLiteral("/workmode"));
        out->emplace(popped);
    };
    pylo::core::detach(waiting(f.router.get(), result), pylo::core::stateHolderLog());
    f.router->go(QStringLiteral("/news"));
    QVERIFY(spinUntil([&] { return result->has_value(); }));
    QVERIFY(!result->value().isValid());
    // The router's end ends a wait as well.
    auto last = std::make_shared<std::optional<QVariant>>();
    pylo::core::detach(waiting(f.router.get(), last), pylo::core::stateHolderLog());
    f.router.reset();
    QVERIFY(spinUntil([&] { return last->has_value(); }));
}

// A page showing an inner view (the developer cabinet's file view) refuses the pops that reach
// it: the router tells it and leaves the stack as it is; replacing the stack still removes it.
void TstAppRouter::aPageThatRefusesItsPopIsToldAndStays() {
    Fixture f;
    QVERIFY(f.restore(person(13)));
    RouteEntry *about = f.router->push(QStringLiteral("/about"));
    QVERIFY(about);
    QSignalSpy refused(about, &RouteEntry::popRefused);
    QSignalSpy completed(about, &RouteEntry::completed);
    QSignalSpy moves(f.router.get(), &AppRouter::locationChanged);
    about->setRefusesPop(true);
    QVERIFY(f.router->canPop());
    QVERIFY(!f.router->pop(QStringLiteral("ignored")));
    QVERIFY(!f.router->pop());
    QCOMPARE(refused.count(), 2);
    QCOMPARE(completed.count(), 0);
    QCOMPARE(moves.count(), 0);
    QCOMPARE(f.rootLocations(), (QStringList{"[frame]", "/about"}));
    QCOMPARE(f.router->location(), QStringLiteral("/about"));

    about->setRefusesPop(false);
    QVERIFY(f.router->pop(QStringLiteral("done")));
    QCOMPARE(refused.count(), 2);
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.at(0).at(0), QVariant(QStringLiteral("done")));
    QCOMPARE(f.rootLocations(), QStringList{"[frame]"});

    RouteEntry *report = f.router->push(QStringLiteral("/report"));
    QVERIFY(report);
    QSignalSpy reportCompleted(report, &RouteEntry::completed);
    report->setRefusesPop(true);
    f.router->go(QStringLiteral("/news"));
    QCOMPARE(reportCompleted.count(), 1);
    QCOMPARE(f.rootLocations(), QStringList{"[frame]"});
}

void TstAppRouter::popAtTheBottomDoesNothing() {
    Fixture f;
    QVERIFY(f.restore(person(12)));
    QSignalSpy moves(f.router.get(), &AppRouter::locationChanged);
    QVERIFY(!f.router->pop());
    QCOMPARE(f.rootLocations(), QStringList{"[frame]"});
    QCOMPARE(moves.count(), 0);
    f.router->go(QStringLiteral("/about"));
    QVERIFY(!f.router->pop());
    QCOMPARE(f.rootLocations(), QStringList{"/about"});
}

void TstAppRouter::theObserverSeesTheRootStackOnly() {
    Fixture f;
    const QString frame = QStringLiteral("{\"route\":\"shell\"}");
    QCOMPARE(f.analytics->texts(), QStringList{"screen_view " + frame});
    QVERIFY(f.restore(person(13)));
    // Tabs are the frame's business.
    f.router->goBranch(1);
    f.router->goBranch(2);
    QCOMPARE(f.analytics->texts(), QStringList{"screen_view " + frame});
    f.clock = f.clock.addMSecs(1500);
    QVERIFY(f.router->push(QStringLiteral("/about")));
    f.clock = f.clock.addMSecs(250);
    QVERIFY(f.router->pop());
    f.router->goBranch(0);
    const QStringList expected{
        "screen_view " + frame,
        "screen_duration " + frame,
        "screen_view {\"route\":\"/about\"}",
        "screen_duration {\"route\":\"/about\"}",
        "screen_view " + frame,
    };
    QCOMPARE(f.analytics->texts(), expected);
    QCOMPARE(f.analytics->events[1].durationUs, std::optional<qint64>(1'500'000));
    QCOMPARE(f.analytics->events[3].durationUs, std::optional<qint64>(250'000));
    // The sign-in page replacing the frame is a new screen.
    QVERIFY(f.signOut());
    QCOMPARE(f.analytics->texts().mid(5), (QStringList{"screen_duration " + frame, "screen_view {\"route\":\"/login\"}"}));
}

void TstAppRouter::unknownLocationsAreLoggedAndSurvived() {
    Fixture f;
    QVERIFY(f.restore(person(14)));
    QTest::ignoreMessage(QtWarningMsg, "no page for /no/such/page");
    f.router->go(QStringLiteral("/no/such/page"));
    QCOMPARE(f.root().count(), 1);
    QCOMPARE(f.root().top()->kind(), RouteEntry::Kind::notFound);
    QCOMPARE(f.router->location(), QStringLiteral("/no/such/page"));
    QCOMPARE(f.router->pageProperties(*f.root().top(), nullptr),
             (QVariantMap{{"location", QStringLiteral("/no/such/page")}}));
    QTest::ignoreMessage(QtWarningMsg, "no page for /nowhere");
    QCOMPARE(f.router->push(QStringLiteral("/nowhere")), nullptr);
    // The way home.
    f.router->go(QStringLiteral("/"));
    QCOMPARE(f.rootLocations(), QStringList{"[frame]"});
    QCOMPARE(f.router->location(), QStringLiteral("/schedule"));
}

void TstAppRouter::pagePropertiesComeFromArgumentsAndRecipes() {
    Fixture f;
    QVERIFY(f.restore(person(15)));
    QObject scope;
    QPointer<QObject> made;
    const PageRecipe recipe = [&made](const RouteArguments &arguments, QObject *owner) {
        auto *holder = new QObject(owner);
        made = holder;
        return QVariantMap{{"bloc", QVariant::fromValue(holder)}, {"seen", arguments.params.value("id")}};
    };
    f.router->go(QStringLiteral("/news/77?from=push"));
    // Without a recipe, the arguments alone.
    QCOMPARE(f.router->pageProperties(*f.root().top(), &scope), (QVariantMap{{"newsId", QStringLiteral("77")}}));
    QVERIFY(!made);
    f.router->setPageRecipe(QStringLiteral("/news/:id"), recipe);
    // With one, what it makes: the page's own names for its arguments and its holders.
    const QVariantMap properties = f.router->pageProperties(*f.root().top(), &scope);
    QCOMPARE(properties.keys(), (QStringList{"bloc", "seen"}));
    QCOMPARE(properties.value("seen"), QVariant(QStringLiteral("77")));
    QVERIFY(made);
    QCOMPARE(made->parent(), &scope);
    QCOMPARE(f.root().top()->arguments().query, QStringLiteral("from=push"));
    // The frame's recipe is the "shell" one.
    f.router->setPageRecipe(QStringLiteral("shell"), [](const RouteArguments &, QObject *) {
        return QVariantMap{{"controller", 1}};
    });
    f.router->go(QStringLiteral("/schedule"));
    QCOMPARE(f.router->pageProperties(*f.root().top(), &scope), (QVariantMap{{"controller", 1}}));
}

QTEST_GUILESS_MAIN(TstAppRouter)
void TstAppRouter::aLaunchLocationOpensOnceSignedIn_data() {
    QTest::addColumn<bool>("storedSession");
    QTest::addColumn<bool>("developer");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QStringList>("root");
    QTest::addColumn<QString>("location");
    QTest::newRow("a developer's stored session")
        << true << true << "/devmode" << QStringList{"[frame]", "/devmode"} << "/devmode";
    QTest::newRow("the cabinet stays closed to others")
        << true << false << "/devmode" << QStringList{"[frame]"} << "/schedule";
    QTest::newRow("signed in at the sign-in page")
        << false << false << "/store" << QStringList{"[frame]", "/store"} << "/store";
    QTest::newRow("a tab") << false << false << "/news" << QStringList{"[frame]"} << "/news";
}

void TstAppRouter::aLaunchLocationOpensOnceSignedIn() {
    QFETCH(bool, storedSession);
    QFETCH(bool, developer);
    QFETCH(QString, requested);
    QFETCH(QStringList, root);
    QFETCH(QString, location);
    Fixture f;
    // Asked for before the session is known: nothing opens behind the splash or the sign-in page.
    f.router->openWhenSignedIn(requested);
    f.bloc->checkSession();
    if (storedSession) {
        f.repo->checkCalls.back()->answerWith(Right(person(3, false, developer)));
    } else {
        f.repo->checkCalls.back()->answerWith(Left(AuthFailure(QStringLiteral("no token"))));
        QVERIFY(f.waitFor("Unauthenticated"));
        QCoreApplication::processEvents();
        QCOMPARE(f.rootLocations(), QStringList{"/login"});
        f.bloc->login(QStringLiteral("bob"), QStringLiteral("secret"));
        f.repo->loginCalls.back()->answerWith(Right(AuthResult{QStringLiteral("a"), {}, person(3, false, developer)}));
    }
    QVERIFY(f.waitFor("Authenticated"));
    QVERIFY(spinUntil([&] { return f.router->location() == location; }));
    QCOMPARE(f.rootLocations(), root);
    // Once: back on the tabs, and after signing out and in again, it is not opened again.
    f.router->pop();
    QVERIFY(f.signOut());
    QVERIFY(f.restore(person(3, false, developer)));
    QCoreApplication::processEvents();
    QCOMPARE(f.rootLocations(), QStringList{"[frame]"});
}

#include "tst_app_router.moc"
