#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

namespace pylo::core {
class ServiceLocator;
}

namespace pylo::hub {

struct PlatformEdges;

// Fills the service locator for this computer: its configuration (environment, config.ini,
// defaults) and its platform pieces, through the registration table. Throws when a registration
// fails.
QCoro::Task<void> registerServices(core::ServiceLocator &locator);
// The same, with some of this computer's platform pieces replaced by `adjust` first (a suite that
// runs the whole program stands in for what it cannot change on this computer).
QCoro::Task<void> registerServicesWith(core::ServiceLocator &locator, std::function<void(PlatformEdges &)> adjust);

// Starts reading what the session check of registerServices' services reads first (the tokens
// and the user id in this computer's secret store), so that the check finds it answered.
void readSecretsAhead();

} // namespace pylo::hub
