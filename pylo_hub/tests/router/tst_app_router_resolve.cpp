// Where a navigation ends before anything is shown: the sign-in and role redirects, the home
// location, path parameters, the page arguments, the redirect limit and the start location.
#include <QtTest>

#include "presentation/router/route_resolver.h"

using namespace pylo::hub;
using Status = AuthSnapshot::Status;

namespace {

// Builds the session snapshot for a short name used in the data rows. The two flags after the
// status are the administrator and the developer role, in that order; swapping them would turn the
// "admin" rows into developer rows. The roles stay false for every status other than
// authenticated.
AuthSnapshot who(const QString &name) {
    if (name == QLatin1String("signedOut"))
        return {Status::unauthenticated, false, false};
    if (name == QLatin1String("student"))
        return {Status::authenticated, false, false};
    if (name == QLatin1String("admin"))
        return {Status::authenticated, true, false};
    if (name == QLatin1String("developer"))
        return {Status::authenticated, false, true};
    if (name == QLatin1String("initial"))
        return {Status::initial, false, false};
    if (name == QLatin1String("loading"))
        return {Status::loading, false, false};
    if (name == QLatin1String("error"))
        return {Status::error, false, false};
    // A misspelt user name in a data row aborts the whole run here instead of testing some default
    // session. qFatal() does not return, so no value is needed after it.
    qFatal("unknown user kind");
}

// Turns the outcome into the text used in the "kind" columns, so a failed comparison prints a
// readable word. The switch has no default, which lets a compiler warn when an enumerator is added
// without a name.
QString kindName(Resolution::Kind kind) {
    switch (kind) {
    case Resolution::Kind::matched:
        return QStringLiteral("page");
    case Resolution::Kind::notFound:
        return QStringLiteral("notFound");
    case Resolution::Kind::tooManyRedirects:
        return QStringLiteral("tooMany");
    }
    // Reached only for a value outside the enumerators above. The empty text equals none of the
    // kinds the data rows expect, so such a value fails the comparison.
    return {};
}

// A table whose every location redirects to the next one: "/r0" -> "/r1" -> ... -> "/r7" (a page).
RouteTable chainTable() {
    // Each entry gives pattern, page, branch, redirect target and argument function. Redirecting
    // entries have an empty page, and the argument function is null throughout, so tests using
    // this table must not call argumentsOf on its routes.
    RouteTable table;
    // Makes the seven redirecting entries "/r0" to "/r6". Starting at "/rN" therefore takes 7 - N
    // redirects to reach the page: five from "/r2", six from "/r1". The expected values in
    // redirectLimit_data() depend on this length.
    for (int i = 0; i < 7; ++i)
        table.push_back(
            RouteDefinition{QStringLiteral("/r%1").arg(i), QString(), -1, QStringLiteral("/r%1").arg(i + 1), nullptr});
    table.push_back(RouteDefinition{QStringLiteral("/r7"), QStringLiteral("qml/R7.qml"), -1, std::nullopt, nullptr});
    // These two entries point at each other and are separate from the chain, so a navigation that
    // enters either one can never arrive at a page.
    table.push_back(RouteDefinition{QStringLiteral("/ping"), QString(), -1, QStringLiteral("/pong"), nullptr});
    table.push_back(RouteDefinition{QStringLiteral("/pong"), QString(), -1, QStringLiteral("/ping"), nullptr});
    return table;
}

} // namespace

// QtTest pairs each slot with the slot of the same name ending in "_data" and runs it once per
// row, so the two must be renamed together. theTopLevelRedirectCountsTowardsTheLimit() has no data
// slot and runs once.
class TstAppRouterResolve : public QObject {
    Q_OBJECT

private slots:
    void redirectsAndGuards_data();
    void redirectsAndGuards();
    void everyPageOfTheTable_data();
    void everyPageOfTheTable();
    void pageArguments_data();
    void pageArguments();
    void redirectLimit_data();
    void redirectLimit();
    void theTopLevelRedirectCountsTowardsTheLimit();
    void startLocation_data();
    void startLocation();
};

// Each row gives a session, a requested location, the expected outcome, the location where the
// navigation ends and the number of redirects on the way. The count matters as much as the end: it
// shows which rule acted first.
void TstAppRouterResolve::redirectsAndGuards_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("redirects");

    // Signed out: the sign-in page and nothing else.
    QTest::newRow("signed out, about") << "signedOut"
                                       << "/about"
                                       << "page"
                                       << "/login" << 1;
    QTest::newRow("signed out, a tab") << "signedOut"
                                       << "/schedule"
                                       << "page"
                                       << "/login" << 1;
    // One redirect, not two: the sign-in rule acts on "/" before the home redirect can send it to
    // "/schedule".
    QTest::newRow("signed out, home") << "signedOut"
                                      << "/"
                                      << "page"
                                      << "/login" << 1;
    QTest::newRow("signed out, admin") << "signedOut"
                                       << "/admin"
                                       << "page"
                                       << "/login" << 1;
    // The sign-in rule comes before the search for a route, so a signed-out user gets the sign-in
    // page even for a location that would otherwise be not found.
    QTest::newRow("signed out, unknown") << "signedOut"
                                         << "/nowhere"
                                         << "page"
                                         << "/login" << 1;
    // The sign-in page must be exempt from its own redirect, otherwise a signed-out navigation
    // would circle until the limit stopped it.
    QTest::newRow("signed out, sign-in") << "signedOut"
                                         << "/login"
                                         << "page"
                                         << "/login" << 0;
    // The exemption looks at the path without the query, and the query survives in the final
    // location.
    QTest::newRow("signed out, sign-in with a query") << "signedOut"
                                                      << "/login?from=menu"
                                                      << "page"
                                                      << "/login?from=menu" << 0;
    // Signed in.
    QTest::newRow("signed in, sign-in") << "student"
                                        << "/login"
                                        << "page"
                                        << "/schedule" << 1;
    // The redirect replaces the whole location, so "?x=1" is not carried over to "/schedule".
    // Compare the "query kept" row, where no redirect happens and the query stays.
    QTest::newRow("signed in, sign-in with a query") << "student"
                                                     << "/login?x=1"
                                                     << "page"
                                                     << "/schedule" << 1;
    QTest::newRow("signed in, home") << "student"
                                     << "/"
                                     << "page"
                                     << "/schedule" << 1;
    QTest::newRow("signed in, home with a query") << "student"
                                                  << "/?a=b"
                                                  << "page"
                                                  << "/schedule" << 1;
    QTest::newRow("signed in, about") << "student"
                                      << "/about"
                                      << "page"
                                      << "/about" << 0;
    QTest::newRow("signed in, news tab") << "student"
                                         << "/news"
                                         << "page"
                                         << "/news" << 0;
    // Dropping the trailing slash is part of normalising the location and does not count as a
    // redirect, hence the 0.
    QTest::newRow("signed in, trailing slash") << "student"
                                               << "/about/"
                                               << "page"
                                               << "/about" << 0;
    QTest::newRow("signed in, query kept") << "student"
                                           << "/news?tag=1"
                                           << "page"
                                           << "/news?tag=1" << 0;
    // The administrator's and the developer's pages.
    QTest::newRow("student, admin") << "student"
                                    << "/admin"
                                    << "page"
                                    << "/schedule" << 1;
    // The administrator guard covers paths below "/admin" whether or not a route exists there. A
    // student is sent away with one redirect, while an administrator asking for the same path
    // passes the guard and gets notFound.
    QTest::newRow("student, below admin") << "student"
                                          << "/admin/users"
                                          << "page"
                                          << "/schedule" << 1;
    QTest::newRow("admin, admin") << "admin"
                                  << "/admin"
                                  << "page"
                                  << "/admin" << 0;
    // The two roles are independent: being an administrator does not open the developer's page,
    // and the "developer, admin" row checks the reverse.
    QTest::newRow("admin, devmode") << "admin"
                                    << "/devmode"
                                    << "page"
                                    << "/schedule" << 1;
    QTest::newRow("student, devmode") << "student"
                                      << "/devmode"
                                      << "page"
                                      << "/schedule" << 1;
    QTest::newRow("developer, devmode") << "developer"
                                        << "/devmode"
                                        << "page"
                                        << "/devmode" << 0;
    QTest::newRow("developer, admin") << "developer"
                                      << "/admin"
                                      << "page"
                                      << "/schedule" << 1;
    QTest::newRow("admin below admin: no such page") << "admin"
                                                     << "/admin/users"
                                                     << "notFound"
                                                     << "/admin/users" << 0;
    // While the session is being found out, and after a failed sign-in, nothing moves.
    QTest::newRow("initial, about") << "initial"
                                    << "/about"
                                    << "page"
                                    << "/about" << 0;
    // The role guard waits for a known session. Here the flags are still false, yet "/admin" stays
    // put; acting on them now would throw a real administrator off the page during start-up.
    QTest::newRow("initial, admin") << "initial"
                                    << "/admin"
                                    << "page"
                                    << "/admin" << 0;
    QTest::newRow("loading, sign-in") << "loading"
                                      << "/login"
                                      << "page"
                                      << "/login" << 0;
    QTest::newRow("loading, a tab") << "loading"
                                    << "/schedule"
                                    << "page"
                                    << "/schedule" << 0;
    QTest::newRow("error, sign-in") << "error"
                                    << "/login"
                                    << "page"
                                    << "/login" << 0;
    QTest::newRow("error, devmode") << "error"
                                    << "/devmode"
                                    << "page"
                                    << "/devmode" << 0;
    // The home redirect does not depend on the session status, unlike the sign-in and role rules,
    // so it still applies after a failed sign-in.
    QTest::newRow("error, home still goes on") << "error"
                                               << "/"
                                               << "page"
                                               << "/schedule" << 1;
    // Locations of no route.
    QTest::newRow("unknown") << "student"
                             << "/nowhere"
                             << "notFound"
                             << "/nowhere" << 0;
    QTest::newRow("prefix of a route") << "student"
                                       << "/abou"
                                       << "notFound"
                                       << "/abou" << 0;
    // A tab's route matches its exact path and does not take in what lies below it.
    QTest::newRow("below a tab") << "student"
                                 << "/schedule/2"
                                 << "notFound"
                                 << "/schedule/2" << 0;
    QTest::newRow("case matters") << "student"
                                  << "/About"
                                  << "notFound"
                                  << "/About" << 0;
    // The article id stands for a single path segment, so "/news/1" would match but a second
    // segment leaves no route.
    QTest::newRow("two article ids") << "student"
                                     << "/news/1/2"
                                     << "notFound"
                                     << "/news/1/2" << 0;
}

// Resolves the row's location without passing a table or a top-level redirect, so the defaults of
// resolve() are under test, unlike in redirectLimit(). The chain is checked at both ends as well
// as by its length.
void TstAppRouterResolve::redirectsAndGuards() {
    QFETCH(QString, user);
    QFETCH(QString, location);
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    QFETCH(int, redirects);
    const Resolution r = resolve(location, who(user));
    QCOMPARE(kindName(r.kind), kind);
    QCOMPARE(r.location, shown);
    // The chain holds the starting location plus one entry per redirect, so its size is one more
    // than the count: "/login" for a student gives "/login", "/schedule", which is one redirect.
    QCOMPARE(r.chain.size() - 1, redirects);
    // The chain begins with the normalised location: "/about/" is recorded as "/about". The size
    // check keeps "/" itself from being cut down to an empty string.
    QCOMPARE(r.chain.first(), location.endsWith(QLatin1Char('/')) && location.size() > 1 ? location.chopped(1) : location);
    QCOMPARE(r.chain.last(), shown);
    // The route is read only after a match. An empty page would mean that resolution stopped at an
    // entry that merely redirects and has nothing to show.
    if (r.isMatched())
        QVERIFY(!r.route->page.isEmpty());
}

// Pins each listed location to its page file and branch. Branches 0, 1 and 2 are the tabs, and -1
// marks a page outside them. A route added to the application's table needs its own row here to be
// covered.
void TstAppRouterResolve::everyPageOfTheTable_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("branch");
    QTest::newRow("schedule") << "/schedule"
                              << "qml/schedule/SchedulePage.qml" << 0;
    QTest::newRow("news") << "/news"
                          << "qml/news/NewsListPage.qml" << 1;
    QTest::newRow("menu") << "/menu"
                          << "qml/menu/MenuPage.qml" << 2;
    QTest::newRow("workmode") << "/workmode"
                              << "qml/workmode/WorkModePage.qml" << -1;
    QTest::newRow("appearance") << "/appearance"
                                << "qml/settings/AppearancePage.qml" << -1;
    QTest::newRow("devices") << "/devices"
                             << "qml/settings/DevicesPage.qml" << -1;
    QTest::newRow("notifications") << "/notifications_settings"
                                   << "qml/settings/NotificationsSettingsPage.qml" << -1;
    QTest::newRow("about") << "/about"
                           << "qml/settings/AboutPage.qml" << -1;
    // An article has branch -1 although the news list at "/news" belongs to branch 1, so sharing a
    // path prefix does not put a page inside the tab.
    QTest::newRow("article") << "/news/12"
                             << "qml/news/NewsDetailPage.qml" << -1;
    QTest::newRow("store") << "/store"
                           << "qml/store/StorePage.qml" << -1;
    QTest::newRow("admin") << "/admin"
                           << "qml/admin/AdminPage.qml" << -1;
    QTest::newRow("devmode") << "/devmode"
                             << "qml/devmode/DevModePage.qml" << -1;
    QTest::newRow("timetravel") << "/timetravel"
                                << "qml/timetravel/TimeTravelPage.qml" << -1;
    QTest::newRow("shader test") << "/shader_test"
                                 << "qml/shader/ShaderTestPage.qml" << -1;
    QTest::newRow("report") << "/report"
                            << "qml/report/ReportPage.qml" << -1;
    QTest::newRow("custom themes") << "/custom_themes"
                                   << "qml/theme/CustomThemesPage.qml" << -1;
    QTest::newRow("themes catalog") << "/themes_catalog"
                                    << "qml/theme/ThemesCatalogPage.qml" << -1;
    QTest::newRow("theme editor") << "/theme_editor"
                                  << "qml/theme/ThemeEditorPage.qml" << -1;
    QTest::newRow("sign-in") << "/login"
                             << "qml/auth/LoginPage.qml" << -1;
}

void TstAppRouterResolve::everyPageOfTheTable() {
    QFETCH(QString, location);
    QFETCH(QString, page);
    QFETCH(int, branch);
    // A developer administrator passes every guard; the sign-in page is checked signed out.
    const AuthSnapshot auth = location == QLatin1String("/login") ? who(QStringLiteral("signedOut"))
                                                                  : AuthSnapshot{Status::authenticated, true, true};
    const Resolution r = resolve(location, auth);
    QVERIFY(r.isMatched());
    // An unchanged location proves that no guard or redirect stepped in, so the page and branch
    // compared below belong to the requested route and not to one it was sent on to.
    QCOMPARE(r.location, location);
    QCOMPARE(r.route->page, page);
    QCOMPARE(r.route->branch, branch);
}

// Rows pair a location and the extra value handed over with the navigation with the exact map the
// page should receive. An invalid QVariant as "extra" means nothing was handed over.
void TstAppRouterResolve::pageArguments_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QVariant>("extra");
    QTest::addColumn<QVariantMap>("arguments");
    QTest::newRow("article id") << "/news/42" << QVariant() << QVariantMap{{"newsId", "42"}};
    // Path parameters are percent-decoded before they reach the page: "a%20b" arrives as "a b".
    QTest::newRow("article id decoded") << "/news/a%20b" << QVariant() << QVariantMap{{"newsId", "a b"}};
    // The id stays text. Converting it to a number and back would turn "007" into "7".
    QTest::newRow("article id is text") << "/news/007" << QVariant() << QVariantMap{{"newsId", "007"}};
    QTest::newRow("article id before a query") << "/news/5?from=push" << QVariant() << QVariantMap{{"newsId", "5"}};
    // Without an id the key is still present, holding an invalid value, so the expected map has
    // one entry and is not empty.
    QTest::newRow("editor for a new theme") << "/theme_editor" << QVariant() << QVariantMap{{"themeId", QVariant()}};
    QTest::newRow("editor of theme 3") << "/theme_editor" << QVariant(3) << QVariantMap{{"themeId", 3}};
    // Numbers coming from QML may be doubles. A whole one such as 3.0 counts as id 3, while 2.5 in
    // the next row is refused and not rounded.
    QTest::newRow("editor of theme 3 from a view") << "/theme_editor" << QVariant(3.0) << QVariantMap{{"themeId", 3}};
    QTest::newRow("editor: a fraction is no id") << "/theme_editor" << QVariant(2.5) << QVariantMap{{"themeId", QVariant()}};
    QTest::newRow("editor: text is no id") << "/theme_editor" << QVariant("3") << QVariantMap{{"themeId", QVariant()}};
    // A route without arguments ignores the extra value, here 7. Its argumentsOf must still be
    // callable, because the test calls it for every row.
    QTest::newRow("no arguments") << "/about" << QVariant(7) << QVariantMap{};
}

void TstAppRouterResolve::pageArguments() {
    QFETCH(QString, location);
    QFETCH(QVariant, extra);
    QFETCH(QVariantMap, arguments);
    const Resolution r = resolve(location, who(QStringLiteral("student")));
    QVERIFY(r.isMatched());
    // The argument function draws on three sources: parameters from the path, the extra value from
    // the navigation and the query. The theme editor's id comes from the extra value, the
    // article's id from the path.
    const QVariantMap given = r.route->argumentsOf(RouteArguments{r.params, extra, r.query});
    // Comparing the keys first catches both missing and surplus arguments; the loop below walks
    // the expected map alone and would not notice an extra one. QMap returns its keys sorted, so
    // insertion order is irrelevant.
    QCOMPARE(given.keys(), arguments.keys());
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        // Validity is compared separately so that "no id" is told apart from an id with an empty
        // or zero value.
        QCOMPARE(given.value(it.key()).isValid(), it.value().isValid());
        QCOMPARE(given.value(it.key()), it.value());
    }
}

// Five redirects are allowed and the sixth ends the navigation. For tooMany the location shown is
// the one the sixth redirect led to: from "/r1" that is "/r7", from "/r0" it is "/r6", and from
// "/ping" an even number of hops leads back to "/ping".
void TstAppRouterResolve::redirectLimit_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one redirect") << "/r6"
                                  << "page"
                                  << "/r7";
    QTest::newRow("five redirects: the limit") << "/r2"
                                               << "page"
                                               << "/r7";
    // "/r7" is a page, but reaching it took six redirects, so the limit wins over the match.
    QTest::newRow("six redirects: one too many") << "/r1"
                                                 << "tooMany"
                                                 << "/r7";
    QTest::newRow("seven redirects") << "/r0"
                                     << "tooMany"
                                     << "/r6";
    QTest::newRow("a loop") << "/ping"
                            << "tooMany"
                            << "/ping";
}

void TstAppRouterResolve::redirectLimit() {
    QFETCH(QString, location);
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    const RouteTable table = chainTable();
    // The empty TopLevelRedirect leaves the table's own redirects as the only ones, so the counts
    // follow from chainTable() alone.
    const Resolution r = resolve(location, who(QStringLiteral("student")), table, TopLevelRedirect{});
    QCOMPARE(kindName(r.kind), kind);
    QCOMPARE(r.location, shown);
}

void TstAppRouterResolve::theTopLevelRedirectCountsTowardsTheLimit() {
    // The top-level redirect sends "/start" to "/r3" (one), the table follows four more: five.
    const RouteTable table = chainTable();
    // Stands in for the application's guards and ignores the session. Returning nullopt means
    // "stay here", which it does for every location of the chain, so it adds exactly one redirect
    // to each navigation below.
    auto toChain = [](const QString &path, const AuthSnapshot &) -> std::optional<QString> {
        if (path == QLatin1String("/start"))
            return QStringLiteral("/r3");
        if (path == QLatin1String("/far"))
            return QStringLiteral("/r2");
        return std::nullopt;
    };
    const Resolution near = resolve(QStringLiteral("/start"), who(QStringLiteral("student")), table, toChain);
    QVERIFY(near.isMatched());
    // Six entries are "/start", "/r3", "/r4", "/r5", "/r6" and "/r7", that is five redirects,
    // exactly at the limit.
    QCOMPARE(near.chain.size(), 6);
    // "/far" enters the chain one step earlier: one redirect to "/r2" and five more to "/r7" make
    // six. Counting the table's redirects alone would give five and let this one through.
    const Resolution far = resolve(QStringLiteral("/far"), who(QStringLiteral("student")), table, toChain);
    QCOMPARE(far.kind, Resolution::Kind::tooManyRedirects);
}

// Rows give the route supplied by the platform and the location the application starts from. No
// session is involved at this stage; sign-in and role redirects belong to resolve().
void TstAppRouterResolve::startLocation_data() {
    QTest::addColumn<QString>("platformRoute");
    QTest::addColumn<QString>("start");
    QTest::newRow("no route of the platform") << ""
                                              << "/schedule";
    QTest::newRow("the platform's home") << "/"
                                         << "/schedule";
    QTest::newRow("a route of the platform") << "/about"
                                             << "/about";
    // A query without a path gets the missing "/" in front and is not replaced by "/schedule".
    // resolve() can still send it on, as the "home with a query" row shows for "/?a=b".
    QTest::newRow("an empty path with a query") << "?a=1"
                                                << "/?a=1";
}

void TstAppRouterResolve::startLocation() {
    QFETCH(QString, platformRoute);
    QFETCH(QString, start);
    QCOMPARE(initialLocation(platformRoute), start);
}

// A core application without a GUI is enough, since pages are compared here as path strings and no
// QML is loaded.
QTEST_GUILESS_MAIN(TstAppRouterResolve)
#include "tst_app_router_resolve.moc"
