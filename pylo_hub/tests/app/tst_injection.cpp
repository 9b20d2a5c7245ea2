// The composition root over test versions of the platform pieces: every registration in its
// order and kind, what is built when, factories against singletons, the awaited preferences
// store, the clock restored from it, and a preferences store that fails.
#include <QtTest>

#include "core/analytics/analytics_repository.h"
#include "core/notifications/notification_service.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "data/datasources/local/local_storage_contract.h"
#include "data/services/subgroup_registry_service.h"
#include "di/injection.h"
#include "di/service_locator.h"
#include "domain/repositories/themes_repository.h"
#include "domain/repositories/update_repository.h"
#include "domain/usecases/check_update_use_case.h"
#include "domain/usecases/download_and_install_use_case.h"
#include "domain/usecases/get_week_schedule_use_case.h"
#include "domain/usecases/login_use_case.h"
#include "domain/usecases/news_use_cases.h"
#include "error/exceptions.h"
#include "injection_test_support.h"
#include "interfaces/desktop_window_contract.h"
#include "interfaces/secure_token_storage.h"
#include "network/network_info.h"
#include "network/pylo_api_client.h"
#include "presentation/admin/bloc/admin_bloc.h"
#include "presentation/analytics/utils/analytics_bloc_observer.h"
#include "presentation/analytics/utils/ttuc_tracker.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/devmode/bloc/dev_mode_bloc.h"
#include "presentation/news/bloc/news_bloc.h"
#include "presentation/router/app_router.h"
#include "presentation/schedule/bloc/schedule_bloc.h"
#include "presentation/schedule/bloc/subgroup_registry_cubit.h"
#include "presentation/settings/bloc/notifications_settings_cubit.h"
#include "presentation/settings/bloc/settings_bloc.h"
#include "presentation/store/bloc/store_bloc.h"
#include "presentation/theme/bloc/custom_themes_cubit.h"
#include "presentation/theme/bloc/theme_bloc.h"
#include "presentation/theme/bloc/themes_catalog_cubit.h"
#include "presentation/update/bloc/update_bloc.h"
#include "presentation/workmode/bloc/work_mode_bloc.h"
#include "test_await.h"
#include "utils/app_clock.h"
#include "utils/detach.h"

using namespace pylo::hub;
using pylo::core::ServiceLocator;
using pylo::test::await;
using Kind = pylo::hub::RegistrationKind;

namespace {

struct Row {
    const char *type;
    Kind kind;
};

// The registrations in the order they are made. The core package registers the connectivity
// monitor, the device name, the clock and the API client, with the desktop package's window
// third, between the device name and the clock.
const Row kRegistrations[] = {
    {"NetworkInfo", Kind::EagerSingleton},
    {"PlatformInfo", Kind::EagerSingleton},
    {"DesktopWindowContract", Kind::LazySingleton},
    {"AppClock", Kind::LazySingleton},
    {"PyloApiClient", Kind::LazySingleton},
    {"PreferencesStore", Kind::AwaitedFactory},
    {"AnalyticsDatabase", Kind::EagerSingleton},
    {"TtucTracker", Kind::EagerSingleton},
    {"NotificationService", Kind::LazySingleton},
    {"DeviceProfileProvider", Kind::LazySingleton},
    {"AdminAnalyticsRepository", Kind::EagerSingleton},
    {"SecureTokenStorage", Kind::EagerSingleton},
    {"AnalyticsRepository", Kind::EagerSingleton},
    {"LocalStorageContract", Kind::EagerSingleton},
    {"UpdateApiService", Kind::EagerSingleton},
    {"PlatformInstallerService", Kind::EagerSingleton},
    {"UpdateRepository", Kind::LazySingleton},
    {"InstallerSignatureVerifier", Kind::LazySingleton},
    {"AuthApiService", Kind::EagerSingleton},
    {"DevApiService", Kind::EagerSingleton},
    {"TeacherApiService", Kind::EagerSingleton},
    {"ThemesApiService", Kind::EagerSingleton},
    {"NewsApiService", Kind::EagerSingleton},
    {"StoreApiService", Kind::EagerSingleton},
    {"ThemeBloc", Kind::EagerSingleton},
    {"ScheduleApiService", Kind::EagerSingleton},
    {"PushApiService", Kind::EagerSingleton},
    {"AnalyticsDao", Kind::Factory},
    {"NotificationApiService", Kind::EagerSingleton},
    {"SettingsApiService", Kind::EagerSingleton},
    {"CustomThemesCubit", Kind::Factory},
    {"DevRepository", Kind::EagerSingleton},
    {"StoreRepository", Kind::EagerSingleton},
    {"StoreBloc", Kind::Factory},
    {"TeacherRepository", Kind::EagerSingleton},
    {"AdminApiService", Kind::EagerSingleton},
    {"ScheduleRepository", Kind::EagerSingleton},
    {"NewsRepository", Kind::EagerSingleton},
    {"DownloadAndInstallUseCase", Kind::LazySingleton},
    {"DevModeBloc", Kind::Factory},
    {"GetNewsDetailUseCase", Kind::Factory},
    {"GetNewsListUseCase", Kind::Factory},
    {"AuthRepository", Kind::EagerSingleton},
    {"AnalyticsBlocObserver", Kind::LazySingleton},
    {"AnalyticsRouterObserver", Kind::LazySingleton},
    {"EndAnalyticsSessionUseCase", Kind::Factory},
    {"FlushAnalyticsUseCase", Kind::Factory},
    {"GetAnalyticsConsentUseCase", Kind::Factory},
    {"MeasureSpinnerUseCase", Kind::Factory},
    {"SetAnalyticsConsentUseCase", Kind::Factory},
    {"StartAnalyticsSessionUseCase", Kind::Factory},
    {"TrackEventUseCase", Kind::Factory},
    {"TrackTimingUseCase", Kind::Factory},
    {"NotificationsSettingsCubit", Kind::Factory},
    {"CheckUpdateUseCase", Kind::LazySingleton},
    {"AdminRepository", Kind::EagerSingleton},
    {"SettingsRepository", Kind::EagerSingleton},
    {"ThemesRepository", Kind::LazySingleton},
    {"NewsBloc", Kind::Factory},
    {"StorageGetUseCase", Kind::Factory},
    {"StorageGetMultipleUseCase", Kind::Factory},
    {"StorageSetUseCase", Kind::Factory},
    {"StorageDeleteUseCase", Kind::Factory},
    {"CheckSessionUseCase", Kind::Factory},
    {"LoginUseCase", Kind::Factory},
    {"LogoutUseCase", Kind::Factory},
    {"AdminBloc", Kind::Factory},
    {"GetTeacherInfoUseCase", Kind::Factory},
    {"SubgroupRegistryService", Kind::LazySingleton},
    {"GetWeekScheduleUseCase", Kind::Factory},
    {"AuthBloc", Kind::EagerSingleton},
    {"AppRouter", Kind::EagerSingleton},
    {"ThemesCatalogCubit", Kind::Factory},
    {"UpdateBloc", Kind::Factory},
    {"ScheduleBloc", Kind::Factory},
    {"WorkModeBloc", Kind::Factory},
    {"SettingsBloc", Kind::Factory},
    {"SubgroupRegistryCubit", Kind::Factory},
    {"ProcessStateHolders", Kind::LazySingleton},
};

// What exists once configureDependencies has finished, in the order it was built: the eager
// singletons in table order, each preceded by the lazy ones and factory products its recipe
// looked up first; the clock last.
const char *const kBuiltAtStart[] = {
    "NetworkInfo",
    "PlatformInfo",
    "PreferencesStore",
    "AnalyticsDatabase",
    "TtucTracker",
    "AdminAnalyticsRepository",
    "SecureTokenStorage",
    "DeviceProfileProvider",
    "AnalyticsRepository",
    "LocalStorageContract",
    "UpdateApiService",
    "PlatformInstallerService",
    "PyloApiClient",
    "AuthApiService",
    "DevApiService",
    "TeacherApiService",
    "ThemesApiService",
    "NewsApiService",
    "StoreApiService",
    "ThemeBloc",
    "ScheduleApiService",
    "PushApiService",
    "NotificationApiService",
    "SettingsApiService",
    "DevRepository",
    "StoreRepository",
    "TeacherRepository",
    "AdminApiService",
    "ScheduleRepository",
    "NewsRepository",
    "AuthRepository",
    "AdminRepository",
    "SettingsRepository",
    "LoginUseCase",
    "LogoutUseCase",
    "CheckSessionUseCase",
    "AuthBloc",
    "AnalyticsRouterObserver",
    "AppRouter",
    "AppClock",
};

QString kindName(Kind kind) {
    switch (kind) {
    case Kind::EagerSingleton:
        return QStringLiteral("eager singleton");
    case Kind::LazySingleton:
        return QStringLiteral("lazy singleton");
    case Kind::Factory:
        return QStringLiteral("factory");
    case Kind::AwaitedFactory:
        return QStringLiteral("awaited factory");
    }
    return {};
}

template <typename T> bool twoLookupsAreOne(ServiceLocator &locator) { return locator.get<T>() == locator.get<T>(); }

// Each type as the test looks it up: whether two lookups answer the same object.
const std::map<QString, std::function<bool(ServiceLocator &)>> kSameOnSecondLookup = {
    {"ScheduleBloc", &twoLookupsAreOne<ScheduleBloc>},
    {"NewsBloc", &twoLookupsAreOne<NewsBloc>},
    {"WorkModeBloc", &twoLookupsAreOne<WorkModeBloc>},
    {"SettingsBloc", &twoLookupsAreOne<SettingsBloc>},
    {"StoreBloc", &twoLookupsAreOne<StoreBloc>},
    {"DevModeBloc", &twoLookupsAreOne<DevModeBloc>},
    {"AdminBloc", &twoLookupsAreOne<AdminBloc>},
    {"UpdateBloc", &twoLookupsAreOne<UpdateBloc>},
    {"SubgroupRegistryCubit", &twoLookupsAreOne<SubgroupRegistryCubit>},
    {"NotificationsSettingsCubit", &twoLookupsAreOne<NotificationsSettingsCubit>},
    {"CustomThemesCubit", &twoLookupsAreOne<CustomThemesCubit>},
    {"GetNewsListUseCase", &twoLookupsAreOne<GetNewsListUseCase>},
    {"LoginUseCase", &twoLookupsAreOne<LoginUseCase>},
    {"GetWeekScheduleUseCase", &twoLookupsAreOne<GetWeekScheduleUseCase>},
    {"PreferencesStore", &twoLookupsAreOne<pylo::core::PreferencesStore>},
    {"ThemeBloc", &twoLookupsAreOne<ThemeBloc>},
    {"AuthBloc", &twoLookupsAreOne<AuthBloc>},
    {"AppRouter", &twoLookupsAreOne<AppRouter>},
    {"LocalStorageContract", &twoLookupsAreOne<LocalStorageContract>},
    {"PyloApiClient", &twoLookupsAreOne<pylo::core::PyloApiClient>},
    {"CheckUpdateUseCase", &twoLookupsAreOne<CheckUpdateUseCase>},
    {"DownloadAndInstallUseCase", &twoLookupsAreOne<DownloadAndInstallUseCase>},
    {"ThemesRepository", &twoLookupsAreOne<ThemesRepository>},
};

class BrokenPreferences : public std::runtime_error {
public:
    BrokenPreferences() : std::runtime_error("the preferences file cannot be opened") {}
};

QCoro::Task<std::shared_ptr<pylo::core::PreferencesStore>> failingPreferences() {
    throw BrokenPreferences();
    co_return std::shared_ptr<pylo::core::PreferencesStore>();
}

} // namespace

class TstInjection : public QObject {
    Q_OBJECT

    ServiceLocator m_locator;
    std::unique_ptr<injection_test::Edges> m_edges;

    void configure() {
        m_edges = std::make_unique<injection_test::Edges>();
        // Time travel saved by an earlier run: the clock restores it from the store.
        m_edges->preferences->setBool(pylo::core::AppClock::kEnabledKey, true);
        m_edges->preferences->setString(pylo::core::AppClock::kModeKey, QStringLiteral("offset"));
        m_edges->preferences->setInt(pylo::core::AppClock::kOffsetKey, 86400);
        await(configureDependencies(m_locator, m_edges->platformEdges()));
    }

private slots:
    // A holder's request may still be backing off between retries when its test ends; it runs to
    // its end before the suite does.
    void cleanupTestCase() { QVERIFY(pylo::core::settleDetachedWork(std::chrono::seconds(20))); }

    void cleanup() {
        // Recordings still queued hold the analytics database; they end before it goes, while
        // the event loop still runs.
        if (m_locator.isBuilt<AnalyticsRepository>())
            await(m_locator.get<AnalyticsRepository>()->flush());
        m_locator.reset();
        pylo::test::drainEvents();
        m_edges.reset();
    }

    void everyRegistrationInOrderAndKind() {
        configure();
        QStringList made;
        for (const auto &step : m_edges->steps)
            if (step.what == RegistrationStep::What::Registered)
                made << step.typeName + QStringLiteral(": ") + kindName(step.kind);
        QStringList table;
        for (const Row &row : kRegistrations)
            table << QString::fromLatin1(row.type) + QStringLiteral(": ") + kindName(row.kind);
        QCOMPARE(made.size(), 79);
        QCOMPARE(made, table);
    }

    void eagerSingletonsAreBuiltInTableOrderAndTheClockLast() {
        configure();
        QStringList expected;
        for (const char *name : kBuiltAtStart)
            expected << QString::fromLatin1(name);
        QCOMPARE(m_edges->built(), expected);
        // The token store is there before the API client loads its tokens from it, and the
        // interface preferences are read before any user's database can be open.
        QVERIFY(m_edges->built().indexOf("SecureTokenStorage") < m_edges->built().indexOf("PyloApiClient"));
        QVERIFY(m_edges->built().indexOf("ThemeBloc") < m_edges->built().indexOf("AuthBloc"));
    }

    void whatStartUpBuildsLaterWaitsForItsFirstLookup() {
        configure();
        QVERIFY(!m_locator.isBuilt<pylo::core::DesktopWindowContract>());
        QVERIFY(!m_locator.isBuilt<NotificationService>());
        QVERIFY(!m_locator.isBuilt<AnalyticsBlocObserver>());
        QVERIFY(!m_locator.isBuilt<CheckUpdateUseCase>());
        QVERIFY(!m_locator.isBuilt<SubgroupRegistryService>());
        QVERIFY(!m_locator.isBuilt<ThemesRepository>());
        QCOMPARE(m_edges->notificationGetterCalls, 0);

        // The notification service is made over the platform's notifications at its first
        // lookup, not yet initialised; start-up initialises it.
        const auto service = m_locator.get<NotificationService>();
        QCOMPARE(m_edges->notificationGetterCalls, 1);
        QVERIFY(!service->isInitialized());
        QCOMPARE(m_edges->notifications->initializations, 0);
        QCOMPARE(await(service->requestPermissions()), true);
        QVERIFY(service->isInitialized());
        await(service->init());
        QCOMPARE(m_edges->notifications->initializations, 1);
        QCOMPARE(m_locator.get<NotificationService>(), service);
        QCOMPARE(m_edges->notificationGetterCalls, 1);

        // The update holder brings the update chain with it.
        m_locator.get<UpdateBloc>();
        QVERIFY(m_locator.isBuilt<CheckUpdateUseCase>());
        QVERIFY(m_locator.isBuilt<DownloadAndInstallUseCase>());
        QVERIFY(m_locator.isBuilt<UpdateRepository>());
        QVERIFY(m_locator.isBuilt<InstallerSignatureVerifier>());
    }

    void theClockIsBuiltOverTheStoreAndRestoresTimeTravel() {
        configure();
        QVERIFY(m_locator.isBuilt<pylo::core::AppClock>());
        QCOMPARE(m_edges->built().last(), QStringLiteral("AppClock"));
        const auto clock = m_locator.get<pylo::core::AppClock>();
        QCOMPARE(clock->mode(), pylo::core::AppClock::Mode::Offset);
        QVERIFY(clock->isOverridden());
        // The awaited store is the one the platform gave, for every lookup.
        QCOMPARE(m_locator.get<pylo::core::PreferencesStore>(),
                 std::static_pointer_cast<pylo::core::PreferencesStore>(m_edges->preferences));
    }

    void factoriesGiveNewObjectsAndSingletonsTheSameOne_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("same");
        for (const Row &row : kRegistrations) {
            const QString type = QString::fromLatin1(row.type);
            if (kSameOnSecondLookup.count(type))
                QTest::newRow(row.type) << type << (row.kind != Kind::Factory);
        }
    }
    void factoriesGiveNewObjectsAndSingletonsTheSameOne() {
        QFETCH(QString, type);
        QFETCH(bool, same);
        configure();
        QCOMPARE(kSameOnSecondLookup.at(type)(m_locator), same);
    }

    void eachThemesCatalogHasItsOwnCustomThemesHolder() {
        configure();
        const auto first = m_locator.get<ThemesCatalogCubit>();
        const auto second = m_locator.get<ThemesCatalogCubit>();
        QVERIFY(first != second);
        QVERIFY(first->customThemes() && second->customThemes());
        QVERIFY(first->customThemes() != second->customThemes());
        const QStringList built = m_edges->built();
        QCOMPARE(built.count("ThemesCatalogCubit"), 2);
        QCOMPARE(built.count("CustomThemesCubit"), 2);
        // The catalog's repository is built once, with the first catalog.
        QCOMPARE(built.count("ThemesRepository"), 1);
    }

    void theHoldersStartInTheirInitialStates_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("state");
        QTest::newRow("schedule") << "ScheduleBloc"
                                  << "ScheduleInitial";
        QTest::newRow("news") << "NewsBloc"
                              << "NewsInitial";
        QTest::newRow("work mode") << "WorkModeBloc"
                                   << "WorkModeInitial";
        QTest::newRow("sessions") << "SettingsBloc"
                                  << "SettingsInitial";
        QTest::newRow("store") << "StoreBloc"
                               << "StoreInitial";
        QTest::newRow("developer") << "DevModeBloc"
                                   << "DevModeInitial";
        QTest::newRow("admin") << "AdminBloc"
                               << "AdminState";
        QTest::newRow("update") << "UpdateBloc"
                                << "UpdateInitial";
        QTest::newRow("subgroups") << "SubgroupRegistryCubit"
                                   << "SubgroupRegistryInitial";
        QTest::newRow("notifications") << "NotificationsSettingsCubit"
                                       << "NotificationsSettingsState";
        QTest::newRow("custom themes") << "CustomThemesCubit"
                                       << "CustomThemesState";
        QTest::newRow("catalog") << "ThemesCatalogCubit"
                                 << "ThemesCatalogState";
        QTest::newRow("authentication") << "AuthBloc"
                                        << "AuthInitial";
    }
    void theHoldersStartInTheirInitialStates() {
        QFETCH(QString, type);
        QFETCH(QString, state);
        configure();
        const std::map<QString, std::function<std::shared_ptr<pylo::core::StateHolderBase>()>> lookups = {
            {"ScheduleBloc", [&] { return m_locator.get<ScheduleBloc>(); }},
            {"NewsBloc", [&] { return m_locator.get<NewsBloc>(); }},
            {"WorkModeBloc", [&] { return m_locator.get<WorkModeBloc>(); }},
            {"SettingsBloc", [&] { return m_locator.get<SettingsBloc>(); }},
            {"StoreBloc", [&] { return m_locator.get<StoreBloc>(); }},
            {"DevModeBloc", [&] { return m_locator.get<DevModeBloc>(); }},
            {"AdminBloc", [&] { return m_locator.get<AdminBloc>(); }},
            {"UpdateBloc", [&] { return m_locator.get<UpdateBloc>(); }},
            {"SubgroupRegistryCubit", [&] { return m_locator.get<SubgroupRegistryCubit>(); }},
            {"NotificationsSettingsCubit", [&] { return m_locator.get<NotificationsSettingsCubit>(); }},
            {"CustomThemesCubit", [&] { return m_locator.get<CustomThemesCubit>(); }},
            {"ThemesCatalogCubit", [&] { return m_locator.get<ThemesCatalogCubit>(); }},
            {"AuthBloc", [&] { return m_locator.get<AuthBloc>(); }},
        };
        const auto holder = lookups.at(type)();
        QCOMPARE(holder->stateName(), state);
        holder->close();
    }

    void theNotificationDefaultsAreTheStartingPreferences() {
        configure();
        const NotificationsSettingsState s = m_locator.get<NotificationsSettingsCubit>()->state();
        QVERIFY(s.isNotificationsEnabled);
        QVERIFY(!s.isQuietHoursEnabled);
        QCOMPARE(s.quietHoursStart, QStringLiteral("22:00"));
        QCOMPARE(s.quietHoursEnd, QStringLiteral("07:00"));
        QVERIFY(s.isPairReminderEnabled);
        QCOMPARE(s.pairReminderMinutes, 15);
        QVERIFY(s.isAuditoryChangeEnabled && s.isPairCancellationEnabled && s.isDailyDigestEnabled);
        QCOMPARE(s.dailyDigestTime, QStringLiteral("07:30"));
        QVERIFY(s.isExamsScheduleEnabled && s.isAppNewsEnabled && s.isSecurityAlertsEnabled && s.isAdminBroadcastEnabled);
    }

    void aFailingPreferencesStoreEndsTheRegistrationThere() {
        m_edges = std::make_unique<injection_test::Edges>();
        PlatformEdges platform = m_edges->platformEdges();
        platform.preferencesStore = [] { return failingPreferences(); };
        QVERIFY_THROWS_EXCEPTION(BrokenPreferences, await(configureDependencies(m_locator, std::move(platform))));

        // Only the packages' modules made their registrations; the store announced itself and
        // nothing came after it.
        QStringList firstSix;
        for (int i = 0; i < 6; ++i)
            firstSix << QString::fromLatin1(kRegistrations[i].type);
        QCOMPARE(m_edges->registered(), firstSix);
        QVERIFY(!m_locator.isRegistered<pylo::core::PreferencesStore>());
        QVERIFY(!m_locator.isRegistered<AnalyticsDatabase>());
        QVERIFY(!m_locator.isRegistered<AuthBloc>());
        QVERIFY(!m_locator.isBuilt<pylo::core::AppClock>());
        QCOMPARE(m_edges->built(), (QStringList{"NetworkInfo", "PlatformInfo"}));
    }

    void theTimeToContentTrackerStartsAtRegistration() {
        configure();
        // Built before the analytics repository, it records through the one built after it.
        const auto tracker = m_locator.get<TtucTracker>();
        QVERIFY(tracker->isColdStart());
        tracker->markScheduleReady(3, QStringLiteral("cache"));
        QVERIFY(tracker->scheduleMarked());
    }
};

QTEST_GUILESS_MAIN(TstInjection)
#include "tst_injection.moc"
