#include "utils/event_context.h"

#include <memory>

namespace pylo::core {

QObject *EventContext::threadTarget() {
    thread_local std::unique_ptr<QObject> target(new QObject);
    return target.get();
}

} // namespace pylo::core
