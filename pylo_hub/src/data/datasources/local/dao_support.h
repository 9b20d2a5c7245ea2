#pragma once

#include <optional>

#include <QList>

#include "error/exceptions.h"
#include "sql/sql_value.h"

namespace pylo::hub::dao {

// The one row of a result that holds at most one, as a row object; none for no row. More than
// one row breaks the table's invariant: a state error.
template <typename T> std::optional<T> singleOrNone(const core::sql::Rows &rows, const char *what) {
    if (rows.isEmpty())
        return std::nullopt;
    if (rows.size() > 1)
        throw core::StateError(std::string("expected at most one row of ") + what + ", found " +
                               std::to_string(rows.size()));
    return T::fromRow(rows.front());
}

template <typename T> QList<T> all(const core::sql::Rows &rows) {
    QList<T> out;
    out.reserve(rows.size());
    for (const auto &r : rows)
        out.append(T::fromRow(r));
    return out;
}

} // namespace pylo::hub::dao
