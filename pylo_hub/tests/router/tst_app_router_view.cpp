// The router's views in a real window: the splash while the stored sign-in is checked, the
// frame after it, pages pushed over the frame and popped, tab branches kept, the frame and the
// holders it owns ending with a sign-out, the not-found page and its way home, the sign-in page,
// and the error screen with its way out in place of each kind of page that cannot be built.
// The pages of other parts of the application stand in as small files of this suite.
#include <QtTest>

#include <QAccessible>
#include <QPointer>
#include <QQmlAbstractUrlInterceptor>
#include <QTemporaryDir>
#include <stdexcept>

#include "auth_test_support.h"
#include "presentation/analytics/utils/analytics_router_observer.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/router/app_router.h"
#include "presentation/router/route_page.h"
#include "test_await.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::core::AuthFailure;
using pylo::core::Left;
using pylo::core::Right;
using pylo::core::Unit;
using pylo::test::ViewHarness;

namespace {

// Pages of this suite in place of the module's files of the same path.
const QMap<QString, QByteArray> kStandIns{
    {"qml/timetravel/TimeTravelPage.qml", "import QtQuick\nItem { objectName: \"brokenPage\"; width: nosuchthing( }\n"},
    {"qml/shell/PyloAdaptiveScaffold.qml", R"(import QtQuick
import Pylo.Hub
Item {
    id: frame
    objectName: "frame"
    required property AppRouter router
    required property Component branchDelegate
    required property QtObject holder
    Item {
        id: tabs
        anchors.fill: parent
        Component.onCompleted: {
            for (let i = 0; i < 3; ++i) {
                const branch = frame.branchDelegate.createObject(tabs, { branchIndex: i, frameProperties: { frameHolder: frame.holder } })
                branch.anchors.fill = tabs
                branch.visible = Qt.binding(() => frame.router.currentBranch === i)
            }
        }
    }
}
)"},
    {"qml/schedule/SchedulePage.qml", "import QtQuick\nRectangle { objectName: \"schedulePage\"; color: \"#e0f0e0\" }\n"},
    {"qml/news/NewsListPage.qml",
     "import QtQuick\nRectangle { objectName: \"newsPage\"; property QtObject frameHolder: null; color: \"#e0e0f0\" }\n"},
    {"qml/menu/MenuPage.qml", R"(import QtQuick
import Pylo.Hub
Rectangle {
    id: page
    objectName: "menuPage"
    required property AppRouter router
    property var aboutResult: "none"
    Item { objectName: "menuFirstRow"; y: 300; width: 40; height: 20; activeFocusOnTab: true }
    Item { objectName: "menuSecondRow"; y: 340; width: 40; height: 20; activeFocusOnTab: true }
    MouseArea {
        objectName: "menuAbout"
        anchors.fill: parent
        Accessible.role: Accessible.Button
        Accessible.name: "О приложении"
        onClicked: {
            const entry = page.router.push("/about")
            entry.completed.connect(result => page.aboutResult = result)
        }
    }
}
)"},
    {"qml/settings/AboutPage.qml", R"(import QtQuick
import Pylo.Hub
Rectangle {
    id: page
    objectName: "aboutPage"
    required property AppRouter router
    color: "#f0e0e0"
    MouseArea {
        objectName: "aboutBack"
        anchors.left: parent.left
        anchors.top: parent.top
        width: 48
        height: 48
        Accessible.role: Accessible.Button
        Accessible.name: "Назад"
        onClicked: page.router.pop("read")
    }
}
)"},
    // A page whose first control is the first item Tab reaches in it.
    {"qml/settings/DevicesPage.qml", R"(import QtQuick
Rectangle {
    objectName: "devicesPage"
    Item { objectName: "devicesLabel"; width: 40; height: 20 }
    Item { objectName: "devicesFirst"; y: 40; width: 40; height: 20; activeFocusOnTab: true }
    Item { objectName: "devicesSecond"; y: 80; width: 40; height: 20; activeFocusOnTab: true }
}
)"},
    // A page that names its first control once its content is there.
    {"qml/settings/AppearancePage.qml", R"(import QtQuick
Rectangle {
    id: page
    objectName: "appearancePage"
    property bool loaded: false
    readonly property Item initialFocus: page.loaded ? named : null
    Item { objectName: "appearanceFirst"; width: 40; height: 20; activeFocusOnTab: true }
    Item { id: named; objectName: "appearanceNamed"; y: 40; width: 40; height: 20; activeFocusOnTab: true; visible: page.loaded }
}
)"},
};

// A page that does not compile.
const QByteArray kBrokenPage = "import QtQuick\nItem { objectName: \"brokenPage\"; width: nosuchthing( }\n";

class StandInPages : public QQmlAbstractUrlInterceptor {
public:
    StandInPages(const QString &dir, const QMap<QString, QByteArray> &pages) : m_dir(dir), m_pages(pages) {}
    QUrl intercept(const QUrl &url, DataType) override {
        const QString path = url.toString();
        const QString prefix = QStringLiteral("qrc:/Pylo/Hub/");
        if (path.startsWith(prefix) && m_pages.contains(path.mid(prefix.size())))
            return QUrl::fromLocalFile(m_dir + QLatin1Char('/') + path.mid(prefix.size()));
        return url;
    }

private:
    QString m_dir;
    const QMap<QString, QByteArray> &m_pages;
};

User student() {
    User u;
    u.id = 21;
    u.username = QStringLiteral("student");
    u.name = u.username;
    return u;
}

struct Fixture {
    std::shared_ptr<auth_test::FakeAuthRepository> repo = std::make_shared<auth_test::FakeAuthRepository>();
    std::shared_ptr<AuthBloc> bloc =
        std::make_shared<AuthBloc>(LoginUseCase(repo), LogoutUseCase(repo), CheckSessionUseCase(repo), repo);
    std::shared_ptr<auth_test::RecordingAnalytics> analytics = std::make_shared<auth_test::RecordingAnalytics>();
    std::unique_ptr<AppRouter> router =
        std::make_unique<AppRouter>(bloc, std::make_shared<AnalyticsRouterObserver>(analytics));
    // The holder the frame owns, as the composition root's recipe makes it.
    QPointer<QObject> frameHolder;
    QTemporaryDir dir;
    QMap<QString, QByteArray> pages = kStandIns;
    StandInPages standIns{dir.path(), pages};
    std::unique_ptr<ViewHarness> h = std::make_unique<ViewHarness>();
    QQuickItem *view = nullptr;
    // What reached the view-error handler, and the recipe that fails the next time it is asked.
    QStringList failures;
    QString failingRecipe;

    // `replaced`: module files of this suite in place of the usual stand-ins.
    explicit Fixture(const QMap<QString, QByteArray> &replaced = {}) {
        for (auto it = replaced.cbegin(); it != replaced.cend(); ++it)
            pages.insert(it.key(), it.value());
        for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
            const QString file = dir.path() + QLatin1Char('/') + it.key();
            QDir().mkpath(QFileInfo(file).path());
            QFile out(file);
            if (out.open(QIODevice::WriteOnly))
                out.write(it.value());
        }
        h->engine().addUrlInterceptor(&standIns);
        router->setPageErrorHandler([this](const QString &typeName, const QString &text) {
            failures << typeName + QStringLiteral(": ") + text;
            return QStringLiteral("Показано: ") + text;
        });
        router->setPageRecipe(routes::shell, [this](const RouteArguments &, QObject *scope) {
            failIfAsked(routes::shell);
            auto *holder = new QObject(scope);
            holder->setObjectName(QStringLiteral("frameHolder"));
            frameHolder = holder;
            return QVariantMap{{"holder", QVariant::fromValue(holder)}};
        });
        router->setPageRecipe(routes::login, [this](const RouteArguments &, QObject *) {
            failIfAsked(routes::login);
            return QVariantMap{{"authBloc", QVariant::fromValue<QObject *>(bloc.get())}};
        });
    }
    void failIfAsked(const QString &pattern) {
        if (failingRecipe != pattern)
            return;
        failingRecipe.clear();
        throw std::runtime_error("the page's holder could not be made");
    }
    ~Fixture() {
        h.reset();
        router.reset();
        bloc->close();
    }
    bool open() {
        view = h->load(QStringLiteral("RouterView"), {{"router", QVariant::fromValue<QObject *>(router.get())}},
                       QSize(800, 600));
        return view != nullptr;
    }
    QQuickItem *item(const char *name) const { return h->find(QString::fromLatin1(name)); }
    // The keyboard's focus is on the item or inside it.
    bool holdsFocus(const char *name) const {
        QQuickItem *target = item(name);
        for (QQuickItem *i = h->window()->activeFocusItem(); target && i; i = i->parentItem())
            if (i == target)
                return true;
        return false;
    }
    bool shown(const char *name) const {
        QQuickItem *i = item(name);
        return i && ViewHarness::isShown(i);
    }
    void restore() {
        bloc->checkSession();
        repo->checkCalls.back()->answerWith(Right(student()));
    }
    void signedOut() {
        bloc->checkSession();
        repo->checkCalls.back()->answerWith(Left(AuthFailure(QStringLiteral("no token"))));
    }
};

} // namespace

class TstAppRouterView : public QObject {
    Q_OBJECT

private slots:
    void theSplashWhileTheSessionIsChecked();
    void noStoredSessionShowsTheSignInPage();
    void pushedPagesCoverTheFrameAndPopBack();
    void aPageThatCannotBeBuiltIsReported();
    void aPageThatCannotBeBuiltShowsTheErrorScreenInItsPlace_data();
    void aPageThatCannotBeBuiltShowsTheErrorScreenInItsPlace();
    void tabsAreBuiltOnceAndKept();
    void aPageLearnsTheResultOfThePageItPushed();
    void signingOutEndsTheFrameAndItsHolders();
    void theNotFoundPageLeadsHome_data();
    void theNotFoundPageLeadsHome();
    void theErrorPageNamesTheRedirects();
    void aPageOpensOnItsFirstControlAndKeepsTheFocusUnderAPush();
};

void TstAppRouterView::theSplashWhileTheSessionIsChecked() {
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.shown("splashView"));
    QCOMPARE(f.item("splashTitle")->property("text").toString(), QStringLiteral("Pylo Hub"));
    QVERIFY(f.shown("splashSpinner"));
    QVERIFY(!f.item("frame"));
    QVERIFY(!f.frameHolder);
    f.h->saveScreenshot(QStringLiteral("splash"));
    f.bloc->checkSession();
    f.h->waitForFrame();
    QVERIFY(f.shown("splashView"));
    QVERIFY(!f.item("frame"));
    f.repo->checkCalls.back()->answerWith(Right(student()));
    QTRY_VERIFY(f.shown("schedulePage"));
    QTRY_VERIFY(!f.item("splashView"));
    QVERIFY(f.shown("frame"));
    QVERIFY(f.frameHolder);
    // Only the first tab is built.
    QVERIFY(!f.item("newsPage"));
    QVERIFY(!f.item("menuPage"));
}

void TstAppRouterView::noStoredSessionShowsTheSignInPage() {
    Fixture f;
    QVERIFY(f.open());
    // Every page the splash's host shows from now on: the frame is not built just to go.
    QStringList hostPages;
    auto *host = qobject_cast<RoutePage *>(f.item("rootPage0"));
    QVERIFY(host);
    QObject::connect(host, &RoutePage::pageChanged, host, [&hostPages, host] {
        hostPages << (host->page() ? host->page()->objectName() : QStringLiteral("none"));
    });
    f.bloc->checkSession();
    f.repo->checkCalls.back()->answerWith(Left(AuthFailure(QStringLiteral("no token"))));
    QTRY_VERIFY(f.shown("loginUserNameField"));
    QTRY_VERIFY(!f.item("splashView"));
    QVERIFY(!f.item("frame"));
    QVERIFY2(!hostPages.contains(QStringLiteral("frame")), qPrintable(hostPages.join(QLatin1Char(' '))));
    // Signing in through the page: the frame replaces it.
    f.bloc->login(QStringLiteral("student"), QStringLiteral("secret"));
    f.repo->loginCalls.back()->answerWith(Right(AuthResult{QStringLiteral("a"), {}, student()}));
    QTRY_VERIFY(f.shown("schedulePage"));
    QTRY_VERIFY(!f.item("loginUserNameField"));
    QCOMPARE(f.router->location(), QStringLiteral("/schedule"));
}

void TstAppRouterView::pushedPagesCoverTheFrameAndPopBack() {
    Fixture f;
    QVERIFY(f.open());
    f.restore();
    QTRY_VERIFY(f.shown("schedulePage"));
    QPointer<QQuickItem> schedule = f.item("schedulePage");
    // The page on top has the keyboard: the frame's keys work while it is shown, and only then.
    QTRY_VERIFY(f.holdsFocus("frame"));
    QVERIFY(f.router->push(QStringLiteral("/about")));
    f.h->waitForFrame();
    QVERIFY(f.shown("aboutPage"));
    QTRY_VERIFY(f.holdsFocus("aboutPage"));
    QVERIFY(!f.holdsFocus("frame"));
    // The frame stays beneath, hidden, with its state.
    QVERIFY(!f.shown("frame"));
    QVERIFY(f.item("frame"));
    // The way back is a button a screen reader finds by its name.
    QAccessibleInterface *back = QAccessible::queryAccessibleInterface(f.item("aboutBack"));
    QVERIFY(back);
    QCOMPARE(back->text(QAccessible::Name), QStringLiteral("Назад"));
    QCOMPARE(back->role(), QAccessible::Button);
    f.h->click(f.item("aboutBack"));
    QTRY_VERIFY(!f.item("aboutPage"));
    QVERIFY(f.shown("schedulePage"));
    QCOMPARE(f.item("schedulePage"), schedule.data());
    QVERIFY(!f.router->canPop());
    QTRY_VERIFY(f.holdsFocus("frame"));
}

// A broken page must reach the view-error handler, not only a log, and its error screen shows
// what the handler answered.
void TstAppRouterView::aPageThatCannotBeBuiltIsReported() {
    Fixture f;
    QVERIFY(f.open());
    f.restore();
    QTRY_VERIFY(f.shown("schedulePage"));
    f.h->expectWarning(QRegularExpression(QStringLiteral("^cannot show /timetravel .*TimeTravelPage\\.qml")));
    QVERIFY(f.router->push(QStringLiteral("/timetravel")));
    QTRY_COMPARE(f.failures.size(), 1);
    QVERIFY(f.failures.first().startsWith(QStringLiteral("QmlComponentError: ")));
    QVERIFY(f.failures.first().contains(QStringLiteral("TimeTravelPage.qml")));
    QTRY_VERIFY(f.shown("errorScreenDetails"));
    QVERIFY(f.item("errorScreenDetails")->property("text").toString().startsWith(QStringLiteral("Показано: ")));
}

void TstAppRouterView::aPageThatCannotBeBuiltShowsTheErrorScreenInItsPlace_data() {
    QTest::addColumn<QString>("broken"); // a module file that does not compile, or the route whose recipe fails once
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("open"); // empty: the start; "/...": pushed; "tab N M": those tabs shown in turn
    QTest::addColumn<QString>("host"); // the page host the error screen stands in
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("after"); // shown once the action was taken
    QTest::addColumn<bool>("keyboard"); // the action is taken with Return instead of a click

    const QString back = QStringLiteral("Вернуться назад");
    const QString retry = QStringLiteral("Повторить");
    QTest::newRow("a pushed page: back to the page below") << "qml/timetravel/TimeTravelPage.qml" << true << "/timetravel"
                                                           << "rootPage1" << back << "schedulePage" << true;
    QTest::newRow("a tab page: back to the tab before") << "qml/news/NewsListPage.qml" << true << "tab 2 1"
                                                        << "branchPage1_0" << back << "menuPage" << false;
    QTest::newRow("the first tab shown: to another tab") << "qml/schedule/SchedulePage.qml" << true << ""
                                                         << "branchPage0_0" << back << "newsPage" << false;
    QTest::newRow("the frame: made anew") << routes::shell << true << ""
                                          << "rootPage0" << retry << "schedulePage" << true;
    QTest::newRow("the sign-in page: made anew") << routes::login << false << ""
                                                 << "rootPage0" << retry << "loginUserNameField" << false;
}

// Every page that cannot be built gets the error screen in its own place (a tab page's frame
// stays around it) with its way out, by mouse or by keyboard.
void TstAppRouterView::aPageThatCannotBeBuiltShowsTheErrorScreenInItsPlace() {
    QFETCH(QString, broken);
    QFETCH(bool, signedIn);
    QFETCH(QString, open);
    QFETCH(QString, host);
    QFETCH(QString, action);
    QFETCH(QString, after);
    QFETCH(bool, keyboard);

    const bool recipe = !broken.endsWith(QLatin1String(".qml"));
    QMap<QString, QByteArray> replaced;
    if (!recipe)
        replaced.insert(broken, kBrokenPage);
    Fixture f(replaced);
    if (recipe)
        f.failingRecipe = broken;
    f.h->expectWarning(QRegularExpression(QStringLiteral("^cannot show ")));
    QVERIFY(f.open());
    if (signedIn)
        f.restore();
    else
        f.signedOut();
    if (open.startsWith(QLatin1Char('/')))
        QVERIFY(f.router->push(open));
    else if (open.startsWith(QLatin1String("tab ")))
        for (const QString &tab : open.mid(4).split(QLatin1Char(' ')))
            f.router->goBranch(tab.toInt());

    QPointer<RoutePage> holder;
    QTRY_VERIFY((holder = qobject_cast<RoutePage *>(f.item(qPrintable(host)))) && holder->errorScreen() &&
                ViewHarness::isShown(holder->errorScreen()));
    QVERIFY(!holder->page());
    QCOMPARE(f.failures.size(), 1);
    if (host.startsWith(QLatin1String("branchPage")))
        QVERIFY(f.shown("frame"));
    QPointer<QQuickItem> screen = holder->errorScreen();
    auto *button = screen->findChild<QQuickItem *>(QStringLiteral("errorScreenAction"));
    QVERIFY(button && ViewHarness::isShown(button));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), action);
    QCOMPARE(accessible->role(), QAccessible::Button);
    f.h->saveScreenshot(QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(':'), 0, 0).replace(u' ', u'-'));

    if (keyboard) {
        QTRY_VERIFY(button->hasActiveFocus());
        f.h->pressKey(Qt::Key_Return);
    } else {
        f.h->click(button);
    }
    QTRY_VERIFY(f.shown(qPrintable(after)));
    QTRY_VERIFY(screen.isNull() || !ViewHarness::isShown(screen));
    QCOMPARE(f.failures.size(), 1);
}

void TstAppRouterView::tabsAreBuiltOnceAndKept() {
    Fixture f;
    QVERIFY(f.open());
    f.restore();
    QTRY_VERIFY(f.shown("schedulePage"));
    QPointer<QQuickItem> schedule = f.item("schedulePage");
    f.router->goBranch(1);
    f.h->waitForFrame();
    QVERIFY(f.shown("newsPage"));
    QVERIFY(!f.shown("schedulePage"));
    QPointer<QQuickItem> news = f.item("newsPage");
    // A tab page gets the holders its frame owns when it declares them, and only then.
    QCOMPARE(news->property("frameHolder").value<QObject *>(), f.frameHolder.data());
    QVERIFY(!schedule->property("frameHolder").isValid());
    f.router->goBranch(0);
    f.h->waitForFrame();
    QVERIFY(f.shown("schedulePage"));
    QCOMPARE(f.item("schedulePage"), schedule.data());
    QCOMPARE(f.item("newsPage"), news.data());
    QVERIFY(!f.item("menuPage"));
}

void TstAppRouterView::aPageLearnsTheResultOfThePageItPushed() {
    Fixture f;
    QVERIFY(f.open());
    QCOMPARE(f.router->rootNavigatorKey(), f.view);
    f.restore();
    QTRY_VERIFY(f.shown("schedulePage"));
    f.router->goBranch(2);
    f.h->waitForFrame();
    QQuickItem *menu = f.item("menuPage");
    QVERIFY(menu && ViewHarness::isShown(menu));
    f.h->click(f.item("menuAbout"));
    QVERIFY(f.shown("aboutPage"));
    QCOMPARE(menu->property("aboutResult").toString(), QStringLiteral("none"));
    f.h->click(f.item("aboutBack"));
    QTRY_VERIFY(!f.item("aboutPage"));
    QCOMPARE(menu->property("aboutResult").toString(), QStringLiteral("read"));
    QVERIFY(ViewHarness::isShown(menu));
    QCOMPARE(f.router->currentBranch(), 2);
}

void TstAppRouterView::signingOutEndsTheFrameAndItsHolders() {
    Fixture f;
    QVERIFY(f.open());
    f.restore();
    QTRY_VERIFY(f.shown("schedulePage"));
    QPointer<QQuickItem> frame = f.item("frame");
    QPointer<QObject> holder = f.frameHolder;
    QVERIFY(holder);
    QVERIFY(f.router->push(QStringLiteral("/about")));
    f.bloc->logout();
    // The splash takes the frame's place under the page; the frame and what it owned end.
    QTRY_VERIFY(frame.isNull());
    QTRY_VERIFY(holder.isNull());
    QVERIFY(f.item("splashView"));
    QVERIFY(f.shown("aboutPage"));
    f.repo->logoutCalls.back()->answerWith(Right(Unit{}));
    QTRY_VERIFY(f.shown("loginUserNameField"));
    QTRY_VERIFY(!f.item("aboutPage"));
    QVERIFY(!f.item("splashView"));
}

void TstAppRouterView::theNotFoundPageLeadsHome_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("home");
    QTest::newRow("signed in: the schedule") << true << "schedulePage";
    QTest::newRow("before the session is known: the splash") << false << "splashView";
}

void TstAppRouterView::theNotFoundPageLeadsHome() {
    QFETCH(bool, signedIn);
    QFETCH(QString, home);
    Fixture f;
    QVERIFY(f.open());
    if (signedIn) {
        f.restore();
        QTRY_VERIFY(f.shown("schedulePage"));
    }
    f.h->expectWarning(QRegularExpression(QStringLiteral("^no page for /no/such\\?page=1$")));
    f.router->go(QStringLiteral("/no/such?page=1"));
    f.h->waitForFrame();
    QVERIFY(f.shown("notFoundPage"));
    QVERIFY(!f.item("frame") && !f.item("splashView"));
    QCOMPARE(f.item("routerNoticeTitle")->property("text").toString(), QStringLiteral("Страница не найдена"));
    QCOMPARE(f.item("routerNoticeMessage")->property("text").toString(),
             QStringLiteral("По адресу «/no/such?page=1» ничего нет."));
    QQuickItem *button = f.item("routerHomeButton");
    QVERIFY(button);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("На главную"));
    QCOMPARE(accessible->role(), QAccessible::Button);
    if (signedIn)
        f.h->saveScreenshot(QStringLiteral("not_found"));
    f.h->click(button);
    QTRY_VERIFY(f.shown(qPrintable(home)));
    QTRY_VERIFY(!f.item("notFoundPage"));
    QCOMPARE(f.router->location(), QStringLiteral("/schedule"));
}

void TstAppRouterView::theErrorPageNamesTheRedirects() {
    Fixture f;
    QQuickItem *page =
        f.h->load(QStringLiteral("RouterErrorPage"), {{"router", QVariant::fromValue<QObject *>(f.router.get())},
                                                      {"location", QStringLiteral("/a")},
                                                      {"redirects", QStringList{"/a", "/b", "/a"}}});
    QVERIFY(page);
    QCOMPARE(f.item("routerNoticeTitle")->property("text").toString(), QStringLiteral("Не удалось открыть страницу"));
    QCOMPARE(f.item("routerNoticeMessage")->property("text").toString(),
             QStringLiteral("Слишком много перенаправлений: /a → /b → /a"));
    f.h->click(f.item("routerHomeButton"));
    QCOMPARE(f.router->location(), QStringLiteral("/schedule"));
}

void TstAppRouterView::aPageOpensOnItsFirstControlAndKeepsTheFocusUnderAPush() {
    Fixture f;
    QVERIFY(f.open());
    f.restore();
    QTRY_VERIFY(f.shown("schedulePage"));
    f.router->goBranch(2);
    // A tab's page takes the keyboard on its first control when it is first shown.
    QTRY_VERIFY(f.holdsFocus("menuFirstRow"));
    f.h->pressKey(Qt::Key_Tab);
    QVERIFY(f.holdsFocus("menuSecondRow"));

    // So does a pushed page; popped, the page under it has the keyboard where it was.
    QVERIFY(f.router->push(QStringLiteral("/devices")));
    QTRY_VERIFY(f.holdsFocus("devicesFirst"));
    QVERIFY(f.router->pop());
    QTRY_VERIFY(!f.item("devicesPage"));
    QTRY_VERIFY(f.holdsFocus("menuSecondRow"));

    // A page that names its first control waits for it, then takes it.
    QVERIFY(f.router->push(QStringLiteral("/appearance")));
    QTRY_VERIFY(f.holdsFocus("appearancePage"));
    f.h->waitForFrame();
    QVERIFY(!f.holdsFocus("appearanceFirst"));
    f.item("appearancePage")->setProperty("loaded", true);
    QTRY_VERIFY(f.holdsFocus("appearanceNamed"));
    QVERIFY(f.router->pop());
    QTRY_VERIFY(f.holdsFocus("menuSecondRow"));
}

PYLO_VIEW_TEST_MAIN(TstAppRouterView)
#include "tst_app_router_view.moc"
