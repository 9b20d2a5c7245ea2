#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "sql/sql_value.h"

namespace pylo::core::sql {

enum class ColumnType {
    Text,     // TEXT
    Integer,  // INTEGER
    Real,     // REAL
    Blob,     // BLOB
    Boolean,  // INTEGER holding 0 or 1, with a CHECK constraint
    DateTime, // INTEGER holding whole seconds since the Unix epoch
};

// One column of a table definition. Names and default literals are fixed in code.
struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    bool nullable = false;
    std::optional<QString> defaultLiteral; // an SQL literal written after DEFAULT

    static Column of(QString name, ColumnType type) {
        Column c;
        c.name = std::move(name);
        c.type = type;
        return c;
    }
    static Column text(QString name) { return of(std::move(name), ColumnType::Text); }
    static Column integer(QString name) { return of(std::move(name), ColumnType::Integer); }
    static Column real(QString name) { return of(std::move(name), ColumnType::Real); }
    static Column blob(QString name) { return of(std::move(name), ColumnType::Blob); }
    static Column boolean(QString name) { return of(std::move(name), ColumnType::Boolean); }
    static Column dateTime(QString name) { return of(std::move(name), ColumnType::DateTime); }

    Column orNull() && {
        nullable = true;
        return std::move(*this);
    }
    Column defaultsTo(QString literal) && {
        defaultLiteral = std::move(literal);
        return std::move(*this);
    }
    Column defaultsTo(bool value) && {
        return std::move(*this).defaultsTo(QString(value ? QStringLiteral("1") : QStringLiteral("0")));
    }

    // The column's definition as it appears in CREATE TABLE and ADD COLUMN.
    QString definition() const;
};

// The values of one row to write, by column name, in the order they were set. A nullable column
// set to an empty value counts as not given at all by insert() and upsert().
class Values {
public:
    Values &set(QString column, Value value);

    const std::vector<std::pair<QString, Value>> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    const Value *find(const QString &column) const;

private:
    std::vector<std::pair<QString, Value>> m_entries;
};

// A table: its columns, its primary key, and the statements over them. Every identifier in the
// SQL it builds comes from this definition; every value is a bound argument.
class TableDef {
public:
    // Throws SqlUsageError when a name is not a plain lower-case identifier or the key is unknown.
    TableDef(QString name, std::vector<Column> columns, QString primaryKey);

    const QString &name() const { return m_name; }
    const std::vector<Column> &columns() const { return m_columns; }
    const QString &primaryKey() const { return m_primaryKey; }
    const Column *column(const QString &name) const;
    // An INTEGER primary key is SQLite's row id: an insert without it gets one above the largest.
    bool hasRowIdKey() const;
    // The NOT NULL columns without a default, other than a row-id key: an insert must give them.
    QStringList requiredColumns() const;

    QString createSql() const;                       // CREATE TABLE IF NOT EXISTS with the current definition
    QString addColumnSql(const QString &name) const; // ALTER TABLE ... ADD COLUMN with its current definition
    QString dropSql() const;                         // DROP TABLE IF EXISTS

    // A plain insert of the given columns. Throws InvalidDataError when a required column is missing.
    Statement insert(const Values &values) const;
    // An insert that, on a conflict of the primary key, updates the given columns of the stored row
    // instead. Nullable columns left empty are written neither way, so a stored value there stays.
    Statement upsert(const Values &values) const;
    // Sets the given columns (empty ones too) on the rows whose `keyColumn` equals `key`.
    // Throws InvalidDataError when nothing is given.
    Statement update(const Values &values, const QString &keyColumn, Value key) const;

    // A quoted identifier; only for names that are fixed in code.
    static QString quoted(const QString &identifier);

private:
    enum class Kind { Insert, Upsert };
    Statement build(Kind kind, const Values &values) const;
    void checkKnown(const Values &values) const;

    QString m_name;
    std::vector<Column> m_columns;
    QString m_primaryKey;
    quint64 m_requiredMask = 0;
    // Generated SQL by (kind, set of columns given): building it once keeps batches cheap.
    mutable std::mutex m_cacheMutex;
    mutable std::map<std::pair<int, quint64>, QString> m_sqlCache;
};

} // namespace pylo::core::sql
