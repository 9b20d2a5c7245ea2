#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "platform/app_config.h"

namespace pylo::core {

class ServiceLocator;
class InterfaceStatusSource;

// The core package's own registrations, made before anything of the application's:
//   1 NetworkInfo            eager  ConnectivityNetworkInfo (its first check starts at once)
//   2 PlatformInfo           eager  PlatformInfoImpl over the system's device information
//   3 DesktopWindowContract  lazy   `registerWindow`, when given (see init)
//   4 AppClock               lazy   AppClock(PreferencesStore)
//   5 PyloApiClient          lazy   PyloApiClientImpl(SecureTokenStorage)
// The lazy ones look up the preferences store and the token store, which the application
// registers after this module, so nothing may look them up before that.
class PyloCorePackageModule {
public:
    // Where NetworkInfo reads the network interfaces; empty: this computer's
    // (SystemInterfaceStatusSource).
    using InterfaceSourceRecipe = std::function<std::unique_ptr<InterfaceStatusSource>()>;

    explicit PyloCorePackageModule(AppConfig config, InterfaceSourceRecipe interfaces = {})
        : m_config(std::move(config)), m_interfaces(std::move(interfaces)) {}

    // The window service belongs to the desktop library, which links the GUI stack this package
    // must not: the caller hands its registration in (PyloDesktopPackageModule::init), and it is
    // made third, between the device name and the clock. Without it the row is left out.
    QCoro::Task<void> init(ServiceLocator &locator, std::function<void(ServiceLocator &)> registerWindow = {});

private:
    AppConfig m_config;
    InterfaceSourceRecipe m_interfaces;
};

} // namespace pylo::core
