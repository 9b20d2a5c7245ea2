#pragma once

#include <qcoro/qcorotask.h>

namespace pylo::core {
class ServiceLocator;
}

namespace pylo::hub {

// Fills the service locator for this computer: its configuration (environment, config.ini,
// defaults) and its platform pieces, through the registration table. Throws when a registration
// fails.
QCoro::Task<void> registerServices(core::ServiceLocator &locator);

} // namespace pylo::hub
