#include "sql/database.h"

#include <atomic>
#include <map>

#include <QThread>

#include <sqlite3.h>

#include "platform/log_channels.h"
#include "utils/event_context.h"
#include "utils/keep_alive.h"
#include "utils/shared_result.h"

namespace pylo::core::sql {

namespace detail {

namespace {
using Generation = std::shared_ptr<std::atomic<quint64>>;
using WatchResult = std::variant<Rows, std::exception_ptr>;
} // namespace

// Everything the worker thread owns. Only the worker touches it (apart from construction).
class Worker {
public:
    Worker(DatabaseOptions options, std::shared_ptr<EventContext> owner, std::weak_ptr<DatabaseCore> core)
        : m_options(std::move(options)), m_owner(std::move(owner)), m_core(std::move(core)),
          m_log(logChannel(m_options.logChannel)) {}

    void setSelf(QObject *self) { m_self = self; }

    void runJob(Job &job) {
        if (m_closed) {
            job.fail(std::make_exception_ptr(DatabaseClosedError()));
            return;
        }
        Connection *c = nullptr;
        try {
            c = &connection();
        } catch (...) {
            job.fail(std::current_exception());
            return;
        }
        job.run(*c);
        noteChanges(c->takeChangedTables());
        if (const std::exception_ptr error = job.error())
            tellFileFailure(error, c->path());
    }

    void addWatch(quint64 id, Statement statement, Generation generation) {
        if (m_closed)
            return;
        auto &w = m_watches[id];
        w.statement = std::move(statement);
        w.generation = std::move(generation);
        runWatch(id, w);
    }

    void removeWatch(quint64 id) { m_watches.erase(id); }

    void close() {
        m_closed = true;
        m_watches.clear();
        m_connection.reset();
    }

private:
    struct Watch {
        Statement statement;
        Generation generation;
        QSet<QString> tables;
        bool tablesKnown = false; // until a run succeeds, any write may be the one it waits for
        bool dirty = false;
    };

    Connection &connection() {
        if (m_connection)
            return *m_connection;
        const QString path = m_options.path ? m_options.path() : QString();
        if (path.isEmpty())
            throw SqlUsageError("the database has no file path");
        Connection::OpenOptions o;
        o.busyTimeoutMs = m_options.busyTimeoutMs;
        o.writeAheadLog = m_options.writeAheadLog;
        o.verify = m_options.verifyOnOpen;
        std::unique_ptr<Connection> c;
        try {
            c = Connection::open(path, o);
            if (m_options.migrations) {
                migrate(*c, *m_options.migrations, m_log);
                checkTables(c, path);
            }
        } catch (const DatabaseDamagedError &e) {
            qCWarning(m_log).noquote() << e.textForm();
            throw;
        } catch (const SqlError &e) {
            // A file that cannot be opened stays so for a while (a directory in its place, no
            // permission, a full disk): said once, not at every statement.
            if (!m_toldOpenFailure) {
                m_toldOpenFailure = true;
                qCWarning(m_log).noquote() << "Cannot open the database" << path + QStringLiteral(":") << e.message();
            }
            throw;
        }
        // Creating or upgrading the schema is not news for anyone watching.
        c->takeChangedTables();
        m_connection = std::move(c);
        return *m_connection;
    }

    // A file that cannot take writes or be read (read-only, full, failing disk, no permission) stays
    // so for a while: each kind is said once, with the file and SQLite's reason, not at every
    // statement. The statement's own caller gets its error all the same.
    void tellFileFailure(const std::exception_ptr &error, const QString &path) {
        try {
            std::rethrow_exception(error);
        } catch (const SqlError &e) {
            const int code = e.code();
            const bool fileFault = code == SQLITE_READONLY || code == SQLITE_FULL || code == SQLITE_IOERR ||
                                   code == SQLITE_CANTOPEN || code == SQLITE_PERM;
            if (!fileFault || m_toldFailures.contains(code))
                return;
            m_toldFailures.insert(code);
            qCWarning(m_log).noquote() << "The database" << path + QStringLiteral(":") << e.message();
        } catch (...) {
        }
    }

    // A file at the current version that lacks a table of it is set aside like a damaged one.
    void checkTables(std::unique_ptr<Connection> &c, const QString &path) {
        QSet<QString> present;
        for (const Row &r : c->query(Statement(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))))
            present.insert(r.text("name").toLower());
        QStringList missing;
        for (const QString &t : m_options.migrations->tables)
            if (!present.contains(t.toLower()))
                missing << t;
        if (missing.isEmpty())
            return;
        c.reset();
        const QString aside = Connection::setAside(path);
        const QString what = QStringLiteral("%1 is at the current version without its tables (%2)")
                                 .arg(path, missing.join(QStringLiteral(", ")));
        throw DatabaseDamagedError(SQLITE_CORRUPT, SQLITE_CORRUPT,
                                   what + (aside.isEmpty() ? QStringLiteral("; it could not be moved aside")
                                                           : QStringLiteral("; kept aside as %1").arg(aside)),
                                   path, aside);
    }

    void noteChanges(const QSet<QString> &tables) {
        if (tables.isEmpty())
            return;
        bool any = false;
        for (auto &[id, w] : m_watches) {
            if (w.tablesKnown && !w.tables.intersects(tables))
                continue;
            w.dirty = true;
            // Seen by the owner: a result computed before this write is dropped on arrival.
            w.generation->fetch_add(1, std::memory_order_acq_rel);
            any = true;
        }
        // The re-runs wait behind the work already queued, so a burst of writes wakes a watcher once.
        if (any && !m_flushQueued) {
            m_flushQueued = true;
            QMetaObject::invokeMethod(
                m_self, [this] { flush(); }, Qt::QueuedConnection);
        }
    }

    void flush() {
        m_flushQueued = false;
        if (m_closed)
            return;
        for (auto &[id, w] : m_watches)
            if (w.dirty)
                runWatch(id, w);
    }

    void runWatch(quint64 id, Watch &w) {
        w.dirty = false;
        const quint64 generation = w.generation->load(std::memory_order_acquire);
        WatchResult result;
        try {
            Connection &c = connection();
            QSet<QString> tables;
            result = c.query(w.statement, &tables);
            w.tables = std::move(tables);
            w.tablesKnown = true;
            noteChanges(c.takeChangedTables()); // a watched statement may write (RETURNING)
        } catch (...) {
            result = std::current_exception();
        }
        deliver(id, generation, std::move(result));
    }

    void deliver(quint64 id, quint64 generation, WatchResult result);

    DatabaseOptions m_options;
    std::shared_ptr<EventContext> m_owner;
    std::weak_ptr<DatabaseCore> m_core;
    const QLoggingCategory &m_log;
    QObject *m_self = nullptr;
    std::unique_ptr<Connection> m_connection;
    std::map<quint64, Watch> m_watches;
    bool m_flushQueued = false;
    bool m_closed = false;
    bool m_toldOpenFailure = false;
    QSet<int> m_toldFailures;
};

// The owner's side: the worker thread, the queue into it and the live watched queries.
class DatabaseCore : public std::enable_shared_from_this<DatabaseCore> {
public:
    explicit DatabaseCore(DatabaseOptions options) : m_options(std::move(options)) {}

    void start() {
        m_owner = std::make_shared<EventContext>();
        m_worker = std::make_shared<Worker>(m_options, m_owner, weak_from_this());
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("sql:") + m_options.logChannel);
        m_workerObject = new QObject;
        m_workerObject->moveToThread(m_thread);
        m_worker->setSelf(m_workerObject);
        QObject::connect(m_thread, &QThread::finished, &m_guard, [finished = m_finished]() mutable { finished.complete(); });
        m_thread->start();
        m_ended.close();
    }

    ~DatabaseCore() {
        if (!m_closed)
            postClose();
        m_thread->wait();
        delete m_workerObject;
        delete m_thread;
    }

    bool closed() const { return m_closed; }
    int watchCount() const { return static_cast<int>(m_watches.size()); }

    void submit(std::shared_ptr<Job> job, std::coroutine_handle<> handle) {
        post([worker = m_worker, job = std::move(job), owner = m_owner, handle] {
            worker->runJob(*job);
            // The context is held by this call, so the answer arrives even if the database is
            // gone by then.
            owner->post([handle] { handle.resume(); });
        });
    }

    Stream<Rows> watch(Statement statement) {
        if (m_closed)
            return m_ended.stream();
        if (auto it = m_byStatement.find(statement); it != m_byStatement.end())
            return m_watches.at(it->second)->controller.stream();
        auto w = std::make_shared<WatchState>();
        w->id = m_nextWatchId++;
        w->statement = statement;
        m_byStatement.emplace(statement, w->id);
        m_watches.emplace(w->id, w);
        // The last listener gone, the query is not run again for nobody.
        w->controller.setOnIdle([weak = weak_from_this(), id = w->id] {
            if (auto core = weak.lock())
                core->drop(id);
        });
        post([worker = m_worker, id = w->id, statement = std::move(statement), generation = w->generation]() mutable {
            worker->addWatch(id, std::move(statement), std::move(generation));
        });
        return w->controller.stream();
    }

    void deliver(quint64 id, quint64 generation, WatchResult result) {
        auto it = m_watches.find(id);
        if (it == m_watches.end())
            return;
        WatchState &w = *it->second;
        if (generation < w.generation->load(std::memory_order_acquire))
            return; // a later write made this result stale; its own run is on the way
        if (auto *rows = std::get_if<Rows>(&result))
            w.controller.add(*rows);
        else
            w.controller.addError(std::get<std::exception_ptr>(result));
    }

    QCoro::Task<void> close() {
        const auto alive = keepAlive(this);
        if (!m_closed)
            postClose();
        co_await m_finished;
        // The worker has finished: every watched query of this database ends now.
        auto watches = std::move(m_watches);
        m_watches.clear();
        m_byStatement.clear();
        for (auto &[id, w] : watches)
            w->controller.close();
    }

private:
    struct WatchState {
        quint64 id = 0;
        Statement statement;
        Generation generation = std::make_shared<std::atomic<quint64>>(0);
        // A stream nobody has listened to yet is kept: its listener may still come.
        StreamController<Rows> controller{true};
    };

    template <typename F> void post(F &&f) {
        QMetaObject::invokeMethod(m_workerObject, std::forward<F>(f), Qt::QueuedConnection);
    }

    void postClose() {
        m_closed = true;
        post([worker = m_worker] {
            worker->close();
            QThread::currentThread()->quit();
        });
    }

    void drop(quint64 id) {
        auto it = m_watches.find(id);
        if (it == m_watches.end())
            return;
        m_byStatement.erase(it->second->statement);
        m_watches.erase(it);
        post([worker = m_worker, id] { worker->removeWatch(id); });
    }

    DatabaseOptions m_options;
    std::shared_ptr<EventContext> m_owner;
    std::shared_ptr<Worker> m_worker;
    QThread *m_thread = nullptr;
    QObject *m_workerObject = nullptr;
    QObject m_guard; // receives the worker thread's end on the owner's thread
    SharedResult<void> m_finished;
    bool m_closed = false;
    quint64 m_nextWatchId = 1;
    std::map<quint64, std::shared_ptr<WatchState>> m_watches;
    std::map<Statement, quint64> m_byStatement;
    StreamController<Rows> m_ended;
};

void Worker::deliver(quint64 id, quint64 generation, WatchResult result) {
    m_owner->post([core = m_core, id, generation, result = std::move(result)]() mutable {
        if (auto c = core.lock())
            c->deliver(id, generation, std::move(result));
    });
}

void JobAwaiter::await_suspend(std::coroutine_handle<> handle) { core->submit(job, handle); }

void checkUsable(const DatabaseCore &core) {
    if (core.closed())
        throw DatabaseClosedError();
}

} // namespace detail

Database::Database(DatabaseOptions options) : m_core(std::make_shared<detail::DatabaseCore>(std::move(options))) {
    m_core->start();
}

Database::~Database() = default;

QCoro::Task<Rows> Database::query(Statement statement) {
    return run<Rows>([statement = std::move(statement)](Connection &c) { return c.query(statement); });
}

QCoro::Task<ExecResult> Database::execute(Statement statement) {
    return run<ExecResult>([statement = std::move(statement)](Connection &c) { return c.execute(statement); });
}

QCoro::Task<void> Database::batch(std::vector<Statement> statements) {
    return transaction<void>([statements = std::move(statements)](Connection &c) {
        for (const auto &s : statements)
            c.execute(s);
    });
}

Stream<Rows> Database::watch(Statement statement) { return m_core->watch(std::move(statement)); }

int Database::watchedQueries() const { return m_core->watchCount(); }

QCoro::Task<void> Database::close() { return m_core->close(); }

bool Database::isClosed() const { return m_core->closed(); }

} // namespace pylo::core::sql
