/*
 * Fills a service locator with the core services: network and platform objects are built on the
 * spot, while the clock and API client stay recipes that run at first lookup. Running it twice on
 * one locator without a reset throws StateError.
 */
#include "di/pylo_core_package_module.h"

#include "di/service_locator.h"
#include "interfaces/secure_token_storage.h"
#include "network/network_info.h"
#include "network/pylo_api_client.h"
#include "platform/platform_info.h"
#include "platform/preferences_store.h"
#include "utils/app_clock.h"

namespace pylo::core {

QCoro::Task<void> PyloCorePackageModule::init(ServiceLocator &locator,
                                              std::function<void(ServiceLocator &)> registerWindow) {
    ServiceLocator *const gh = &locator;
    // The API client's recipe copies this local instead of reaching m_config through the module,
    // so it can run after the module is gone.
    const AppConfig config = m_config;

    // One transport-security object for everything that talks to the API server.
    const auto security = TransportSecurity::fromConfig(config);

    std::unique_ptr<InterfaceStatusSource> interfaces =
        m_interfaces ? m_interfaces() : std::make_unique<SystemInterfaceStatusSource>();
    gh->registerSingleton<NetworkInfo>(std::make_shared<ConnectivityNetworkInfo>(
        ConnectivityNetworkInfo::Options::fromConfig(config, security), std::move(interfaces)));
    gh->registerSingleton<PlatformInfo>(std::make_shared<PlatformInfoImpl>(std::make_unique<SystemDeviceInfoSource>()));
    // reset() releases newest first, so what this registers goes after the clock and client but
    // before PlatformInfo.
    if (registerWindow)
        registerWindow(locator);
    gh->registerLazySingleton<AppClock>([gh] { return std::make_shared<AppClock>(gh->get<PreferencesStore>()); });
    gh->registerLazySingleton<PyloApiClient>([gh, config, security] {
        return std::make_shared<PyloApiClientImpl>(gh->get<SecureTokenStorage>(),
                                                   ApiClientOptions::fromConfig(config, security));
    });
    // Nothing above awaits; this alone makes init a coroutine, so an exception above surfaces when
    // the task is awaited.
    co_return;
}

} // namespace pylo::core
