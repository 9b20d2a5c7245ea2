// Watched queries: when they run again (writes to the tables they read, whichever row; not
// writes elsewhere, not writes that changed nothing, once per batch or transaction, never for a
// rolled-back one), that equal results are delivered again, that overtaken runs are dropped, that
// later listeners get the last result, and that the streams end when the database closes.
#include <QtTest>

#include <QTemporaryDir>

#include "raw_sqlite.h"
#include "sql/database.h"
#include "sql/watch_stream.h"
#include "stream_recorder.h"
#include "test_await.h"

using namespace pylo::core;
using namespace pylo::core::sql;
using pylo::test::await;
using pylo::test::StreamRecorder;

namespace {

DatabaseOptions optionsFor(const QString &path) {
    DatabaseOptions o;
    o.path = [path] { return path; };
    return o;
}

// Shared by most tests because the same text and values mean the same live query. ORDER BY fixes
// the row order, so results can be compared as lists.
const Statement kWatchA(QStringLiteral("SELECT k, v FROM a ORDER BY k"));

// Turns each row into "key=value", such as "1=one". It also serves as the mapping function in the
// test on closing.
QStringList keysOf(const Rows &rows) {
    QStringList out;
    for (const Row &r : rows)
        out << r.text("k") + QLatin1Char('=') + r.text("v");
    return out;
}

// Works whether or not the key is there already, so tests can write a key twice without a conflict
// error.
Statement upsertA(QString k, QString v) {
    return Statement(QStringLiteral("INSERT INTO a (k, v) VALUES (?, ?) ON CONFLICT (k) DO UPDATE SET v = excluded.v"),
                     {std::move(k), std::move(v)});
}

} // namespace

class TstSqlWatch : public QObject {
    Q_OBJECT

    // Everything issued before has run and its deliveries have arrived.
    void settle() {
        // Checks that nothing was delivered depend on this wait as much as the others: looked at
        // too early, a count would still be unchanged simply because the delivery was on its way.
        await(m_db->query(Statement(QStringLiteral("SELECT 1"))));
        pylo::test::drainEvents(10);
    }

private slots:
    // Each test and data row gets a new file with the row 1=one already in it. The writes are
    // awaited before any watch starts, so the first result of a watch on "a" is that one row.
    void init() {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<Database>(optionsFor(m_dir.filePath(QStringLiteral("w%1.db").arg(++m_n))));
        await(m_db->execute(Statement(QStringLiteral("CREATE TABLE a (k TEXT PRIMARY KEY, v TEXT NOT NULL)"))));
        await(m_db->execute(Statement(QStringLiteral("CREATE TABLE b (k TEXT PRIMARY KEY, v TEXT NOT NULL)"))));
        await(m_db->execute(upsertA(QStringLiteral("1"), QStringLiteral("one"))));
    }
    // Runs after failed tests as well, so a check that returns early still leaves the database
    // closed. The pointer may already be empty, because the test on closing resets it itself.
    void cleanup() {
        if (m_db)
            await(m_db->close());
        m_db.reset();
    }

    // "after" is what the watch must have delivered last, whether or not the write woke it. For
    // the rows that do not wake, it is simply the first result.
    void wakesOnWritesToItsTablesOnly_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("wakes");
        QTest::addColumn<QStringList>("after");
        const QStringList unchanged{QStringLiteral("1=one")};
        QTest::newRow("insert of another row") << QStringLiteral("INSERT INTO a VALUES ('2', 'two')") << true
                                               << QStringList{QStringLiteral("1=one"), QStringLiteral("2=two")};
        // SQLite counts a row set to the value it already had as changed, so this wakes the query
        // although the result is equal.
        QTest::newRow("upsert with the same value")
            << QStringLiteral("INSERT INTO a VALUES ('1', 'one') ON CONFLICT (k) DO UPDATE SET v = excluded.v") << true
            << unchanged;
        QTest::newRow("update that changed a row")
            << QStringLiteral("UPDATE a SET v = 'uno'") << true << QStringList{QStringLiteral("1=uno")};
        QTest::newRow("delete of every row") << QStringLiteral("DELETE FROM a") << true << QStringList{};
        // The statement names the watched table but touches no row, so there is nothing to run the
        // query again for.
        QTest::newRow("delete that matched nothing")
            << QStringLiteral("DELETE FROM a WHERE k = 'none'") << false << unchanged;
        QTest::newRow("update that matched nothing")
            << QStringLiteral("UPDATE a SET v = 'x' WHERE k = 'none'") << false << unchanged;
        QTest::newRow("write to another table") << QStringLiteral("INSERT INTO b VALUES ('1', 'b')") << false << unchanged;
        QTest::newRow("a read of the table") << QStringLiteral("SELECT * FROM a") << false << unchanged;
    }
    // Takes the first result before writing, so the count afterwards is 1 for that result plus 1
    // if the write woke the query.
    void wakesOnWritesToItsTablesOnly() {
        QFETCH(QString, sql);
        QFETCH(bool, wakes);
        QFETCH(QStringList, after);
        StreamRecorder<Rows> rec(m_db->watch(kWatchA));
        settle();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(keysOf(rec.last()), QStringList{QStringLiteral("1=one")});
        await(m_db->execute(Statement(sql)));
        settle();
        // For the upsert with the same value the content is identical either way; only the count
        // shows that a second delivery came.
        QCOMPARE(rec.count(), wakes ? 2 : 1);
        QCOMPARE(keysOf(rec.last()), after);
        QVERIFY(rec.errors.isEmpty());
    }

    // One recorder listens throughout, so its count adds up: 1 for the first result, 1 for the
    // whole batch, and nothing for the two failures and the empty batch that follow.
    void batchesAndTransactionsWakeOnceAndRollbacksNever() {
        StreamRecorder<Rows> rec(m_db->watch(kWatchA));
        settle();
        std::vector<Statement> batch;
        batch.reserve(11);
        // Keys 0 to 9. Key 1 exists already and is only updated, which is why the result has 10
        // rows and not 11.
        for (int i = 0; i < 10; ++i)
            batch.push_back(upsertA(QString::number(i), QStringLiteral("v")));
        // A write to a second table in the same batch must not bring a second delivery.
        batch.emplace_back(QStringLiteral("INSERT INTO b VALUES ('x', 'y')"));
        await(m_db->batch(std::move(batch)));
        settle();
        QCOMPARE(rec.count(), 2);
        QCOMPARE(rec.last().size(), 10);

        // The upsert does run before the exception is thrown, so the change it made has to be
        // forgotten together with the row. The exception itself reaches whoever awaits the
        // transaction.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(m_db->transaction<void>([](Connection &c) {
                                     c.execute(upsertA(QStringLiteral("z"), QStringLiteral("never")));
                                     throw std::runtime_error("rolled back");
                                 })));
        // The first statement is good and the second breaks a constraint; the batch is all or
        // nothing, so the good one must not wake the query either.
        std::vector<Statement> failing{upsertA(QStringLiteral("y"), QStringLiteral("never")),
                                       Statement(QStringLiteral("INSERT INTO a (k, v) VALUES ('1', NULL)"))};
        QVERIFY_THROWS_EXCEPTION(SqlError, await(m_db->batch(std::move(failing))));
        // An empty batch is allowed and wakes nothing.
        await(m_db->batch({}));
        settle();
        QCOMPARE(rec.count(), 2);
    }

    // Many writes may share a run of the query, as long as no older result follows a newer one.
    // The count of rows serves as a clock: each write adds one row, so every delivery must show a
    // higher number than the one before.
    void overtakenRunsAreDropped() {
        StreamRecorder<Rows> rec(m_db->watch(Statement(QStringLiteral("SELECT count(*) AS n FROM a"))));
        settle();
        QCOMPARE(rec.last()[0].integer("n"), 1);
        // A burst of writes, none awaited before the next is issued.
        std::vector<QCoro::Task<ExecResult>> burst;
        // The tasks are kept and awaited only after all 200 have been issued. Awaiting inside the
        // loop would let the query catch up after each write.
        burst.reserve(200);
        for (int i = 0; i < 200; ++i)
            burst.push_back(m_db->execute(upsertA(QStringLiteral("k%1").arg(i), QStringLiteral("v"))));
        for (auto &t : burst)
            await(std::move(t));
        settle();
        // One run per write would give about 200 deliveries. The limit is loose because how many
        // runs are overtaken depends on timing.
        QVERIFY2(rec.count() < 20, qPrintable(QString::number(rec.count())));
        // The row from init() plus k0 to k199. Key "1" and key "k1" are different, so none of them
        // collide.
        QCOMPARE(rec.last()[0].integer("n"), 201); // the newest run is the one that counts
        // Results only ever move forward.
        for (size_t i = 1; i < rec.values.size(); ++i)
            QVERIFY(rec.values[i][0].integer("n") > rec.values[i - 1][0].integer("n"));
    }

    void laterListenersGetTheLastResult() {
        // Kept so that a later listener can join this very stream, next to one that asks for the
        // same statement again.
        const Stream<Rows> stream = m_db->watch(kWatchA);
        StreamRecorder<Rows> first(stream);
        settle();
        await(m_db->execute(upsertA(QStringLiteral("2"), QStringLiteral("two"))));
        settle();
        QCOMPARE(first.count(), 2);
        // The same statement and values again: the live query's stream, replaying its last result.
        StreamRecorder<Rows> second(m_db->watch(kWatchA));
        StreamRecorder<Rows> third(stream);
        pylo::test::drainEvents();
        // One event and not two: a newcomer gets the latest result, not the earlier one as well.
        QCOMPARE(second.count(), 1);
        QCOMPARE(keysOf(second.last()), (QStringList{QStringLiteral("1=one"), QStringLiteral("2=two")}));
        QCOMPARE(third.count(), 1);
        // A different value is a different query.
        StreamRecorder<Rows> other(
            m_db->watch(Statement(QStringLiteral("SELECT k, v FROM a WHERE k = ?"), {QStringLiteral("2")})));
        settle();
        QCOMPARE(keysOf(other.last()), QStringList{QStringLiteral("2=two")});
        // The newcomers and the other query brought the first listener nothing more.
        QCOMPARE(first.count(), 2);
    }

    // The flag stays false if the result is delivered on another thread; the wait then runs out
    // and the check fails.
    void deliveriesArriveOnTheOwnerThread() {
        bool onOwner = false;
        auto sub = m_db->watch(kWatchA).listen(
            [&onOwner](const Rows &) { onOwner = QThread::currentThread() == QCoreApplication::instance()->thread(); });
        QVERIFY(pylo::test::spinUntil([&] { return onOwner; }));
    }

    // The table is missing when the watch starts, so the first run can only fail. The stream has
    // to survive that and deliver once the table is there.
    void aFailingQueryReportsAnErrorAndRecovers() {
        StreamRecorder<Rows> rec(m_db->watch(Statement(QStringLiteral("SELECT * FROM later"))));
        settle();
        QCOMPARE(rec.count(), 0);
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY2(rec.errors[0].contains(QStringLiteral("no such table")), qPrintable(rec.errors[0]));
        QVERIFY(!rec.done); // an error does not end the stream
        await(m_db->execute(Statement(QStringLiteral("CREATE TABLE later (x INTEGER)"))));
        await(m_db->execute(Statement(QStringLiteral("INSERT INTO later VALUES (5)"))));
        settle();
        // How many results arrive is left open, since the new table may be read once while still
        // empty and again with its row. Only the last one has to show the row.
        QVERIFY(rec.count() >= 1);
        QCOMPARE(rec.last().size(), 1);
    }

    // Listens both directly and through a mapping, because the end has to pass through mapStream()
    // too.
    void closingEndsEveryWatchedQuery() {
        StreamRecorder<Rows> rows(m_db->watch(kWatchA));
        StreamRecorder<QStringList> mapped(mapStream<QStringList>(m_db->watch(kWatchA), &keysOf));
        settle();
        QCOMPARE(mapped.last(), QStringList{QStringLiteral("1=one")});
        await(m_db->close());
        // The end may reach the listeners through the event loop after close() has finished, so it
        // is waited for.
        QVERIFY(pylo::test::spinUntil([&] { return rows.done && mapped.done; }));
        // A watch asked for after the close ends at once, without an event.
        StreamRecorder<Rows> late(m_db->watch(kWatchA));
        QVERIFY(pylo::test::spinUntil([&] { return late.done; }));
        QCOMPARE(late.count(), 0);
        QVERIFY(late.errors.isEmpty());
        // The recorders are still in scope, so their streams outlive the database here.
        m_db.reset();
    }

    // Follows one mapping through a value, an exception and a value again. The function throws as
    // soon as there are two rows, which must reach the listener as an error and leave the stream
    // running.
    void mappedStreamsMapReportAndReplay() {
        int calls = 0;
        auto mapped = mapStream<int>(m_db->watch(kWatchA), [&calls](const Rows &r) {
            ++calls;
            if (r.size() > 1)
                throw std::runtime_error("more than one row");
            return static_cast<int>(r.size());
        });
        StreamRecorder<int> rec(mapped);
        settle();
        QCOMPARE(rec.values, std::vector<int>{1});
        await(m_db->execute(upsertA(QStringLiteral("2"), QStringLiteral("two"))));
        settle();
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY(rec.errors[0].contains(QStringLiteral("more than one row")));
        await(m_db->execute(Statement(QStringLiteral("DELETE FROM a WHERE k = '2'"))));
        settle();
        // Back to one row, the mapping gives 1 again, and that equal value is delivered too.
        QCOMPARE(rec.values, (std::vector<int>{1, 1}));
        StreamRecorder<int> late(mapped);
        pylo::test::drainEvents();
        // The late listener gets the last value, and only that: neither the first one nor the
        // error in between is repeated.
        QCOMPARE(late.values, std::vector<int>{1});
        // Once nobody listens, the mapping stops at the next event.
        rec.subscription.cancel();
        late.subscription.cancel();
        // Taken after both listeners have left. The two writes that follow are each settled, so a
        // call caused by either would show.
        const int before = calls;
        await(m_db->execute(upsertA(QStringLiteral("3"), QStringLiteral("three"))));
        settle();
        await(m_db->execute(upsertA(QStringLiteral("4"), QStringLiteral("four"))));
        settle();
        QCOMPARE(calls, before);
    }

    // Once the last listener has gone, before or after the first result, the query is not run
    // again after later writes, and neither is the mapping over it.
    void aQueryNobodyListensToAnyMoreIsDropped_data() {
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<bool>("leavesBeforeTheFirstResult");
        QTest::newRow("watched, left before the first result") << false << true;
        QTest::newRow("watched, left after it") << false << false;
        QTest::newRow("mapped, left before the first result") << true << true;
        QTest::newRow("mapped, left after it") << true << false;
    }
    // For the mapped rows the number of calls shows whether the query still runs. The plain rows
    // never touch that counter, so there watchedQueries() is the real check.
    void aQueryNobodyListensToAnyMoreIsDropped() {
        QFETCH(bool, mapped);
        QFETCH(bool, leavesBeforeTheFirstResult);
        int calls = 0;
        const auto count = [&calls](const Rows &r) {
            ++calls;
            return static_cast<int>(r.size());
        };
        {
            // Both recorders live only inside this block, and leaving it is what ends the
            // listening. Only one of them is given a stream; the other stays at zero.
            StreamRecorder<Rows> rows;
            StreamRecorder<int> sizes;
            if (mapped)
                sizes.listen(mapStream<int>(m_db->watch(kWatchA), count));
            else
                rows.listen(m_db->watch(kWatchA));
            // The query is counted as soon as somebody listens, before any result has come.
            QCOMPARE(m_db->watchedQueries(), 1);
            if (!leavesBeforeTheFirstResult) {
                settle();
                QCOMPARE(rows.count() + sizes.count(), 1);
            }
        }
        // Lets a first result that was still under way arrive before the calls are counted, so it
        // is not taken for a run caused by the writes below.
        settle();
        const int callsBefore = calls;
        await(m_db->execute(upsertA(QStringLiteral("2"), QStringLiteral("two"))));
        settle();
        await(m_db->execute(upsertA(QStringLiteral("3"), QStringLiteral("three"))));
        settle();
        QCOMPARE(calls, callsBefore);
        QCOMPARE(m_db->watchedQueries(), 0);
        // Asked for again, the query starts afresh.
        StreamRecorder<Rows> again(m_db->watch(kWatchA));
        QCOMPARE(m_db->watchedQueries(), 1);
        settle();
        QCOMPARE(again.count(), 1);
        // Rows 1, 2 and 3 in a single delivery: the newcomer was not first shown the old one-row
        // result.
        QCOMPARE(again.last().size(), 3);
    }

private:
    QTemporaryDir m_dir;
    // Held by pointer so that each test gets a new database and one test can destroy it early.
    std::unique_ptr<Database> m_db;
    int m_n = 0;
};

QTEST_GUILESS_MAIN(TstSqlWatch)
#include "tst_sql_watch.moc"
