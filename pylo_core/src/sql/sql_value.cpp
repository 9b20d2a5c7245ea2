/*
 * Reads typed values out of a result row by column name. The readers find their column through
 * value(), check its kind, and only then use the unchecked accessors of Value. Boolean and
 * date-time readers are built on the integer ones and so share their checks.
 */
#include "sql/sql_value.h"

#include "sql/sql_errors.h"

namespace pylo::core::sql {

const char *Value::kindName() const {
    // The case numbers are positions in Value::Storage, so reordering the variant's alternatives
    // means changing them here too.
    switch (m_v.index()) {
    case 0:
        return "NULL";
    case 1:
        return "INTEGER";
    case 2:
        return "REAL";
    case 3:
        return "TEXT";
    default:
        return "BLOB";
    }
}

namespace {
[[noreturn]] void wrongKind(std::string_view column, const char *expected, const Value &v) {
    throw SqlUsageError("column \"" + std::string(column) + "\" holds " + v.kindName() + ", expected " + expected);
}
} // namespace

int Row::indexOf(std::string_view column) const {
    const auto &names = *m_names;
    // Names are compared byte for byte, so case matters, and the first of two equal names wins.
    for (size_t i = 0; i < names.size(); ++i)
        if (std::string_view(names[i].constData(), static_cast<size_t>(names[i].size())) == column)
            return static_cast<int>(i);
    return -1;
}

const Value &Row::value(std::string_view column) const {
    const int i = indexOf(column);
    if (i < 0)
        throw SqlUsageError("the result has no column \"" + std::string(column) + "\"");
    // The index comes from the names and is not checked against the values, so a row needs at
    // least as many values as names.
    return m_values[static_cast<size_t>(i)];
}

QString Row::text(std::string_view column) const {
    const Value &v = value(column);
    if (!v.isText())
        wrongKind(column, "TEXT", v);
    return v.text();
}

std::optional<QString> Row::optionalText(std::string_view column) const {
    const Value &v = value(column);
    if (v.isNull())
        return std::nullopt;
    if (!v.isText())
        wrongKind(column, "TEXT or NULL", v);
    return v.text();
}

qint64 Row::integer(std::string_view column) const {
    const Value &v = value(column);
    if (!v.isInteger())
        wrongKind(column, "INTEGER", v);
    return v.integer();
}

std::optional<qint64> Row::optionalInteger(std::string_view column) const {
    const Value &v = value(column);
    if (v.isNull())
        return std::nullopt;
    if (!v.isInteger())
        wrongKind(column, "INTEGER or NULL", v);
    return v.integer();
}

// Any non-zero integer reads as true; NULL throws, as in integer().
bool Row::boolean(std::string_view column) const { return integer(column) != 0; }

double Row::real(std::string_view column) const {
    const Value &v = value(column);
    if (v.isReal())
        return v.real();
    // An integer is accepted and widened; beyond 2^53 the double may be rounded.
    if (v.isInteger())
        return static_cast<double>(v.integer());
    wrongKind(column, "REAL", v);
}

QDateTime Row::dateTime(std::string_view column) const {
    return QDateTime::fromSecsSinceEpoch(integer(column), Qt::LocalTime);
}

std::optional<QDateTime> Row::optionalDateTime(std::string_view column) const {
    // NULL gives no date, while a stored 0 is a real date, the epoch itself.
    const auto secs = optionalInteger(column);
    if (!secs)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*secs, Qt::LocalTime);
}

} // namespace pylo::core::sql
