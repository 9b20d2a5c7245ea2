#include "app/app_log.h"

#include "platform/log_channels.h"

namespace pylo::hub {

const QLoggingCategory &rootLog() {
    static const QLoggingCategory &category = core::logChannel(QStringLiteral("PYLO_HUB_ROOT"));
    return category;
}

} // namespace pylo::hub
