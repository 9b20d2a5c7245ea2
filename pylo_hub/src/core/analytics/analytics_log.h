#pragma once

#include <QLoggingCategory>

#include <exception>

namespace pylo::hub {

// "PYLO_HUB_ANALYTICS": everything usage recording has to say, its swallowed failures above all.
const QLoggingCategory &analyticsLog();

// One line on that channel for a recording step that failed and was swallowed.
void logAnalyticsFailure(const char *what, const std::exception_ptr &error);

} // namespace pylo::hub
