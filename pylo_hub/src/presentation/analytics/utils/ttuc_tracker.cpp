/*
 * Measures the time from construction to the first ready mark of the schedule and of the news.
 * Both marks go through mark(), which takes the flag of its kind, records the wait with its
 * source, count and cold-start flag, and ignores later calls.
 */
#include "presentation/analytics/utils/ttuc_tracker.h"

#include <utility>

#include "core/analytics/analytics_events.h"
#include "core/analytics/analytics_log.h"
#include "core/analytics/usage_recording.h"
#include "error/exceptions.h"

namespace pylo::hub {

using core::Json;
using core::json::toStd;
namespace ev = analytics::event;
namespace pr = analytics::prop;

// m_start is read from m_now, so m_now must stay declared before it.
TtucTracker::TtucTracker(std::shared_ptr<AnalyticsRepository> repository, NowFunction now)
    : m_repository(std::move(repository)), m_now(now ? std::move(now) : systemLocalClock()), m_start(m_now()) {}

void TtucTracker::markScheduleReady(int pairCount, const QString &source) {
    // Read before mark(), which sets the flag.
    const bool first = !m_scheduleMarked;
    mark(m_scheduleMarked, ev::ttucScheduleReady, pr::pairCount, pairCount, source, "TTUC: schedule mark failed");
    // The listener is taken out before it is called, so it is released after its one run; it must
    // have been set before the first mark to be told.
    if (first && m_scheduleReady)
        std::exchange(m_scheduleReady, {})(pairCount, source);
}

void TtucTracker::markNewsReady(int itemCount, const QString &source) {
    mark(m_newsMarked, ev::ttucNewsReady, pr::itemCount, itemCount, source, "TTUC: news mark failed");
}

void TtucTracker::mark(bool &taken, const char *event, const char *countKey, int count, const QString &source,
                       const char *failure) {
    if (taken)
        return;
    taken = true; // before recording: a failed recording still counts as the mark
    try {
        Json props = Json::object();
        props[pr::source] = toStd(source);
        props[countKey] = count;
        props[pr::isColdStart] = m_coldStart;
        const auto waited = std::chrono::milliseconds(m_start.msecsTo(m_now()));
        recordUsageTiming(m_repository, event, waited, std::move(props));
    } catch (...) {
        qCWarning(analyticsLog()).noquote() << failure << core::textFormOf(std::current_exception());
    }
}

} // namespace pylo::hub
