#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

namespace pylo::core {
class ServiceLocator;
}

namespace pylo::hub {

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

} // namespace pylo::hub
