#include "core/analytics/analytics_log.h"

#include "error/exceptions.h"
#include "platform/log_channels.h"

namespace pylo::hub {

const QLoggingCategory &analyticsLog() { return core::logChannel(QStringLiteral("PYLO_HUB_ANALYTICS")); }

void logAnalyticsFailure(const char *what, const std::exception_ptr &error) {
    // Called from catch blocks that must not throw in turn.
    try {
        qCWarning(analyticsLog()).noquote() << what << "failed:" << core::textFormOf(error);
    } catch (...) {
    }
}

} // namespace pylo::hub
