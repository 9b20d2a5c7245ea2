/*
 * Counts detached work, waits for it to finish, and reports its errors. A failure is logged first,
 * then passed to the sink if one is set. settleDetachedWork runs the event loop while it waits, so
 * work that needs events can still end.
 */
#include "utils/detach.h"

#include <atomic>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include "error/exceptions.h"

namespace pylo::core {

namespace {
UnhandledErrorSink &sink() {
    static UnhandledErrorSink instance;
    return instance;
}
// Set while this thread is inside the sink. A failure reported from there is only logged, which
// stops endless recursion; other threads are not held back.
thread_local bool reporting = false;
std::atomic<int> inFlight{0};
} // namespace

int detachedWorkInFlight() { return inFlight.load(std::memory_order_acquire); }

bool settleDetachedWork(std::chrono::milliseconds deadline) {
    const QDeadlineTimer timer(deadline);
    while (detachedWorkInFlight() > 0 && !timer.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return detachedWorkInFlight() == 0;
}

void detail::countDetached(int change) { inFlight.fetch_add(change, std::memory_order_acq_rel); }

void setUnhandledErrorSink(UnhandledErrorSink next) { sink() = std::move(next); }

void reportUnhandled(std::exception_ptr error, const QLoggingCategory &channel) {
    QString text;
    try {
        text = textFormOf(error);
    } catch (...) {
        text = QStringLiteral("unreadable error");
    }
    qCWarning(channel).noquote() << "Detached work failed:" << text;
    if (reporting || !sink())
        return;
    reporting = true;
    try {
        // An exception must not escape here, or reporting would stay true and this thread's later
        // errors would not reach the sink.
        sink()(error);
    } catch (...) {
        qCWarning(channel).noquote() << "Reporting a detached failure failed in turn";
    }
    reporting = false;
}

} // namespace pylo::core
