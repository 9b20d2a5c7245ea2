#pragma once

#include "error/exceptions.h"

namespace pylo::core::sql {

// A statement or the connection failed inside SQLite: a constraint, a locked or damaged file, a
// missing table. Expected failures: they reach whoever issued the statement.
class SqlError : public Exception {
public:
    SqlError(int code, int extendedCode, QString message)
        : Exception(std::move(message)), m_code(code), m_extendedCode(extendedCode) {}
    QString typeName() const override { return QStringLiteral("SqlError"); }
    QString textForm() const override;

    int code() const { return m_code; }                 // the primary result code (SQLITE_CONSTRAINT, ...)
    int extendedCode() const { return m_extendedCode; } // the extended result code
    bool isConstraint() const;
    bool isBusy() const;
    // "duplicate column name: x": an ADD COLUMN whose column is already there.
    bool isDuplicateColumn() const;

private:
    int m_code;
    int m_extendedCode;
};

// The file at the database's path is not a usable database. It has been moved aside (renamed,
// never deleted) so that the next opening starts a fresh file; keptAsidePath() is where it went,
// empty when it could not be moved.
class DatabaseDamagedError : public SqlError {
public:
    DatabaseDamagedError(int code, int extendedCode, QString message, QString path, QString keptAsidePath)
        : SqlError(code, extendedCode, std::move(message)), m_path(std::move(path)), m_keptAside(std::move(keptAsidePath)) {}
    QString typeName() const override { return QStringLiteral("DatabaseDamagedError"); }
    const QString &path() const { return m_path; }
    const QString &keptAsidePath() const { return m_keptAside; }

private:
    QString m_path;
    QString m_keptAside;
};

// A schema upgrade step failed; the file keeps the version before that step, so the step runs
// again at the next opening.
class MigrationError : public SqlError {
public:
    MigrationError(int step, const SqlError &cause)
        : SqlError(cause.code(), cause.extendedCode(),
                   QStringLiteral("migration step %1 failed: %2").arg(step).arg(cause.message())),
          m_step(step) {}
    QString typeName() const override { return QStringLiteral("MigrationError"); }
    int step() const { return m_step; }

private:
    int m_step;
};

// A row to insert lacks a column that the table requires; refused before any SQL runs.
class InvalidDataError : public Exception {
public:
    using Exception::Exception;
    QString typeName() const override { return QStringLiteral("InvalidDataError"); }
};

// A statement was issued to a database that is closed (or closing).
class DatabaseClosedError : public StateError {
public:
    DatabaseClosedError() : StateError("the database is closed") {}
};

// A column read with a kind it does not hold, an unknown column, an identifier that is not ours.
class SqlUsageError : public ProgrammingError {
public:
    using ProgrammingError::ProgrammingError;
};

} // namespace pylo::core::sql
