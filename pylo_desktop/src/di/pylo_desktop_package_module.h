#pragma once

namespace pylo::core {

class ServiceLocator;

// The desktop library's registration, made third, inside the core package's own
// (PyloCorePackageModule::init takes it between the device name and the clock):
//   DesktopWindowContract  lazy   DesktopWindowManager(PreferencesStore)
// Like the core module's lazy ones, it looks up the preferences store that the application
// registers later, so nothing may look it up before that.
class PyloDesktopPackageModule {
public:
    void init(ServiceLocator &locator);
};

} // namespace pylo::core
