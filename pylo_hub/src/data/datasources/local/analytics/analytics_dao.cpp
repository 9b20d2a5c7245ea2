/*
 * Turns calls about analytics events and meta facts into SQL statements and awaits their results
 * from the database's SQL layer. Single writes go through execute, groups of writes through batch,
 * and reads through query, whose rows are then converted for the caller. The tables must already
 * exist, because nothing here creates them.
 */
#include "data/datasources/local/analytics/analytics_dao.h"

#include "data/datasources/local/analytics/analytics_database.h"
#include "data/datasources/local/dao_support.h"

namespace pylo::hub {

using core::sql::Rows;
using core::sql::Statement;

// Each coroutine builds its statements and hands them over before its first suspension; after
// that it touches only its own locals, so it may outlive this object.

QCoro::Task<void> AnalyticsDao::insertEvent(AnalyticsEventsCompanion event) {
    Statement s = AnalyticsDatabase::analyticsEventsTable().insert(event.toValues());
    auto pending = m_db.sql().execute(std::move(s));
    co_await std::move(pending);
}

QCoro::Task<void> AnalyticsDao::insertEvents(std::vector<AnalyticsEventsCompanion> events) {
    std::vector<Statement> statements;
    statements.reserve(events.size());
    for (const auto &e : events)
        statements.push_back(AnalyticsDatabase::analyticsEventsTable().insert(e.toValues()));
    auto pending = m_db.sql().batch(std::move(statements));
    co_await std::move(pending);
}

QCoro::Task<QList<AnalyticsEvent>> AnalyticsDao::eventsSince(QDateTime from) {
    // The nested call reads m_db before it first suspends, so only the returned rows are needed
    // once this coroutine resumes.
    auto pending = eventRowsSince(std::move(from));
    co_return dao::all<AnalyticsEvent>(co_await std::move(pending));
}

QCoro::Task<Rows> AnalyticsDao::eventRowsSince(QDateTime from) {
    // rowid settles the order of events with the same client_ts, so repeated reads list them
    // alike.
    Statement s(QStringLiteral("SELECT * FROM \"analytics_events\" WHERE \"client_ts\" >= ? ORDER BY \"client_ts\", rowid"),
                {from});
    auto pending = m_db.sql().query(std::move(s));
    co_return co_await std::move(pending);
}

QCoro::Task<qint64> AnalyticsDao::countEvents() {
    auto pending = m_db.sql().query(Statement(QStringLiteral("SELECT count(*) AS n FROM \"analytics_events\"")));
    const Rows rows = co_await std::move(pending);
    // count(*) without GROUP BY answers exactly one row, 0 for an empty table, so front() needs no
    // check for emptiness.
    co_return rows.front().integer("n");
}

QCoro::Task<std::optional<QString>> AnalyticsDao::getMeta(QString key) {
    Statement s(QStringLiteral("SELECT \"value\" FROM \"analytics_meta\" WHERE \"key\" = ?"), {std::move(key)});
    auto pending = m_db.sql().query(std::move(s));
    const Rows rows = co_await std::move(pending);
    // No row means the key was never set or has been cleared; a stored empty text still comes back
    // as a value.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.front().text("value");
}

QCoro::Task<void> AnalyticsDao::setMeta(QString key, QString value) {
    Statement s =
        AnalyticsDatabase::analyticsMetaTable().upsert(AnalyticsMetaData{std::move(key), std::move(value)}.toValues());
    auto pending = m_db.sql().execute(std::move(s));
    co_await std::move(pending);
}

QCoro::Task<void> AnalyticsDao::clearAll() {
    std::vector<Statement> steps{Statement(QStringLiteral("DELETE FROM \"analytics_events\"")),
                                 Statement(QStringLiteral("DELETE FROM \"analytics_meta\""))};
    // One batch covers both deletes, so a failure cannot leave the events gone and the meta facts
    // in place.
    auto pending = m_db.sql().batch(std::move(steps));
    co_await std::move(pending);
}

} // namespace pylo::hub
