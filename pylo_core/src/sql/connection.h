#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>

#include "sql/sql_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pylo::core::sql {

// One SQLite connection. It belongs to the thread that uses it (a database's worker): nothing
// here is safe to share across threads. Statements are prepared once per SQL text and reused;
// values are always bound, never written into the text.
//
// The connection keeps track of the tables whose rows changed through committed work (as SQLite
// resolved them when it prepared each statement), so that watchers of a table can be told once a
// unit of work ends. A write that changed no row (a DELETE or UPDATE that matched nothing) does
// not count; an upsert always does.
class Connection {
public:
    struct OpenOptions {
        int busyTimeoutMs = 5000;
        bool writeAheadLog = true;
        // Read the whole file once at opening, so that a damaged file is caught then and not at
        // some later statement.
        bool verify = true;
    };

    // Opens the file, creating it (and its directory) when missing. A file that is not a usable
    // database is renamed aside and DatabaseDamagedError thrown; any other failure is a SqlError.
    static std::unique_ptr<Connection> open(const QString &path, const OpenOptions &options);
    // Moves a file that is no usable database aside, with its companions (write-ahead log,
    // shared memory, journal), so that the next opening starts a fresh file. Answers where it
    // went, empty when it could not be moved. The file must not be open.
    static QString setAside(const QString &path);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Runs a statement and answers its rows. `tablesRead`, when given, receives the tables the
    // statement reads.
    Rows query(const Statement &statement, QSet<QString> *tablesRead = nullptr);
    ExecResult execute(const Statement &statement);

    // Runs `work` in a transaction (a savepoint when one is already open): committed when it
    // returns, rolled back when it throws. Tables changed inside count only once it commits.
    template <typename F> auto transaction(F &&work) -> std::invoke_result_t<F &> {
        begin();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F &>>) {
                work();
                commit();
            } else {
                auto result = work();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
    bool inTransaction() const { return m_changed.size() > 1; }

    int userVersion();
    // The version is a number from code; PRAGMA takes no bound values.
    void setUserVersion(int version);

    // The tables changed by committed work since the last call, in lower case.
    QSet<QString> takeChangedTables();

    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

private:
    struct Tables {
        QSet<QString> reads;
        QSet<QString> writes;
        bool schemaChange = false; // CREATE, ALTER or DROP TABLE: counts as a change whatever it did
    };
    struct Prepared {
        sqlite3_stmt *stmt = nullptr;
        Tables tables;
        std::shared_ptr<const std::vector<QByteArray>> names;
    };

    Connection(sqlite3 *db, QString path);
    static int authorize(void *self, int action, const char *a, const char *b, const char *database, const char *trigger);

    std::shared_ptr<Prepared> prepare(const QString &sql);
    qint64 run(const Statement &statement, Rows *rows, QSet<QString> *tablesRead);
    [[noreturn]] void fail(int rc) const;
    void verify();
    void begin();
    void commit();
    void rollback();

    sqlite3 *m_db;
    QString m_path;
    QHash<QString, std::shared_ptr<Prepared>> m_cache;
    Tables *m_capture = nullptr;
    // [0]: committed changes not yet taken; one more set per open transaction level.
    std::vector<QSet<QString>> m_changed{1};
};

} // namespace pylo::core::sql
