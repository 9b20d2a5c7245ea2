#pragma once

#include <compare>
#include <concepts>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace pylo::core::sql {

// One SQL value as SQLite stores it: NULL, a 64-bit integer, a real, UTF-8 text or a blob.
// Booleans are stored as 0 and 1, date-times as whole seconds since the Unix epoch.
class Value {
public:
    using Storage = std::variant<std::monostate, qint64, double, QString, QByteArray>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : m_v(static_cast<qint64>(v ? 1 : 0)) {}
    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>) Value(I v) : m_v(static_cast<qint64>(v)) {}
    Value(double v) : m_v(v) {}
    Value(QString v) : m_v(std::move(v)) {}
    Value(QByteArray blob) : m_v(std::move(blob)) {}
    // Date-times are kept to the second (what the stored form can hold).
    Value(const QDateTime &v) : m_v(v.isValid() ? Storage(v.toSecsSinceEpoch()) : Storage()) {}
    // A raw C string would silently become a bool; texts are QString.
    Value(const char *) = delete;
    template <typename T> Value(const std::optional<T> &v) {
        if (v)
            *this = Value(*v);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isInteger() const { return std::holds_alternative<qint64>(m_v); }
    bool isReal() const { return std::holds_alternative<double>(m_v); }
    bool isText() const { return std::holds_alternative<QString>(m_v); }
    bool isBlob() const { return std::holds_alternative<QByteArray>(m_v); }

    // Unchecked accessors: the caller has looked at the kind first.
    qint64 integer() const { return std::get<qint64>(m_v); }
    double real() const { return std::get<double>(m_v); }
    const QString &text() const { return std::get<QString>(m_v); }
    const QByteArray &blob() const { return std::get<QByteArray>(m_v); }

    const Storage &storage() const { return m_v; }

    // Kind name for diagnostics ("NULL", "INTEGER", ...). Values themselves are never logged.
    const char *kindName() const;

    friend bool operator==(const Value &, const Value &) = default;
    friend bool operator<(const Value &a, const Value &b) { return a.m_v < b.m_v; }

private:
    Storage m_v;
};

// One result row. Columns are looked up by the names the statement gives them; reading a column
// that the row lacks, or with a kind it does not hold, throws SqlUsageError.
class Row {
public:
    using Names = std::shared_ptr<const std::vector<QByteArray>>;

    Row(Names names, std::vector<Value> values) : m_names(std::move(names)), m_values(std::move(values)) {}

    int size() const { return static_cast<int>(m_values.size()); }
    const Value &at(int index) const { return m_values.at(static_cast<size_t>(index)); }
    const std::vector<QByteArray> &columnNames() const { return *m_names; }
    bool hasColumn(std::string_view column) const { return indexOf(column) >= 0; }

    const Value &value(std::string_view column) const;
    QString text(std::string_view column) const;
    std::optional<QString> optionalText(std::string_view column) const;
    qint64 integer(std::string_view column) const;
    std::optional<qint64> optionalInteger(std::string_view column) const;
    bool boolean(std::string_view column) const;
    double real(std::string_view column) const;
    // Read back as local time.
    QDateTime dateTime(std::string_view column) const;
    std::optional<QDateTime> optionalDateTime(std::string_view column) const;

    friend bool operator==(const Row &a, const Row &b) { return *a.m_names == *b.m_names && a.m_values == b.m_values; }

private:
    int indexOf(std::string_view column) const;

    Names m_names;
    std::vector<Value> m_values;
};

using Rows = QList<Row>;

// SQL text with "?" placeholders and the values bound to them, in order. The text comes from code
// only; every value travels as a bound argument.
struct Statement {
    QString sql;
    std::vector<Value> args;

    Statement() = default;
    Statement(QString text, std::vector<Value> arguments = {}) : sql(std::move(text)), args(std::move(arguments)) {}

    friend bool operator==(const Statement &, const Statement &) = default;
    friend bool operator<(const Statement &a, const Statement &b) {
        if (a.sql != b.sql)
            return a.sql < b.sql;
        return a.args < b.args;
    }
};

// What a write statement did.
struct ExecResult {
    qint64 changes = 0;         // rows inserted, updated or deleted by this statement
    qint64 lastInsertRowId = 0; // the connection's last inserted row id after it
};

} // namespace pylo::core::sql
