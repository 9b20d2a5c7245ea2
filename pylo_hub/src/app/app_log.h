#pragma once

#include <QLoggingCategory>

namespace pylo::hub {

// "PYLO_HUB_ROOT": start-up, the root view and the window's hand-over.
const QLoggingCategory &rootLog();

} // namespace pylo::hub
