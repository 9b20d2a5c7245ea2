/*
 * Sorts SQLite failures by their primary result code and prints them with the extended one.
 */
#include "sql/sql_errors.h"

#include <sqlite3.h>

namespace pylo::core::sql {

QString SqlError::textForm() const {
    return QStringLiteral("%1: %2 (code %3)").arg(typeName(), message()).arg(m_extendedCode);
}

bool SqlError::isConstraint() const { return m_code == SQLITE_CONSTRAINT; }

bool SqlError::isBusy() const { return m_code == SQLITE_BUSY || m_code == SQLITE_LOCKED; }

bool SqlError::isDuplicateColumn() const {
    // SQLite has only the generic SQLITE_ERROR for this, so the message text decides.
    return m_code == SQLITE_ERROR && message().startsWith(QLatin1String("duplicate column name"));
}

} // namespace pylo::core::sql
