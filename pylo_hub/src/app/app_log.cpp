/*
 * Fetches the root log's category from core's log channels on each call.
 */
#include "app/app_log.h"

#include "platform/log_channels.h"

namespace pylo::hub {

const QLoggingCategory &rootLog() { return core::logChannel(QStringLiteral("PYLO_HUB_ROOT")); }

} // namespace pylo::hub
