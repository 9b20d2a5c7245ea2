#include "core/analytics/analytics_log.h"

#include "platform/log_channels.h"

namespace pylo::hub {

const QLoggingCategory &analyticsLog() {
    static const QLoggingCategory &category = core::logChannel(QStringLiteral("PYLO_HUB_ANALYTICS"));
    return category;
}

} // namespace pylo::hub
