#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include <QFile>
#include <QString>
#include <QStringList>

namespace pylo::test {

// A plain SQLite connection for making fixture files and looking at what the program wrote,
// independent of the layer under test.
class RawSqlite {
public:
    explicit RawSqlite(const QString &path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.toStdString());
        // The program's own connection may still be closing the file (its last checkpoint holds
        // the lock for a moment): wait for it as the program's connections do, not fail at once.
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~RawSqlite() { sqlite3_close_v2(m_db); }
    RawSqlite(const RawSqlite &) = delete;
    RawSqlite &operator=(const RawSqlite &) = delete;

    // Runs SQL text (several statements allowed); throws with SQLite's message on failure.
    void exec(const QString &sql) {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown";
            sqlite3_free(error);
            throw std::runtime_error(message + " in: " + sql.toStdString());
        }
    }
    // The first column of every row, as text ("NULL" for null).
    QStringList column(const QString &sql) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in: " + sql.toStdString());
        QStringList out;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto *text = sqlite3_column_text(stmt, 0);
            out << (text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QStringLiteral("NULL"));
        }
        sqlite3_finalize(stmt);
        return out;
    }
    QString scalar(const QString &sql) {
        const QStringList c = column(sql);
        return c.isEmpty() ? QString() : c.front();
    }
    int userVersion() { return scalar(QStringLiteral("PRAGMA user_version")).toInt(); }
    QStringList tables() {
        return column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    }
    QStringList columnsOf(const QString &table) {
        return column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    }
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace pylo::test
