#pragma once

#include <QLoggingCategory>

namespace pylo::hub {

// "PYLO_HUB_ANALYTICS": everything usage recording has to say, its swallowed failures above all.
const QLoggingCategory &analyticsLog();

} // namespace pylo::hub
