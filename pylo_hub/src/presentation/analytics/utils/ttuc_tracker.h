#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QString>

#include "core/analytics/analytics_clock.h"
#include "core/analytics/analytics_repository.h"

namespace pylo::hub {

// How long the user waited for useful content: from this tracker's creation (during service
// registration at start-up) to the first timetable week and the first news list shown. Each
// mark is taken once per process, even when its recording fails.
class TtucTracker {
public:
    explicit TtucTracker(std::shared_ptr<AnalyticsRepository> repository, NowFunction now = systemLocalClock());

    // source: "network" or "cache".
    void markScheduleReady(int pairCount, const QString &source);
    void markNewsReady(int itemCount, const QString &source);
    // Told once, as the schedule mark is taken (the first week shown): start-up says when that week
    // is on screen.
    void setScheduleReadyListener(std::function<void(int pairCount, const QString &source)> listener) {
        m_scheduleReady = std::move(listener);
    }
    // Start-up calls it once the first frame is drawn; marks after it are not cold starts.
    void clearColdStart() { m_coldStart = false; }

    bool isColdStart() const { return m_coldStart; }
    bool scheduleMarked() const { return m_scheduleMarked; }
    bool newsMarked() const { return m_newsMarked; }

private:
    void mark(bool &taken, const char *event, const char *countKey, int count, const QString &source, const char *failure);

    std::shared_ptr<AnalyticsRepository> m_repository;
    NowFunction m_now;
    QDateTime m_start;
    bool m_scheduleMarked = false;
    bool m_newsMarked = false;
    bool m_coldStart = true;
    std::function<void(int, const QString &)> m_scheduleReady;
};

} // namespace pylo::hub
