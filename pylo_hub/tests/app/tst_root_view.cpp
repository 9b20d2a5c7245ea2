// The root view in a real window over the real holders: the one session check of the run, what
// each sign-in loads, a custom dark theme against the chosen mode, the "system" mode following the
// desktop's look, the text scale in the title bar, the window metrics for the device profile, the
// error screen in place of a broken screen or page, and the record of a view that could not be
// made inside a page.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlAbstractUrlInterceptor>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>

#include "app/crash_handler.h"
#include "app/root_controller.h"
#include "auth_test_support.h"
#include "data/datasources/local/app_database.h"
#include "data/datasources/local/custom_themes_dao.h"
#include "data/datasources/local/local_storage_impl.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "data/repositories/device_profile_provider.h"
#include "data/repositories/schedule_repository_impl.h"
#include "data/services/subgroup_registry_service.h"
#include "platform/desktop_window_manager.h"
#include "platform/preferences_store.h"
#include "presentation/analytics/utils/analytics_router_observer.h"
#include "presentation/router/app_router.h"
#include "presentation/router/route_page.h"
#include "presentation/theme/view/system_appearance.h"
#include "presentation/theme/view/theme_provider.h"
#include "repo_test_support.h"
#include "state/state_holder.h"
#include "view_harness.h"

using namespace pylo::hub;
using namespace pylo::core;
using namespace pylo::standin;
using pylo::test::await;
using pylo::test::ViewHarness;

class TstRootView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theSessionIsCheckedOnceAfterListening();
    void eachSignInLoadsTheRegistryAndTheCustomThemeAgain();
    void aCustomDarkThemeOverridesTheChosenMode();
    void theTextScaleReachesTheTitleBar();
    void aNewLookFadesInOverTheOldOne();
    void theSystemModeFollowsTheDesktop();
    void wideFromExactly840_data();
    void wideFromExactly840();
    void aBrokenScreenGivesWayToTheErrorScreen();
    void aPageTheRouterCannotBuildGetsTheErrorScreenInItsPlace();
    void aViewThatCannotBeMadeInsideAPageIsRecorded_data();
    void aViewThatCannotBeMadeInsideAPageIsRecorded();
    void theErrorScreenShowsTheMaskedText();
};

namespace {

const QByteArray kDarkManifest = R"({"_name":"Ночь","_description":null,"_is_dark":true,"_background_color_mask":false,
"_background_color":"#FF101010","_background_image":null,"_accent_color":"#FF1E88E5","_default":"#FFFFFFFF",
"_caption":"#B3FFFFFF","_link":"#FF82B1FF","_box1_background":"#FF1A1A1A","_box2_background":"#FF242424",
"_color_lecture":"#FF4CAF50","_color_lab":"#FF2196F3","_color_practice":"#FFFF9800","_color_exam":"#FFF44336",
"_color_test":"#FF9C27B0","_color_consult":"#FF00BCD4","_color_kusr":"#FF795548","_color_other":"#FF9E9E9E"})";

// The router's frame and tab pages as small files of this suite, and a page that names a module
// whose name has the form of a token, so the engine's error about it carries one.
const QMap<QString, QByteArray> kRouterPages{
    {"qml/timetravel/TimeTravelPage.qml", "import QtQuick\nimport eyJhbGci.eyJzdWIi.c2lnbmF0dXJl\nItem {}\n"},
    {"qml/shell/PyloAdaptiveScaffold.qml", R"(import QtQuick
import Pylo.Hub
Item {
    id: frame
    objectName: "frame"
    required property AppRouter router
    required property Component branchDelegate
    Component.onCompleted: {
        for (let i = 0; i < 3; ++i) {
            const branch = frame.branchDelegate.createObject(frame, { branchIndex: i })
            branch.anchors.fill = frame
            branch.visible = Qt.binding(() => frame.router.currentBranch === i)
        }
    }
}
)"},
    {"qml/schedule/SchedulePage.qml", "import QtQuick\nRectangle { objectName: \"schedulePage\"; color: \"#e0f0e0\" }\n"},
};

class RouterPages : public QQmlAbstractUrlInterceptor {
public:
    explicit RouterPages(const QString &dir) : m_dir(dir) {}
    QUrl intercept(const QUrl &url, DataType) override {
        const QString path = url.toString();
        const QString prefix = QStringLiteral("qrc:/Pylo/Hub/");
        if (path.startsWith(prefix) && kRouterPages.contains(path.mid(prefix.size())))
            return QUrl::fromLocalFile(m_dir + QLatin1Char('/') + path.mid(prefix.size()));
        return url;
    }

private:
    QString m_dir;
};

User userNumbered(int id) {
    User u;
    u.id = id;
    u.firstname = QStringLiteral("Иван");
    u.lastname = QStringLiteral("Петров");
    u.username = QStringLiteral("user%1").arg(id);
    return u;
}

// What the holders were asked and how they changed, as the process-wide observer sees it.
class Recorder final : public StateHolderObserver {
public:
    int themeLoads = 0;
    int registryLoads = 0;
    void onEvent(const StateHolderBase &holder, const EventRecord &event) override {
        if (holder.holderName() == QLatin1String("ThemeBloc") &&
            event.typeName == QLatin1String("LoadActiveCustomThemeEvent"))
            ++themeLoads;
    }
    void onChange(const StateHolderBase &holder, const ChangeRecord &change) override {
        if (holder.holderName() == QLatin1String("SubgroupRegistryCubit") &&
            change.nextText.startsWith(QLatin1String("SubgroupRegistryLoading")))
            ++registryLoads;
    }
};

struct Fixture {
    pylo::test::TestCerts certs = pylo::test::TestCerts::fromEnvironment();
    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<SettingsPreferencesStore> prefs;
    std::shared_ptr<LocalStorageImpl> storage;
    std::shared_ptr<auth_test::FakeAuthRepository> repo = std::make_shared<auth_test::FakeAuthRepository>();
    std::shared_ptr<AuthBloc> auth;
    std::shared_ptr<ThemeBloc> theme;
    std::shared_ptr<SubgroupRegistryService> registry;
    std::shared_ptr<DeviceProfileProvider> profiles = std::make_shared<DeviceProfileProvider>();
    std::shared_ptr<DesktopWindowManager> window;
    std::shared_ptr<auth_test::RecordingAnalytics> usage = std::make_shared<auth_test::RecordingAnalytics>();
    std::shared_ptr<CrashHandler> crash;
    std::shared_ptr<AppRouter> router;
    std::unique_ptr<RootController> root;
    ViewHarness h;
    QQuickItem *view = nullptr;

    Fixture() {
        StateHolderBase::installObserver(recorder);
        server = pylo::test::startStandin(certs);
        serveRegistry();
        prefs = std::make_shared<SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
        storage = std::make_shared<LocalStorageImpl>(dir.filePath(QStringLiteral("users")));
        auth = std::make_shared<AuthBloc>(LoginUseCase(repo), LogoutUseCase(repo), CheckSessionUseCase(repo), repo);
        theme = ThemeBloc::create(prefs, storage, std::make_shared<auth_test::RecordingAnalytics>());
        auto schedule = std::make_shared<ScheduleRepositoryImpl>(
            std::make_shared<ScheduleApiServiceImpl>(repo_test::makeClient(certs, server->baseUrl())), storage);
        registry = std::make_shared<SubgroupRegistryService>(schedule, prefs);
        window = std::make_shared<DesktopWindowManager>(prefs);
        crash =
            std::make_shared<CrashHandler>([recorded = usage]() -> std::shared_ptr<AnalyticsRepository> { return recorded; },
                                           dir.filePath(QStringLiteral("logs")));
        h.theme().follow(theme);
    }
    ~Fixture() {
        if (routerPages)
            h.engine().removeUrlInterceptor(routerPages.get());
        view = nullptr;
        repo->answerUnanswered();
        auth->close();
        theme->close();
        StateHolderBase::installObserver(nullptr);
        await(storage->closeDatabase());
    }

    void serveRegistry() {
        server->script("GET", "/api/schedule/faculties",
                       ScriptedAnswer::json(200, {{"faculties", Json::array({Json{{"id", 1}, {"name", "ФИТ"}}})}}), -1);
        server->script("GET", "/api/schedule/groups",
                       ScriptedAnswer::json(200, {{"groups", Json::array({Json{{"id", 1}, {"name", "ИС-21_1"}}})}}), -1);
    }
    // The next load of the registry fails; the one after it succeeds.
    void failRegistryOnce() {
        server->clearScripts();
        server->script("GET", "/api/schedule/faculties", ScriptedAnswer::json(404, {{"error", "нет"}}), 1);
        serveRegistry();
        h.expectWarning(QRegularExpression(QStringLiteral("getFaculties error: ServerException")));
        h.expectWarning(QRegularExpression(QStringLiteral("Ошибка загрузки факультетов")));
    }
    // No request of the registry may outlive its server.
    bool registrySettled() const {
        return !registryCubit || registryCubit->stateName() != QLatin1String("SubgroupRegistryLoading");
    }

    QUrl writeScreen(const QByteArray &qml, const QString &name = QStringLiteral("Screen.qml")) {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(qml);
        return QUrl::fromLocalFile(path);
    }

    // The screen is the router's view, over the pages of this suite.
    void showTheRouter() {
        for (auto it = kRouterPages.cbegin(); it != kRouterPages.cend(); ++it)
            writeScreen(it.value(), QStringLiteral("pages/") + it.key());
        routerPages = std::make_unique<RouterPages>(dir.filePath(QStringLiteral("pages")));
        h.engine().addUrlInterceptor(routerPages.get());
        router = std::make_shared<AppRouter>(
            auth, std::make_shared<AnalyticsRouterObserver>(std::make_shared<auth_test::RecordingAnalytics>()));
        routerScreen = true;
    }
    // The lines of ui_crash.log that begin an entry.
    int uiCrashEntries() const {
        QFile log(crash->directory() + QStringLiteral("/ui_crash.log"));
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return static_cast<int>(log.readAll().count("] UI Error: "));
    }
    QStringList uiCrashEvents() const {
        QStringList out;
        for (const auto &e : usage->events)
            if (e.name == QLatin1String("ui_crash"))
                out << e.text();
        return out;
    }

    bool open(const QByteArray &screenQml =
                  "import QtQuick\nItem { objectName: \"testScreen\"; focus: true; required property string label }\n",
              QSize size = QSize(900, 700)) {
        RootController::Dependencies parts;
        parts.authBloc = auth;
        parts.themeBloc = theme;
        parts.makeSubgroupRegistry = [this] {
            registryCubit = std::make_shared<SubgroupRegistryCubit>(registry);
            return registryCubit;
        };
        parts.window = window;
        parts.deviceProfiles = profiles;
        parts.crashHandler = crash;
        if (themeThroughRoot) {
            h.theme().follow(nullptr);
            parts.theme = &h.theme();
        }
        parts.router = router;
        parts.onFirstScreen = [this] { ++firstScreens; };
        parts.engine = &h.engine();
        if (routerScreen) {
            parts.screenUrl = QUrl(QStringLiteral("qrc:/Pylo/Hub/qml/app/RouterView.qml"));
            parts.screenProperties = {{QStringLiteral("router"), QVariant::fromValue<QObject *>(router.get())}};
        } else {
            parts.screenUrl = writeScreen(screenQml);
            parts.screenProperties = {{QStringLiteral("label"), QStringLiteral("экран")}};
        }
        root = std::make_unique<RootController>(parts);
        root->start();
        view = h.load(QStringLiteral("PyloHubApp"),
                      {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(root.get())}}, size);
        return view != nullptr;
    }

    QQuickItem *titleText() const {
        const QQuickItem *bar = h.find(QStringLiteral("pyloTitleBar"));
        if (!bar)
            return nullptr;
        const QList<QQuickItem *> all = bar->findChildren<QQuickItem *>();
        for (QQuickItem *item : all)
            if (item->property("text").toString() == QLatin1String("Pylo Hub"))
                return item;
        return nullptr;
    }
    double titlePixelSize() const {
        QQuickItem *text = titleText();
        return text ? text->property("font").value<QFont>().pixelSize() : -1;
    }

    void signIn(int id) {
        repo->presetLogins.emplace_back(Right(AuthResult{QStringLiteral("a"), QStringLiteral("r"), userNumbered(id)}));
        auth->login(QStringLiteral("user%1").arg(id), QStringLiteral("secret"));
    }

    int firstScreens = 0;
    bool themeThroughRoot = false;
    bool routerScreen = false;
    std::unique_ptr<RouterPages> routerPages;
    std::shared_ptr<SubgroupRegistryCubit> registryCubit;
};

Fixture *f = nullptr;

} // namespace

void TstRootView::init() {
    f = new Fixture;
    QVERIFY(f->certs.isValid());
}

void TstRootView::cleanup() {
    QTRY_VERIFY(f->registrySettled());
    delete f;
    f = nullptr;
}

void TstRootView::theSessionIsCheckedOnceAfterListening() {
    const int themeLoadsBefore = f->recorder->themeLoads;
    // The saved session answers at once: the sign-in it means must not slip past the listener.
    f->repo->presetChecks.emplace_back(Right(userNumbered(1)));
    QVERIFY(f->open());
    f->root->start();
    QTRY_VERIFY(f->auth->authenticated());
    QCOMPARE(f->repo->checkCalls.size(), std::size_t(1));
    QTRY_COMPARE(f->recorder->registryLoads, 1);
    QTRY_COMPARE(f->recorder->themeLoads, themeLoadsBefore + 1);
    // The screen was built with its properties, below the title bar, and counted once.
    QQuickItem *screen = f->h.find(QStringLiteral("testScreen"));
    QVERIFY(screen);
    QCOMPARE(screen->property("label").toString(), QStringLiteral("экран"));
    QCOMPARE(f->firstScreens, 1);
    QVERIFY(screen->mapToScene(QPointF(0, 0)).y() >= f->h.find(QStringLiteral("pyloTitleBar"))->height());
    // The keys reach the screen (the schedule's arrows, Escape, Ctrl+F) without a click first.
    QTRY_VERIFY(screen->hasActiveFocus());
    f->h.saveScreenshot(QStringLiteral("signed-in"));
}

void TstRootView::eachSignInLoadsTheRegistryAndTheCustomThemeAgain() {
    f->repo->presetChecks.emplace_back(Left(AuthFailure(QStringLiteral("Нет сохраненного токена сессии"))));
    QVERIFY(f->open());
    QTRY_COMPARE(f->auth->stateName(), QStringLiteral("Unauthenticated"));
    pylo::test::drainEvents();
    const int themeLoadsBefore = f->recorder->themeLoads;
    QCOMPARE(f->recorder->registryLoads, 0);

    f->failRegistryOnce();
    f->signIn(1);
    QTRY_COMPARE(f->recorder->registryLoads, 1);
    QTRY_COMPARE(f->recorder->themeLoads, themeLoadsBefore + 1);
    QTRY_COMPARE(f->registryCubit->stateName(), QStringLiteral("SubgroupRegistryError"));

    // A newer profile of the same signed-in user is no sign-in.
    User renamed = userNumbered(1);
    renamed.firstname = QStringLiteral("Пётр");
    f->repo->users.add(renamed);
    QTRY_COMPARE(f->auth->userDisplayName(), QStringLiteral("Пётр Петров"));
    pylo::test::drainEvents();
    QCOMPARE(f->recorder->registryLoads, 1);
    QCOMPARE(f->recorder->themeLoads, themeLoadsBefore + 1);

    f->repo->presetLogouts.emplace_back(Right(Unit{}));
    f->auth->logout();
    QTRY_COMPARE(f->auth->stateName(), QStringLiteral("Unauthenticated"));
    f->signIn(2);
    QTRY_COMPARE(f->recorder->registryLoads, 2);
    QTRY_COMPARE(f->recorder->themeLoads, themeLoadsBefore + 2);
    // The same holder all run long: made at its first read, loaded again, loaded now.
    QTRY_VERIFY(f->registryCubit->property("loaded").toBool());
    QCOMPARE(f->repo->checkCalls.size(), std::size_t(1));
}

void TstRootView::aCustomDarkThemeOverridesTheChosenMode() {
    f->prefs->setString(QStringLiteral("theme_mode"), QStringLiteral("light"));
    f->theme->setThemeMode(QStringLiteral("light"));
    QTRY_COMPARE(f->theme->themeModeText(), QStringLiteral("light"));
    f->repo->presetChecks.emplace_back(Left(AuthFailure(QStringLiteral("Нет сохраненного токена сессии"))));
    QVERIFY(f->open());
    QTRY_COMPARE(f->auth->stateName(), QStringLiteral("Unauthenticated"));
    QVERIFY(!f->h.theme().isDark());
    const QColor light = f->h.theme().pageBackground();

    // What signing in does: the user's database is open, and it holds an active dark theme.
    f->storage->initDatabase(QStringLiteral("42"));
    await(f->storage->db()->customThemesDao().insertTheme(
        CustomThemesCompanion{std::nullopt, QString::fromUtf8(kDarkManifest), true}));
    f->signIn(42);
    QTRY_VERIFY(f->h.theme().isDark());
    QCOMPARE(f->theme->themeModeText(), QStringLiteral("light"));
    QCOMPARE(f->h.theme().pageBackground(), QColor(0x10, 0x10, 0x10));
    // The surface follows the theme with its animation and ends on the new colour.
    QTRY_COMPARE(f->view->property("color").value<QColor>(), QColor(0x10, 0x10, 0x10));
    f->h.saveScreenshot(QStringLiteral("custom-dark-theme"));

    // Removing the custom theme returns to the chosen mode at once.
    f->theme->add(SetCustomThemeManifestEvent{});
    QTRY_VERIFY(!f->h.theme().isDark());
    QCOMPARE(f->h.theme().pageBackground(), light);
    QTRY_COMPARE(f->view->property("color").value<QColor>(), light);
}

void TstRootView::theTextScaleReachesTheTitleBar() {
    QVERIFY(f->open());
    QCOMPARE(f->titlePixelSize(), 12.0);
    f->theme->setFontScale(1.5);
    QTRY_COMPARE(f->titlePixelSize(), 18.0);
    f->h.saveScreenshot(QStringLiteral("font-scale-1.5"));
}

void TstRootView::aNewLookFadesInOverTheOldOne() {
    f->themeThroughRoot = true;
    f->theme->setThemeMode(QStringLiteral("light"));
    QTRY_COMPARE(f->theme->themeModeText(), QStringLiteral("light"));
    QVERIFY(f->open());
    QVERIFY(!f->h.theme().isDark());
    QSignalSpy changing(f->root.get(), &RootController::themeChanging);
    QQuickItem *snapshot = f->h.find(QStringLiteral("themeSnapshot"));
    QVERIFY(snapshot);
    QVERIFY(!ViewHarness::isShown(snapshot));

    f->theme->setThemeMode(QStringLiteral("dark"));
    QTRY_VERIFY(f->h.theme().isDark());
    QCOMPARE(changing.size(), 1);
    // The new look came in over a picture of the old one, which then faded out.
    QVERIFY(!snapshot->property("source").toUrl().isEmpty());
    QTRY_COMPARE(snapshot->opacity(), 0.0);
    QVERIFY(!f->root->hasPendingTheme());
    f->h.saveScreenshot(QStringLiteral("after-fade-dark"));

    // A new text scale is no new look: it applies at once, without a picture.
    f->theme->setFontScale(1.5);
    QTRY_COMPARE(f->titlePixelSize(), 18.0);
    QCOMPARE(changing.size(), 1);
}

// In "system" mode the look follows the desktop while the program runs: the desktop turning dark,
// then light (here through the platform palette; the portal's announcements are heard by the same
// object, tst_system_appearance) changes the whole window each time, as a new preference would.
void TstRootView::theSystemModeFollowsTheDesktop() {
    const QPalette before = QGuiApplication::palette();
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xf4, 0xf4, 0xf4));
    light.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    QGuiApplication::setPalette(light);
    SystemAppearance system({QStringLiteral("org.pylo.test.no_portal")});
    system.start();
    f->themeThroughRoot = true;
    f->h.theme().setSystemAppearance(&system);
    QCOMPARE(f->theme->themeModeText(), QStringLiteral("system"));
    QVERIFY(f->open());
    QVERIFY(!f->h.theme().isDark());
    const QColor lightPage = f->h.theme().pageBackground();
    QTRY_COMPARE(f->view->property("color").value<QColor>(), lightPage);
    f->h.saveScreenshot(QStringLiteral("system-mode-light"));

    QGuiApplication::setPalette(dark);
    QTRY_VERIFY(f->h.theme().isDark());
    const QColor darkPage = f->h.theme().pageBackground();
    QVERIFY(darkPage != lightPage);
    QTRY_COMPARE(f->view->property("color").value<QColor>(), darkPage);
    QTRY_VERIFY(!f->root->hasPendingTheme());
    f->h.saveScreenshot(QStringLiteral("system-mode-dark"));

    QGuiApplication::setPalette(light);
    QTRY_VERIFY(!f->h.theme().isDark());
    QTRY_COMPARE(f->view->property("color").value<QColor>(), lightPage);
    f->h.theme().setSystemAppearance(nullptr);
    QGuiApplication::setPalette(before);
}

void TstRootView::wideFromExactly840_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("wide");
    QTest::newRow("840") << 840.0 << true;
    QTest::newRow("839.5") << 839.5 << false;
    QTest::newRow("1280") << 1280.0 << true;
    QTest::newRow("not a number") << std::nan("") << false;
}

void TstRootView::wideFromExactly840() {
    QFETCH(double, width);
    QFETCH(bool, wide);
    QVERIFY(f->open());
    f->theme->setFontScale(1.2);
    QTRY_COMPARE(f->theme->fontScale(), 1.2);
    f->root->reportScreenMetrics(width, 700, 2.0);
    const DeviceProfile profile = await(f->profiles->get());
    QCOMPARE(profile.isWide, std::optional<bool>(wide));
    QCOMPARE(profile.dpi, std::optional<double>(2.0));
    QCOMPARE(profile.textScale, std::optional<double>(1.2));
}

void TstRootView::aBrokenScreenGivesWayToTheErrorScreen() {
    f->h.expectWarning(QRegularExpression(QStringLiteral("Screen\\.qml.*")));
    f->h.expectWarning(QRegularExpression(QStringLiteral("A view could not be built")));
    QVERIFY(f->open("import QtQuick\nItem { objectName: \"testScreen\"; width: nosuchthing( }\n"));
    QQuickItem *error = f->h.find(QStringLiteral("errorScreen"));
    QTRY_VERIFY(error = f->h.find(QStringLiteral("errorScreen")));
    QTRY_VERIFY(ViewHarness::isShown(error));
    QCOMPARE(f->firstScreens, 0);
    QVERIFY(
        f->h.find(QStringLiteral("errorScreenDetails"))->property("text").toString().contains(QStringLiteral("Screen.qml")));
    QFile log(f->crash->directory() + QStringLiteral("/ui_crash.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("] UI Error: "));
    // The title bar stays: the window can still be moved and closed.
    QVERIFY(ViewHarness::isShown(f->h.find(QStringLiteral("pyloTitleBar"))));
    // The screen itself broke: there is no frame to go back to.
    QVERIFY(!ViewHarness::isShown(f->h.find(QStringLiteral("errorScreenAction"))));
    f->h.saveScreenshot(QStringLiteral("broken-screen"));
}

// A page of the router that cannot be built is logged, recorded and written to ui_crash.log with
// its secrets masked, and its error screen stands in its own place: the root view, its title bar
// and the frame below are untouched, and its way back leads to the frame. A later failure gets
// its error screen again.
void TstRootView::aPageTheRouterCannotBuildGetsTheErrorScreenInItsPlace() {
    f->showTheRouter();
    f->repo->presetChecks.emplace_back(Right(userNumbered(1)));
    QVERIFY(f->open());
    QTRY_VERIFY(f->h.find(QStringLiteral("schedulePage")) &&
                ViewHarness::isShown(f->h.find(QStringLiteral("schedulePage"))));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        f->h.expectWarning(QRegularExpression(QStringLiteral("^cannot show /timetravel ")));
        f->h.expectWarning(QRegularExpression(QStringLiteral("^A view could not be built:.*TimeTravelPage\\.qml")));
        QVERIFY(f->router->push(QStringLiteral("/timetravel")));
        QPointer<RoutePage> host;
        QTRY_VERIFY((host = qobject_cast<RoutePage *>(f->h.find(QStringLiteral("rootPage1")))) && host->errorScreen() &&
                    ViewHarness::isShown(host->errorScreen()));
        const QString details =
            host->errorScreen()->findChild<QQuickItem *>(QStringLiteral("errorScreenDetails"))->property("text").toString();
        QVERIFY2(details.contains(QStringLiteral("TimeTravelPage.qml")), qPrintable(details));
        QVERIFY2(details.contains(QStringLiteral("[TOKEN_HIDDEN]")) && !details.contains(QStringLiteral("eyJhbGci")),
                 qPrintable(details));
        QCOMPARE(f->uiCrashEntries(), attempt);
        QFile log(f->crash->directory() + QStringLiteral("/ui_crash.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(!log.readAll().contains("eyJhbGci"));
        QTRY_COMPARE(f->uiCrashEvents().size(), attempt);
        QVERIFY2(f->uiCrashEvents().last().contains(QStringLiteral("\"error_type\":\"QmlComponentError\"")),
                 qPrintable(f->uiCrashEvents().last()));
        // Only the page gave way: the root view shows its screen, the title bar stays.
        QVERIFY(f->root->viewError().isEmpty());
        QVERIFY(!f->h.find(QStringLiteral("errorScreen")) ||
                f->h.find(QStringLiteral("errorScreen")) == host->errorScreen());
        QVERIFY(ViewHarness::isShown(f->h.find(QStringLiteral("pyloTitleBar"))));
        if (attempt == 1)
            f->h.saveScreenshot(QStringLiteral("broken-page"));
        f->h.click(host->errorScreen()->findChild<QQuickItem *>(QStringLiteral("errorScreenAction")));
        QTRY_VERIFY(host.isNull());
        QTRY_VERIFY(ViewHarness::isShown(f->h.find(QStringLiteral("schedulePage"))));
        QCOMPARE(f->router->location(), QStringLiteral("/schedule"));
    }
}

void TstRootView::aViewThatCannotBeMadeInsideAPageIsRecorded_data() {
    QTest::addColumn<QByteArray>("inner"); // the view the page's loader makes
    QTest::addColumn<QString>("warning");  // what the engine logs of it
    // How often, over the two loads: a view made without a property it requires is reported at
    // its first only.
    QTest::addColumn<int>("warnings");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("a type it does not import") << QByteArray("import QtQuick\nItem { NoSuchView {} }\n")
                                               << "^file:.*Inner\\.qml.*NoSuchView is not a type" << 2 << true;
    QTest::newRow("a property it requires, not given")
        << QByteArray("import QtQuick\nItem { required property string label }\n")
        << "^file:.*Inner\\.qml.*Required property label was not initialized" << 1 << true;
    QTest::newRow("a view that was made, with a binding that throws")
        << QByteArray("import QtQuick\nItem { width: noSuchItem.width }\n")
        << "^file:.*Inner\\.qml.*noSuchItem is not defined" << 2 << false;
}

// A view that the engine cannot make inside a page (a loader's) is no more than a warning of the
// engine: it is recorded as "ui_crash" with a line in ui_crash.log, once per run, while the page
// around it goes on. An error in a view that was made is no such failure.
void TstRootView::aViewThatCannotBeMadeInsideAPageIsRecorded() {
    QFETCH(QByteArray, inner);
    QFETCH(QString, warning);
    QFETCH(int, warnings);
    QFETCH(bool, recorded);
    f->writeScreen(inner, QStringLiteral("Inner.qml"));
    for (int i = 0; i < warnings; ++i)
        f->h.expectWarning(QRegularExpression(warning));
    if (recorded)
        f->h.expectWarning(QRegularExpression(QStringLiteral("^A view could not be built:.*Inner\\.qml")));
    QVERIFY(f->open("import QtQuick\nItem { objectName: \"testScreen\"; required property string label\n"
                    "    Loader { objectName: \"innerLoader\"; source: \"Inner.qml\" } }\n"));
    QTRY_COMPARE(f->uiCrashEntries(), recorded ? 1 : 0);
    // Loaded again, the same failure is not recorded again.
    QQuickItem *loader = f->h.find(QStringLiteral("innerLoader"));
    QVERIFY(loader);
    loader->setProperty("active", false);
    loader->setProperty("active", true);
    QVERIFY(f->h.waitForFrame());
    pylo::test::drainEvents(10);
    QCOMPARE(f->uiCrashEntries(), recorded ? 1 : 0);
    QTRY_COMPARE(f->uiCrashEvents().size(), recorded ? 1 : 0);
    // The page goes on, and the root view shows no error screen for it.
    QVERIFY(ViewHarness::isShown(f->h.find(QStringLiteral("testScreen"))));
    QVERIFY(f->root->viewError().isEmpty());
    QVERIFY(!f->h.find(QStringLiteral("errorScreen")));
}

void TstRootView::theErrorScreenShowsTheMaskedText() {
    const QString text =
        f->crash->handleViewError(QStringLiteral("FormatException"), QStringLiteral("bad token eyJa.eyJb.c in the page"));
    QVERIFY(f->h.load(QStringLiteral("ErrorScreen"), {{QStringLiteral("errorText"), text}}));
    QCOMPARE(f->h.find(QStringLiteral("errorScreenHeading"))->property("text").toString(),
             QStringLiteral("Произошла непредвиденная ошибка"));
    QCOMPARE(f->h.find(QStringLiteral("errorScreenDetails"))->property("text").toString(),
             QStringLiteral("bad token [TOKEN_HIDDEN] in the page"));
    QCOMPARE(f->h.view()->property("color").value<QColor>(), QColor(0xF4, 0x43, 0x36));
    f->h.saveScreenshot(QStringLiteral("error-screen"));
}

PYLO_VIEW_TEST_MAIN(TstRootView)
#include "tst_root_view.moc"
