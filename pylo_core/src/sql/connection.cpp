/*
 * Wraps one SQLite handle so that statements are prepared once, run with bound values, and leave a
 * record of the tables they changed. All SQL goes through run(), which takes a statement from
 * prepare(), binds, steps and collects rows. During preparation the authorizer callback notes in
 * m_capture which tables the statement reads and writes. m_changed is a stack of table sets: the
 * bottom one holds changes outside any transaction or already committed, and each open level adds
 * its own. commit() merges the top set into the one below, rollback() drops it, and
 * takeChangedTables() empties the bottom one. Levels must therefore end innermost first.
 */
#include "sql/connection.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "sql/sql_errors.h"

namespace pylo::core::sql {

namespace {
// On reaching this size the cache is emptied as a whole: the 129th distinct SQL text finalizes the
// 128 before it. Values belong in the arguments, since each variation of the text takes an entry.
constexpr int kMaxCachedStatements = 128;

QString lower(const char *name) { return QString::fromUtf8(name).toLower(); }

// SQLite reserves the prefix "sqlite_" in any letter case for its own tables, such as
// sqlite_master, and changes to those are of no interest to callers.
bool isInternalTable(const char *name) { return name && qstrnicmp(name, "sqlite_", 7) == 0; }

// RAII: a statement goes back to its initial state (and drops its bindings) whatever happens.
struct ResetOnExit {
    // The reset matters even when stepping stops early on an error: a statement left half-way
    // would keep its lock on the database and hold up a commit.
    sqlite3_stmt *stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

QString uniqueAsidePath(const QString &path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// Expects a primary code. An extended one such as 779 has to be reduced first: 779 & 0xff is 11,
// SQLITE_CORRUPT.
bool isDamage(int code) { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }
} // namespace

// The companions go with the file, so that a fresh file at the path does not pick up the old log.
QString Connection::setAside(const QString &path) {
    QString target = uniqueAsidePath(path);
    if (!QFile::rename(path, target))
        return {};
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        // Each companion keeps its suffix after the new name, which is where SQLite looks for it
        // when the file set aside is opened.
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion))
            QFile::rename(companion, target + QLatin1String(suffix));
    }
    return target;
}

// The authorizer is installed before any statement is prepared, so the tables of every cached
// statement are known. SQLite keeps the raw this pointer, so the object must stay at its address;
// open() holds it in a unique_ptr.
Connection::Connection(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path)) {
    sqlite3_set_authorizer(m_db, &Connection::authorize, this);
}

Connection::~Connection() {
    // Statements are finalized before the close, as sqlite3_close_v2() keeps the handle alive for
    // as long as one remains.
    for (const auto &p : std::as_const(m_cache))
        sqlite3_finalize(p->stmt);
    m_cache.clear();
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Connection> Connection::open(const QString &path, const OpenOptions &options) {
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    sqlite3 *db = nullptr;
    // NOMUTEX leaves out SQLite's own locking of the handle, so two threads must not use a
    // connection at the same time. EXRESCODE makes calls return extended codes, which is why
    // primary codes are taken with & 0xff.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message is copied before the close because it belongs to the handle. SQLite usually
        // supplies a handle even when opening fails, and it has to be closed as well.
        SqlError error(rc & 0xff, rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        throw error;
    }
    std::unique_ptr<Connection> c(new Connection(db, path));
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    try {
        // SQLite opens any file without complaint; the first read of the schema tells.
        if (options.verify)
            c->verify();
        else
            c->query(Statement(QStringLiteral("SELECT count(*) FROM sqlite_master")));
        if (options.writeAheadLog) {
            c->query(Statement(QStringLiteral("PRAGMA journal_mode = WAL")));
            // With a write-ahead log this stays safe against crashes of the program and skips a
            // disk flush per commit.
            c->execute(Statement(QStringLiteral("PRAGMA synchronous = NORMAL")));
        }
    } catch (const SqlError &e) {
        if (!isDamage(e.code()))
            throw;
        // The connection is closed before the files are renamed, so that SQLite no longer holds
        // them open or writes to them under their old names. Errors other than damage, such as a
        // locked database, were rethrown above and leave the file in place.
        c.reset();
        const QString aside = setAside(path);
        throw DatabaseDamagedError(
            e.code(), e.extendedCode(),
            aside.isEmpty()
                ? QStringLiteral("%1 is not a usable database (%2); it could not be moved aside").arg(path, e.message())
                : QStringLiteral("%1 is not a usable database (%2); kept aside as %3").arg(path, e.message(), aside),
            path, aside);
    }
    return c;
}

void Connection::verify() {
    // A sound database answers with exactly one row, "ok"; otherwise the rows describe problems,
    // and the first becomes the error's message.
    const Rows rows = query(Statement(QStringLiteral("PRAGMA quick_check")));
    if (rows.size() == 1 && rows.front().at(0).isText() && rows.front().at(0).text() == QLatin1String("ok"))
        return;
    QString detail = QStringLiteral("integrity check failed");
    if (!rows.isEmpty() && rows.front().at(0).isText())
        detail = rows.front().at(0).text();
    throw SqlError(SQLITE_CORRUPT, SQLITE_CORRUPT, detail);
}

// SQLite calls this while it compiles a statement. It answers SQLITE_OK in every case, so it
// observes and forbids nothing. Names are stored in lower case because SQLite ignores ASCII case
// in them: "Users" and "users" are one table.
int Connection::authorize(void *self, int action, const char *a, const char *b, const char *, const char *) {
    auto *c = static_cast<Connection *>(self);
    Tables *t = c->m_capture;
    if (!t)
        return SQLITE_OK; // a re-preparation inside step(): the tables were noted the first time
    switch (action) {
    case SQLITE_READ:
        if (a && !isInternalTable(a))
            t->reads.insert(lower(a));
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (a && !isInternalTable(a))
            t->writes.insert(lower(a));
        break;
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
        if (a && !isInternalTable(a)) {
            t->writes.insert(lower(a));
            t->schemaChange = true;
        }
        break;
    case SQLITE_ALTER_TABLE: // a: database name, b: table name
        if (b && !isInternalTable(b)) {
            t->writes.insert(lower(b));
            t->schemaChange = true;
        }
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

void Connection::fail(int rc) const {
    throw SqlError(rc & 0xff, sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
}

// Returns the cached statement for exactly this text, or compiles and caches it. The noted tables
// are stored with it, as the authorizer is not asked again on later runs.
std::shared_ptr<Connection::Prepared> Connection::prepare(const QString &sql) {
    if (auto it = m_cache.constFind(sql); it != m_cache.cend())
        return *it;
    if (m_cache.size() >= kMaxCachedStatements) {
        for (const auto &p : std::as_const(m_cache))
            sqlite3_finalize(p->stmt);
        m_cache.clear();
    }
    auto p = std::make_shared<Prepared>();
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    m_capture = &p->tables;
    const int rc = sqlite3_prepare_v3(m_db, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &p->stmt, &tail);
    m_capture = nullptr;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(p->stmt);
        fail(rc);
    }
    // SQLite reports success without a statement for a text that is blank or holds only comments.
    if (!p->stmt)
        throw SqlUsageError("an empty SQL text");
    // SQLite compiles the first statement only and points tail at the rest. "SELECT 1; SELECT 2"
    // is refused because of " SELECT 2", which would otherwise be skipped silently; blanks after
    // the semicolon are accepted.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(p->stmt);
        throw SqlUsageError("one statement per SQL text");
    }
    m_cache.insert(sql, p);
    return p;
}

qint64 Connection::run(const Statement &statement, Rows *rows, QSet<QString> *tablesRead) {
    const auto p = prepare(statement.sql);
    sqlite3_stmt *stmt = p->stmt;
    ResetOnExit reset{stmt};
    // This is the highest parameter index, so ?1 used twice still takes one value. Without the
    // check, a parameter left unbound would silently be NULL.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(statement.args.size()))
        throw SqlUsageError("the statement takes " + std::to_string(expected) + " values, " +
                            std::to_string(statement.args.size()) + " given");
    for (int i = 0; i < expected; ++i) {
        const Value &v = statement.args[static_cast<size_t>(i)];
        int rc = SQLITE_OK;
        switch (v.storage().index()) {
        case 0:
            rc = sqlite3_bind_null(stmt, i + 1);
            break;
        case 1:
            rc = sqlite3_bind_int64(stmt, i + 1, v.integer());
            break;
        case 2:
            rc = sqlite3_bind_double(stmt, i + 1, v.real());
            break;
        case 3: {
            const QByteArray utf8 = v.text().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is gone at the end of
            // this case, before the first step.
            rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            rc = sqlite3_bind_blob(stmt, i + 1, v.blob().constData(), static_cast<int>(v.blob().size()), SQLITE_TRANSIENT);
            break;
        }
        if (rc != SQLITE_OK)
            fail(rc);
    }

    std::shared_ptr<const std::vector<QByteArray>> names;
    int columns = 0;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(rc);
        // Without a place for rows the loop still steps to SQLITE_DONE, so a statement that
        // returns rows runs to its end.
        if (!rows)
            continue;
        if (!names) {
            // Asked after the first step: a statement that SQLite prepared again after a schema
            // change (a SELECT * after an ADD COLUMN) has its new columns only then.
            columns = sqlite3_column_count(stmt);
            bool same = p->names && static_cast<int>(p->names->size()) == columns;
            for (int c = 0; same && c < columns; ++c)
                same = (*p->names)[static_cast<size_t>(c)] == sqlite3_column_name(stmt, c);
            if (!same) {
                // A new vector is made instead of changing the old one, because rows handed out
                // earlier share the old names and must keep them.
                auto fresh = std::make_shared<std::vector<QByteArray>>();
                for (int c = 0; c < columns; ++c)
                    fresh->emplace_back(sqlite3_column_name(stmt, c));
                p->names = std::move(fresh);
            }
            names = p->names;
        }
        std::vector<Value> values;
        values.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                values.emplace_back(static_cast<qint64>(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                values.emplace_back(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                values.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                                      sqlite3_column_bytes(stmt, c)));
                break;
            case SQLITE_BLOB:
                values.emplace_back(
                    QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, c)), sqlite3_column_bytes(stmt, c)));
                break;
            default:
                values.emplace_back();
                break;
            }
        }
        rows->append(Row(names, std::move(values)));
    }

    const Tables &t = p->tables;
    // sqlite3_changes() tells about the last INSERT, UPDATE or DELETE, so only such statements ask.
    const qint64 changes = t.writes.isEmpty() ? 0 : sqlite3_changes64(m_db);
    // A statement that touched no row, such as an UPDATE whose WHERE matches nothing, marks no
    // table as changed. A schema change always marks its tables, as the row count does not reflect
    // it; for the same reason the result is 0 then.
    if (!t.writes.isEmpty() && (t.schemaChange || changes > 0))
        m_changed.back().unite(t.writes);
    if (tablesRead)
        *tablesRead = t.reads;
    return t.schemaChange ? 0 : changes;
}

Rows Connection::query(const Statement &statement, QSet<QString> *tablesRead) {
    Rows rows;
    run(statement, &rows, tablesRead);
    return rows;
}

ExecResult Connection::execute(const Statement &statement) {
    ExecResult r;
    r.changes = run(statement, nullptr, nullptr);
    // SQLite keeps this id per connection, so after an UPDATE or DELETE it is still that of an
    // earlier INSERT.
    r.lastInsertRowId = sqlite3_last_insert_rowid(m_db);
    return r;
}

// With only the bottom set on the stack a real transaction starts; IMMEDIATE takes the write lock
// now, so waiting for another writer happens here and not half-way through. Deeper levels are
// savepoints: a second begin() finds two sets and opens pylo_sp_2. The set is pushed last, so a
// failed BEGIN leaves the stack unchanged.
void Connection::begin() {
    const int depth = static_cast<int>(m_changed.size());
    if (depth == 1)
        execute(Statement(QStringLiteral("BEGIN IMMEDIATE")));
    else
        execute(Statement(QStringLiteral("SAVEPOINT pylo_sp_%1").arg(depth)));
    m_changed.emplace_back();
}

// The depth is one less than the stack size, the number begin() used: with three sets this
// releases pylo_sp_2. If the SQL fails, the level stays on the stack, so rollback() can still end
// it.
void Connection::commit() {
    const int depth = static_cast<int>(m_changed.size()) - 1;
    if (depth == 1)
        execute(Statement(QStringLiteral("COMMIT")));
    else
        execute(Statement(QStringLiteral("RELEASE pylo_sp_%1").arg(depth)));
    QSet<QString> done = std::move(m_changed.back());
    m_changed.pop_back();
    m_changed.back().unite(done);
}

void Connection::rollback() {
    const int depth = static_cast<int>(m_changed.size()) - 1;
    // Popped before any SQL runs, so the undone changes are forgotten even if the rollback itself
    // fails.
    m_changed.pop_back();
    // SQLite ends the transaction itself after some errors (a full disk, for one); the rollback
    // then has nothing to do, and its own failure must not hide the error that led here.
    try {
        if (depth == 1) {
            if (!sqlite3_get_autocommit(m_db))
                execute(Statement(QStringLiteral("ROLLBACK")));
        } else if (!sqlite3_get_autocommit(m_db)) {
            execute(Statement(QStringLiteral("ROLLBACK TO pylo_sp_%1").arg(depth)));
            // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE then removes it.
            execute(Statement(QStringLiteral("RELEASE pylo_sp_%1").arg(depth)));
        }
    } catch (const SqlError &) {
    }
}

int Connection::userVersion() {
    const Rows rows = query(Statement(QStringLiteral("PRAGMA user_version")));
    return rows.isEmpty() ? 0 : static_cast<int>(rows.front().at(0).integer());
}

void Connection::setUserVersion(int version) { execute(Statement(QStringLiteral("PRAGMA user_version = %1").arg(version))); }

// Takes the bottom set and leaves it empty, so each change is reported once. Tables changed in a
// transaction that is still open are not in it yet.
QSet<QString> Connection::takeChangedTables() { return std::exchange(m_changed.front(), {}); }

} // namespace pylo::core::sql
