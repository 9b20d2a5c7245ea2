/*
 * Keeps one lazily created QObject per thread to receive queued calls, and reports when the
 * application object is going.
 */
#include "utils/event_context.h"

#include <memory>

#include <QCoreApplication>

namespace pylo::core {

QObject *EventContext::threadTarget() {
    thread_local std::unique_ptr<QObject> target(new QObject);
    return target.get();
}

bool EventContext::afterTheLastLoop() { return QCoreApplication::closingDown(); }

} // namespace pylo::core
