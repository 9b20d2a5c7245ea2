/*
 * Turns a table definition into SQL text and the arguments bound to it. The constructor checks the
 * names and the key and works out which columns an insert must give; the other methods rely on
 * those checks. Inserts and upserts share build(), which describes the given columns as a bit
 * mask, one bit per column position, and caches the SQL text by that mask. Updates are assembled
 * afresh on each call.
 */
#include "sql/table.h"

#include <QRegularExpression>

#include "sql/sql_errors.h"

namespace pylo::core::sql {

namespace {
// Accepts names such as "_week2" and rejects "Week" or "2week". quoted() does not escape anything,
// so a name containing a quote has to be stopped here.
bool isPlainIdentifier(const QString &name) {
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return re.match(name).hasMatch();
}

const char *typeText(ColumnType t) {
    switch (t) {
    case ColumnType::Text:
        return "TEXT";
    case ColumnType::Real:
        return "REAL";
    case ColumnType::Blob:
        return "BLOB";
    case ColumnType::Integer:
    case ColumnType::Boolean:
    case ColumnType::DateTime:
        break;
    }
    return "INTEGER";
}
} // namespace

// The default literal is inserted verbatim. A boolean column "done" that defaults to false gives:
// "done" INTEGER NOT NULL DEFAULT 0 CHECK ("done" IN (0, 1)).
QString Column::definition() const {
    QString out = TableDef::quoted(name) + QLatin1Char(' ') + QLatin1String(typeText(type));
    out += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (defaultLiteral)
        out += QStringLiteral(" DEFAULT ") + *defaultLiteral;
    if (type == ColumnType::Boolean)
        out += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(TableDef::quoted(name));
    return out;
}

Values &Values::set(QString column, Value value) {
    // Setting a name again replaces its value in place, so a column appears once and keeps its
    // first position.
    for (auto &entry : m_entries) {
        if (entry.first == column) {
            entry.second = std::move(value);
            return *this;
        }
    }
    m_entries.emplace_back(std::move(column), std::move(value));
    return *this;
}

// The returned pointer goes stale when a later set() makes the vector grow.
const Value *Values::find(const QString &column) const {
    for (const auto &entry : m_entries)
        if (entry.first == column)
            return &entry.second;
    return nullptr;
}

QString TableDef::quoted(const QString &identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }

TableDef::TableDef(QString name, std::vector<Column> columns, QString primaryKey)
    : m_name(std::move(name)), m_columns(std::move(columns)), m_primaryKey(std::move(primaryKey)) {
    if (!isPlainIdentifier(m_name))
        throw SqlUsageError("not a plain table name: " + m_name.toStdString());
    // The upper limit comes from the quint64 masks, which have one bit per column.
    if (m_columns.empty() || m_columns.size() > 64)
        throw SqlUsageError("a table has between 1 and 64 columns: " + m_name.toStdString());
    for (const auto &c : m_columns)
        if (!isPlainIdentifier(c.name))
            throw SqlUsageError("not a plain column name: " + c.name.toStdString());
    // This must come before requiredColumns(), which reaches hasRowIdKey() and dereferences the
    // key column without a null check.
    if (!column(m_primaryKey))
        throw SqlUsageError("unknown primary key column: " + m_primaryKey.toStdString());
    const QStringList required = requiredColumns();
    // With columns id (integer key), name (NOT NULL) and note (nullable), only name is required;
    // it is at index 1, so the mask is 1 << 1 = 2.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (required.contains(m_columns[i].name))
            m_requiredMask |= quint64(1) << i;
}

const Column *TableDef::column(const QString &name) const {
    for (const auto &c : m_columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Date-time and boolean keys are also declared INTEGER but do not count here, so an insert still
// has to give them.
bool TableDef::hasRowIdKey() const { return column(m_primaryKey)->type == ColumnType::Integer; }

QStringList TableDef::requiredColumns() const {
    QStringList out;
    const bool rowId = hasRowIdKey();
    for (const auto &c : m_columns) {
        if (c.nullable || c.defaultLiteral)
            continue;
        if (rowId && c.name == m_primaryKey)
            continue;
        out << c.name;
    }
    return out;
}

QString TableDef::createSql() const {
    QStringList parts;
    for (const auto &c : m_columns)
        parts << c.definition();
    parts << QStringLiteral("PRIMARY KEY (%1)").arg(quoted(m_primaryKey));
    // An existing table is left as it is, even when its columns differ from this definition.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(m_name), parts.join(QStringLiteral(", ")));
}

QString TableDef::addColumnSql(const QString &name) const {
    const Column *c = column(name);
    if (!c)
        throw SqlUsageError("unknown column: " + name.toStdString());
    // SQLite refuses to add a NOT NULL column without a non-null default, so a column added this
    // way should be nullable or have a default literal.
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(m_name), c->definition());
}

QString TableDef::dropSql() const { return QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(m_name)); }

// build() and update() look values up by the table's own columns, so without this check a misspelt
// name would be dropped silently.
void TableDef::checkKnown(const Values &values) const {
    for (const auto &[name, v] : values.entries())
        if (!column(name))
            throw SqlUsageError("table \"" + m_name.toStdString() + "\" has no column \"" + name.toStdString() + "\"");
}

Statement TableDef::build(Kind kind, const Values &values) const {
    checkKnown(values);
    // Present columns in table order: the SQL text then depends only on which columns are given.
    quint64 mask = 0;
    std::vector<Value> args;
    args.reserve(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Value *v = values.find(m_columns[i].name);
        // A null for a nullable column is skipped, so on insert the column takes its default, or
        // NULL if it has none. A null for a NOT NULL column is kept, counts as given and is bound
        // as it is.
        if (!v || (v->isNull() && m_columns[i].nullable))
            continue;
        mask |= quint64(1) << i;
        args.push_back(*v);
    }
    QStringList missing;
    // If bits 110 are required and 011 are given, required & ~given leaves 100, so the column at
    // index 2 is reported as missing.
    if ((mask & m_requiredMask) != m_requiredMask) {
        for (size_t i = 0; i < m_columns.size(); ++i)
            if ((m_requiredMask & ~mask) & (quint64(1) << i))
                missing << m_columns[i].name;
    }
    if (!missing.isEmpty())
        throw InvalidDataError(QStringLiteral("a row of \"%1\" lacks the required column(s) %2")
                                   .arg(m_name, missing.join(QStringLiteral(", "))));

    // The lock is held until the return, because sql refers to the cache entry and is copied into
    // the statement there.
    std::lock_guard lock(m_cacheMutex);
    auto &sql = m_sqlCache[{static_cast<int>(kind), mask}];
    // An empty text means that the lookup has just created the entry.
    if (sql.isEmpty()) {
        QStringList names;
        QStringList marks;
        QStringList sets;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (!(mask & (quint64(1) << i)))
                continue;
            const QString q = quoted(m_columns[i].name);
            names << q;
            marks << QStringLiteral("?");
            if (m_columns[i].name != m_primaryKey)
                sets << QStringLiteral("%1 = excluded.%1").arg(q);
        }
        // An insert cannot have an empty column list, so one that gives nothing takes this form.
        // That happens when no column is required, for example with a row-id key and otherwise
        // nullable columns.
        if (names.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_name));
        else
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(m_name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (kind == Kind::Upsert) {
            // With only the key given, the conflict still counts as a write of that row.
            if (sets.isEmpty())
                sets << QStringLiteral("%1 = excluded.%1").arg(quoted(m_primaryKey));
            // Here excluded is the row that failed to go in, so no value is bound twice. Giving id
            // and name, with id as key, ends in: ON CONFLICT ("id") DO UPDATE SET "name" =
            // excluded."name".
            sql += QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
                       .arg(quoted(m_primaryKey), sets.join(QStringLiteral(", ")));
        }
    }
    // The arguments match the placeholders because both were collected in table column order.
    return Statement(sql, std::move(args));
}

Statement TableDef::insert(const Values &values) const { return build(Kind::Insert, values); }

Statement TableDef::upsert(const Values &values) const { return build(Kind::Upsert, values); }

Statement TableDef::update(const Values &values, const QString &keyColumn, Value key) const {
    checkKnown(values);
    if (!column(keyColumn))
        throw SqlUsageError("unknown column: " + keyColumn.toStdString());
    if (values.isEmpty())
        throw InvalidDataError(QStringLiteral("an update of \"%1\" sets no column").arg(m_name));
    QStringList sets;
    std::vector<Value> args;
    // Unlike build(), this keeps nulls, so a nullable column can be cleared.
    for (const auto &c : m_columns) {
        if (const Value *v = values.find(c.name)) {
            sets << QStringLiteral("%1 = ?").arg(quoted(c.name));
            args.push_back(*v);
        }
    }
    // The key goes last because its placeholder stands in the WHERE clause, after those of SET. A
    // null key matches no row, since "= NULL" is never true in SQL.
    args.push_back(std::move(key));
    return Statement(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                         .arg(quoted(m_name), sets.join(QStringLiteral(", ")), quoted(keyColumn)),
                     std::move(args));
}

} // namespace pylo::core::sql
