#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "app/root_controller.h"

namespace pylo::core {
class ServiceLocator;
}

namespace pylo::hub {

class CrashHandler;

// Fills the service locator; a throw ends the start-up with the error screen.
using ServiceRegistration = std::function<QCoro::Task<void>(core::ServiceLocator &)>;

// A step of the start that it waits for.
using StartStep = std::function<QCoro::Task<void>()>;

// The whole run of the program, from the first instruction to the exit code: one instance per
// user, the window, the services, usage recording and the root view, with every error that
// nothing else caught going to the crash handler.
// `registration` is the composition root (tests hand in one that fails); `beforeRootView` is
// waited for after the session check is asked and before the root view is made (tests hand in
// one that waits for the session's end, to put the root view after it, as a slow start does).
int runApplication(int argc, char **argv, ServiceRegistration registration = {}, StartStep beforeRootView = {});

// What the root view's controller is made of, from a filled locator: the process-wide holders, the
// router and, below the title bar, the router's view. The program's own window and the suites
// that picture it take the same.
RootController::Dependencies rootControllerParts(core::ServiceLocator &gh, std::shared_ptr<CrashHandler> crash);

} // namespace pylo::hub
