#include "core/analytics/analytics_log.h"

#include "error/exceptions.h"
#include "platform/log_channels.h"

namespace pylo::hub {

const QLoggingCategory &analyticsLog() {
    static const QLoggingCategory &category = core::logChannel(QStringLiteral("PYLO_HUB_ANALYTICS"));
    return category;
}

void logAnalyticsFailure(const char *what, const std::exception_ptr &error) {
    qCWarning(analyticsLog()).noquote() << what << "failed:" << core::textFormOf(error);
}

} // namespace pylo::hub
