/*
 * Ties the window service to the locator through a lazy factory, which holds a plain pointer to
 * the locator and so must not outlive it.
 */
#include "di/pylo_desktop_package_module.h"

#include "di/service_locator.h"
#include "interfaces/desktop_window_contract.h"
#include "platform/desktop_window_manager.h"
#include "platform/preferences_store.h"

namespace pylo::core {

void PyloDesktopPackageModule::init(ServiceLocator &locator) {
    ServiceLocator *const gh = &locator;
    gh->registerLazySingleton<DesktopWindowContract>(
        [gh] { return std::make_shared<DesktopWindowManager>(gh->get<PreferencesStore>()); });
}

} // namespace pylo::core
