#include "app/composition.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "core/analytics/analytics_bloc_observer.h"
#include "core/analytics/analytics_router_observer.h"
#include "core/analytics/ttuc_tracker.h"
#include "data/datasources/local/analytics/analytics_database.h"
#include "data/datasources/local/local_storage_impl.h"
#include "data/datasources/local/secure_storage.h"
#include "data/datasources/remote/auth_api_service.h"
#include "data/datasources/remote/schedule_api_service.h"
#include "data/models/server_addresses.h"
#include "data/repositories/analytics_repository_impl.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/device_profile_provider.h"
#include "data/repositories/schedule_repository_impl.h"
#include "data/services/subgroup_registry_service.h"
#include "di/pylo_core_package_module.h"
#include "di/pylo_desktop_package_module.h"
#include "di/service_locator.h"
#include "network/pylo_api_client.h"
#include "platform/app_config.h"
#include "platform/keychain_secret_store.h"
#include "platform/platform_info.h"
#include "platform/preferences_store.h"
#include "presentation/auth/bloc/auth_bloc.h"
#include "presentation/router/app_router.h"
#include "presentation/schedule/bloc/subgroup_registry_cubit.h"
#include "presentation/theme/bloc/theme_bloc.h"

namespace pylo::hub {

QCoro::Task<void> registerServices(core::ServiceLocator &locator) {
    core::ServiceLocator *const gh = &locator;
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const core::AppConfig config =
        core::AppConfig::load(QProcessEnvironment::systemEnvironment(), QDir(configDir).filePath(QStringLiteral("config.ini")));

    co_await core::PyloCorePackageModule(config).init(*gh);
    core::PyloDesktopPackageModule().init(*gh);
    co_await gh->registerSingletonAsync<core::PreferencesStore>([]() -> QCoro::Task<std::shared_ptr<core::PreferencesStore>> {
        co_return std::make_shared<core::SettingsPreferencesStore>();
    });

    gh->registerSingleton<core::SecureTokenStorage>(std::make_shared<SecureStorage>(
        std::make_shared<core::KeychainSecretStore>(QStringLiteral("Pylo Hub"), SecureStorage::allKeys())));
    gh->registerSingleton<DeviceProfileProvider>(std::make_shared<DeviceProfileProvider>());
    gh->registerSingleton<AnalyticsDatabase>(std::make_shared<AnalyticsDatabase>(AnalyticsDatabase::Options{}));
    gh->registerSingleton<AnalyticsRepository>(std::make_shared<AnalyticsRepositoryImpl>(
        gh->get<AnalyticsDatabase>(), gh->get<DeviceProfileProvider>(), gh->get<core::SecureTokenStorage>(),
        gh->get<core::PreferencesStore>()));
    gh->registerSingleton<TtucTracker>(std::make_shared<TtucTracker>(gh->get<AnalyticsRepository>()));
    gh->registerSingleton<LocalStorageContract>(std::make_shared<LocalStorageImpl>());
    gh->registerSingleton<ThemeBloc>(std::make_shared<ThemeBloc>(gh->get<core::PreferencesStore>(),
                                                                 gh->get<LocalStorageContract>(), gh->get<AnalyticsRepository>()));

    auto client = gh->get<core::PyloApiClient>();
    gh->registerSingleton<AuthApiService>(std::make_shared<AuthApiServiceImpl>(client));
    gh->registerSingleton<ScheduleRepository>(std::make_shared<ScheduleRepositoryImpl>(
        std::make_shared<ScheduleApiServiceImpl>(client), gh->get<LocalStorageContract>()));
    gh->registerSingleton<AuthRepository>(std::make_shared<AuthRepositoryImpl>(
        gh->get<AuthApiService>(), client, gh->get<core::SecureTokenStorage>(), gh->get<core::PlatformInfo>(),
        gh->get<LocalStorageContract>(), gh->get<AnalyticsRepository>(), ServerAddresses::fromConfig(config)));
    gh->registerLazySingleton<AnalyticsBlocObserver>(
        [gh] { return std::make_shared<AnalyticsBlocObserver>(gh->get<AnalyticsRepository>()); });
    gh->registerLazySingleton<AnalyticsRouterObserver>(
        [gh] { return std::make_shared<AnalyticsRouterObserver>(gh->get<AnalyticsRepository>()); });
    gh->registerLazySingleton<SubgroupRegistryService>([gh] {
        return std::make_shared<SubgroupRegistryService>(gh->get<ScheduleRepository>(), gh->get<core::PreferencesStore>());
    });

    auto auth = gh->get<AuthRepository>();
    gh->registerSingleton<AuthBloc>(
        std::make_shared<AuthBloc>(LoginUseCase(auth), LogoutUseCase(auth), CheckSessionUseCase(auth), auth));
    gh->registerSingleton<AppRouter>(std::make_shared<AppRouter>(gh->get<AuthBloc>(), gh->get<AnalyticsRouterObserver>()));
    gh->registerFactory<SubgroupRegistryCubit>(
        [gh] { return std::make_shared<SubgroupRegistryCubit>(gh->get<SubgroupRegistryService>()); });
}

} // namespace pylo::hub
