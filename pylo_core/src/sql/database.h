#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "sql/connection.h"
#include "sql/migrations.h"
#include "sql/sql_errors.h"
#include "sql/sql_value.h"
#include "utils/stream.h"

namespace pylo::core::sql {

struct DatabaseOptions {
    // The file; asked for at the first statement, on the database's worker thread.
    std::function<QString()> path;
    std::optional<MigrationPlan> migrations;
    int busyTimeoutMs = 5000;
    bool writeAheadLog = true;
    bool verifyOnOpen = true;
    // Channel of the database's diagnostics (opening, upgrades, damaged files).
    QString logChannel = QStringLiteral("PYLO_SQL");
};

namespace detail {
class DatabaseCore;

// A unit of work for the worker thread.
class Job {
public:
    virtual ~Job() = default;
    virtual void run(Connection &connection) = 0;
    virtual void fail(std::exception_ptr error) = 0;
    // What the run threw, if anything.
    virtual std::exception_ptr error() const = 0;
};

template <typename R> class TypedJob final : public Job {
    using Stored = std::conditional_t<std::is_void_v<R>, bool, R>;

public:
    explicit TypedJob(std::function<R(Connection &)> work) : m_work(std::move(work)) {}
    void run(Connection &connection) override {
        try {
            if constexpr (std::is_void_v<R>) {
                m_work(connection);
                m_value.emplace(true);
            } else {
                m_value.emplace(m_work(connection));
            }
        } catch (...) {
            m_error = std::current_exception();
        }
        m_work = nullptr; // whatever it captured is released on the worker, as it was used there
    }
    void fail(std::exception_ptr error) override { m_error = std::move(error); }
    std::exception_ptr error() const override { return m_error; }
    R take() {
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<R>)
            return std::move(*m_value);
    }

private:
    std::function<R(Connection &)> m_work;
    std::optional<Stored> m_value;
    std::exception_ptr m_error;
};

struct JobAwaiter {
    std::shared_ptr<DatabaseCore> core;
    std::shared_ptr<Job> job;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle); // hands the job to the worker
    void await_resume() const noexcept {}
};

void checkUsable(const DatabaseCore &core);
} // namespace detail

// One database file with one connection on a worker thread of its own. Every statement runs on
// that worker, one at a time in the order issued; results come back on the event loop of the
// thread that created the Database (the owner), which is the only thread that may call it. The
// file opens (and is created or upgraded) at the first statement.
//
// Watched queries run again after every write, made through this database, to a table that they
// read (an upsert always counts; an UPDATE or DELETE only when it changed a row) and deliver each
// new result, also when it equals the last one; a run overtaken by a later write is dropped. A
// batch or transaction wakes them once. A watched query whose last listener has gone is dropped
// at once (one nobody has listened to yet is kept for its listener). Their streams end when the
// database closes.
class Database {
public:
    explicit Database(DatabaseOptions options);
    // Prefer awaiting close(): a database destroyed open waits here for its worker to finish.
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QCoro::Task<Rows> query(Statement statement);
    QCoro::Task<ExecResult> execute(Statement statement);
    // All statements in one transaction: all or nothing, one wake-up of the watchers.
    QCoro::Task<void> batch(std::vector<Statement> statements);

    // Runs `work` on the worker thread, in a transaction, with nothing else of this database in
    // between. `work` runs on another thread: it must capture values, never references to the
    // caller's state.
    template <typename R> QCoro::Task<R> transaction(std::function<R(Connection &)> work) {
        return run<R>(
            [work = std::move(work)](Connection &c) -> R { return c.transaction([&]() -> R { return work(c); }); });
    }
    // Like transaction(), without the transaction.
    template <typename R> QCoro::Task<R> run(std::function<R(Connection &)> work) {
        return runOn<R>(m_core, std::move(work));
    }

    // A watched query: the stream replays its latest result to each new listener. Watching the
    // same statement with the same values again gives the same stream while it is live.
    Stream<Rows> watch(Statement statement);
    // How many watched queries are live (asked for and not yet dropped or ended).
    int watchedQueries() const;

    // Closes the connection once the statements issued before have run, and ends every watched
    // query. Statements issued afterwards fail with DatabaseClosedError.
    QCoro::Task<void> close();
    bool isClosed() const;

private:
    // A free coroutine: its frame holds the core, never this object, so it may outlive it.
    template <typename R>
    static QCoro::Task<R> runOn(std::shared_ptr<detail::DatabaseCore> core, std::function<R(Connection &)> work) {
        detail::checkUsable(*core);
        auto job = std::make_shared<detail::TypedJob<R>>(std::move(work));
        // A named awaiter: GCC 12 destroys the members of a braced temporary awaiter twice.
        detail::JobAwaiter awaiter{core, job};
        co_await awaiter;
        co_return job->take();
    }

    std::shared_ptr<detail::DatabaseCore> m_core;
};

} // namespace pylo::core::sql
