// Every route's page recipe over a filled locator: the properties it gives, which holders the
// page owns (new for each page, closed with its scope) and which it only shows (the process-wide
// ones), its arguments, and the page itself loading with exactly those properties.
#include <QSignalSpy>
#include <QtTest>

#include "core/analytics/analytics_repository.h"
#include "data/services/subgroup_registry_service.h"
#include "di/injection.h"
#include "di/process_state_holders.h"
#include "di/service_locator.h"
#include "frame_test_support.h"
#include "injection_test_support.h"
#include "network/pylo_api_client.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/router/app_router.h"
#include "presentation/schedule/bloc/schedule_bloc.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "schedule_view_test_support.h"
#include "test_await.h"
#include "view_harness.h"

using namespace pylo::hub;
using pylo::core::ServiceLocator;
using pylo::test::await;
using pylo::test::ViewHarness;

Q_DECLARE_METATYPE(QVariantMap)

class TstInjectionPages : public QObject {
    Q_OBJECT

    ServiceLocator m_locator;
    std::unique_ptr<injection_test::Edges> m_edges;

    QObject *sharedHolder(const QString &className) {
        if (className == QStringLiteral("AuthBloc"))
            return m_locator.get<AuthBloc>().get();
        if (className == QStringLiteral("ThemeBloc"))
            return m_locator.get<ThemeBloc>().get();
        if (className == QStringLiteral("GlassShaderState")) {
            QObject scope;
            const QVariantMap visit =
                m_locator.get<AppRouter>()->pageRecipe(QStringLiteral("/shader_test"))(RouteArguments{}, &scope);
            return visit.value(QStringLiteral("shaderState")).value<QObject *>();
        }
        return nullptr;
    }

    static QObject *objectOf(const QVariant &value) { return value.value<QObject *>(); }
    static QString classOf(const QObject *object) {
        return object ? QString::fromLatin1(object->metaObject()->className()).remove(QStringLiteral("pylo::hub::"))
                      : QString();
    }

private slots:
    void init() {
        m_edges = std::make_unique<injection_test::Edges>();
        await(configureDependencies(m_locator, m_edges->platformEdges()));
    }
    void cleanup() {
        await(m_locator.get<AnalyticsRepository>()->flush());
        const std::weak_ptr<pylo::core::PyloApiClient> client = m_locator.get<pylo::core::PyloApiClient>();
        m_locator.reset();
        // The news pages' holders start syncs that nobody answers here (there is no server); they
        // hold the API client until they give up, and must end before the suite does.
        QVERIFY(pylo::test::spinUntil([&] { return client.expired(); }, std::chrono::seconds(60)));
        pylo::test::drainEvents();
        m_edges.reset();
    }

    void everyRouteBuildsItsPage_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QVariant>("extra");
        // "property:Class" of the holders the page owns, and of those it only shows.
        QTest::addColumn<QStringList>("owned");
        QTest::addColumn<QStringList>("shown");
        // "property:Class" of the page's own objects, children of its scope.
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<QVariantMap>("arguments");
        // The page's QML type and title; none for the frame, whose view is not built here.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");

        const QVariantMap none;
        const QStringList no;
        QTest::newRow("main-tab frame") << "shell" << none << QVariant()
                                        << QStringList{"scheduleBloc:ScheduleBloc", "newsBloc:NewsBloc"} << no
                                        << QStringList{"controller:MainFrameController"} << none << ""
                                        << "";
        QTest::newRow("schedule tab") << "/schedule" << none << QVariant() << no << no
                                      << QStringList{"pageModel:SchedulePageModel", "teacherSheetOpener:TeacherSheetOpener"}
                                      << none << "SchedulePage"
                                      << "Расписание";
        // The feed is a screen of its own now: it has no placeholder's title to read back.
        QTest::newRow("news tab") << "/news" << none << QVariant() << no << no
                                  << QStringList{"articleOpener:NewsArticleOpener"} << none << "NewsListPage"
                                  << "";
        QTest::newRow("menu tab") << "/menu" << none << QVariant() << no << no << QStringList{"viewModel:MenuViewModel"}
                                  << none << "MenuPage"
                                  << "";
        QTest::newRow("problem report") << "/report" << none << QVariant() << no << no
                                        << QStringList{"viewModel:ReportViewModel"} << none << "ReportPage"
                                        << "";
        QTest::newRow("sign-in") << "/login" << none << QVariant() << no << QStringList{"authBloc:AuthBloc"} << no
                                 << QVariantMap{{"webBaseUrl", "https://web.test"}} << "LoginPage"
                                 << "";
        QTest::newRow("work mode") << "/workmode" << none << QVariant() << QStringList{"workModeBloc:WorkModeBloc"} << no
                                   << no << none << "WorkModePage"
                                   << "Режим работы";
        QTest::newRow("appearance") << "/appearance" << none << QVariant() << no << QStringList{"themeBloc:ThemeBloc"}
                                    << QStringList{"viewModel:AppearanceViewModel"} << none << "AppearancePage"
                                    << "Оформление";
        QTest::newRow("devices") << "/devices" << none << QVariant() << QStringList{"settingsBloc:SettingsBloc"}
                                 << QStringList{"authBloc:AuthBloc"} << no << none << "DevicesPage"
                                 << "Устройства";
        QTest::newRow("notifications") << "/notifications_settings" << none << QVariant()
                                       << QStringList{"notificationsSettingsCubit:NotificationsSettingsCubit"} << no << no
                                       << none << "NotificationsSettingsPage"
                                       << "Уведомления";
        QTest::newRow("about") << "/about" << none << QVariant() << no << no << QStringList{"viewModel:AboutViewModel"}
                               << none << "AboutPage"
                               << "О приложении";
        QTest::newRow("article") << "/news/:id" << QVariantMap{{"id", "rec_42"}} << QVariant() << no << no
                                 << QStringList{"controller:NewsArticleController"} << QVariantMap{{"newsId", "rec_42"}}
                                 << "NewsDetailPage"
                                 << "Статья";
        QTest::newRow("article without id")
            << "/news/:id" << none << QVariant() << no << no << QStringList{"controller:NewsArticleController"}
            << QVariantMap{{"newsId", ""}} << "NewsDetailPage"
            << "Статья";
        QTest::newRow("store") << "/store" << none << QVariant() << QStringList{"storeBloc:StoreBloc"} << no << no << none
                               << "StorePage"
                               << "Расширения";
        QTest::newRow("admin") << "/admin" << none << QVariant() << QStringList{"adminBloc:AdminBloc"} << no
                               << QStringList{"newsContent:AdminNewsContentSource"} << none << "AdminPage"
                               << "Панель администратора";
        QTest::newRow("developer") << "/devmode" << none << QVariant() << QStringList{"devModeBloc:DevModeBloc"} << no
                                   << QStringList{"timeTravelCard:TimeTravelCardModel"} << none << "DevModePage"
                                   << "Кабинет разработчика";
        QTest::newRow("time travel") << "/timetravel" << none << QVariant() << no << no
                                     << QStringList{"viewModel:TimeTravelViewModel"} << none << "TimeTravelPage"
                                     << "";
        // The glass program's state is one for the run, whichever visit of the page asks.
        QTest::newRow("shader demo") << "/shader_test" << none << QVariant() << no
                                     << QStringList{"themeBloc:ThemeBloc", "shaderState:GlassShaderState"}
                                     << QStringList{"viewModel:ShaderTestViewModel"} << none << "ShaderTestPage"
                                     << "";
        // The themes screens draw their own collapsing headers: no placeholder's title to read back.
        QTest::newRow("custom themes") << "/custom_themes" << none << QVariant()
                                       << QStringList{"customThemesCubit:CustomThemesCubit"} << no << no << none
                                       << "CustomThemesPage"
                                       << "";
        QTest::newRow("themes catalog") << "/themes_catalog" << none << QVariant()
                                        << QStringList{"themesCatalogCubit:ThemesCatalogCubit"} << no << no << none
                                        << "ThemesCatalogPage"
                                        << "";
        const QStringList editor{"editor:ThemeEditorModel"};
        QTest::newRow("theme editor, edit")
            << "/theme_editor" << none << QVariant(7) << QStringList{"customThemesCubit:CustomThemesCubit"} << no << editor
            << QVariantMap{{"isEdit", true}, {"themeId", 7}} << "ThemeEditorPage"
            << "";
        QTest::newRow("theme editor, id from a view")
            << "/theme_editor" << none << QVariant(7.0) << QStringList{"customThemesCubit:CustomThemesCubit"} << no << editor
            << QVariantMap{{"isEdit", true}, {"themeId", 7}} << "ThemeEditorPage"
            << "";
        QTest::newRow("theme editor, new")
            << "/theme_editor" << none << QVariant() << QStringList{"customThemesCubit:CustomThemesCubit"} << no << editor
            << QVariantMap{{"isEdit", false}, {"themeId", -1}} << "ThemeEditorPage"
            << "";
        QTest::newRow("theme editor, id not a number")
            << "/theme_editor" << none << QVariant(QStringLiteral("seven"))
            << QStringList{"customThemesCubit:CustomThemesCubit"} << no << editor
            << QVariantMap{{"isEdit", false}, {"themeId", -1}} << "ThemeEditorPage"
            << "";
    }
    void everyRouteBuildsItsPage() {
        QFETCH(QString, pattern);
        QFETCH(QVariantMap, params);
        QFETCH(QVariant, extra);
        QFETCH(QStringList, owned);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, created);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, page);
        QFETCH(QString, title);

        const auto router = m_locator.get<AppRouter>();
        const PageRecipe recipe = router->pageRecipe(pattern);
        QVERIFY2(recipe, qPrintable(pattern));

        auto scope = std::make_unique<QObject>();
        const QVariantMap properties = recipe(RouteArguments{params, extra, QString()}, scope.get());

        QStringList expectedKeys = arguments.keys();
        for (const QString &entry : owned + shown + created)
            expectedKeys << entry.section(QLatin1Char(':'), 0, 0);
        expectedKeys.sort();
        QCOMPARE(properties.keys(), expectedKeys);
        for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
            QCOMPARE(properties.value(it.key()), it.value());

        // The holders the page shows are the process-wide ones.
        for (const QString &entry : shown) {
            QObject *holder = objectOf(properties.value(entry.section(QLatin1Char(':'), 0, 0)));
            QCOMPARE(classOf(holder), entry.section(QLatin1Char(':'), 1));
            QCOMPARE(holder, sharedHolder(entry.section(QLatin1Char(':'), 1)));
        }

        // The page's own objects end with its scope.
        for (const QString &entry : created) {
            QObject *object = objectOf(properties.value(entry.section(QLatin1Char(':'), 0, 0)));
            QCOMPARE(classOf(object), entry.section(QLatin1Char(':'), 1));
            QCOMPARE(object->parent(), scope.get());
        }

        // The holders the page owns are new for each page, open while it lives, closed with it.
        auto otherScope = std::make_unique<QObject>();
        const QVariantMap otherProperties = recipe(RouteArguments{params, extra, QString()}, otherScope.get());
        std::vector<std::unique_ptr<QSignalSpy>> closings;
        for (const QString &entry : owned) {
            const QString name = entry.section(QLatin1Char(':'), 0, 0);
            QObject *holder = objectOf(properties.value(name));
            QCOMPARE(classOf(holder), entry.section(QLatin1Char(':'), 1));
            QVERIFY(holder != objectOf(otherProperties.value(name)));
            QCOMPARE(holder->property("closed").toBool(), false);
            closings.push_back(std::make_unique<QSignalSpy>(holder, SIGNAL(closedChanged())));
            // A first load against the missing server ends (and says so in the log) before the
            // page is shown, where any warning would fail the test.
            // Its retries against the missing server take a few seconds of their own. A holder
            // still in its first state starts loading only when its page asks.
            // The other page's holder loads too, and must be done before a page is shown as well.
            for (QObject *loader : {holder, objectOf(otherProperties.value(name))})
                if (loader->property("loading").isValid())
                    QTRY_VERIFY_WITH_TIMEOUT(!loader->property("loading").toBool() ||
                                                 loader->property("stateName").toString().endsWith(QLatin1String("Initial")),
                                             30000);
        }

        if (!page.isEmpty()) {
            ViewHarness h;
            QVariantMap initial = properties;
            // Every page but the sign-in page takes the router; the sign-in page asks for
            // navigation through its signal.
            if (page != QStringLiteral("LoginPage"))
                initial.insert(QStringLiteral("router"), QVariant::fromValue<QObject *>(router.get()));
            QQuickItem *view = h.load(page, initial);
            QVERIFY(view);
            if (!title.isEmpty()) {
                QQuickItem *heading = h.find(QStringLiteral("pageTitle"));
                QVERIFY(heading);
                QCOMPARE(heading->property("text").toString(), title);
                QCOMPARE(view->property("title").toString(), title);
            }
            h.saveScreenshot(QString::fromLatin1(QTest::currentDataTag())
                                 .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_")));
        }

        otherScope.reset();
        scope.reset();
        for (const auto &spy : closings)
            QCOMPARE(spy->count(), 1);
    }

    // The schedule tab's teacher-mode cards merge subgroups by the registry of the run (loaded
    // at sign-in), not by the numeric-suffix rule: subgroups without a number merge, and a set
    // the registry knows to be incomplete stays as it is.
    void theScheduleTabMergesSubgroupsByTheRegistry_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("merged");
        const QStringList lettered{"Группа_3_а", "Группа_3_б"};
        const QStringList numbered{"ИС-21_1", "ИС-21_2", "ИС-21_3"};
        QTest::newRow("subgroups without a number") << "Группа_3" << lettered << lettered << "Группа_3";
        QTest::newRow("an incomplete set") << "ИС-21" << numbered << QStringList{"ИС-21_1", "ИС-21_2"} << "ИС-21_1, ИС-21_2";
        QTest::newRow("a complete set beside another group")
            << "ИС-21" << numbered << (numbered + QStringList{"ЭК-11"}) << "ИС-21, ЭК-11";
    }
    void theScheduleTabMergesSubgroupsByTheRegistry() {
        QFETCH(QString, base);
        QFETCH(QStringList, known);
        QFETCH(QStringList, groups);
        QFETCH(QString, merged);

        // The registry as the last sign-in saved it, fresh enough not to be fetched again.
        SubgroupRegistry registry;
        for (const QString &name : known)
            registry.insert(name, SubgroupInfo{base, known});
        m_edges->preferences->write(
            pylo::core::PreferencesBatch()
                .setString(SubgroupRegistryService::kCacheKey,
                           QString::fromStdString(SubgroupRegistryService::encodeRegistry(registry).dump()))
                .setInt(SubgroupRegistryService::kCacheTimeKey, QDateTime::currentMSecsSinceEpoch()));
        const std::shared_ptr<SubgroupRegistryCubit> holder = m_locator.get<ProcessStateHolders>()->subgroupRegistry();
        await(holder->load());
        QVERIFY(holder->isLoaded());

        auto scope = std::make_unique<QObject>();
        const QVariantMap properties =
            m_locator.get<AppRouter>()->pageRecipe(QStringLiteral("/schedule"))(RouteArguments{}, scope.get());
        const auto schedule = std::make_shared<frame_test::PlacedSchedule>();
        ScheduleLoaded loaded;
        loaded.week = schedule_view_test::week(QDate(2025, 9, 1), {{1}});
        loaded.week.days[0].lessons[0].groups = groups;
        loaded.isTeacher = true;
        schedule->put(loaded);

        // The view ends before the page's scope and the holder it shows.
        auto harness = std::make_unique<ViewHarness>();
        ViewHarness &h = *harness;
        QVariantMap initial = properties;
        initial.insert(QStringLiteral("router"), QVariant::fromValue<QObject *>(m_locator.get<AppRouter>().get()));
        initial.insert(QStringLiteral("scheduleBloc"), QVariant::fromValue<QObject *>(schedule.get()));
        QVERIFY(h.load(QStringLiteral("SchedulePage"), initial, QSize(480, 800)));
        const auto groupLine = [&]() -> QString {
            QList<QQuickItem *> pending{h.view()};
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeFirst();
                if (item->objectName() == QStringLiteral("lessonGroupLine") && ViewHarness::isShown(item))
                    return item->property("text").toString();
                pending << item->childItems();
            }
            return QStringLiteral("<none>");
        };
        QTRY_VERIFY(groupLine() != QStringLiteral("<none>"));
        const QString line = groupLine();
        QVERIFY2(line == merged || line.endsWith(QStringLiteral(" • ") + merged), qPrintable(line));
        h.saveScreenshot(QStringLiteral("teacher_week_") +
                         QString::fromLatin1(QTest::currentDataTag())
                             .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_")));
        harness.reset();
        scope.reset();
        schedule->close();
    }

    // A start that knows its frame opens on the timetable asks the frame's schedule holder for its
    // first week before the frame is made: the next frame takes that holder, once; one that no
    // frame took is not handed to a later frame.
    void theFrameTakesTheScheduleHolderPreparedForIt() {
        const std::shared_ptr<ProcessStateHolders> holders = m_locator.get<ProcessStateHolders>();
        const auto asked = [](const std::shared_ptr<ScheduleBloc> &holder) {
            return holder->stateName() != QStringLiteral("ScheduleInitial");
        };

        holders->prepareFrameSchedule();
        const std::shared_ptr<ScheduleBloc> prepared = holders->frameSchedule();
        QVERIFY(asked(prepared));
        const std::shared_ptr<ScheduleBloc> next = holders->frameSchedule();
        QVERIFY(next != prepared);
        QVERIFY(!asked(next));

        // The frame's recipe is what takes it.
        holders->prepareFrameSchedule();
        auto scope = std::make_unique<QObject>();
        const QVariantMap frame =
            m_locator.get<AppRouter>()->pageRecipe(QStringLiteral("shell"))(RouteArguments{}, scope.get());
        QVERIFY(objectOf(frame.value(QStringLiteral("scheduleBloc"))));
        QVERIFY(!asked(holders->frameSchedule()));

        holders->prepareFrameSchedule();
        holders->dropPreparedFrameSchedule();
        QVERIFY(!asked(holders->frameSchedule()));
        prepared->close();
    }

    void aRecipeWithoutAScopeIsRefused() {
        const PageRecipe recipe = m_locator.get<AppRouter>()->pageRecipe(QStringLiteral("/workmode"));
        QVERIFY_THROWS_EXCEPTION(pylo::core::StateError, recipe(RouteArguments{}, nullptr));
    }
};

PYLO_VIEW_TEST_MAIN(TstInjectionPages)
#include "tst_injection_pages.moc"
