#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QList>

#include <qcoro/qcorotask.h>

#include "data/datasources/local/analytics/analytics_rows.h"

namespace pylo::hub {

class AnalyticsDatabase;

// Statements over analytics_events and analytics_meta. Failures of the SQL layer reach the
// caller as the failure of the returned task.
class AnalyticsDao {
public:
    explicit AnalyticsDao(AnalyticsDatabase &db) : m_db(db) {}

    // A plain insert: a second row with the same event_uuid fails.
    QCoro::Task<void> insertEvent(AnalyticsEventsCompanion event);
    // Several inserts in one transaction: all of them or none.
    QCoro::Task<void> insertEvents(std::vector<AnalyticsEventsCompanion> events);
    // The events recorded at or after `from`, oldest first (the dashboard's reading).
    QCoro::Task<QList<AnalyticsEvent>> eventsSince(QDateTime from);
    // The same rows as the database answered them, for a caller that reads them off this thread.
    QCoro::Task<core::sql::Rows> eventRowsSince(QDateTime from);
    QCoro::Task<qint64> countEvents();

    QCoro::Task<std::optional<QString>> getMeta(QString key);
    // Adds the key or replaces its value.
    QCoro::Task<void> setMeta(QString key, QString value);

    // Every event, then every meta fact; the file stays.
    QCoro::Task<void> clearAll();

private:
    AnalyticsDatabase &m_db;
};

} // namespace pylo::hub
