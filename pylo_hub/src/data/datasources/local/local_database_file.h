#pragma once

#include <optional>

#include <QString>

#include "sql/database.h"

namespace pylo::hub {

// Where a database file of ours lives: `directory` when one is given (tests use a temporary one),
// else the platform's documents directory, asked for when the path is needed.
QString localDatabasePath(const std::optional<QString> &directory, const QString &fileName);

// The options every database file of ours opens with: the path above, its schema plan and its
// diagnostics channel.
core::sql::DatabaseOptions localDatabaseOptions(std::optional<QString> directory, QString fileName,
                                                core::sql::MigrationPlan plan, QString logChannel);

} // namespace pylo::hub
