/*
 * Fills a service locator with the program's services, repositories, use cases and state holders,
 * and tells an optional listener about the steps. configureDependencies is the entry point: it
 * runs the two package modules, awaits the preferences store, then calls registerApplication,
 * which is plain synchronous code. The recipes there mostly capture the shared Registrar and find
 * their collaborators through use(). Order matters for eager entries, whose recipes run at once
 * and can look up only what is already registered; lazy and factory recipes run later and may name
 * types registered further down. PlatformEdges supplies the functions that reach the platform.
 */
#include "di/injection.h"

#include <unordered_set>

#include <QLoggingCategory>

#include "core/notifications/notification_service.h"
#include "core/notifications/session_bus_notifications.h"
#include "core/services/installer/installer_signature_verifier.h"
#include "core/services/installer/platform_installer_service.h"
#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "data/datasources/local/local_storage_impl.h"
#include "data/datasources/local/secure_storage.h"
#include "data/datasources/remote/admin_api_service.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/datasources/remote/dev_api_service.h"
#include "data/datasources/remote/news_api_service.h"
#include "data/datasources/remote/notification_api_service.h"
#include "data/datasources/remote/push_api_service.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "data/datasources/remote/settings_api_service.h"
#include "data/datasources/remote/store_api_service.h"
#include "data/datasources/remote/teacher_api_service.h"
#include "data/datasources/remote/themes_api_service.h"
#include "data/datasources/remote/update_api_service.h"
#include "data/models/server_addresses.h"
#include "data/repositories/admin_repository_impl.h"
#include "data/repositories/analytics_repository_impl.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/dev_repository_impl.h"
#include "data/repositories/device_profile_provider.h"
#include "data/repositories/local_admin_analytics_repository_impl.h"
#include "data/repositories/news_repository_impl.h"
#include "data/repositories/schedule_repository_impl.h"
#include "data/repositories/settings_repository_impl.h"
#include "data/repositories/store_repository_impl.h"
#include "data/repositories/teacher_repository_impl.h"
#include "data/repositories/themes_repository_impl.h"
#include "data/repositories/update_repository_impl.h"
#include "data/services/subgroup_registry_service.h"
#include "di/deferred_analytics_repository.h"
#include "di/page_recipes.h"
#include "di/process_state_holders.h"
#include "di/pylo_core_package_module.h"
#include "di/pylo_desktop_package_module.h"
#include "di/service_locator.h"
#include "domain/usecases/analytics_use_cases.h"
#include "domain/usecases/check_session_use_case.h"
#include "domain/usecases/check_update_use_case.h"
#include "domain/usecases/download_and_install_use_case.h"
#include "domain/usecases/get_teacher_info_use_case.h"
#include "domain/usecases/get_week_schedule_use_case.h"
#include "domain/usecases/login_use_case.h"
#include "domain/usecases/logout_use_case.h"
#include "domain/usecases/news_use_cases.h"
#include "domain/usecases/storage_use_cases.h"
#include "interfaces/desktop_window_contract.h"
#include "network/network_info.h"
#include "network/pylo_api_client.h"
#include "platform/keychain_secret_store.h"
#include "platform/log_channels.h"
#include "platform/platform_info.h"
#include "platform/preferences_store.h"
#include "presentation/admin/bloc/admin_bloc.h"
#include "presentation/analytics/utils/analytics_bloc_observer.h"
#include "presentation/analytics/utils/analytics_router_observer.h"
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
#include "utils/app_clock.h"
#include "utils/detach.h"
#include "utils/type_names.h"

namespace pylo::hub {

namespace {

// The channel handed to core::detach for the cubit loads that recipes start and don't wait for.
const QLoggingCategory &lcInjection() { return core::logChannel(QStringLiteral("PYLO_HUB_DI")); }

using core::ServiceLocator;

// The secret store's service name: the application's own entries in the platform's store.
const QString kSecretStoreService = QStringLiteral("Pylo Hub");

// Makes the registrations and reports each step. The recipes hold it, so it lives as long as the
// locator keeps them; it only refers to the locator.
class Registrar {
public:
    // The edges are shared and const, so each recipe sees the same configuration and the same
    // platform functions however late it runs.
    Registrar(ServiceLocator &locator, std::shared_ptr<const PlatformEdges> edges)
        : m_locator(locator), m_edges(std::move(edges)) {}

    // The reference is good only while the registrar lives. A recipe that doesn't hold r has to
    // copy what it needs into its capture.
    const PlatformEdges &edges() const { return *m_edges; }
    // For code that takes the locator itself. A lookup made this way skips the report that use()
    // adds for the package modules' types.
    ServiceLocator &locator() { return m_locator; }

    // A lookup for a recipe. A singleton of the packages' own modules that this lookup builds
    // is reported here, since its recipe is not ours.
    template <typename T> std::shared_ptr<T> use() {
        // Decides who reports a build. A type announced here reports through eager(), awaited() or
        // the reporting() wrapper, so telling it again would give the listener the same build
        // twice.
        const bool external = !m_own.count(std::type_index(typeid(T)));
        // Has to be read before get(), which may build the object. Example: if the modules left
        // PyloApiClient unbuilt, its first use() sees false here and true after the lookup and
        // reports one build; the second use() sees true and reports nothing.
        const bool wasBuilt = m_locator.isBuilt<T>();
        auto instance = m_locator.get<T>();
        if (external && !wasBuilt && m_locator.isBuilt<T>())
            step(RegistrationStep::What::Built, nameOf<T>(), RegistrationKind::LazySingleton);
        return instance;
    }

    // A registration the packages' modules made.
    template <typename T> void reportModuleRegistration(RegistrationKind kind) {
        // A module that doesn't register an expected type stops the start-up here, instead of
        // failing later inside whichever recipe looks the type up first.
        if (!m_locator.isRegistered<T>())
            throw core::StateError("The package module did not register " + nameOf<T>().toStdString());
        // The type is not entered in m_own, so a later use() that builds a lazy one still reports
        // that build.
        step(RegistrationStep::What::Registered, nameOf<T>(), kind);
        // No recipe of this registrar builds an eager module singleton, so its second step has to
        // be told here as well.
        if (kind == RegistrationKind::EagerSingleton)
            step(RegistrationStep::What::Built, nameOf<T>(), kind);
    }

    // Runs the recipe at once, so everything it looks up must be registered already. Lazy
    // collaborators built on the way are reported between this type's two steps: Registered
    // AnalyticsRepository, Built DeviceProfileProvider, Built AnalyticsRepository.
    template <typename T, typename Make> void eager(Make make) {
        // Told before make() runs. If make() throws, the listener has heard of the registration,
        // but the locator doesn't hold the type and the error passes to the caller.
        announce<T>(RegistrationKind::EagerSingleton);
        std::shared_ptr<T> instance = make();
        step(RegistrationStep::What::Built, nameOf<T>(), RegistrationKind::EagerSingleton);
        // The object enters the locator only when it is complete, so a recipe can't look up the
        // type it is building.
        m_locator.registerSingleton<T>(std::move(instance));
    }

    // make runs at the first lookup, not here, so it may name types that are registered later.
    template <typename T, typename Make> void lazy(Make make) {
        announce<T>(RegistrationKind::LazySingleton);
        m_locator.registerLazySingleton<T>(reporting<T>(std::move(make), RegistrationKind::LazySingleton));
    }

    // The wrapped recipe runs at every lookup: one Registered step now, then one Built step for
    // each product.
    template <typename T, typename Make> void factory(Make make) {
        announce<T>(RegistrationKind::Factory);
        m_locator.registerFactory<T>(reporting<T>(std::move(make), RegistrationKind::Factory));
    }

    // Static, with the registrar passed as a shared pointer by value, so the coroutine's frame
    // owns a share of it. A member coroutine would carry only a bare this across the wait. make is
    // taken by value for the same reason.
    template <typename T>
    static QCoro::Task<void> awaited(std::shared_ptr<Registrar> self,
                                     std::function<QCoro::Task<std::shared_ptr<T>>()> make) {
        self->announce<T>(RegistrationKind::AwaitedFactory);
        // The object is already in the locator when its build is reported, the reverse of eager().
        // If the awaited task fails, the error leaves from this line and no Built step follows.
        co_await self->m_locator.registerSingletonAsync<T>(std::move(make));
        self->step(RegistrationStep::What::Built, nameOf<T>(), RegistrationKind::AwaitedFactory);
    }

    template <typename T> static QString nameOf() { return core::readableTypeName(typeid(T)); }

private:
    // eager, lazy, factory and awaited call this first, so the type is in m_own before its recipe
    // can run.
    template <typename T> void announce(RegistrationKind kind) {
        m_own.insert(std::type_index(typeid(T)));
        step(RegistrationStep::What::Registered, nameOf<T>(), kind);
    }

    // Wraps a recipe so that its build is reported after make() returns. Nested builds are
    // therefore told before the outer one, and a make() that throws reports no build of its own
    // type.
    template <typename T, typename Make> ServiceLocator::Recipe<T> reporting(Make make, RegistrationKind kind) {
        // Captures this as a bare pointer. What keeps the registrar alive for it is the shared r
        // that the application's recipes capture and the locator stores.
        return [this, make = std::move(make), kind]() -> std::shared_ptr<T> {
            std::shared_ptr<T> instance = make();
            step(RegistrationStep::What::Built, nameOf<T>(), kind);
            return instance;
        };
    }

    // Calls the listener directly, in the middle of the registration or lookup, so an error thrown
    // by the listener ends that operation too.
    void step(RegistrationStep::What what, const QString &typeName, RegistrationKind kind) const {
        if (m_edges->onStep)
            m_edges->onStep(RegistrationStep{what, typeName, kind});
    }

    ServiceLocator &m_locator;
    std::shared_ptr<const PlatformEdges> m_edges;
    // The types announced by this registrar, as opposed to those of the package modules. Entries
    // are added and never removed.
    std::unordered_set<std::type_index> m_own;
};

// The application's registrations after the preferences store, in their fixed order. Each recipe
// looks its collaborators up in the order of the constructor's parameters: a recipe with more than
// one lookup builds with braces, whose arguments are evaluated in order.
void registerApplication(const std::shared_ptr<Registrar> &r) {
    // A reference into the registrar's edges. Naming config in a lambda's capture list copies the
    // whole AppConfig, so those recipes don't lean on this reference after the function has
    // returned.
    const core::AppConfig &config = r->edges().config;
    const ServerAddresses addresses = ServerAddresses::fromConfig(config);
    const QString siteBase = addresses.siteBase;

    // Stands first because the eager recipes of AdminAnalyticsRepository and AnalyticsRepository
    // look it up as soon as they are registered.
    r->eager<AnalyticsDatabase>([] { return std::make_shared<AnalyticsDatabase>(); });
    // AnalyticsRepository is not registered yet, so looking it up here would fail. The tracker
    // gets a repository that holds a lookup function instead, and that function must not be called
    // before AnalyticsRepository is in place.
    r->eager<TtucTracker>([r] {
        // The tracker's clock starts now; it records only after the repository below exists.
        return std::make_shared<TtucTracker>(
            std::make_shared<DeferredAnalyticsRepository>([r] { return r->locator().get<AnalyticsRepository>(); }));
    });
    r->lazy<NotificationService>([r] {
        return std::shared_ptr<NotificationService>(new NotificationService{
            r->edges().localNotifications(), r->use<core::PreferencesStore>(), r->use<AnalyticsRepository>()});
    });
    // Registered as lazy, yet AnalyticsRepository looks it up from an eager recipe, so it is built
    // during start-up all the same.
    r->lazy<DeviceProfileProvider>([r] { return std::make_shared<DeviceProfileProvider>(r->edges().deviceInformation()); });
    // Only the host part of apiBase is passed on; its scheme, port and path are dropped.
    // dashboardClock may be empty and is handed over as it is.
    r->eager<AdminAnalyticsRepository>([r, addresses] {
        return std::make_shared<LocalAdminAnalyticsRepositoryImpl>(
            r->use<AnalyticsDatabase>(), QUrl(addresses.apiBase).host(), r->edges().dashboardClock);
    });
    // Calls the secretStore edge at once, so that function must be set: calling an empty
    // std::function throws std::bad_function_call. The entry must also stay above
    // AnalyticsRepository, which looks the token storage up immediately.
    r->eager<core::SecureTokenStorage>([r] { return std::make_shared<SecureStorage>(r->edges().secretStore()); });
    // Looks up the preferences store while registering, so this function may only run after that
    // store has been awaited.
    r->eager<AnalyticsRepository>([r] {
        return std::shared_ptr<AnalyticsRepositoryImpl>(
            new AnalyticsRepositoryImpl{r->use<AnalyticsDatabase>(), r->use<DeviceProfileProvider>(),
                                        r->use<core::SecureTokenStorage>(), r->use<core::PreferencesStore>()});
    });
    r->eager<LocalStorageContract>([] { return std::make_shared<LocalStorageImpl>(); });
    // Gets the site address and the extra certificates directly, not the shared PyloApiClient that
    // the other API services here take.
    r->eager<UpdateApiService>(
        [config] { return std::make_shared<UpdateApiServiceImpl>(config.siteBaseUrl, config.extraCaCertificates); });
    r->eager<PlatformInstallerService>([] { return std::make_shared<PlatformInstallerServiceImpl>(); });
    r->lazy<UpdateRepository>([r, addresses, config] {
        UpdateRepositoryImpl::DownloadOptions download;
        // The one option set here; the rest keep the defaults of DownloadOptions.
        download.extraCaCertificates = config.extraCaCertificates;
        return std::make_shared<UpdateRepositoryImpl>(r->use<UpdateApiService>(), addresses, download);
    });
    // Needs only a copy of config and captures no r. The registrar behind its report stays alive
    // through the captures of the other recipes.
    r->lazy<InstallerSignatureVerifier>([config] { return platformSignatureVerifier(config.updatePublisher); });
    // The first lookup of PyloApiClient in this function. If the modules left the client unbuilt,
    // the steps are Registered AuthApiService, Built PyloApiClient, Built AuthApiService; the API
    // services below then find it ready.
    r->eager<AuthApiService>([r] { return std::make_shared<AuthApiServiceImpl>(r->use<core::PyloApiClient>()); });
    r->eager<DevApiService>([r] { return std::make_shared<DevApiServiceImpl>(r->use<core::PyloApiClient>()); });
    r->eager<TeacherApiService>([r] { return std::make_shared<TeacherApiServiceImpl>(r->use<core::PyloApiClient>()); });
    r->eager<ThemesApiService>([r, config] {
        return std::make_shared<ThemesApiServiceImpl>(r->use<core::PyloApiClient>(), config.themesBaseUrl,
                                                      config.productDomain, config.extraCaCertificates);
    });
    r->eager<NewsApiService>(
        [r, siteBase] { return std::make_shared<NewsApiServiceImpl>(r->use<core::PyloApiClient>(), siteBase); });
    r->eager<StoreApiService>([r] { return std::make_shared<StoreApiServiceImpl>(r->use<core::PyloApiClient>()); });
    // The lookups are arguments of an ordinary call, which may be evaluated in any order. That
    // changes nothing here, because all three objects are already built and are only fetched.
    // ThemeBloc therefore has to stay below LocalStorageContract and AnalyticsRepository.
    r->eager<ThemeBloc>([r] {
        return ThemeBloc::create(r->use<core::PreferencesStore>(), r->use<LocalStorageContract>(),
                                 r->use<AnalyticsRepository>());
    });
    r->eager<ScheduleApiService>([r] { return std::make_shared<ScheduleApiServiceImpl>(r->use<core::PyloApiClient>()); });
    r->eager<PushApiService>([r] { return std::make_shared<PushApiServiceImpl>(r->use<core::PyloApiClient>()); });
    // Each lookup gives a new object over the one database. The database is passed dereferenced,
    // so the locator's share is what keeps it alive.
    r->factory<AnalyticsDao>([r] { return std::make_shared<AnalyticsDao>(*r->use<AnalyticsDatabase>()); });
    r->eager<NotificationApiService>(
        [r] { return std::make_shared<NotificationApiServiceImpl>(r->use<core::PyloApiClient>()); });
    r->eager<SettingsApiService>([r] { return std::make_shared<SettingsApiServiceImpl>(r->use<core::PyloApiClient>()); });
    r->factory<CustomThemesCubit>([r] {
        auto cubit =
            std::shared_ptr<CustomThemesCubit>(new CustomThemesCubit{r->use<LocalStorageContract>(), r->use<ThemeBloc>()});
        // A recipe returns a plain pointer and can't await, so the load is started and detached.
        // The caller may receive the cubit before its themes are there, and every lookup starts a
        // load of its own.
        core::detach(cubit->loadThemes(), lcInjection());
        return cubit;
    });
    r->eager<DevRepository>([r] {
        return std::shared_ptr<DevRepositoryImpl>(
            new DevRepositoryImpl{r->use<DevApiService>(), r->use<core::NetworkInfo>()});
    });
    r->eager<StoreRepository>([r] {
        return std::shared_ptr<StoreRepositoryImpl>(
            new StoreRepositoryImpl{r->use<StoreApiService>(), r->use<core::NetworkInfo>()});
    });
    // A factory, because the store page leases its bloc to the page's scope and closes it at the
    // end. With a singleton the next visit would get a closed bloc.
    r->factory<StoreBloc>([r] { return std::make_shared<StoreBloc>(r->use<StoreRepository>()); });
    r->eager<TeacherRepository>([r, addresses] {
        return std::shared_ptr<TeacherRepositoryImpl>(new TeacherRepositoryImpl{
            r->use<TeacherApiService>(), r->use<core::NetworkInfo>(), r->use<LocalStorageContract>(), addresses});
    });
    r->eager<AdminApiService>(
        [r, siteBase] { return std::make_shared<AdminApiServiceImpl>(r->use<core::PyloApiClient>(), siteBase); });
    r->eager<ScheduleRepository>([r] {
        return std::shared_ptr<ScheduleRepositoryImpl>(
            new ScheduleRepositoryImpl{r->use<ScheduleApiService>(), r->use<LocalStorageContract>()});
    });
    r->eager<NewsRepository>([r, addresses] {
        return std::shared_ptr<NewsRepositoryImpl>(
            new NewsRepositoryImpl{r->use<NewsApiService>(), r->use<LocalStorageContract>(), addresses});
    });
    r->lazy<DownloadAndInstallUseCase>([r] {
        return std::shared_ptr<DownloadAndInstallUseCase>(new DownloadAndInstallUseCase{
            r->use<UpdateRepository>(), r->use<PlatformInstallerService>(), r->use<InstallerSignatureVerifier>()});
    });
    r->factory<DevModeBloc>([r] { return std::make_shared<DevModeBloc>(r->use<DevRepository>()); });
    r->factory<GetNewsDetailUseCase>([r] { return std::make_shared<GetNewsDetailUseCase>(r->use<NewsRepository>()); });
    r->factory<GetNewsListUseCase>([r] { return std::make_shared<GetNewsListUseCase>(r->use<NewsRepository>()); });
    // Stays below AnalyticsRepository, SecureTokenStorage and LocalStorageContract, which it looks
    // up at once. The session, login and logout use cases and AuthBloc all work on this one
    // object.
    r->eager<AuthRepository>([r, addresses] {
        return std::shared_ptr<AuthRepositoryImpl>(new AuthRepositoryImpl{
            r->use<AuthApiService>(), r->use<core::PyloApiClient>(), r->use<core::SecureTokenStorage>(),
            r->use<core::PlatformInfo>(), r->use<LocalStorageContract>(), r->use<AnalyticsRepository>(), addresses});
    });
    r->lazy<AnalyticsBlocObserver>([r] { return std::make_shared<AnalyticsBlocObserver>(r->use<AnalyticsRepository>()); });
    // AppRouter's eager recipe looks this observer up, so it is built during start-up although it
    // is lazy.
    r->lazy<AnalyticsRouterObserver>(
        [r] { return std::make_shared<AnalyticsRouterObserver>(r->use<AnalyticsRepository>()); });
    // The analytics use cases from here on are new objects at each lookup, but they all act on the
    // same repository.
    r->factory<EndAnalyticsSessionUseCase>(
        [r] { return std::make_shared<EndAnalyticsSessionUseCase>(r->use<AnalyticsRepository>()); });
    r->factory<FlushAnalyticsUseCase>(
        [r] { return std::make_shared<FlushAnalyticsUseCase>(r->use<AnalyticsRepository>()); });
    r->factory<GetAnalyticsConsentUseCase>(
        [r] { return std::make_shared<GetAnalyticsConsentUseCase>(r->use<AnalyticsRepository>()); });
    r->factory<MeasureSpinnerUseCase>(
        [r] { return std::make_shared<MeasureSpinnerUseCase>(r->use<AnalyticsRepository>()); });
    r->factory<SetAnalyticsConsentUseCase>(
        [r] { return std::make_shared<SetAnalyticsConsentUseCase>(r->use<AnalyticsRepository>()); });
    r->factory<StartAnalyticsSessionUseCase>(
        [r] { return std::make_shared<StartAnalyticsSessionUseCase>(r->use<AnalyticsRepository>()); });
    r->factory<TrackEventUseCase>([r] { return std::make_shared<TrackEventUseCase>(r->use<AnalyticsRepository>()); });
    r->factory<TrackTimingUseCase>([r] { return std::make_shared<TrackTimingUseCase>(r->use<AnalyticsRepository>()); });
    r->factory<NotificationsSettingsCubit>([r] {
        // Of these three lookups only NotificationService can still be unbuilt, so the order in
        // which the arguments are evaluated doesn't alter the reported steps.
        auto cubit = std::make_shared<NotificationsSettingsCubit>(
            r->use<NotificationApiService>(), r->use<core::PreferencesStore>(), r->use<NotificationService>());
        core::detach(cubit->loadSettings(), lcInjection());
        return cubit;
    });
    // Shares the lazy UpdateRepository with DownloadAndInstallUseCase, so the check and the
    // download work on the same object.
    r->lazy<CheckUpdateUseCase>([r] { return std::make_shared<CheckUpdateUseCase>(r->use<UpdateRepository>()); });
    // Also takes TeacherApiService, so both API services have to be registered above this eager
    // entry.
    r->eager<AdminRepository>([r, addresses] {
        return std::shared_ptr<AdminRepositoryImpl>(new AdminRepositoryImpl{
            r->use<AdminApiService>(), r->use<TeacherApiService>(), r->use<core::NetworkInfo>(), addresses});
    });
    r->eager<SettingsRepository>([r] {
        return std::shared_ptr<SettingsRepositoryImpl>(
            new SettingsRepositoryImpl{r->use<SettingsApiService>(), r->use<AuthApiService>(),
                                       r->use<LocalStorageContract>(), r->use<core::NetworkInfo>()});
    });
    r->lazy<ThemesRepository>([r] { return std::make_shared<ThemesRepositoryImpl>(r->use<ThemesApiService>()); });
    // Both use cases are factories too, so every lookup reports three steps in this order: Built
    // GetNewsListUseCase, Built GetNewsDetailUseCase, Built NewsBloc.
    r->factory<NewsBloc>([r] {
        return std::shared_ptr<NewsBloc>(new NewsBloc{r->use<GetNewsListUseCase>(), r->use<GetNewsDetailUseCase>()});
    });
    // The storage use cases go through SettingsRepository, not straight to LocalStorageContract.
    r->factory<StorageGetUseCase>([r] { return std::make_shared<StorageGetUseCase>(r->use<SettingsRepository>()); });
    r->factory<StorageGetMultipleUseCase>(
        [r] { return std::make_shared<StorageGetMultipleUseCase>(r->use<SettingsRepository>()); });
    r->factory<StorageSetUseCase>([r] { return std::make_shared<StorageSetUseCase>(r->use<SettingsRepository>()); });
    r->factory<StorageDeleteUseCase>([r] { return std::make_shared<StorageDeleteUseCase>(r->use<SettingsRepository>()); });
    r->factory<CheckSessionUseCase>([r] { return std::make_shared<CheckSessionUseCase>(r->use<AuthRepository>()); });
    r->factory<LoginUseCase>([r] { return std::make_shared<LoginUseCase>(r->use<AuthRepository>()); });
    r->factory<LogoutUseCase>([r] { return std::make_shared<LogoutUseCase>(r->use<AuthRepository>()); });
    r->factory<AdminBloc>([r] {
        return std::shared_ptr<AdminBloc>(new AdminBloc{r->use<AdminRepository>(), r->use<AdminAnalyticsRepository>()});
    });
    r->factory<GetTeacherInfoUseCase>([r] { return std::make_shared<GetTeacherInfoUseCase>(r->use<TeacherRepository>()); });
    // One service for the locator, while SubgroupRegistryCubit is a factory: two cubits are
    // separate holders over the same service.
    r->lazy<SubgroupRegistryService>([r] {
        return std::shared_ptr<SubgroupRegistryService>(
            new SubgroupRegistryService{r->use<ScheduleRepository>(), r->use<core::PreferencesStore>()});
    });
    r->factory<GetWeekScheduleUseCase>([r] {
        return std::shared_ptr<GetWeekScheduleUseCase>(new GetWeekScheduleUseCase{
            r->use<ScheduleRepository>(), r->use<TeacherRepository>(), r->use<SettingsRepository>()});
    });
    // Eager, so the three use cases and AuthRepository must be registered above it. The use cases
    // are factory products held only by temporary pointers, so the references passed here are good
    // only until this expression ends.
    r->eager<AuthBloc>([r] {
        return std::shared_ptr<AuthBloc>(new AuthBloc{*r->use<LoginUseCase>(), *r->use<LogoutUseCase>(),
                                                      *r->use<CheckSessionUseCase>(), r->use<AuthRepository>()});
    });
    // A base path of "/assets/" becomes "/assets". The text is captured by value, since the
    // recipes that use it run long after this function returns.
    const QString assetBase = config.assetBaseUrl.toString(QUrl::StripTrailingSlash);
    r->eager<AppRouter>([r, addresses, assetBase] {
        auto router = std::shared_ptr<AppRouter>(new AppRouter{r->use<AuthBloc>(), r->use<AnalyticsRouterObserver>()});
        // Only stores the page recipes; their lookups happen when a page is opened. That is why
        // they may use types registered below this line, such as ThemesCatalogCubit and
        // ProcessStateHolders, although the router itself is built now.
        installPageRecipes(*router, r->locator(), addresses.webBase, assetBase);
        return router;
    });
    r->factory<ThemesCatalogCubit>([r] {
        auto cubit = std::shared_ptr<ThemesCatalogCubit>(
            new ThemesCatalogCubit{r->use<ThemesRepository>(), r->use<CustomThemesCubit>()});
        // Looking up this cubit starts two loads: the inner CustomThemesCubit is a new one and has
        // begun its own load by the time this one begins.
        core::detach(cubit->loadInitial(), lcInjection());
        return cubit;
    });
    // Pulls in the lazy update chain. If nothing was looked up before, the first lookup reports
    // UpdateRepository, CheckUpdateUseCase, InstallerSignatureVerifier, DownloadAndInstallUseCase
    // and UpdateBloc as built, in that order; the second reports only a new UpdateBloc.
    r->factory<UpdateBloc>([r] {
        return std::shared_ptr<UpdateBloc>(new UpdateBloc{r->use<CheckUpdateUseCase>(), r->use<DownloadAndInstallUseCase>(),
                                                          r->use<core::PreferencesStore>()});
    });
    // Each bloc gets a new GetWeekScheduleUseCase but shares the storage, the clock and the
    // network information with the rest of the program.
    r->factory<ScheduleBloc>([r] {
        return std::shared_ptr<ScheduleBloc>(new ScheduleBloc{r->use<GetWeekScheduleUseCase>(),
                                                              r->use<LocalStorageContract>(), r->use<core::AppClock>(),
                                                              r->use<core::NetworkInfo>()});
    });
    r->factory<WorkModeBloc>([r] {
        return std::shared_ptr<WorkModeBloc>(new WorkModeBloc{r->use<StorageGetMultipleUseCase>(),
                                                              r->use<StorageSetUseCase>(), r->use<StorageDeleteUseCase>(),
                                                              r->use<ScheduleRepository>(), r->use<TeacherRepository>()});
    });
    r->factory<SettingsBloc>([r] { return std::make_shared<SettingsBloc>(r->use<SettingsRepository>()); });
    r->factory<SubgroupRegistryCubit>(
        [r] { return std::make_shared<SubgroupRegistryCubit>(r->use<SubgroupRegistryService>()); });
    // One object for the locator. The page recipes ask it for the schedule, subgroup and update
    // holders, because a direct lookup of those factory types would make separate ones.
    r->lazy<ProcessStateHolders>([r] { return std::make_shared<ProcessStateHolders>(r->locator()); });
}

} // namespace

// Leaves dashboardClock and onStep empty, which means this computer's clock and no listener. The
// functions set here build a new object at each call; the registrations keep the result.
PlatformEdges PlatformEdges::ofThisComputer(core::AppConfig config) {
    PlatformEdges edges;
    edges.config = std::move(config);
    // The return type is spelled out because a coroutine's can't be deduced. The lambda captures
    // nothing, so its frame can't be left with a dangling capture.
    edges.preferencesStore = []() -> QCoro::Task<std::shared_ptr<core::PreferencesStore>> {
        co_return std::make_shared<core::SettingsPreferencesStore>();
    };
    // Uses the same service name as readSecretsAhead. The two must agree, or the entries read
    // ahead would not be the ones this store asks for.
    edges.secretStore = [] {
        return std::make_shared<core::KeychainSecretStore>(kSecretStoreService, SecureStorage::allKeys());
    };
    edges.deviceInformation = [] { return std::make_shared<SystemDeviceInfoSource>(); };
    edges.localNotifications = [] { return std::make_shared<SessionBusLocalNotifications>(); };
    edges.networkInterfaces = []() -> std::unique_ptr<core::InterfaceStatusSource> {
        return std::make_unique<core::SystemInterfaceStatusSource>();
    };
    return edges;
}

// Needs neither a locator nor a PlatformEdges object, so it can be called before
// configureDependencies. To be of use it has to run before the store's first read.
void PlatformEdges::readSecretsAhead() {
    core::KeychainSecretStore::readAhead(
        kSecretStoreService, {SecureStorage::kAccessTokenKey, SecureStorage::kUserIdKey, SecureStorage::kRefreshTokenKey});
}

QCoro::Task<void> configureDependencies(core::ServiceLocator &locator, PlatformEdges edges) {
    // The edges move into a shared const object that the recipes can still reach after this
    // coroutine has finished.
    auto registrar = std::make_shared<Registrar>(locator, std::make_shared<const PlatformEdges>(std::move(edges)));
    const core::AppConfig config = registrar->edges().config;

    // The module is a temporary, but it lives until the whole co_await expression ends, so init()
    // can suspend and still use it. The desktop module is run from the callback that init()
    // receives, so both modules are done before the reports below.
    co_await core::PyloCorePackageModule(config, registrar->edges().networkInterfaces)
        .init(locator, [](ServiceLocator &target) { core::PyloDesktopPackageModule().init(target); });
    // These five reports make seven steps: Registered and Built for the two eager types, only
    // Registered for the three lazy ones.
    registrar->reportModuleRegistration<core::NetworkInfo>(RegistrationKind::EagerSingleton);
    registrar->reportModuleRegistration<core::PlatformInfo>(RegistrationKind::EagerSingleton);
    registrar->reportModuleRegistration<core::DesktopWindowContract>(RegistrationKind::LazySingleton);
    registrar->reportModuleRegistration<core::AppClock>(RegistrationKind::LazySingleton);
    registrar->reportModuleRegistration<core::PyloApiClient>(RegistrationKind::LazySingleton);

    // Has to finish before registerApplication, which can't wait and whose eager recipes look the
    // store up.
    co_await Registrar::awaited<core::PreferencesStore>(registrar, registrar->edges().preferencesStore);
    registerApplication(registrar);

    // use() and not get(), so that the clock's build is reported if this lookup is the one that
    // makes it. The store on the next line was announced by the registrar, so a plain get() misses
    // no report.
    const auto clock = registrar->use<core::AppClock>();
    clock->setPrefs(locator.get<core::PreferencesStore>());
}

} // namespace pylo::hub
