#pragma once

#include <qcoro/qcorotask.h>

#include "platform/app_config.h"

namespace pylo::core {

class ServiceLocator;

// The core package's own registrations, made before anything of the application's:
//   1 NetworkInfo            eager  ConnectivityNetworkInfo (its first check starts at once)
//   2 PlatformInfo           eager  PlatformInfoImpl over the system's device information
//   3 DesktopWindowContract  lazy   (the desktop library's PyloDesktopPackageModule, run next)
//   4 AppClock               lazy   AppClock(PreferencesStore)
//   5 PyloApiClient          lazy   PyloApiClientImpl(SecureTokenStorage)
// The lazy ones look up the preferences store and the token store, which the application
// registers after this module, so nothing may look them up before that.
class PyloCorePackageModule {
public:
    explicit PyloCorePackageModule(AppConfig config) : m_config(std::move(config)) {}

    QCoro::Task<void> init(ServiceLocator &locator);

private:
    AppConfig m_config;
};

} // namespace pylo::core
