#include "core/analytics/analytics_log.h"

#include "platform/log_channels.h"

namespace pylo::hub {

const QLoggingCategory &analyticsLog() { return core::logChannel(QStringLiteral("PYLO_HUB_ANALYTICS")); }

} // namespace pylo::hub
