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

// Starts reading what the session check of registerServices' services reads first (the tokens
// and the user id in this computer's secret store), so that the check finds it answered.
void readSecretsAhead();

} // namespace pylo::hub
