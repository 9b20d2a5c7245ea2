// The database connection on its worker: lazy opening, order of statements, results on the
// owner's loop, transactions and batches, closing, damaged files, locks held by others and
// schema migrations by user version. Every case works on real files in a temporary directory.
#include <QtTest>

#include <atomic>
#include <thread>

#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "log_capture.h"
#include "raw_sqlite.h"
#include "sql/database.h"
#include "sql/table.h"
#include "test_await.h"

using namespace pylo::core;
using namespace pylo::core::sql;
using namespace std::chrono_literals;
using pylo::test::await;
using pylo::test::RawSqlite;

namespace {

// An INTEGER PRIMARY KEY left out of an insert is assigned by SQLite, so rows inserted with only a
// label get rising ids in the order they were run.
const QString kCreateItems =
    QStringLiteral("CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, label TEXT NOT NULL)");

// The path is passed as a callable that holds its own copy of the string, so the options can
// outlive the argument.
DatabaseOptions optionsFor(const QString &path) {
    DatabaseOptions o;
    o.path = [path] { return path; };
    o.logChannel = QStringLiteral("SQL_TEST");
    return o;
}

// Values are bound to the placeholders and not pasted into the text. Using an id twice breaks the
// primary key, which the tests use to force a failure.
Statement insertItem(qint64 id, QString label) {
    return Statement(QStringLiteral("INSERT INTO items (id, label) VALUES (?, ?)"), {id, std::move(label)});
}

// Blocks the test until the rows have arrived. Sorting by id makes the result comparable as a
// plain list.
QStringList labels(Database &db) {
    QStringList out;
    for (const Row &r : await(db.query(Statement(QStringLiteral("SELECT label FROM items ORDER BY id")))))
        out << r.text("label");
    return out;
}

QCoro::Task<bool> resumesOnOwnerThread(Database *db) {
    co_await db->query(Statement(QStringLiteral("SELECT 1")));
    // Evaluated after the co_await, so it tells where the coroutine was resumed, not where it was
    // started.
    co_return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A plan of three versions: v1 has "a"; v2 adds a column to it; v3 adds table "c".
struct Plan {
    // The step function copies this pointer, so a test can switch the failure on or off even after
    // the plan has been handed to a database. It is atomic because the steps may run on another
    // thread than the test.
    std::shared_ptr<std::atomic<int>> failStep = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> stepsRun = std::make_shared<std::atomic<int>>(0);

    MigrationPlan make() const {
        MigrationPlan p;
        p.version = 3;
        // Builds the final schema directly, so it has to match what the steps lead to: table "a"
        // with the extra column, and table "c". A change to one needs the same change in the
        // other.
        p.create = [](Connection &c) {
            c.execute(Statement(QStringLiteral("CREATE TABLE IF NOT EXISTS a (k TEXT PRIMARY KEY, v TEXT, extra TEXT)")));
            c.execute(Statement(QStringLiteral("CREATE TABLE IF NOT EXISTS c (k TEXT PRIMARY KEY)")));
        };
        // The argument is the version being reached: a file at version 1 runs steps 2 and 3. The
        // pointers are captured by copy, so the function does not depend on the Plan object.
        p.step = [failStep = failStep, stepsRun = stepsRun](Connection &c, int step) {
            // Counted before the work, so a step that fails or finds its change already present
            // counts as run.
            stepsRun->fetch_add(1);
            if (step == 2)
                c.execute(Statement(QStringLiteral("ALTER TABLE a ADD COLUMN extra TEXT")));
            if (step == 3) {
                c.execute(Statement(QStringLiteral("CREATE TABLE IF NOT EXISTS c (k TEXT PRIMARY KEY)")));
                // A real failure after part of the step's work: that part must not stay.
                if (failStep->load() == 3)
                    c.execute(Statement(QStringLiteral("INSERT INTO no_such_table VALUES (1)")));
            }
        };
        // Accepts a duplicate column whatever the step number. Another error, such as the missing
        // table in step 3, is a real failure.
        p.alreadyApplied = [](int, const SqlError &e) { return e.isDuplicateColumn(); };
        return p;
    }
};

} // namespace

class TstSqlDatabase : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        // Every test function and data row gets its own folder, db1, db2 and so on, so no file
        // carries over. The folder is not created here: the database has to make it, and tests
        // that write the file themselves call mkpath() first.
        m_path = m_dir.filePath(QStringLiteral("db%1/data.db").arg(++m_n));
    }

    void opensAtTheFirstStatementInWriteAheadLogMode() {
        Database db(optionsFor(m_path));
        // Gives work queued by the constructor, if there were some, a chance to run before the
        // check.
        pylo::test::drainEvents();
        QVERIFY(!QFileInfo::exists(m_path)); // creating the object touches no file
        await(db.execute(Statement(kCreateItems)));
        QVERIFY(QFileInfo::exists(m_path)); // the directory was made too
        RawSqlite raw(m_path);
        // Write-ahead logging is recorded in the file itself, so a second, independent connection
        // can read the mode.
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
        await(db.close());
    }

    // A file that takes no writes (a read-only mount, a full disk) fails every write; the
    // database says so once, with the file and SQLite's reason, and each caller still gets its error.
    void aFileThatTakesNoWritesIsReportedOnce() {
        DatabaseOptions o = optionsFor(m_path);
        o.logChannel = QStringLiteral("TEST_DB");
        Database db(o);
        // The table is created while writes still work, so the later failures come from the
        // refused write and not from a missing table.
        await(db.execute(Statement(kCreateItems)));
        pylo::test::LogCapture log;
        // Makes SQLite refuse writes on this connection with its read-only error, which gives the
        // failure without changing file permissions.
        await(db.execute(Statement(QStringLiteral("PRAGMA query_only = 1"))));
        for (int i = 0; i < 3; ++i)
            QVERIFY_THROWS_EXCEPTION(
                SqlError,
                await(db.execute(Statement(QStringLiteral("INSERT INTO items (id, label) VALUES (?, 'x')"), {i}))));
        const QStringList said = log.lines().filter(QStringLiteral("TEST_DB: "));
        // Three writes failed and each threw to its caller, but only one line was logged on this
        // channel.
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(m_path) && said.first().contains(QStringLiteral("readonly")),
                 qPrintable(said.first()));
        await(db.close());
    }

    void statementsRunOffTheOwnerThreadInIssueOrder() {
        Database db(optionsFor(m_path));
        await(db.execute(Statement(kCreateItems)));
        // run() hands the function to the connection's thread and brings its return value back,
        // here the id of that thread.
        const auto worker = await(db.run<Qt::HANDLE>([](Connection &) { return QThread::currentThreadId(); }));
        QVERIFY(worker != QThread::currentThreadId());
        QVERIFY(await(resumesOnOwnerThread(&db)));

        // Issued without waiting in between; they still run one after another in that order.
        std::vector<QCoro::Task<ExecResult>> pending;
        // The tasks are kept so that each insert's outcome can be awaited later. No id is given,
        // so the order of execution decides it.
        for (int i = 1; i <= 50; ++i)
            pending.push_back(
                db.execute(Statement(QStringLiteral("INSERT INTO items (label) VALUES (?)"), {QString::number(i)})));
        auto read = db.query(Statement(QStringLiteral("SELECT count(*) AS n FROM items")));
        QCOMPARE(await(std::move(read))[0].integer("n"), 50); // the read was issued last, so it sees all
        for (auto &t : pending)
            await(std::move(t));
        QStringList expected;
        for (int i = 1; i <= 50; ++i)
            expected << QString::number(i);
        // If the insert of "7" had run before that of "6", it would have the smaller id and the
        // two labels would come back swapped.
        QCOMPARE(labels(db), expected);
        await(db.close());
    }

    void ownerLoopKeepsRunningWhileTheWorkerWorks() {
        // The job can only end when the owner's loop runs a timer; a blocked loop would hang here.
        Database db(optionsFor(m_path));
        // Shared by the timer and the job, so the flag lives as long as either of them still needs
        // it.
        auto released = std::make_shared<std::atomic<bool>>(false);
        QTimer::singleShot(50, [released] { released->store(true); });
        const bool sawRelease = await(db.run<bool>([released](Connection &) {
            // At most 10000 pauses of at least one millisecond: if the timer does not fire, the
            // job ends after ten seconds or more with false, and the check fails.
            for (int i = 0; i < 10000 && !released->load(); ++i)
                std::this_thread::sleep_for(1ms);
            return released->load();
        }));
        QVERIFY(sawRelease);
        await(db.close());
    }

    void failedTransactionsLeaveNothingBehind_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("batch with a failing statement in the middle") << 0;
        QTest::newRow("transaction whose work throws") << 1;
        QTest::newRow("inner savepoint rolled back, outer kept") << 2;
    }
    void failedTransactionsLeaveNothingBehind() {
        QFETCH(int, how);
        Database db(optionsFor(m_path));
        await(db.execute(Statement(kCreateItems)));
        await(db.execute(insertItem(1, QStringLiteral("kept"))));
        if (how == 0) {
            // Id 1 is already taken, so the second statement fails after the first has succeeded.
            // Row 2 must disappear with it and row 3 must not appear.
            std::vector<Statement> batch{insertItem(2, QStringLiteral("a")), insertItem(1, QStringLiteral("dup")),
                                         insertItem(3, QStringLiteral("c"))};
            QVERIFY_THROWS_EXCEPTION(SqlError, await(db.batch(std::move(batch))));
            QCOMPARE(labels(db), QStringList{QStringLiteral("kept")});
        } else if (how == 1) {
            // The exception thrown by the work must reach the awaiting caller with its own type,
            // not turned into an SqlError.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(db.transaction<void>([](Connection &c) {
                                         c.execute(insertItem(2, QStringLiteral("a")));
                                         // Changes the row that was there before, so the rollback
                                         // has to restore old data as well as drop the new row.
                                         // Otherwise the label would read "changed".
                                         c.execute(Statement(QStringLiteral("UPDATE items SET label = 'changed'")));
                                         throw std::runtime_error("give up");
                                     })));
            QCOMPARE(labels(db), QStringList{QStringLiteral("kept")});
        } else {
            await(db.transaction<void>([](Connection &c) {
                c.execute(insertItem(2, QStringLiteral("outer")));
                try {
                    // A transaction inside an open one. It undoes its own work and passes the
                    // exception on; catching it here lets the outer transaction continue and
                    // commit row 2 without row 3.
                    c.transaction([&] {
                        c.execute(insertItem(3, QStringLiteral("inner")));
                        throw std::runtime_error("inner gives up");
                    });
                } catch (const std::runtime_error &) {
                }
                // The inner rollback must have ended only the inner level. Had it ended the outer
                // one, row 2 would not be part of a transaction any more.
                QVERIFY(c.inTransaction());
            }));
            QCOMPARE(labels(db), (QStringList{QStringLiteral("kept"), QStringLiteral("outer")}));
        }
        // The connection is usable after the failure.
        await(db.execute(insertItem(9, QStringLiteral("after"))));
        // Id 9 is the highest in all three rows of the data table, so the new label is last when
        // sorted by id.
        QCOMPARE(labels(db).last(), QStringLiteral("after"));
        await(db.close());
    }

    void closeRunsWhatWasIssuedBeforeAndRefusesTheRest() {
        // Held by pointer so that the object can be destroyed before the files on disk are
        // inspected.
        auto db = std::make_unique<Database>(optionsFor(m_path));
        await(db->execute(Statement(kCreateItems)));
        // Issued but not awaited, so it is ahead of the close in the queue and must still run.
        auto write = db->execute(insertItem(1, QStringLiteral("before close")));
        auto closing = db->close();
        // True as soon as close() has been called, before the closing task has finished. That is
        // what makes the next calls fail.
        QVERIFY(db->isClosed());
        QVERIFY_THROWS_EXCEPTION(DatabaseClosedError, await(db->query(Statement(QStringLiteral("SELECT 1")))));
        // Writes are refused like reads. This one is caught as StateError, so code that handles
        // only that type notices the refusal too.
        QVERIFY_THROWS_EXCEPTION(StateError, await(db->execute(insertItem(2, QStringLiteral("late")))));
        // The result of the earlier write can still be collected after the close was requested.
        QCOMPARE(await(std::move(write)).changes, 1);
        await(std::move(closing));
        await(db->close()); // closing twice is harmless
        db.reset();
        // The last connection's close folds the write-ahead log back into the file.
        QVERIFY(!QFileInfo::exists(m_path + QStringLiteral("-wal")));
        // Reads the file through a separate connection, which shows that "before close" was stored
        // and "late" was not.
        RawSqlite raw(m_path);
        QCOMPARE(raw.column(QStringLiteral("SELECT label FROM items")), QStringList{QStringLiteral("before close")});
    }

    void destroyedWithoutCloseStillAnswersPendingWork() {
        // Declared outside the block so that the task outlives the database that has to answer it.
        QCoro::Task<ExecResult> write;
        {
            Database db(optionsFor(m_path));
            await(db.execute(Statement(kCreateItems)));
            write = db.execute(insertItem(1, QStringLiteral("x")));
        }
        // Awaited after the destructor has run. A dropped request would leave this waiting without
        // an answer.
        QCOMPARE(await(std::move(write)).changes, 1);
    }

    void neverOpenedDatabaseClosesWithoutMakingAFile() {
        Database db(optionsFor(m_path));
        await(db.close());
        // Closing must not open the file first just to close it.
        QVERIFY(!QFileInfo::exists(m_path));
    }

    void damagedFileIsKeptAsideAndReported_data() {
        QTest::addColumn<int>("damage");
        QTest::newRow("not a database at all") << 0;
        QTest::newRow("database cut in half") << 1;
        QTest::newRow("overwritten inner pages") << 2;
    }
    void damagedFileIsKeptAsideAndReported() {
        QFETCH(int, damage);
        // The damaged file is written by the test itself, and neither QFile nor SQLite creates
        // missing folders.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        if (damage == 0) {
            QFile f(m_path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 35 bytes repeated 100 times give 3500 bytes of text without the header that a SQLite
            // file begins with.
            f.write(QByteArray("these are my notes, not a database\n").repeated(100));
        } else {
            {
                // The inner block closes this connection before the file is cut or overwritten, so
                // nothing is written back over the damage.
                RawSqlite raw(m_path);
                raw.exec(kCreateItems);
                // 3000 labels of 200 characters make at least 600000 bytes, so the middle of the
                // file lies well inside the table's data and far from the header.
                raw.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                        "INSERT INTO items (label) SELECT printf('%0200d', i) FROM n"));
            }
            QFile f(m_path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (damage == 1) {
                // The header survives and still describes the full-sized file, while half of the
                // pages are gone.
                QVERIFY(f.resize(f.size() / 2));
            } else {
                // The start of the file stays valid, so reading the header or the list of tables
                // would not notice this damage.
                f.seek(f.size() / 2);
                f.write(QByteArray(8192, '\x5a'));
            }
        }
        QFile original(m_path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // Taken before the database sees the file, to be compared byte for byte with the copy set
        // aside.
        const QByteArray bytes = original.readAll();
        original.close();

        pylo::test::LogCapture log;
        Database db(optionsFor(m_path));
        QString aside;
        try {
            // The query asks only for the list of tables, so the error has to come from a check
            // made on opening and not from reading the damaged rows.
            await(db.query(Statement(QStringLiteral("SELECT count(*) FROM sqlite_master"))));
            QFAIL("the damaged file was opened");
        } catch (const DatabaseDamagedError &e) {
            aside = e.keptAsidePath();
            // The error carries two paths: the one that was asked for and the one where the old
            // file now lies.
            QCOMPARE(e.path(), m_path);
        }
        QVERIFY(!aside.isEmpty());
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes); // moved, not rewritten
        QVERIFY(log.contains(QStringLiteral("SQL_TEST: DatabaseDamagedError")));

        // The next statement starts a fresh file at the user's path.
        await(db.execute(Statement(kCreateItems)));
        await(db.execute(insertItem(1, QStringLiteral("fresh"))));
        // Only the new row is there, so nothing was carried over from the damaged file, and the
        // same object recovered without being created again.
        QCOMPARE(labels(db), QStringList{QStringLiteral("fresh")});
        await(db.close());
    }

    void waitsForALockHeldElsewhereUpToTheBusyTimeout() {
        {
            // Prepares the file and closes it, so that the only lock in the rest of the test is
            // the one taken on purpose.
            Database db(optionsFor(m_path));
            await(db.execute(Statement(kCreateItems)));
            await(db.close());
        }
        RawSqlite other(m_path);
        // In write-ahead mode this keeps out other writers but not readers, which is why the
        // SELECT statements below succeed while the lock is held.
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));

        auto impatient = optionsFor(m_path);
        // Much shorter than the lock is held, as nothing releases it during this part, so the
        // write has to give up.
        impatient.busyTimeoutMs = 30;
        Database quick(impatient);
        await(quick.query(Statement(QStringLiteral("SELECT 1")))); // opening only reads
        try {
            await(quick.execute(insertItem(1, QStringLiteral("blocked"))));
            QFAIL("the write went through a held lock");
        } catch (const SqlError &e) {
            // The error must be recognisable as a held lock, so that callers can tell it from a
            // broken statement.
            QVERIFY2(e.isBusy(), qPrintable(e.textForm()));
        }
        await(quick.close());

        // Keeps the default timeout, which has to be longer than the 100 milliseconds the lock is
        // held below.
        Database patient(optionsFor(m_path));
        await(patient.query(Statement(QStringLiteral("SELECT 1"))));
        // The commit runs on the test's own thread, from the event loop that await() keeps going
        // while the worker waits for the lock. A blocked loop would not release it.
        QTimer::singleShot(100, [&other] { other.exec(QStringLiteral("COMMIT")); });
        // One changed row shows that the write went through after the wait, without a retry by the
        // caller.
        QCOMPARE(await(patient.execute(insertItem(1, QStringLiteral("waited")))).changes, 1);
        QCOMPARE(labels(patient), QStringList{QStringLiteral("waited")});
        await(patient.close());
    }

    void schemaChangesAreSeenByReusedStatements() {
        Database db(optionsFor(m_path));
        await(db.execute(Statement(kCreateItems)));
        await(db.execute(insertItem(1, QStringLiteral("x"))));
        // The same statement object is run before and after the table changes, so a prepared form
        // kept from the first run must not return the old columns.
        const Statement all(QStringLiteral("SELECT * FROM items"));
        QCOMPARE(await(db.query(all))[0].columnNames().size(), size_t(2));
        await(db.execute(Statement(QStringLiteral("ALTER TABLE items ADD COLUMN note TEXT"))));
        const Rows after = await(db.query(all));
        QCOMPARE(after[0].columnNames().size(), size_t(3));
        // The row was stored before the column existed, so SQLite reports NULL for it, which reads
        // as no value.
        QCOMPARE(after[0].optionalText("note"), std::nullopt);
        await(db.close());
    }

    // Migrations.

    void newFileIsCreatedAtTheCurrentVersionWithoutUpgrading() {
        Plan plan;
        pylo::test::LogCapture log;
        auto o = optionsFor(m_path);
        o.migrations = plan.make();
        Database db(o);
        // This first statement opens the file. The SELECT would fail if the tables had not been
        // created before it ran.
        await(db.query(Statement(QStringLiteral("SELECT * FROM a"))));
        await(db.close());
        RawSqlite raw(m_path);
        QCOMPARE(raw.userVersion(), 3);
        QCOMPARE(raw.tables(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        // The file had no schema, so create() alone made it and no step was counted. Running the
        // steps would have failed on a table that does not exist yet.
        QCOMPARE(plan.stepsRun->load(), 0);
        QVERIFY(!log.contains(QStringLiteral("Upgrading database")));
    }

    void olderFileRunsEachLaterStep_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("hasExtra"); // the column step 2 adds is already there
        QTest::addColumn<int>("steps");
        QTest::newRow("from 1") << 1 << false << 2;
        // Step 2 meets a column that is already there. It is still counted, and step 3 follows, so
        // two steps run.
        QTest::newRow("from 1, step 2 already applied") << 1 << true << 2;
        QTest::newRow("from 2") << 2 << true << 1;
        // No step lies beyond version 7, so none runs, yet the file is expected to be marked 3 and
        // to log the line "from 7 to 3" afterwards.
        QTest::newRow("from a later version") << 7 << true << 0;
    }
    void olderFileRunsEachLaterStep() {
        QFETCH(int, from);
        QFETCH(bool, hasExtra);
        QFETCH(int, steps);
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        {
            RawSqlite raw(m_path);
            raw.exec(hasExtra ? QStringLiteral("CREATE TABLE a (k TEXT PRIMARY KEY, v TEXT, extra TEXT)")
                              : QStringLiteral("CREATE TABLE a (k TEXT PRIMARY KEY, v TEXT)"));
            raw.exec(QStringLiteral("INSERT INTO a (k, v) VALUES ('old', 'row')"));
            // Files at version 3 or later already have this table. The row with version 7 needs it
            // here, since no step will create it.
            if (from >= 3)
                raw.exec(QStringLiteral("CREATE TABLE c (k TEXT PRIMARY KEY)"));
            raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(from));
        }
        Plan plan;
        pylo::test::LogCapture log;
        auto o = optionsFor(m_path);
        o.migrations = plan.make();
        Database db(o);
        // Opening the file runs the migration before this SELECT, so the rows already have the new
        // column.
        const Rows rows = await(db.query(Statement(QStringLiteral("SELECT * FROM a"))));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].text("v"), QStringLiteral("row")); // nothing stored is lost
        QVERIFY(rows[0].hasColumn("extra"));
        await(db.close());
        // From version 1 the steps 2 and 3 give a count of 2; from version 2 only step 3 is left,
        // giving 1.
        QCOMPARE(plan.stepsRun->load(), steps);
        QVERIFY(log.contains(QStringLiteral("Upgrading database from %1 to 3").arg(from)));
        // A step whose change was already there is logged and counted as done.
        QCOMPARE(log.contains(QStringLiteral("Error during migration step 2")), from == 1 && hasExtra);
        // Opened after close(), so it reads what was stored in the file and not the state of the
        // other connection.
        RawSqlite raw(m_path);
        QCOMPARE(raw.userVersion(), 3);
        QVERIFY(raw.tables().contains(QStringLiteral("c")));
    }

    void failingStepKeepsTheOldVersionAndRunsAgainLater() {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        {
            RawSqlite raw(m_path);
            raw.exec(QStringLiteral("CREATE TABLE a (k TEXT PRIMARY KEY, v TEXT)"));
            raw.exec(QStringLiteral("INSERT INTO a (k, v) VALUES ('old', 'row')"));
            // Marks the file as version 1, so that step 2 can succeed before step 3 fails.
            raw.exec(QStringLiteral("PRAGMA user_version = 1"));
        }
        Plan plan;
        // Step 3 now creates its table and then writes to one that does not exist, so it breaks
        // off with part of its work done.
        plan.failStep->store(3);
        auto o = optionsFor(m_path);
        o.migrations = plan.make();
        {
            pylo::test::LogCapture log;
            Database db(o);
            try {
                await(db.query(Statement(QStringLiteral("SELECT * FROM a"))));
                QFAIL("the failing step went unnoticed");
            } catch (const MigrationError &e) {
                // The error names the step that failed, 3, although step 2 ran in the same
                // attempt.
                QCOMPARE(e.step(), 3);
            }
            QVERIFY(log.contains(QStringLiteral("Error during migration step 3")));
            await(db.close());
        }
        {
            // Step 2 is done and recorded; step 3 left nothing behind and the file is not marked past it.
            RawSqlite raw(m_path);
            // Each step is stored together with its version: step 2 moved the file from 1 to 2,
            // and the failed step 3 did not move it on.
            QCOMPARE(raw.userVersion(), 2);
            // Step 3 had created "c" before it failed, so its absence shows that the step was
            // undone as a whole.
            QVERIFY(!raw.tables().contains(QStringLiteral("c")));
            QCOMPARE(raw.columnsOf(QStringLiteral("a")),
                     (QStringList{QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("extra")}));
            QCOMPARE(raw.scalar(QStringLiteral("SELECT v FROM a")), QStringLiteral("row"));
        }
        // Same object: the next statement tries to open again, and the step runs once it can.
        Database db(o);
        // The stored version is 2, so only step 3 is tried again, and it still fails. The
        // statement itself is valid; the error comes from opening.
        QVERIFY_THROWS_EXCEPTION(MigrationError, await(db.query(Statement(QStringLiteral("SELECT 1")))));
        // The plan inside the options holds the same shared flag, so this reaches the open
        // database without giving it new options.
        plan.failStep->store(0);
        // The earlier failure is not remembered: this statement opens the file again, step 3
        // succeeds and the old row is still there.
        QCOMPARE(await(db.query(Statement(QStringLiteral("SELECT v FROM a"))))[0].text("v"), QStringLiteral("row"));
        await(db.close());
        RawSqlite raw(m_path);
        QCOMPARE(raw.userVersion(), 3);
        QVERIFY(raw.tables().contains(QStringLiteral("c")));
    }

private:
    // One directory for the whole run, removed with everything in it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_path;
    // Raised in init() and not reset, so a path is not used twice in one run.
    int m_n = 0;
};

QTEST_GUILESS_MAIN(TstSqlDatabase)
#include "tst_sql_database.moc"
