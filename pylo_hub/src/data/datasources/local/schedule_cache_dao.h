#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "data/datasources/local/app_database.h"
#include "utils/stream.h"

namespace pylo::hub {

// The schedule cache (cached_schedule_weeks): one JSON text per cache key.
class ScheduleCacheDao {
public:
    explicit ScheduleCacheDao(AppDatabase &db) : m_db(db) {}

    QCoro::Task<std::optional<QString>> getCachedSchedule(QString cacheKey);
    // Stamped with the system clock's time; nothing reads the stamp or the time to live back.
    QCoro::Task<void> cacheSchedule(QString cacheKey, QString json, qint64 ttlSeconds);
    // The payload of one key (none when it has no row), again after every write to the table,
    // whichever key was written.
    core::Stream<std::optional<QString>> watchSchedule(QString cacheKey);
    // Every cached week of every key.
    QCoro::Task<void> clearCache();

private:
    AppDatabase &m_db;
};

} // namespace pylo::hub
