/*
 * Stores and serves schedule payloads by key. The single read and the watch use the same SELECT
 * and the same converter, so both answer alike. Age plays no part in either: a payload is served
 * until it is replaced or the table is cleared.
 */
#include "data/datasources/local/schedule_cache_dao.h"

#include <QDateTime>

#include "data/datasources/local/app_database_rows.h"
#include "sql/watch_stream.h"

namespace pylo::hub {

using core::sql::Rows;
using core::sql::Statement;

namespace {
// No row means nothing is cached. Both queries that end here must select json_payload.
std::optional<QString> payloadOf(const Rows &rows) {
    if (rows.isEmpty())
        return std::nullopt;
    return rows.front().text("json_payload");
}
} // namespace

QCoro::Task<std::optional<QString>> ScheduleCacheDao::getCachedSchedule(QString cacheKey) {
    Statement s(QStringLiteral("SELECT \"json_payload\" FROM \"cached_schedule_weeks\" WHERE \"cache_key\" = ?"),
                {std::move(cacheKey)});
    auto pending = m_db.sql().query(std::move(s));
    co_return payloadOf(co_await std::move(pending));
}

QCoro::Task<void> ScheduleCacheDao::cacheSchedule(QString cacheKey, QString json, qint64 ttlSeconds) {
    // The row is built whole, so caching a key again renews its payload, stamp and time to live
    // together.
    const CachedScheduleWeek row{std::move(cacheKey), std::move(json), QDateTime::currentDateTime(), ttlSeconds};
    Statement s = AppDatabase::cachedScheduleWeeks().upsert(row.toValues());
    auto pending = m_db.sql().execute(std::move(s));
    co_await std::move(pending);
}

core::Stream<std::optional<QString>> ScheduleCacheDao::watchSchedule(QString cacheKey) {
    Statement s(QStringLiteral("SELECT \"json_payload\" FROM \"cached_schedule_weeks\" WHERE \"cache_key\" = ?"),
                {std::move(cacheKey)});
    return core::sql::mapStream<std::optional<QString>>(m_db.sql().watch(std::move(s)), &payloadOf);
}

QCoro::Task<void> ScheduleCacheDao::clearCache() {
    // Without a WHERE the statement empties the table.
    auto pending = m_db.sql().execute(Statement(QStringLiteral("DELETE FROM \"cached_schedule_weeks\"")));
    co_await std::move(pending);
}

} // namespace pylo::hub
