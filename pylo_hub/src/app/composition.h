#pragma once

#include <qcoro/qcorotask.h>

namespace pylo::core {
class ServiceLocator;
}

namespace pylo::hub {

// Fills the service locator with everything the shell needs to run: the core and desktop
// packages, the stores, usage recording, the authentication and interface-preferences holders
// and the router. Throws when a registration fails; nothing is built twice.
QCoro::Task<void> registerServices(core::ServiceLocator &locator);

} // namespace pylo::hub
