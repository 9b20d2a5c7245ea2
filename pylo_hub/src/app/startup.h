#pragma once

namespace pylo::hub {

// The whole run of the program, from the first instruction to the exit code: one instance per
// user, the window, the services, usage recording and the root view, with every error that
// nothing else caught going to the crash handler.
int runApplication(int argc, char **argv);

} // namespace pylo::hub
