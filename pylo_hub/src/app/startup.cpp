#include "app/startup.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include "app/app_log.h"
#include "app/composition.h"
#include "app/crash_handler.h"
#include "app/crash_log.h"
#include "app/end_on_signals.h"
#include "app/launch_steps.h"
#include "app/main_window.h"
#include "app/root_controller.h"
#include "app/single_instance.h"
#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_log.h"
#include "core/analytics/analytics_repository.h"
#include "core/notifications/notification_service.h"
#include "core/utils/desktop_entry_id.h"
#include "data/datasources/local/app_database.h"
#include "data/datasources/local/local_database_file.h"
#include "data/models/server_addresses.h"
#include "data/repositories/device_profile_provider.h"
#include "di/process_state_holders.h"
#include "di/service_locator.h"
#include "interfaces/desktop_window_contract.h"
#include "network/analytics_interceptor.h"
#include "network/http_client.h"
#include "network/pylo_api_client.h"
#include "platform/preferences_store.h"
#include "presentation/analytics/utils/analytics_bloc_observer.h"
#include "presentation/analytics/utils/ttuc_tracker.h"
#include "presentation/qml/deferred_views.h"
#include "presentation/qml/qml_setup.h"
#include "presentation/qml/qml_singletons.h"
#include "presentation/router/route_table.h"
#include "presentation/theme/view/system_appearance.h"
#include "presentation/theme/view/theme_provider.h"
#include "presentation/widgets/accessible_texts.h"
#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/popup_focus_return.h"
#include "presentation/widgets/search_focus_registry.h"
#include "utils/app_clock.h"
#include "utils/detach.h"

namespace pylo::hub {

namespace {

using core::getIt;

const QUrl kRootView(QStringLiteral("qrc:/Pylo/Hub/qml/app/PyloHubApp.qml"));
const QUrl kErrorScreen(QStringLiteral("qrc:/Pylo/Hub/qml/app/ErrorScreen.qml"));
const QUrl kSignInPage(QStringLiteral("qrc:/Pylo/Hub/qml/auth/LoginPage.qml"));
const QString kRouterViewResource = QStringLiteral(":/Pylo/Hub/qml/app/RouterView.qml");
// Exit code of a run whose start-up failed: the next launch must not mistake it for a hand-over.
constexpr int kStartupFailed = 1;

// Everything one run holds; it outlives the event loop.
struct Run {
    ServiceRegistration registration;
    StartStep beforeRootView;
    QElapsedTimer sinceStart;
    std::shared_ptr<CrashHandler> crash;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickView> window;
    std::unique_ptr<SystemAppearance> systemAppearance;
    std::unique_ptr<ThemeProvider> theme;
    std::unique_ptr<SearchFocusRegistry> searchRegistry;
    std::unique_ptr<ImageLoader> images;
    std::unique_ptr<RootController> root;
    // The tray's step was started (it runs once).
    bool trayAsked = false;
    // The start's requests may go out (once released, they stay so).
    bool requestsReleased = false;
    // What the window waits for before it is shown: the root view, and the timetable's first week
    // where the start opens on the timetable (its lessons, and where it came from, for the line
    // that says when it is on screen).
    bool rootViewBuilt = false;
    bool windowShown = false;
    std::optional<std::pair<int, QString>> firstWeek;
    // The root view, compiled while the window and the services are made; the engine owns it.
    QPointer<QQmlComponent> rootComponent;
    // The views compiled ahead of their first use; kept so that the engine keeps them.
    std::vector<std::unique_ptr<QQmlComponent>> preparedPages;
};

// The steps of the start, for the start-up measurement, which reads where the time goes from them:
// "Start-up mark <step> <n> ms after start".
void markStartup(const Run &run, const char *step) {
    qCInfo(rootLog).noquote() << "Start-up mark" << step << run.sinceStart.elapsed() << "ms after start";
}

void prepare(Run &run, std::initializer_list<const char *> files) {
    for (const char *file : files)
        run.preparedPages.push_back(std::make_unique<QQmlComponent>(
            run.engine.get(), QUrl(pageUrl(QString::fromLatin1(file))), QQmlComponent::Asynchronous));
}

// The views made when first needed (DeferredView), because only they need the style's controls,
// whose module is a good part of the loader thread's work before the first frame. They are
// compiled on the loader thread once that frame is out, so that their first showing, and the first
// page made of controls, does not wait for the module.
void prepareWhatTheFirstFrameDefers(Run &run) {
    for (const char *file : kDeferredViews)
        prepare(run, {file});
}

// The root view, the views it loads by name (the router's view and the splash) and the page the
// start opens on are all asked of the engine's loader thread at once, while the main thread makes
// the window and registers the services; the root view is made once they are compiled. Made
// earlier, the root view would wait inside the router for a page still compiling, the main thread
// blocked meanwhile: neither the loader thread's calls into it (one at every module imported) nor
// the first week's reads would be taken. A returning user's start (a user's offline store is on
// disk) opens on the frame with the timetable; a new user's on the sign-in page, and it does not
// pay for pages that only come after its sign-in, neither in time on a busy processor nor in
// memory. The TLS library is left to its first use: loading it on the GUI thread, while the
// session check's first request loads it on another, stalled the start for good.
void prepareViews(Run &run) {
    run.rootComponent = new QQmlComponent(run.engine.get(), kRootView, QQmlComponent::Asynchronous, run.engine.get());
    prepare(run, {"qml/app/RouterView.qml", "qml/app/SplashView.qml"});
    // A user's store is named by the user's number; the usage database beside it is not.
    const QFileInfo stores(localDatabasePath(std::nullopt, AppDatabase::fileName(QStringLiteral("[0-9]*"))));
    if (!stores.dir().entryList({stores.fileName()}, QDir::Files).isEmpty())
        prepare(run, {"qml/shell/PyloAdaptiveScaffold.qml", "qml/schedule/SchedulePage.qml"});
    else
        prepare(run, {"qml/auth/LoginPage.qml"});
    if (run.rootComponent->isLoading())
        QObject::connect(
            run.rootComponent, &QQmlComponent::statusChanged, run.engine.get(),
            [&run] { markStartup(run, "root view compiled"); }, Qt::SingleShotConnection);
    auto pending = std::make_shared<int>(0);
    for (const auto &page : run.preparedPages) {
        if (!page->isLoading())
            continue;
        ++*pending;
        QObject::connect(
            page.get(), &QQmlComponent::statusChanged, run.engine.get(),
            [&run, pending] {
                if (--*pending == 0)
                    markStartup(run, "pages compiled");
            },
            Qt::SingleShotConnection);
    }
}

// The font database (fontconfig reads its configuration and its cache the first time) and the
// picture formats' plugins are looked up on a pool thread while the start goes on; the first text
// and the first picture of the root view would otherwise wait for them on the GUI thread.
void lookUpFontsAndPictureFormatsAhead() {
    QThreadPool::globalInstance()->start([] {
        QFontDatabase::families();
        QImageReader::supportedImageFormats();
    });
}

// The tray comes last: its round trips to the display wait for the display to take the frame
// before them (tens of milliseconds after a full window), which would hold up whatever the start
// still has to show. It follows the start's content, or this long after the first frame when the
// content takes longer (a keyring that asks for its password, a timetable that does not come).
constexpr std::chrono::seconds kTrayDeadline{2};

void setUpTrayOnce(Run &run) {
    if (std::exchange(run.trayAsked, true))
        return;
    markStartup(run, "tray asked");
    getIt().get<ProcessStateHolders>()->dropPreparedFrameSchedule();
    core::detach(runTrayStep(&getIt()), rootLog());
}

// The start's requests (the first loads the TLS library, and every answer is handled on this
// thread) wait until its first page is on screen; at the latest this long after the start, should
// no frame come.
constexpr std::chrono::seconds kRequestHoldLimit{5};

void releaseStartRequests(Run &run) {
    if (std::exchange(run.requestsReleased, true))
        return;
    markStartup(run, "requests released");
    core::releaseRequests();
}

void holdStartRequests(Run &run) {
    core::holdRequests();
    QTimer::singleShot(kRequestHoldLimit, qApp, [&run] { releaseStartRequests(run); });
}

// How long the root view waits for the session check before it opens on the splash.
constexpr std::chrono::milliseconds kSessionCheckWait{150};

// The window is shown once it has its content (showWhenReady), at the latest this long after the
// root view is made: a timetable whose first week does not come shows its skeleton then.
constexpr std::chrono::milliseconds kFirstWeekWait{250};

void sayWhenOnScreen(Run &run, QString what, std::function<void()> then = {});

// The first week's frame is said once the window shows it.
void announceFirstWeekOnScreen(Run &run) {
    if (!run.firstWeek || !run.window->isVisible())
        return;
    const auto [pairCount, source] = *std::exchange(run.firstWeek, std::nullopt);
    sayWhenOnScreen(run, QStringLiteral("First frame of the week's timetable (%1, %2 lessons)").arg(source).arg(pairCount),
                    [&run] { setUpTrayOnce(run); });
}

void showMainWindowOnce(Run &run) {
    if (run.window->isVisible())
        return;
    run.windowShown = true;
    markStartup(run, "window shown");
    showMainWindow(*run.window);
    announceFirstWeekOnScreen(run);
}

// Writes "<what> <n> ms after start" once what the GUI thread has just built is on screen: in the
// next frame synchronised from now. The line is written on the render thread when that frame has
// been swapped, not when the GUI thread gets round to it; `then` runs on the GUI thread after it.
void sayWhenOnScreen(Run &run, QString what, std::function<void()> then) {
    struct Probe {
        std::atomic<bool> inFrame{false};
        QString what;
        std::function<void()> then;
        QMetaObject::Connection synced;
        QMetaObject::Connection swapped;
    };
    auto probe = std::make_shared<Probe>();
    probe->what = std::move(what);
    probe->then = std::move(then);
    QQuickView *window = run.window.get();
    probe->synced = QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [probe] {
            probe->inFrame = true;
            QObject::disconnect(probe->synced);
        },
        Qt::DirectConnection);
    probe->swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [probe, &run] {
            if (!probe->inFrame)
                return;
            QObject::disconnect(probe->swapped);
            qCInfo(rootLog).noquote() << probe->what << run.sinceStart.elapsed() << "ms after start";
            if (probe->then)
                QMetaObject::invokeMethod(qApp, std::move(probe->then), Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    window->update();
}

// Says when the first page other than the splash is on screen ("First frame of /login 412 ms
// after start"), for the start-up measurement. The page is built on the GUI thread as soon as the
// router moves there (or, for a stored session, as the splash gives way to the frame in place).
// A page other than the timetable is the start's content; the timetable's is its first week.
void announceFirstPageFrame(Run &run, AppRouter &router) {
    auto done = std::make_shared<bool>(false);
    auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
    const auto check = [done, connections, &router, &run] {
        if (*done || router.shellShowsSplash() || router.location().isEmpty())
            return;
        *done = true;
        for (const QMetaObject::Connection &c : *connections)
            QObject::disconnect(c);
        const QString location = router.location();
        std::function<void()> then = [&run, location] {
            releaseStartRequests(run);
            if (location != routes::schedule)
                setUpTrayOnce(run);
        };
        sayWhenOnScreen(run, QStringLiteral("First frame of ") + location, std::move(then));
    };
    connections->push_back(QObject::connect(&router, &AppRouter::locationChanged, run.window.get(), check));
    connections->push_back(QObject::connect(&router, &AppRouter::shellShowsSplashChanged, run.window.get(), check));
    check();
}

void showWhenReady(Run &run);

// Whether the start opens on the timetable: the page the session check led to, as long as the
// session lasts.
bool startsOnTheTimetable(const Run &run) {
    const AppRouter *router = run.root ? run.root->router() : nullptr;
    return router && router->location() == routes::schedule;
}

// Says when the first week the schedule shows is on screen ("First frame of the week's timetable
// (cache, 14 lessons) 530 ms after start"): the start a returning user waits for. The week may be
// read before the root view or the timetable's page is made; the window waits for both.
void announceFirstWeekFrame(Run &run) {
    getIt().get<TtucTracker>()->setScheduleReadyListener([&run](int pairCount, const QString &source) {
        // A week read for a timetable the start no longer opens on (its session was refused
        // meanwhile) is not what the window shows.
        if (!startsOnTheTimetable(run))
            return;
        run.firstWeek.emplace(pairCount, source);
        showWhenReady(run);
        announceFirstWeekOnScreen(run);
    });
}

std::shared_ptr<AnalyticsRepository> builtAnalytics() {
    core::ServiceLocator &gh = getIt();
    return gh.isBuilt<AnalyticsRepository>() ? gh.get<AnalyticsRepository>() : nullptr;
}

// The self-contained error screen in place of everything else; the channel of later launches
// is given up, so the next launch starts afresh instead of focusing this window.
void showErrorScreen(Run &run, const QString &maskedText) {
    run.instance.reset();
    QQuickView &window = *run.window;
    window.setFlags(Qt::Window);
    window.setTitle(QStringLiteral("Ошибка"));
    window.setInitialProperties({{QStringLiteral("errorText"), maskedText}});
    window.setSource(kErrorScreen);
    // The root view that failed is gone with the new source; its controller may follow.
    run.root.reset();
    bringToFront(&window);
    qCWarning(rootLog) << "Start-up failed: the error screen is shown and later launches start afresh";
    QObject::connect(&window, &QWindow::visibleChanged, qApp, [](bool visible) {
        if (!visible)
            QCoreApplication::exit(kStartupFailed);
    });
}

void attachTimingInterceptor() {
    try {
        core::ServiceLocator &gh = getIt();
        auto client = gh.get<core::PyloApiClient>();
        std::weak_ptr<AnalyticsRepository> analytics = gh.get<AnalyticsRepository>();
        client->addAnalyticsInterceptor(
            std::make_shared<core::AnalyticsInterceptor>([analytics](const core::ApiTimingRecord &r) {
                if (auto held = analytics.lock())
                    recordApiTiming(held, r);
            }));
    } catch (...) {
        qCWarning(analyticsLog()).noquote()
            << "analytics: interceptor setup failed" << core::textFormOf(std::current_exception());
    }
}

RootController::Dependencies rootParts(Run &run) {
    RootController::Dependencies parts = rootControllerParts(getIt(), run.crash);
    parts.engine = run.engine.get();
    return parts;
}

// The root view's controller, and with it the session check: asked before the root view is made,
// since the check needs the keyring and the user's database, not the view.
void startRootController(Run &run) {
    RootController::Dependencies parts = rootParts(run);
    parts.theme = run.theme.get();
    run.root = std::make_unique<RootController>(std::move(parts));
    if (AppRouter *router = run.root->router()) {
        auto watch = std::make_shared<QMetaObject::Connection>();
        *watch = QObject::connect(router, &AppRouter::shellShowsSplashChanged, router, [&run, router, watch] {
            if (router->shellShowsSplash())
                return;
            QObject::disconnect(*watch);
            markStartup(run, "session checked");
            // The timetable's first week is read from here on, while the root view is made.
            if (router->location() == routes::schedule)
                getIt().get<ProcessStateHolders>()->prepareFrameSchedule();
        });
        // A session that ends before the timetable is on screen (the server refused it) takes the
        // start elsewhere, before or after the root view is made: the holder prepared for the
        // frame goes, the week read for it is not what the window shows, and a window that waited
        // for that week shows the page the start now opens on.
        QObject::connect(router, &AppRouter::locationChanged, router, [&run] {
            if (startsOnTheTimetable(run))
                return;
            getIt().get<ProcessStateHolders>()->dropPreparedFrameSchedule();
            run.firstWeek.reset();
            if (!run.windowShown)
                showWhenReady(run);
        });
    }
    announceFirstWeekFrame(run);
    markStartup(run, "session check asked");
    run.root->start();
}

// The window is shown once it has its content: the root view on the page the session check led to
// (the splash, should the check take long) and, where that is the timetable, with its first week
// (read from this computer, as a rule before the view is made) rather than its skeleton first.
void showWhenReady(Run &run) {
    if (!run.rootViewBuilt || run.window->isVisible())
        return;
    const AppRouter *router = run.root->router();
    const bool waitsForItsWeek = router && !router->shellShowsSplash() && router->location() == routes::schedule &&
                                 !getIt().get<TtucTracker>()->scheduleMarked();
    if (!waitsForItsWeek)
        showMainWindowOnce(run);
}

void showRootView(Run &run) {
    QQmlComponent *component = run.rootComponent;
    // Made at the window's size, the views are laid out once, for it, and what follows the width
    // is made for the right one (given its size later, a wide window's frame began narrow).
    QObject *view = component && component->isReady()
                        ? component->createWithInitialProperties(
                              {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(run.root.get())},
                               {QStringLiteral("width"), run.window->width()},
                               {QStringLiteral("height"), run.window->height()}})
                        : nullptr;
    if (!view) {
        QStringList errors;
        for (const QQmlError &error : component ? component->errors() : QList<QQmlError>())
            errors << error.toString();
        if (errors.isEmpty())
            errors << QStringLiteral("The root view could not be created");
        showErrorScreen(run,
                        run.crash->handleViewError(QStringLiteral("QmlComponentError"), errors.join(QLatin1Char('\n'))));
        return;
    }
    run.window->setContent(kRootView, component, view);
    qCInfo(rootLog) << "Root view shown";
    markStartup(run, "root view built");
    if (auto *router = run.root->router()) {
        announceFirstPageFrame(run, *router);
        // The way into the pages no screen links to (the store, the developer's cabinet).
        router->openWhenSignedIn(qEnvironmentVariable("PYLO_OPEN_ROUTE"));
    }
    run.rootViewBuilt = true;
    // After the first frame: the launch events, then the window's hand-over to the window service;
    // the tray follows the content (setUpTrayOnce). Listened to before the window is shown.
    QObject::connect(
        run.window.get(), &QQuickWindow::frameSwapped, qApp,
        [&run] {
            const qint64 sinceStartNs = run.sinceStart.nsecsElapsed();
            qCInfo(rootLog).noquote() << "First frame" << sinceStartNs / 1000000 << "ms after start";
            markStartup(run, "first frame");
            core::ServiceLocator &gh = getIt();
            try {
                core::detach(runLaunchStep(gh.get<AnalyticsRepository>(), gh.get<TtucTracker>(),
                                           std::chrono::nanoseconds(sinceStartNs),
                                           [] { return getIt().get<NotificationService>(); }),
                             rootLog());
            } catch (...) {
                qCWarning(analyticsLog()).noquote()
                    << "analytics: launch track failed" << core::textFormOf(std::current_exception());
            }
            core::detach(runWindowStep(&gh, QPointer<QWindow>(run.window.get())), rootLog());
            prepareWhatTheFirstFrameDefers(run);
            // Asking whether a screen reader listens starts the platform's accessibility bridge,
            // a round trip to the session bus: after the first frame, which a screen reader
            // reads through the bridge once it is there.
            AccessibleTexts::install(run.window.get());
            QTimer::singleShot(kTrayDeadline, qApp, [&run] { setUpTrayOnce(run); });
        },
        Qt::SingleShotConnection);
    showWhenReady(run);
    QTimer::singleShot(kFirstWeekWait, run.window.get(), [&run] { showMainWindowOnce(run); });
}

// Registration and everything after it; a failure ends here with the error screen.
QCoro::Task<> startServices(Run *run) {
    // A turn of the event loop first: the engine's loader thread, compiling the root view by now,
    // hands this thread a call at every module it imports and waits for it to be taken.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    try {
        co_await run->registration(getIt());
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        run->crash->handleUnhandled(error, QStringLiteral("null"));
        showErrorScreen(*run, maskSecrets(core::textFormOf(error)));
        co_return;
    }
    markStartup(*run, "services registered");
    try {
        core::StateHolderBase::installObserver(getIt().get<AnalyticsBlocObserver>());
        core::detach(getIt().get<AnalyticsRepository>()->startSession(), analyticsLog());
    } catch (...) {
        qCWarning(analyticsLog()).noquote()
            << "analytics: session start failed" << core::textFormOf(std::current_exception());
    }
    attachTimingInterceptor();
    try {
        startRootController(*run);
        // Compiled meanwhile, as a rule; a slow loader thread is waited for here.
        if (run->rootComponent && run->rootComponent->isLoading())
            co_await qCoro(run->rootComponent.data(), &QQmlComponent::statusChanged);
        for (const auto &page : run->preparedPages)
            if (page->isLoading())
                co_await qCoro(page.get(), &QQmlComponent::statusChanged);
        // The session is checked meanwhile too, as a rule (the keyring answered ahead, the user's
        // store is on this computer): the root view then opens on the page the check led to, and
        // the splash is neither made nor drawn. A check that takes longer (a keyring asking for
        // its password) gets the splash after this moment.
        AppRouter *router = run->root->router();
        if (router && router->shellShowsSplash())
            co_await qCoro(router, &AppRouter::shellShowsSplashChanged, kSessionCheckWait);
        if (run->beforeRootView)
            co_await run->beforeRootView();
        showRootView(*run);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        run->crash->handleUnhandled(error, QStringLiteral("null"));
        showErrorScreen(*run, maskSecrets(core::textFormOf(error)));
    }
}

} // namespace

RootController::Dependencies rootControllerParts(core::ServiceLocator &gh, std::shared_ptr<CrashHandler> crash) {
    RootController::Dependencies parts;
    parts.authBloc = gh.get<AuthBloc>();
    parts.themeBloc = gh.get<ThemeBloc>();
    // The same instances the pages that follow them get.
    parts.makeSubgroupRegistry = [locator = &gh] { return locator->get<ProcessStateHolders>()->subgroupRegistry(); };
    parts.makeUpdateBloc = [locator = &gh] { return locator->get<ProcessStateHolders>()->updateBloc(); };
    parts.router = gh.get<AppRouter>();
    parts.window = gh.get<core::DesktopWindowContract>();
    parts.deviceProfiles = gh.get<DeviceProfileProvider>();
    parts.crashHandler = std::move(crash);
    // Below the title bar: the router's host view, which shows the splash, the sign-in page or
    // the main frame as the session decides. A build without it shows the sign-in page.
    if (QFile::exists(kRouterViewResource)) {
        parts.screenUrl = QUrl(QStringLiteral("qrc") + kRouterViewResource);
        parts.screenProperties = {{QStringLiteral("router"), QVariant::fromValue<QObject *>(parts.router.get())}};
    } else {
        parts.screenUrl = kSignInPage;
        parts.screenProperties = {{QStringLiteral("authBloc"), QVariant::fromValue<QObject *>(parts.authBloc.get())},
                                  {QStringLiteral("webBaseUrl"), QString()}};
    }
    return parts;
}

int runApplication(int argc, char **argv, ServiceRegistration registration, StartStep beforeRootView) {
    Run run;
    run.beforeRootView = std::move(beforeRootView);
    const bool ownServices = !registration;
    run.registration = ownServices ? ServiceRegistration(&registerServices) : std::move(registration);
    run.sinceStart.start();
    QApplication app(argc, argv);
    markStartup(run, "QApplication");
    holdStartRequests(run);
    QCoreApplication::setOrganizationName(QStringLiteral("Pylo"));
    QCoreApplication::setApplicationName(QStringLiteral("Pylo Hub"));
    // Before any window exists: the desktop matches the windows to the installed entry by it.
    QGuiApplication::setDesktopFileName(kDesktopEntryId);
    // Closing the window hides it to the tray; only "Выход" ends the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    run.crash = std::make_shared<CrashHandler>(&builtAnalytics);
    CrashHandler::install(run.crash);
    // A log-out's SIGTERM and a terminal's Ctrl+C end the run through its own ending below.
    const EndOnSignals endOnSignals;

    run.instance = std::make_unique<SingleInstance>();
    const SingleInstance::Claim claim = run.instance->claim(QCoreApplication::arguments().mid(1));
    if (claim == SingleInstance::Claim::HandedOver)
        return 0;
    if (claim == SingleInstance::Claim::Primary)
        qCInfo(rootLog).noquote() << "Listening for later launches on" << run.instance->serverName();
    // The keyring's first answer comes while the window and the services are being made.
    if (ownServices)
        readSecretsAhead();
    lookUpFontsAndPictureFormatsAhead();

    if (chooseSceneGraphRenderer())
        qCInfo(rootLog) << "No graphics device: the views are drawn by the software renderer";
    // The style comes before any view is compiled: it decides what the controls' import means.
    applyApplicationLook();
    // The views compile on the engine's loader thread from here on, while the rest is made.
    run.engine = std::make_unique<QQmlEngine>();
    prepareQmlEngine(*run.engine);
    prepareViews(run);
    run.theme = std::make_unique<ThemeProvider>();
    // The desktop's dark or light look, for the "system" mode: the portal is asked now, without
    // waiting, and followed from here on.
    run.systemAppearance = std::make_unique<SystemAppearance>();
    run.theme->setSystemAppearance(run.systemAppearance.get());
    run.systemAppearance->start();
    run.searchRegistry = std::make_unique<SearchFocusRegistry>();
    QmlSingleton<ThemeProvider>::provide(run.theme.get());
    QmlSingleton<SearchFocusRegistry>::provide(run.searchRegistry.get());
    // Pictures seen once stay on disk, so they still show offline.
    run.images = std::make_unique<ImageLoader>(
        ImageLoader::Options{QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images")});
    QmlSingleton<ImageLoader>::provide(run.images.get());
    run.window = std::make_unique<QQuickView>(run.engine.get(), nullptr);
    QObject::connect(run.instance.get(), &SingleInstance::argumentsReceived, run.window.get(), [&run](const QStringList &) {
        qCInfo(rootLog) << "A later launch asked for the window";
        bringToFront(run.window.get());
    });
    prepareMainWindow(*run.window);
    PopupFocusReturn::install(run.window.get());
    markStartup(run, "window prepared");

    core::detach(startServices(&run), rootLog());
    const int exitCode = QApplication::exec();

    // Views go before the holders they show, the holders before the application object.
    run.window.reset();
    run.root.reset();
    run.engine.reset();
    run.images.reset();
    core::StateHolderBase::installObserver(nullptr);
    getIt().reset();
    // The services dropped just now aborted their work in flight, and the requests still open end
    // here; that work ends through the event loop, and left suspended it would never free what it
    // holds (a database left open keeps its log beside it). Bounded: quitting never hangs on it.
    core::cancelApplicationThreadRequests();
    if (!core::settleDetachedWork(std::chrono::seconds(2)))
        qCInfo(rootLog).noquote() << core::detachedWorkInFlight() << "pieces of work were still running at exit";
    CrashHandler::install(nullptr);
    return exitCode;
}

} // namespace pylo::hub
