#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "sql/database.h"
#include "sql/table.h"

namespace pylo::hub {

class AnalyticsDao;

// The usage events of this computer's account: "pylo_hub_analytics.db" in the documents
// directory, separate from the per-user databases and shared by everyone who signs in here.
// Events are only appended (the admin dashboard reads and wipes them). Schema version 1. The file
// opens, and is created, at the first statement, on a worker thread of its own; a file that is
// not a database is moved aside there and a fresh one started at the next statement.
class AnalyticsDatabase {
public:
    static constexpr int kSchemaVersion = 1;
    static inline const QString kFileName = QStringLiteral("pylo_hub_analytics.db");

    struct Options {
        // Replaces the documents directory (tests use a temporary one).
        std::optional<QString> directory;
        // How long a statement waits for a file another process holds locked.
        int busyTimeoutMs = 5000;
    };

    AnalyticsDatabase();
    explicit AnalyticsDatabase(Options options);
    ~AnalyticsDatabase();
    AnalyticsDatabase(const AnalyticsDatabase &) = delete;
    AnalyticsDatabase &operator=(const AnalyticsDatabase &) = delete;

    QString filePath() const;

    static const core::sql::TableDef &analyticsEventsTable();
    static const core::sql::TableDef &analyticsMetaTable();
    static core::sql::MigrationPlan migrationPlan();

    core::sql::Database &sql() { return *m_sql; }

    // Made at its first use and kept by this database.
    AnalyticsDao &analyticsDao();

    // Nothing in the program closes it; tests do, to look at the file.
    QCoro::Task<void> close();

private:
    Options m_options;
    std::unique_ptr<core::sql::Database> m_sql;
    std::unique_ptr<AnalyticsDao> m_dao;
};

} // namespace pylo::hub
