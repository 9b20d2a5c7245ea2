#pragma once

#include <functional>

#include <QLoggingCategory>
#include <QStringList>

#include "sql/connection.h"
#include "sql/sql_errors.h"

namespace pylo::core::sql {

// How a database file reaches its schema version, kept in PRAGMA user_version.
struct MigrationPlan {
    int version = 1;
    // A new file (user version 0): create the current schema.
    std::function<void(Connection &)> create;
    // Brings the schema from `step - 1` to `step`. Steps without work do nothing.
    std::function<void(Connection &, int step)> step;
    // Whether a step's failure only says that its change is already there (an ADD COLUMN of a
    // column that an earlier step created with the table, say); such a step counts as done.
    std::function<bool(int step, const SqlError &)> alreadyApplied;
    // The tables a file at `version` holds. A file that claims the version without them is no
    // usable database of ours: it is set aside like a damaged one.
    QStringList tables;
};

// Brings the connection's file to plan.version. Each step runs in a transaction of its own
// together with the new user version, so a file is never marked past a step that failed: on a
// real failure the step is rolled back, the version stays at the one before it and
// MigrationError is thrown; the step runs again at the next opening. A file whose version is
// above the plan's is marked with the plan's version and left as it is.
void migrate(Connection &connection, const MigrationPlan &plan, const QLoggingCategory &log);

} // namespace pylo::core::sql
