/*
 * Defines the two analytics tables, opens the database file that holds them and gives out the one
 * DAO that works on it. The constructor joins the migration plan, the directory and the timeout
 * into the options of the SQL layer, which the DAO then reaches through this object. The DAO keeps
 * a reference back here, so no call may be started on it once this object is gone.
 */
#include "data/datasources/local/analytics/analytics_database.h"

#include "data/datasources/local/analytics/analytics_dao.h"
#include "data/datasources/local/local_database_file.h"

namespace pylo::hub {

using core::sql::Column;
using core::sql::Connection;
using core::sql::Statement;
using core::sql::TableDef;

const TableDef &AnalyticsDatabase::analyticsEventsTable() {
    // Defaults are written as SQL text, which is why 'pending' carries its own quotes while 0 has
    // none. The last argument names the key column, on which a repeated event_uuid collides.
    static const TableDef t(QStringLiteral("analytics_events"),
                            {Column::text(QStringLiteral("event_uuid")), Column::text(QStringLiteral("name")),
                             Column::dateTime(QStringLiteral("client_ts")), Column::text(QStringLiteral("props_json")),
                             Column::text(QStringLiteral("user_id")).orNull(), Column::text(QStringLiteral("install_uuid")),
                             Column::text(QStringLiteral("session_id")),
                             Column::text(QStringLiteral("status")).defaultsTo(QStringLiteral("'pending'")),
                             Column::integer(QStringLiteral("retry_count")).defaultsTo(QStringLiteral("0")),
                             Column::dateTime(QStringLiteral("next_retry_at")).orNull(),
                             Column::text(QStringLiteral("batch_id")).orNull()},
                            QStringLiteral("event_uuid"));
    return t;
}

const TableDef &AnalyticsDatabase::analyticsMetaTable() {
    static const TableDef t(QStringLiteral("analytics_meta"),
                            {Column::text(QStringLiteral("key")), Column::text(QStringLiteral("value"))},
                            QStringLiteral("key"));
    return t;
}

core::sql::MigrationPlan AnalyticsDatabase::migrationPlan() {
    core::sql::MigrationPlan plan;
    plan.version = kSchemaVersion;
    plan.create = [](Connection &c) {
        c.execute(Statement(analyticsEventsTable().createSql()));
        c.execute(Statement(analyticsMetaTable().createSql()));
    };
    // An upgrade step changes nothing, so a new kSchemaVersion that alters a table needs its
    // statements added here as well as in the definitions used by create.
    plan.step = [](Connection &, int) {};
    plan.tables = {analyticsEventsTable().name(), analyticsMetaTable().name()};
    return plan;
}

AnalyticsDatabase::AnalyticsDatabase() : AnalyticsDatabase(Options{}) {}

AnalyticsDatabase::AnalyticsDatabase(Options options) : m_options(std::move(options)) {
    core::sql::DatabaseOptions o =
        localDatabaseOptions(m_options.directory, kFileName, migrationPlan(), QStringLiteral("PYLO_HUB_ANALYTICS"));
    // Must be set before the options are moved into the Database on the next line.
    o.busyTimeoutMs = m_options.busyTimeoutMs;
    m_sql = std::make_unique<core::sql::Database>(std::move(o));
}

// Defined where AnalyticsDao is a complete type, as the unique_ptr that owns it needs for
// deletion.
AnalyticsDatabase::~AnalyticsDatabase() = default;

QString AnalyticsDatabase::filePath() const { return localDatabasePath(m_options.directory, kFileName); }

AnalyticsDao &AnalyticsDatabase::analyticsDao() {
    // Created on first use and kept, so later calls return the same object; no lock guards this,
    // so calls must not race.
    if (!m_dao)
        m_dao = std::make_unique<AnalyticsDao>(*this);
    return *m_dao;
}

QCoro::Task<void> AnalyticsDatabase::close() { return m_sql->close(); }

} // namespace pylo::hub
